/*
 * Assembles the tables of an inventory item from fragments shared through InventoryParts.h, adding
 * what is particular to it: the manufacturer's part number and the reorder point. The reorder
 * point follows its set flag and not its value, so an Add or Mod sends it only after a caller has
 * set it. AfterRead clears the flags so that a value just read does not count as set.
 */
#include "Pavimo60/items/ItemInventory.h"

#include "Pavimo60/items/InventoryParts.h"
#include "Pavimo60/session/pvListObjectRef.h"

#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemInventory
PV_RECORD_FIELD_TABLE(PV_ITEMINVENTORY_FIELDS)
#undef PV_CLASS

namespace {
using II = ItemInventory;
const platform::Currency kV7 = platform::Currency::FromInt(7);
}  // namespace

// Testing the flag lets a reorder point of 0 be sent, which a test for an empty value could not
// tell from one never set.
bool ItemInventory::ReorderPointSet(const Record& r) { return r.IsSet(F(F_ReOrderPoint)); }

// -123 is the caller's way of clearing the reorder point: an empty element.
void ItemInventory::WriteModReorderPoint(const Record& r, xmlBldr& b) {
  // Setting 25 writes 25 in the five-decimal pattern. The special value is handled in a Mod only;
  // kAdd writes the field as it stands.
  float v = static_cast<const II&>(r).m_ReOrderPoint;
  b.CreateElement("ReorderPoint", v == -123.0f ? std::string() : ModConvertDtypes::SingleToFixed5(v));
}

// A reorder point read from QuickBooks is not one to send back.
void ItemInventory::AfterRead(Record& r) { r.ClearSetFlags(); }

const Element ItemInventory::kAdd[] = {
    PV_INVENTORY_ADD_HEAD,
    {.field = &F(II::F_ManufacturerPartNumber), .minVersion = kV7},
    PV_INVENTORY_SET_AND_TAX_CODES(II),
    PV_INVENTORY_SIDES(II, NotEmpty, PV_INVENTORY_INCOME(II)),
    {.field = &F(II::F_ReOrderPoint), .when = When::Hook, .whenHook = &II::ReorderPointSet},
    PV_INVENTORY_OPENING(II),
};

// Unlike Add and the echo, the Mod passes no income fragment to the sides and has no opening part.
const Element ItemInventory::kMod[] = {
    PV_INVENTORY_MOD_HEAD,
    {.field = &F(II::F_ManufacturerPartNumber), .minVersion = kV7},
    PV_INVENTORY_SET_AND_TAX_CODES(II),
    // The vendor always: an empty preferred vendor clears QuickBooks' one.
    PV_INVENTORY_SIDES(II, Always),
    {.when = When::Hook, .write = &II::WriteModReorderPoint, .whenHook = &II::ReorderPointSet},
};

// The reorder point has no hook here: after a read the flags are clear, and the hook would drop a
// value QuickBooks sent.
const Element ItemInventory::kRet[] = {
    PV_INVENTORY_RET_HEAD(II),
    PV_INVENTORY_SIDES(II, NotEmpty, PV_INVENTORY_INCOME(II)),
    {&F(II::F_ReOrderPoint)},
    PV_INVENTORY_RET_TAIL(II),
};

const Rule ItemInventory::kRules[] = {PV_INVENTORY_RULES(II)};

const RecordSchema ItemInventory::kSchema =
    PV_INVENTORY_SCHEMA(II, "ItemInventory", voObjectTypeItemInventory, &II::AfterRead, Own);

const ItemFacts ItemInventory::kFacts = PV_INVENTORY_FACTS(II, qbItemInventory, FromV1);

std::shared_ptr<ItemInventory> ItemInventory::Create() { return std::make_shared<ItemInventory>(); }
ItemInventory::ItemInventory() : ItemBase(kSchema, kFacts) {}
ItemInventory::~ItemInventory() = default;

// The version check must stay ahead of the return; the figure itself is the one stored in the
// record, with no query made here.
float ItemInventory::QuantityOnSalesOrder() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_SalesOrderQuantity;
}

}  // namespace Pavimo60
