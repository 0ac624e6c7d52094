/*
 * Keeps an item's sales and purchase details in a separate block object of one of two kinds, and
 * joins that block to the item's own state, answers, XML and validation. A new item starts with
 * the sales-or-purchase kind; reading an answer puts in a fresh block of the kind its element
 * names, so a block pointer taken earlier no longer belongs to the item. The static record
 * functions cast the Record they are given to PricedItem unchecked, so they may be used only with
 * priced items.
 */
#include "Pavimo60/items/PricedItem.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS PricedItem
PV_RECORD_FIELD_TABLE(PV_PRICEDITEM_FIELDS)
#undef PV_CLASS

namespace {
const Field* const kReadFields[] = {
    &ListObject::kListID,   &ListObject::kTimeCreated, &ListObject::kTimeModified, &ListObject::kEditSequence,
    &ListObject::kName,     &ListObject::kFullName,    &ListObject::kParentRef,    &ListObject::kSublevel,
    &ListObject::kUserData, &F(ItemBase::F_IsActive),
    &F(PricedItem::F_SalesTaxCode), &F(PricedItem::F_TaxCodeForSale),
    &F(PricedItem::F_TaxCodeForPurchase),
    &F(PricedItem::F_UnitOfMeasureSetRef),
};
}  // namespace

// The unit-of-measure set stands last: without it, the other charge's reader.
const std::span<const Field* const> PricedItem::kReadWithUnits = kReadFields;
// Leaves off the last entry, so 13 of the 14 fields remain; a field added after the unit set would
// be dropped in its place.
const std::span<const Field* const> PricedItem::kRead{kReadFields, std::size(kReadFields) - 1};

PricedItem::PricedItem(const RecordSchema& s, const ItemFacts& facts) : ItemBase(s, facts) { SwitchBlock(false); }
PricedItem::~PricedItem() = default;

// The old block's values are not carried over, even when the kind stays the same. The flag must
// change with the block, since it picks the tag while the block's schema picks the fields.
void PricedItem::SwitchBlock(bool salesAndPurchase) {
  if (salesAndPurchase) block_ = std::make_shared<itemSalesAndPurchase>();
  else block_ = std::make_shared<itemSalesOrPurchase>();
  hasSalesAndPurchase_ = salesAndPurchase;
}

std::shared_ptr<itemSalesOrPurchase> PricedItem::SalesOrPurchase() const {
  return std::dynamic_pointer_cast<itemSalesOrPurchase>(block_);
}
std::shared_ptr<itemSalesAndPurchase> PricedItem::SalesAndPurchase() const {
  return std::dynamic_pointer_cast<itemSalesAndPurchase>(block_);
}

// A clean item with a Dirty block reports Dirty; otherwise the item's own state wins.
voEnumObjectState PricedItem::ObjectState() const {
  auto own = OwnState();
  return own == voObjectStateClean ? block_->ObjectState() : own;
}

const Record& PricedItem::AnswerRecord(const ItemAnswers*& answers) const {
  answers = &block_->Answers();
  return *block_;
}

bool PricedItem::ContainsExpenseAccount() const {
  auto block = SalesOrPurchase();
  if (!block) return false;
  auto ref = NewRef(voListAccounts);
  ref->SetFullName(block->Account());
  auto account = std::dynamic_pointer_cast<Account>(ref->Object());
  if (!account) return false;
  auto type = account->AccountType();
  return type == qbExpense || type == qbOtherExpense;
}

// Goes by the item's own state, not ObjectState, so a change in the block alone does not lead to
// ListObject::Validate.
bool PricedItem::Validate() {
  if (OwnState() == voObjectStateClean) {
    Errors()->Clear();
    return true;
  }
  return ListObject::Validate();
}

void PricedItem::SetSalesTaxCode(const std::string& fullName) {
  if (Facts().isActiveRule != Setter::None) CheckSetter(Facts().isActiveRule);
  SalesTaxCodeRef().SetFullName(fullName);
  MarkSet(F(F_SalesTaxCode));
}

namespace {
// A sales-and-purchase block in a modify request, for example, goes under "SalesAndPurchaseMod".
void WriteBlock(const ItemBlock& block, bool salesAndPurchase, bool mod, xmlBldr& b) {
  std::string tag = salesAndPurchase ? "SalesAndPurchase" : "SalesOrPurchase";
  if (mod) tag += "Mod";
  b.OpenAggregateOnly(tag);
  WriteBody(block, mod ? block.Schema().mod : block.Schema().add, b);
  b.EndAggregate(tag);
}
}  // namespace

void PricedItem::WriteBlockAdd(const Record& r, xmlBldr& b) {
  auto& item = static_cast<const PricedItem&>(r);
  WriteBlock(*item.block_, item.hasSalesAndPurchase_, false, b);
}

void PricedItem::WriteBlockMod(const Record& r, xmlBldr& b) {
  auto& item = static_cast<const PricedItem&>(r);
  WriteBlock(*item.block_, item.hasSalesAndPurchase_, true, b);
}

bool PricedItem::ReadBlock(Record& r, pugi::xml_node child) {
  if (PassOverAbsentRefs(r, child)) return true;
  std::string_view name = child.name();
  if (name != "SalesOrPurchase" && name != "SalesAndPurchase") return false;
  auto& item = static_cast<PricedItem&>(r);
  item.SwitchBlock(name == "SalesAndPurchase");
  ReadRecord(*item.block_, child);
  return true;
}

void PricedItem::AfterRead(Record& r) {
  auto& block = *static_cast<PricedItem&>(r).block_;
  // Left New, the block would make a clean item report New through ObjectState.
  if (block.ObjectState() == voObjectStateNew) block.SetObjectState(voObjectStateClean);
}

void PricedItem::CheckBlock(Record& r) {
  auto& item = static_cast<PricedItem&>(r);
  if (item.block_->Validate()) return;
  // Copied up so that the item's own error list shows what failed in the block.
  auto errors = item.Errors();
  for (const auto& e : *item.block_->Errors()) errors->Add(e->Number(), e->Field(), e->Description());
}

}  // namespace Pavimo60
