#pragma once
// The item pattern: what every item class shares on the record engine. An
// item is a list object of the items list (parent references of list type
// 4, FullName the parent's full name, ":" and Name) that also answers the
// item interface (pvItem) and carries custom fields. Each class is a schema
// plus its facts: its item type, the fields that answer pvItem's
// descriptions, costs and percent flags, its sales tax code, its active
// flag's setter rule, and whether its QuickBooks custom fields are ever
// committed. The collection (Items.h) makes items by their Ret element's
// name, so a new type is a schema, its facts and a row of that factory.
#include <memory>
#include <span>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvItem.h"

namespace Pavimo60 {

// The fields of a record that answer pvItem's value slots; none answers
// empty, 0 or False.
struct ItemAnswers {
  const schema::Field* salesDescription = nullptr;
  const schema::Field* purchaseDescription = nullptr;
  const schema::Field* salesCost = nullptr;
  const schema::Field* purchaseCost = nullptr;
  const schema::Field* salesCostIsPercent = nullptr;
  const schema::Field* purchaseCostIsPercent = nullptr;
};

struct ItemFacts {
  qbEnumItemType itemType;
  ItemAnswers answers;
  const schema::Field* salesTaxCode = nullptr;  // its FullName answers SalesTaxCode
  bool hasSalesAndPurchase = false;
  schema::Setter isActiveRule = schema::Setter::None;  // None: stored unchecked
};

#define PV_ITEM_FIELDS(X) X(IsActive, "IsActive", Bool, None, 0)

class ItemBase : public ListObject, public virtual pvItem, public DataExtensionsOwner {
  PV_RECORD_FIELDS(PV_ITEM_FIELDS)

 public:
  ~ItemBase() override;
  const ItemFacts& Facts() const { return *facts_; }

  // pvItem
  qbEnumItemType ItemType() const override { return facts_->itemType; }
  std::string SalesDescription() const override;
  std::string PurchaseDescription() const override;
  bool SalesCostIsPercent() const override;
  bool PurchaseCostIsPercent() const override;
  double SalesCost() const override;
  double PurchaseCost() const override;
  std::string SalesTaxCode() const override;
  bool HasSalesAndPurchase() const override { return facts_->hasSalesAndPurchase; }
  bool ContainsExpenseAccount() const override { return false; }
  void SetObjectState(voEnumObjectState state) override { ListObject::SetObjectState(state); }
  void SetName(const std::string& name) override { ListObject::SetName(name); }
  // The item's own state, without the parts it carries (pvItem's view).
  voEnumObjectState OwnState() const { return ListObject::ObjectState(); }

  // By the class's rule (Facts().isActiveRule).
  void SetIsActive(bool v);

  // What the readers of the items accept of the shared fields: with the
  // hierarchy (parent, sublevel, stored full name) or without.
  static const std::span<const schema::Field* const> kTreeRead;
  static const std::span<const schema::Field* const> kFlatRead;

  // Whether the item holds the tax codes of the other editions (made on a
  // non-US session) and the unit-of-measure set (made from qbXML 7.0): both
  // are decided when the item is made.
  bool HasTaxCodes() const { return hasTaxCodes_; }
  bool HasUnitOfMeasureSet() const { return hasUnitOfMeasureSet_; }

  // Shared steps of the schemas.
  static bool IsUS(const Record&);
  // The two tax codes go out on a non-US session, from an item that has them.
  static bool WritesTaxCodes(const Record&);
  static bool WritesUnitOfMeasureSet(const Record&);
  // The first entry of a Mod body: below the version, 0x800403ED before
  // anything is written.
  static void ModNeedsV2(const Record&, xmlBldr&);
  static void ModNeedsV3(const Record&, xmlBldr&);
  // Reader hook: a tax code or unit-of-measure element for a reference the
  // item does not hold is passed over as unknown.
  static bool PassOverAbsentRefs(Record& r, pugi::xml_node child);
  // A named parent must be an item of the same type (0x80040450); one that
  // is not found is reported by the parent lookup itself (0x800403F2).
  static void CheckParentType(Record& r);

 protected:
  ItemBase(const schema::RecordSchema& schema, const ItemFacts& facts);
  // The record whose fields answer pvItem, and the answers' fields.
  virtual const Record& AnswerRecord(const ItemAnswers*& answers) const;
  // The setters of the tax codes: non-US sessions only (0x80040408), then
  // the class's rule.
  void SetTaxCodeRef(const schema::Field& field, const std::string& fullName, schema::Setter rule);
  // The unit-of-measure set's setter: an item made before qbXML 7.0 holds
  // none (0x800403ED).
  void SetUnitOfMeasureRef(const schema::Field& field, const std::string& fullName, schema::Setter rule);

 private:
  const ItemFacts* facts_;
  bool hasTaxCodes_;
  bool hasUnitOfMeasureSet_;
};

// The name rules every item class starts its validation with.
#define PV_ITEM_NAME_RULES                                                                                       \
  PV_LIST_NAME_REQUIRED,                                                                                         \
  {::Pavimo60::schema::Check::MaxLength, &::Pavimo60::ListObject::kName, 31, ::Pavimo60::err::kNameTooLong,     \
   "Name", ::Pavimo60::msg::kNameTooLong}
#define PV_ITEM_PARENT_RULES                                                                                     \
  {::Pavimo60::schema::Check::Hook, nullptr, 0, 0, nullptr, "", &::Pavimo60::ItemBase::CheckParentType}

// The head of every item's Ret echo (times as dates).
#define PV_ITEM_RET_HEAD PV_LIST_RET_HEAD

}  // namespace Pavimo60
