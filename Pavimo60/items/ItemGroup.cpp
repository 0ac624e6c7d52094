/*
 * Handles a group item: its own few fields, and a collection of lines that each name another item.
 * The lines are created on first use and written as part of the group's Add. Validation and the
 * two questions about sales parts and expense accounts walk those lines and look up each item
 * through LineItem, which may have to ask QuickBooks.
 */
#include "Pavimo60/items/ItemGroup.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemGroup
PV_RECORD_FIELD_TABLE(PV_ITEMGROUP_FIELDS)
#undef PV_CLASS

RecordLines& ItemGroup::GroupLineRecords() const {
  // Made on the first call, even from a const method, and the same collection is returned from
  // then on. It must be an itemGroupLines, because GroupLines casts the result to that type.
  if (!m_GroupLineRecords) m_GroupLineRecords = std::make_shared<itemGroupLines>(kGroupLines, voObjectTypeItemGroup);
  return *m_GroupLineRecords;
}

namespace {
using IG = ItemGroup;
const Field& kIsActive = F(ItemBase::F_IsActive);

// The item a line names, asked of the company's items when they do not
// hold it yet; none when QuickBooks has no such item.
std::shared_ptr<pvItem> LineItem(const itemGroupLine& line) {
  // The cast also gives null when the object found is not an item, so callers treat that case like
  // a missing one.
  return std::dynamic_pointer_cast<pvItem>(line.ItemRef().Object());
}
}  // namespace

const Element ItemGroup::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&F(IG::F_Description)},
    {&F(IG::F_PrintItemsInGroup)},
    {&F(IG::F_GroupLineRecords)},
};

const Element ItemGroup::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&kIsActive},
    {&F(IG::F_Description)},
    {&F(IG::F_PrintItemsInGroup)},
    {&F(IG::F_GroupLineRecords)},
    {&ListObject::kUserData},
};

// A quantity on a discount line is refused; a line whose item QuickBooks does
// not know is reported rather than raised, so the other members of a commit
// still go out.
void ItemGroup::CheckLines(Record& r) {
  auto& group = static_cast<ItemGroup&>(r);
  for (const auto& l : group.GroupLines()) {
    auto& line = static_cast<const itemGroupLine&>(*l);
    // Lines without a quantity or an item cannot break the rule, and skipping them first spares a
    // lookup.
    if (line.Quantity() == 0 || line.Item().empty()) continue;
    auto item = LineItem(line);
    // The loop goes on after an error: an unknown item with quantity 1 and a discount with
    // quantity 2 put two errors on the group.
    if (!item) group.Errors()->Add(err::kInvalidItem, "GroupLine", msg::kInvalidItem);
    else if (item->ItemType() == qbItemDiscount)
      group.Errors()->Add(err::kItemQuantityOrFixedAssetDate, "GroupLine", msg::kDiscountQuantity);
  }
}

// The hook entry has no field, code or text of its own, since CheckLines adds its errors itself.
const Rule ItemGroup::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::Hook, nullptr, 0, 0, nullptr, "", &ItemGroup::CheckLines},
};

const RecordSchema ItemGroup::kSchema = {
    .className = "ItemGroup",
    .objectType = voObjectTypeItemGroup,
    .listType = voListItems,
    .read = ItemBase::kFlatRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {{}, BoolText::Digit, msg::kModifyNotSupported},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .fields = kFields,
    .make = [] { return std::shared_ptr<Record>(ItemGroup::Create()); },
};

const ItemFacts ItemGroup::kFacts = {
    .itemType = qbItemGroup,
    .answers = {.salesDescription = &F(IG::F_Description), .purchaseDescription = &F(IG::F_Description)},
};

std::shared_ptr<ItemGroup> ItemGroup::Create() { return std::make_shared<ItemGroup>(); }
ItemGroup::ItemGroup() : ItemBase(kSchema, kFacts) {}

bool ItemGroup::HasSalesAndPurchase() const {
  for (const auto& l : GroupLines()) {
    auto item = LineItem(static_cast<const itemGroupLine&>(*l));
    // The first item that is missing or lacks either part settles the answer, and later lines are
    // not looked up.
    if (!item || !item->HasSalesAndPurchase()) return false;
  }
  return true;
}

bool ItemGroup::ContainsExpenseAccount() const {
  for (const auto& l : GroupLines()) {
    auto item = LineItem(static_cast<const itemGroupLine&>(*l));
    // Here a missing item is passed over, as a later line may still hold an expense account.
    if (item && item->ContainsExpenseAccount()) return true;
  }
  return false;
}

}  // namespace Pavimo60
