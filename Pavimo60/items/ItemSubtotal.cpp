/*
 * Describes the subtotal item by static tables for the shared record code, and checks its name by
 * a hook of its own. The hook takes the place of the usual item name rules, whose errors would
 * carry other keys and numbers.
 */
#include "Pavimo60/items/ItemSubtotal.h"

#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemSubtotal
PV_RECORD_FIELD_TABLE(PV_ITEMSUBTOTAL_FIELDS)
#undef PV_CLASS

namespace {
const Field& kDescription = F(ItemSubtotal::F_Description);
const Field& kIsActive = F(ItemBase::F_IsActive);
}  // namespace

// Holds the description beside the common fields, so readOwnFields is off in the schema below; a
// new field must be listed here to be read.
const Field* const ItemSubtotal::kRead[] = {
    &ListObject::kListID, &ListObject::kTimeCreated, &ListObject::kTimeModified, &ListObject::kEditSequence,
    &ListObject::kName,   &ListObject::kUserData,    &kIsActive,                 &kDescription,
};

void ItemSubtotal::CheckName(Record& r) {
  auto& s = static_cast<ItemSubtotal&>(r);
  const std::string& name = s.Name();
  // The empty name is tested first, so at most one message results. The length comes from
  // Utf8Length and not from the byte count of the string: 31 passes, 32 is refused.
  const char* message = name.empty() ? "Name must be entered"
                        : platform::Utf8Length(name) > 31 ? "Name length cannot exceed 31"
                                                          : nullptr;
  if (!message) return;
  // The error is built by hand, because key, number and field are set apart from one another here.
  auto e = pvError::Create();
  e->SetKey("0");
  e->SetNumber(0);
  e->SetField("Name");
  e->SetDescription(message);
  s.Errors()->AddObject(e);
}

const Element ItemSubtotal::kAdd[] = {{&ListObject::kName}, {&kIsActive}, {&kDescription}};
// A new name or active flag does not go out in a Mod, as neither has a row. An empty description
// is left out too, so a Mod cannot clear the one QuickBooks holds.
const Element ItemSubtotal::kMod[] = {
    {&ListObject::kListID}, {&ListObject::kEditSequence}, {&kDescription, When::NotEmpty}};
const Element ItemSubtotal::kRet[] = {PV_ITEM_RET_HEAD, {&kIsActive}, {&kDescription}, {&ListObject::kUserData}};
const Rule ItemSubtotal::kRules[] = {{Check::Hook, nullptr, 0, 0, nullptr, "", &ItemSubtotal::CheckName}};

const RecordSchema ItemSubtotal::kSchema = {
    .className = "ItemSubtotal",
    .objectType = voObjectTypeItemSubtotal,
    .listType = voListItems,
    .hierarchical = true,
    .read = kRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {kMod, BoolText::Word},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .fields = kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(ItemSubtotal::Create()); },
};

const ItemFacts ItemSubtotal::kFacts = {
    .itemType = qbItemSubtotal,
    .answers = {.salesDescription = &kDescription, .purchaseDescription = &kDescription},
};

std::shared_ptr<ItemSubtotal> ItemSubtotal::Create() { return std::make_shared<ItemSubtotal>(); }
ItemSubtotal::ItemSubtotal() : ItemBase(kSchema, kFacts) {}

}  // namespace Pavimo60
