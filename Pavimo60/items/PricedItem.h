#pragma once
// What service, non-inventory and other-charge items share: a sales tax
// code, the two tax codes of the other editions, a unit-of-measure set
// (services and non-inventory parts), and exactly one price block, chosen by
// HasSalesAndPurchase. Switching the flag always builds a new, empty block.
// While the item itself is Clean it reports its block's state, so a change
// made inside the block alone is sent as a Mod; OwnState gives the item's
// own. The active flag and the sales tax code follow the class's rule.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"
#include "Pavimo60/items/ItemBlocks.h"

namespace Pavimo60 {

#define PV_PRICEDITEM_FIELDS(X)                                              \
  X(SalesTaxCode, "SalesTaxCodeRef", OverrideRef, None, voListSalesTaxCodes)         \
  X(TaxCodeForSale, "TaxCodeForSaleRef", Ref, None, 0)                       \
  X(TaxCodeForPurchase, "TaxCodeForPurchaseRef", Ref, None, 0)               \
  X(UnitOfMeasureSetRef, "UnitOfMeasureSetRef", Ref, None, 0)

class PricedItem : public ItemBase {
  PV_RECORD_FIELDS(PV_PRICEDITEM_FIELDS)

 public:
  ~PricedItem() override;

  voEnumObjectState ObjectState() const override;
  bool HasSalesAndPurchase() const override { return hasSalesAndPurchase_; }
  // True for a sales-or-purchase block on an expense or other-expense account.
  bool ContainsExpenseAccount() const override;
  // The block held; none for the other kind.
  std::shared_ptr<itemSalesOrPurchase> SalesOrPurchase() const;
  std::shared_ptr<itemSalesAndPurchase> SalesAndPurchase() const;

  void SetSalesTaxCode(const std::string& fullName);
  void SetTaxCodeForSale(const std::string& v) { SetTaxCodeRef(F(F_TaxCodeForSale), v, schema::Setter::FromV3); }
  void SetTaxCodeForPurchase(const std::string& v) {
    SetTaxCodeRef(F(F_TaxCodeForPurchase), v, schema::Setter::FromV3);
  }

  // Library only: a new, empty block of the kind the flag names.
  void SwitchBlock(bool salesAndPurchase);

  // The shared fields the readers accept, with and without the
  // unit-of-measure set.
  static const std::span<const schema::Field* const> kRead;
  static const std::span<const schema::Field* const> kReadWithUnits;
  // Body entries: the block's Add (also in Ret) and Mod aggregates.
  static void WriteBlockAdd(const Record& r, xmlBldr& b);
  static void WriteBlockMod(const Record& r, xmlBldr& b);
  // Reader hook: a block element switches to its kind and is read into it.
  static bool ReadBlock(Record& r, pugi::xml_node child);
  // After a read: a record that named no block holds its block as read.
  static void AfterRead(Record& r);
  // Validation: the block's errors, unchanged, after the item's own.
  static void CheckBlock(Record& r);
  // A Clean item is valid at once, whatever its block holds.
  bool Validate() override;

 protected:
  PricedItem(const schema::RecordSchema& schema, const ItemFacts& facts);
  const Record& AnswerRecord(const ItemAnswers*& answers) const override;
  // Made public by the classes that have them: the unit-of-measure set
  // (qbXML 1.0 rule), and the library's block switch without a check.
  void SetUnitOfMeasureSetRef(const std::string& v) {
    SetUnitOfMeasureRef(F(F_UnitOfMeasureSetRef), v, schema::Setter::FromV1);
  }
  void SetHasSalesAndPurchase(bool v) { SwitchBlock(v); }

 private:
  bool hasSalesAndPurchase_ = false;
  std::shared_ptr<ItemBlock> block_;
};

// Validation of the three classes: name, parent, sales tax code, block.
#define PV_PRICEDITEM_RULES                                                                         \
  PV_ITEM_NAME_RULES, PV_ITEM_PARENT_RULES,                                                         \
      {::Pavimo60::schema::Check::ValidRef, &F(::Pavimo60::PricedItem::F_SalesTaxCode), \
       0, ::Pavimo60::err::kBadSalesTaxCode, "SalesTaxCode", ::Pavimo60::msg::kBadSalesTaxCode},     \
      {::Pavimo60::schema::Check::Hook, nullptr, 0, 0, nullptr, "", &::Pavimo60::PricedItem::CheckBlock}

// The pieces of the three classes' bodies, in their order.
#define PV_PRICED_PF(Name) &F(::Pavimo60::PricedItem::Name)
#define PV_PRICED_ADD_HEAD                                                            \
  {&::Pavimo60::ListObject::kName}, {&F(::Pavimo60::ItemBase::F_IsActive)}, \
      {&::Pavimo60::ListObject::kParentRef, ::Pavimo60::schema::When::NotEmpty}
#define PV_PRICED_MOD_HEAD                                                              \
  {&::Pavimo60::ListObject::kListID}, {&::Pavimo60::ListObject::kEditSequence}, PV_PRICED_ADD_HEAD
#define PV_PRICED_RET_HEAD                                                                        \
  PV_ITEM_RET_HEAD, {&::Pavimo60::ListObject::kFullName},                                         \
      {&F(::Pavimo60::ItemBase::F_IsActive)},                               \
      {&::Pavimo60::ListObject::kParentRef, ::Pavimo60::schema::When::NotEmpty},                   \
      {&::Pavimo60::ListObject::kSublevel}
#define PV_PRICED_UNITS                                                                   \
  {.field = PV_PRICED_PF(F_UnitOfMeasureSetRef), .when = ::Pavimo60::schema::When::Hook,  \
   .minVersion = platform::Currency::FromInt(7), .whenHook = &::Pavimo60::ItemBase::WritesUnitOfMeasureSet}
// The two tax codes on a non-US session, the sales tax code on a US one.
#define PV_PRICED_TAX_BY_EDITION                                                                 \
  {.field = PV_PRICED_PF(F_TaxCodeForPurchase), .when = ::Pavimo60::schema::When::Hook,          \
   .whenHook = &::Pavimo60::ItemBase::WritesTaxCodes},                                           \
      {.field = PV_PRICED_PF(F_TaxCodeForSale), .when = ::Pavimo60::schema::When::Hook,          \
       .whenHook = &::Pavimo60::ItemBase::WritesTaxCodes},                                       \
      {.field = PV_PRICED_PF(F_SalesTaxCode), .when = ::Pavimo60::schema::When::Hook,            \
       .whenHook = &::Pavimo60::ItemBase::IsUS}
// The members every one of the three classes declares.
#define PV_PRICED_CLASS(Class)                                \
 public:                                                      \
  static const ::Pavimo60::schema::RecordSchema kSchema;      \
  static const ::Pavimo60::ItemFacts kFacts;                  \
  static std::shared_ptr<Class> Create();                     \
  Class();                                                    \
                                                              \
 private:                                                     \
  static const ::Pavimo60::schema::Element kAdd[];            \
  static const ::Pavimo60::schema::Element kMod[];            \
  static const ::Pavimo60::schema::Element kRet[];            \
  static const ::Pavimo60::schema::Rule kRules[];             \
                                                              \
 public:

// The schema and facts of one of the three classes; its element lists and
// rules are the class's kAdd, kMod, kRet and kRules.
#define PV_PRICED_SCHEMA(Class, ObjectType, Read, Fields)                                       \
  {.className = #Class,                                                                         \
   .objectType = ObjectType,                                                                    \
   .listType = ::Pavimo60::voListItems,                                                         \
   .hierarchical = true,                                                                        \
   .nameSetter = ::Pavimo60::schema::Setter::None,                                              \
   .read = Read,                                                                                \
   .add = {Class::kAdd, ::Pavimo60::schema::BoolText::Word},                                    \
   .mod = {Class::kMod, ::Pavimo60::schema::BoolText::Word},                                    \
   .ret = {Class::kRet, ::Pavimo60::schema::BoolText::Word},                                    \
   .rules = Class::kRules,                                                                      \
   .readHook = &::Pavimo60::PricedItem::ReadBlock,                                              \
   .afterRead = &::Pavimo60::PricedItem::AfterRead,                                             \
   .fields = Fields,                                                                            \
   .make = [] { return std::shared_ptr<::Pavimo60::Record>(Class::Create()); }}
#define PV_PRICED_FACTS(ItemType, Rule)                                                         \
  {.itemType = ItemType,                                                                        \
   .answers = {},                                                                               \
   .salesTaxCode = PV_PRICED_PF(F_SalesTaxCode),                                                \
   .isActiveRule = ::Pavimo60::schema::Setter::Rule}
#define PV_PRICED_BLOCK_ADD {.write = &::Pavimo60::PricedItem::WriteBlockAdd}
#define PV_PRICED_BLOCK_MOD {.write = &::Pavimo60::PricedItem::WriteBlockMod}

}  // namespace Pavimo60
