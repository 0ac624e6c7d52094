/*
 * Describes the other-charge item to the shared priced-item code by static tables for writing,
 * reading and checking, and lets a caller change the kind of its price block. It has no fields of
 * its own, so the schema gets an empty field list.
 */
#include "Pavimo60/items/ItemOtherCharge.h"

#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

const Element ItemOtherCharge::kAdd[] = {PV_PRICED_ADD_HEAD, PV_PRICED_TAX_BY_EDITION, PV_PRICED_BLOCK_ADD};
const Element ItemOtherCharge::kMod[] = {
    {.write = &ItemBase::ModNeedsV3},
    PV_PRICED_MOD_HEAD,
    {.field = PV_PRICED_PF(F_SalesTaxCode), .when = When::NotEmpty, .listIdFirst = true},
    PV_PRICED_BLOCK_MOD,
};
const Element ItemOtherCharge::kRet[] = {PV_PRICED_RET_HEAD, PV_PRICED_TAX_BY_EDITION, PV_PRICED_BLOCK_ADD,
                                         {&ListObject::kUserData}};
const Rule ItemOtherCharge::kRules[] = {PV_PRICEDITEM_RULES};

const RecordSchema ItemOtherCharge::kSchema =
    PV_PRICED_SCHEMA(ItemOtherCharge, voObjectTypeItemOtherCharge, PricedItem::kRead, {});
const ItemFacts ItemOtherCharge::kFacts = PV_PRICED_FACTS(qbItemOtherCharge, FromV1);

std::shared_ptr<ItemOtherCharge> ItemOtherCharge::Create() { return std::make_shared<ItemOtherCharge>(); }
ItemOtherCharge::ItemOtherCharge() : PricedItem(kSchema, kFacts) {}

void ItemOtherCharge::SetHasSalesAndPurchase(bool v) {
  // The check comes before the switch, so a refused change leaves the present block and its prices
  // as they are.
  CheckSetter(Setter::FromV1);
  SwitchBlock(v);
}

}  // namespace Pavimo60
