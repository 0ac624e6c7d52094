/*
 * Describes the non-inventory part to the shared priced-item code by static tables: what an Add, a
 * Mod and an echo write and in which order, what is read and which rules are checked. The
 * constructor hands the schema and the facts to PricedItem, which does the work.
 */
#include "Pavimo60/items/ItemNonInventory.h"

#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemNonInventory
PV_RECORD_FIELD_TABLE(PV_ITEMNONINVENTORY_FIELDS)
#undef PV_CLASS

namespace {
// Shared by the Add and the Mod, so both place the part number between the head and the units
// under one version limit.
const Element kPartNumber = {.field = &F(ItemNonInventory::F_ManufacturerPartNumber),
                             .minVersion = platform::Currency::FromInt(7)};
}  // namespace

const Element ItemNonInventory::kAdd[] = {PV_PRICED_ADD_HEAD, kPartNumber, PV_PRICED_UNITS,
                                          PV_PRICED_TAX_BY_EDITION, PV_PRICED_BLOCK_ADD};
// The first row has a writer and no field: it is the version check, and stands ahead of the rows
// that write data.
const Element ItemNonInventory::kMod[] = {{.write = &ItemBase::ModNeedsV2}, PV_PRICED_MOD_HEAD, kPartNumber,
                                          PV_PRICED_UNITS, PV_PRICED_TAX_BY_EDITION, PV_PRICED_BLOCK_MOD};
const Element ItemNonInventory::kRet[] = {
    PV_PRICED_RET_HEAD,
    {PV_PRICED_PF(F_SalesTaxCode), When::NotEmpty},
    PV_PRICED_BLOCK_ADD,
    {&ListObject::kUserData},
};
const Rule ItemNonInventory::kRules[] = {PV_PRICEDITEM_RULES};

const RecordSchema ItemNonInventory::kSchema =
    PV_PRICED_SCHEMA(ItemNonInventory, voObjectTypeItemNonInventory, PricedItem::kReadWithUnits, kFields);
const ItemFacts ItemNonInventory::kFacts = PV_PRICED_FACTS(qbItemNonInventory, MarkFromV2);

std::shared_ptr<ItemNonInventory> ItemNonInventory::Create() { return std::make_shared<ItemNonInventory>(); }
ItemNonInventory::ItemNonInventory() : PricedItem(kSchema, kFacts) {}

}  // namespace Pavimo60
