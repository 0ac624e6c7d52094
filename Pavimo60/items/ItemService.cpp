/*
 * Describes the service item to the shared priced-item code by static tables for writing, reading
 * and checking. It adds no fields to those of PricedItem, so what sets it apart is the choice and
 * order of the elements below.
 */
#include "Pavimo60/items/ItemService.h"

#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

const Element ItemService::kAdd[] = {PV_PRICED_ADD_HEAD, PV_PRICED_UNITS, PV_PRICED_TAX_BY_EDITION,
                                     PV_PRICED_BLOCK_ADD};
// The version check is the first row, ahead of the rows that write data, and the units stand
// before the tax code as in the Add.
const Element ItemService::kMod[] = {{.write = &ItemBase::ModNeedsV2}, PV_PRICED_MOD_HEAD, PV_PRICED_UNITS,
                                     PV_PRICED_TAX_BY_EDITION, PV_PRICED_BLOCK_MOD};
// The echo names the sales tax code by its ListID when it has one.
const Element ItemService::kRet[] = {
    PV_PRICED_RET_HEAD,
    {.field = PV_PRICED_PF(F_SalesTaxCode), .when = When::NotEmpty, .listIdFirst = true},
    PV_PRICED_BLOCK_ADD,
    {&ListObject::kUserData},
};
const Rule ItemService::kRules[] = {PV_PRICEDITEM_RULES};

const RecordSchema ItemService::kSchema =
    PV_PRICED_SCHEMA(ItemService, voObjectTypeItemService, PricedItem::kReadWithUnits, {});
const ItemFacts ItemService::kFacts = PV_PRICED_FACTS(qbItemService, FromV1);

std::shared_ptr<ItemService> ItemService::Create() { return std::make_shared<ItemService>(); }
ItemService::ItemService() : PricedItem(kSchema, kFacts) {}

}  // namespace Pavimo60
