/*
 * Describes the payment item by static tables that the shared record code follows to read, write
 * and check it. The references get a hook of their own in the rules, because the stock reference
 * check would report an error where this item must pass.
 */
#include "Pavimo60/items/ItemPayment.h"

#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemPayment
PV_RECORD_FIELD_TABLE(PV_ITEMPAYMENT_FIELDS)
#undef PV_CLASS

namespace {
using IP = ItemPayment;
const Field& kIsActive = F(ItemBase::F_IsActive);
}  // namespace

// Names the item's own three fields as well, which is why the schema below turns readOwnFields
// off. A new field has to be added here to be read.
const Field* const ItemPayment::kRead[] = {
    &ListObject::kListID, &ListObject::kTimeCreated, &ListObject::kTimeModified, &ListObject::kEditSequence,
    &ListObject::kName,   &ListObject::kUserData,    &kIsActive,                 &F(IP::F_Description),
    &F(IP::F_DepositToAccount), &F(IP::F_PaymentMethod),
};

void ItemPayment::ResolveRefs(Record& r) {
  auto& p = static_cast<IP&>(r);
  // Both results are dropped on purpose: the calls are made for what they look up, and no error is
  // added when a reference is unknown.
  modQBObjLib::ListRefResolves(*p.m_DepositToAccount);
  modQBObjLib::ListRefIsValid(*p.m_PaymentMethod);
}

const Element ItemPayment::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&F(IP::F_Description)},
    {.field = &F(IP::F_DepositToAccount), .when = When::NotEmpty, .listIdFirst = true},
    {&F(IP::F_PaymentMethod), When::NotEmpty},
};

const Element ItemPayment::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&kIsActive},
    {&F(IP::F_Description)},
    {&F(IP::F_DepositToAccount), When::NotEmpty},
    {&F(IP::F_PaymentMethod), When::NotEmpty},
    {&ListObject::kUserData},
};

const Rule ItemPayment::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::Hook, nullptr, 0, 0, nullptr, "", &IP::ResolveRefs},
};

// The Mod has an empty element list and a message instead, so a change is refused with that text.
const RecordSchema ItemPayment::kSchema = {
    .className = "ItemPayment",
    .objectType = voObjectTypeItemPayment,
    .listType = voListItems,
    .read = kRead,
    .add = {kAdd, BoolText::Word},
    .mod = {{}, BoolText::Word, msg::kXMLModifyNotSupported},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .fields = kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(ItemPayment::Create()); },
};

const ItemFacts ItemPayment::kFacts = {
    .itemType = qbItemPayment,
    .answers = {.salesDescription = &F(IP::F_Description), .purchaseDescription = &F(IP::F_Description)},
};

std::shared_ptr<ItemPayment> ItemPayment::Create() { return std::make_shared<ItemPayment>(); }
ItemPayment::ItemPayment() : ItemBase(kSchema, kFacts) {}

}  // namespace Pavimo60
