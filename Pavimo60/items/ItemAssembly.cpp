/*
 * Describes an assembly to the record engine as data: element lists for the Add, the Mod and the
 * Ret echo, rules and facts, largely put together from the shared inventory macros. The
 * constructor hands the schema and facts to ItemBase. The remaining code makes the component lines
 * on demand and guards the build point and the sales order quantity.
 */
#include "Pavimo60/items/ItemAssembly.h"

#include "Pavimo60/items/InventoryParts.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemAssembly
PV_RECORD_FIELD_TABLE(PV_ITEMASSEMBLY_FIELDS)
#undef PV_CLASS

RecordLines& ItemAssembly::ComponentLines() const {
  // Made on first use, even through a const call; later calls return the same collection.
  if (!m_ComponentLines) m_ComponentLines = std::make_shared<itemGroupLines>(kAssemblyLines, voObjectTypeItemAssembly);
  return *m_ComponentLines;
}

namespace {
using IA = ItemAssembly;
}  // namespace

const Element ItemAssembly::kAdd[] = {
    PV_INVENTORY_ADD_HEAD,
    PV_INVENTORY_SET_AND_TAX_CODES(IA),
    PV_INVENTORY_SIDES(IA, NotEmpty, PV_INVENTORY_INCOME(IA)),
    {&F(F_BuildPointQuantity)},
    PV_INVENTORY_OPENING(IA),
    {&F(F_ComponentLines)},
};

// Unlike the Add, this body has no income account and no opening quantity, value or date.
const Element ItemAssembly::kMod[] = {
    PV_INVENTORY_MOD_HEAD,
    PV_INVENTORY_SET_AND_TAX_CODES(IA),
    PV_INVENTORY_SIDES(IA, NotEmpty),
    {&F(F_BuildPointQuantity)},
    {&F(F_ComponentLines)},
};

const Element ItemAssembly::kRet[] = {
    PV_INVENTORY_RET_HEAD(IA),
    PV_INVENTORY_SIDES(IA, NotEmpty, PV_INVENTORY_INCOME(IA)),
    PV_INVENTORY_RET_TAIL(IA),
};

const Rule ItemAssembly::kRules[] = {PV_INVENTORY_RULES(IA)};

// Its components changed: the assembly goes out as a Mod.
const RecordSchema ItemAssembly::kSchema =
    PV_INVENTORY_SCHEMA(IA, "ItemInventoryAssembly", voObjectTypeItemAssembly, nullptr, AnyPart);

const ItemFacts ItemAssembly::kFacts = PV_INVENTORY_FACTS(IA, qbItemAssembly, MarkFromV2);

std::shared_ptr<ItemAssembly> ItemAssembly::Create() { return std::make_shared<ItemAssembly>(); }
ItemAssembly::ItemAssembly() : ItemBase(kSchema, kFacts) {}

platform::Currency ItemAssembly::BuildPoint() const { return platform::Currency::FromDouble(m_BuildPointQuantity); }

void ItemAssembly::SetBuildPoint(platform::Currency v) {
  CheckSetter(Setter::FromV1);
  // Narrowed to a single, which holds whole numbers exactly only up to 16777216.
  m_BuildPointQuantity = float(v.ToDouble());
  MarkSet(F(F_BuildPointQuantity));
}

float ItemAssembly::QuantityOnSalesOrder() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_SalesOrderQuantity;
}

}  // namespace Pavimo60
