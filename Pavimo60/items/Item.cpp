/*
 * Answers the item interface from a table of facts that each item class hands to the constructor,
 * so a class names its fields instead of overriding the getters. The constructor reads the
 * session's edition and qbXML version and keeps two flags from them. The reader hook, the write
 * conditions and the reference setters consult those flags later, so what an item holds is settled
 * when it is made. The setters run their checks before they store a value and mark the field as
 * set.
 */
#include "Pavimo60/items/Item.h"

#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "platform/runtime/ComponentError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

#define PV_CLASS ItemBase
PV_RECORD_FIELD_TABLE(PV_ITEM_FIELDS)
#undef PV_CLASS

namespace {
const schema::Field* const kTreeReadFields[] = {
    &ListObject::kListID,   &ListObject::kTimeCreated, &ListObject::kTimeModified, &ListObject::kEditSequence,
    &ListObject::kName,     &ListObject::kFullName,    &ListObject::kParentRef,    &ListObject::kSublevel,
    &ListObject::kUserData, &F(ItemBase::F_IsActive),
};
const schema::Field* const kFlatReadFields[] = {
    &ListObject::kListID, &ListObject::kTimeCreated, &ListObject::kTimeModified,
    &ListObject::kEditSequence, &ListObject::kName, &ListObject::kUserData,
    &F(ItemBase::F_IsActive),
};

std::string TextOf(const Record& r, const schema::Field* f) { return f ? f->get(r).ToString() : std::string(); }
double NumberOf(const Record& r, const schema::Field* f) { return f ? f->get(r).ToDouble() : 0.0; }
// A null field means the class names none for that slot, so the test must come before the call to
// get. An assembly's facts name no percent fields, for example, so its SalesCostIsPercent is
// False.
bool FlagOf(const Record& r, const schema::Field* f) { return f && f->get(r).ToBool(); }
}  // namespace

// The spans own nothing: they view the arrays above, whose static storage keeps them valid.
const std::span<const schema::Field* const> ItemBase::kTreeRead = kTreeReadFields;
const std::span<const schema::Field* const> ItemBase::kFlatRead = kFlatReadFields;

// Keeps only the address of the facts, so the table must outlive the item, as a class's static
// kFacts does. The version test includes its bound: a 7.0 session gives the item a unit-of-measure
// set, a 6.0 session does not.
ItemBase::ItemBase(const schema::RecordSchema& s, const ItemFacts& facts)
    : ListObject(s),
      facts_(&facts),
      hasTaxCodes_(SessionState::Current().IsNonUSEdition),
      hasUnitOfMeasureSet_(SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromInt(7)) {
  m_IsActive = true;
}

ItemBase::~ItemBase() = default;

// The table and the returned record belong together, because each field is read from that record.
// An override that answers from another record must switch both.
const Record& ItemBase::AnswerRecord(const ItemAnswers*& answers) const {
  answers = &facts_->answers;
  return *this;
}

#define PV_ITEM_ANSWER(Slot, member, Type, Reader) \
  Type ItemBase::Slot() const {                    \
    const ItemAnswers* a = nullptr;                \
    const Record& r = AnswerRecord(a);             \
    return Reader(r, a->member);                   \
  }
// These getters go through the virtual AnswerRecord, so one override redirects them all.
// SalesTaxCode below reads this item's own field and is not redirected.
PV_ITEM_ANSWER(SalesDescription, salesDescription, std::string, TextOf)
PV_ITEM_ANSWER(PurchaseDescription, purchaseDescription, std::string, TextOf)
PV_ITEM_ANSWER(SalesCostIsPercent, salesCostIsPercent, bool, FlagOf)
PV_ITEM_ANSWER(PurchaseCostIsPercent, purchaseCostIsPercent, bool, FlagOf)
PV_ITEM_ANSWER(SalesCost, salesCost, double, NumberOf)
PV_ITEM_ANSWER(PurchaseCost, purchaseCost, double, NumberOf)
#undef PV_ITEM_ANSWER

std::string ItemBase::SalesTaxCode() const { return TextOf(*this, facts_->salesTaxCode); }

void ItemBase::SetIsActive(bool v) {
  if (facts_->isActiveRule != schema::Setter::None) CheckSetter(facts_->isActiveRule);
  m_IsActive = v;
  MarkSet(F(F_IsActive));
}

bool ItemBase::IsUS(const Record&) { return !SessionState::Current().IsNonUSEdition; }

// The session is asked now, the item's flag dates from its making. An item made on a non-US
// session and written on a US one therefore leaves its tax codes out.
bool ItemBase::WritesTaxCodes(const Record& r) {
  return SessionState::Current().IsNonUSEdition && static_cast<const ItemBase&>(r).hasTaxCodes_;
}

bool ItemBase::WritesUnitOfMeasureSet(const Record& r) {
  return static_cast<const ItemBase&>(r).hasUnitOfMeasureSet_;
}

void ItemBase::ModNeedsV2(const Record&, xmlBldr&) { modQBObjLib::RequireQBXMLVersion(2); }
void ItemBase::ModNeedsV3(const Record&, xmlBldr&) { modQBObjLib::RequireQBXMLVersion(3); }

// Compares the element names, which end in Ref. Any other name returns false, and so does one of
// these three when the item holds that reference.
bool ItemBase::PassOverAbsentRefs(Record& r, pugi::xml_node child) {
  auto& item = static_cast<ItemBase&>(r);
  std::string_view name = child.name();
  bool absent = ((name == "TaxCodeForSaleRef" || name == "TaxCodeForPurchaseRef") && !item.hasTaxCodes_) ||
                (name == "UnitOfMeasureSetRef" && !item.hasUnitOfMeasureSet_);
  if (absent)
    modQBObjLib::ReportUnknownField(r.Schema().className, std::string(msg::kUnknownFieldPrefix) + child.name());
  return absent;
}

// The session's edition is tested first, then what the item was made with, then the class's rule.
void ItemBase::SetTaxCodeRef(const schema::Field& field, const std::string& fullName, schema::Setter rule) {
  modQBObjLib::RequireNonUSVersion(true);
  // An item made on a US session holds no tax codes of the other editions.
  if (!hasTaxCodes_) platform::Raise(err::kNonUSOnly, src::kPavimoLower, msg::kNonUSOnly);
  CheckSetter(rule);
  field.set(*this, platform::Variant(fullName));
  MarkSet(field);
}

// The class's rule is checked before the item's flag, the reverse of SetTaxCodeRef, so the rule
// has the first say when both would refuse.
void ItemBase::SetUnitOfMeasureRef(const schema::Field& field, const std::string& fullName, schema::Setter rule) {
  CheckSetter(rule);
  if (!hasUnitOfMeasureSet_) platform::Raise(err::kFeatureNotSupported, src::kPavimo, msg::kFeatureNotSupported);
  field.set(*this, platform::Variant(fullName));
  MarkSet(field);
}

void ItemBase::CheckParentType(Record& r) {
  auto& item = static_cast<ItemBase&>(r);
  auto parent = modQBObjLib::ResolveParent(item, voListItems);
  // A null parent casts to null, which skips the comparison. A mismatch is added to the item's
  // errors, not raised.
  auto* parentItem = dynamic_cast<pvItem*>(parent.get());
  if (parentItem && parentItem->ItemType() != item.ItemType())
    item.Errors()->Add(err::kParentItemType, "Parent", msg::kParentItemType);
}

}  // namespace Pavimo60
