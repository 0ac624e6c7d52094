#include "Pavimo60/items/ItemAssembly.h"

#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemAssembly
PV_RECORD_FIELD_TABLE(PV_ITEMASSEMBLY_FIELDS)
#undef PV_CLASS

RecordLines& ItemAssembly::ComponentLines() const {
  if (!m_ComponentLines) m_ComponentLines = std::make_shared<itemGroupLines>(kAssemblyLines, voObjectTypeItemAssembly);
  return *m_ComponentLines;
}

namespace {
using IA = ItemAssembly;
const Field& F(IA::FieldIndex i) { return IA::kFields[i]; }
const Field& kIsActive = ItemBase::IF(ItemBase::F_IsActive);
const platform::Currency kV7 = platform::Currency::FromInt(7);
}  // namespace

// The references a US session has and those of the other editions' (never
// both), after the unit-of-measure set (qbXML 7.0, an assembly made for it).
#define PV_ASSEMBLY_SET_AND_TAX_CODES                                                                   \
  {.field = &F(IA::F_UnitOfMeasureSetRef), .when = When::Hook, .minVersion = kV7,                     \
   .whenHook = &ItemBase::WritesUnitOfMeasureSet},                                                      \
      {.field = &F(IA::F_TaxCodeForPurchase), .when = When::Hook, .whenHook = &ItemBase::WritesTaxCodes}, \
      {.field = &F(IA::F_TaxCodeForSale), .when = When::Hook, .whenHook = &ItemBase::WritesTaxCodes},     \
      {.field = &F(IA::F_SalesTaxCode), .when = When::Hook, .whenHook = &ItemBase::IsUS}

// The sales and purchase sides; the income account where the body has it
// (a Mod has none).
#define PV_ASSEMBLY_SIDES(...)                                                                          \
  {&F(IA::F_SalesDesc)}, {&F(IA::F_SalesPrice)}, __VA_ARGS__ __VA_OPT__(, ){&F(IA::F_PurchaseDesc)}, \
      {&F(IA::F_Cost)}, {&F(IA::F_COGSAccount), When::NotEmpty}, {&F(IA::F_Vendor), When::NotEmpty},  \
      {&F(IA::F_AssetAccount), When::NotEmpty}

const Element ItemAssembly::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    PV_ASSEMBLY_SET_AND_TAX_CODES,
    PV_ASSEMBLY_SIDES({&F(IA::F_IncomeAccount), When::NotEmpty}),
    {&F(IA::F_BuildPointQuantity)},
    {&F(IA::F_QuantityOnHand)},
    {&F(IA::F_TotalValue)},
    {&F(IA::F_InventoryDate), When::NotEmpty},
    {&F(IA::F_ComponentLines)},
};

const Element ItemAssembly::kMod[] = {
    {.write = &ItemBase::ModNeedsV2},
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    PV_ASSEMBLY_SET_AND_TAX_CODES,
    PV_ASSEMBLY_SIDES(),
    {&F(IA::F_BuildPointQuantity)},
    {&F(IA::F_ComponentLines)},
};

const Element ItemAssembly::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&ListObject::kFullName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    {&ListObject::kSublevel},
    {&F(IA::F_SalesTaxCode), When::NotEmpty},
    PV_ASSEMBLY_SIDES({&F(IA::F_IncomeAccount), When::NotEmpty}),
    {&F(IA::F_QuantityOnHand)},
    {&F(IA::F_AverageCost)},
    {&F(IA::F_QuantityOnOrder)},
    {&ListObject::kUserData},
};
#undef PV_ASSEMBLY_SIDES
#undef PV_ASSEMBLY_SET_AND_TAX_CODES

const Rule ItemAssembly::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::ValidRef, &F(IA::F_SalesTaxCode), 0, err::kBadSalesTaxCode, "SalesTaxCode", msg::kBadSalesTaxCode},
    {Check::Resolves, &F(IA::F_COGSAccount), 0, err::kBadAccount, "COGSAccount", msg::kBadAccount},
    {Check::Resolves, &F(IA::F_IncomeAccount), 0, err::kBadAccount, "Income", msg::kBadAccount},
    {Check::Resolves, &F(IA::F_AssetAccount), 0, err::kBadAccount, "AssetAccount", msg::kBadAccount},
    PV_ITEM_PARENT_RULES,
    {Check::ValidRef, &F(IA::F_Vendor), 0, err::kBadVendor, "Vendor", msg::kBadVendor},
};

const RecordSchema ItemAssembly::kSchema = {
    .className = "ItemInventoryAssembly",
    .objectType = voObjectTypeItemAssembly,
    .listType = voListItems,
    .hierarchical = true,
    .read = ItemBase::kTreeRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {kMod, BoolText::Word},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .readHook = &ItemBase::PassOverAbsentRefs,
    .fields = kFields,
    // Its components changed: the assembly goes out as a Mod.
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(ItemAssembly::Create()); },
};

const ItemFacts ItemAssembly::kFacts = {
    .itemType = qbItemAssembly,
    .answers = {.salesDescription = &F(IA::F_SalesDesc),
                .purchaseDescription = &F(IA::F_PurchaseDesc),
                .salesCost = &F(IA::F_SalesPrice),
                .purchaseCost = &F(IA::F_Cost)},
    .salesTaxCode = &F(IA::F_SalesTaxCode),
    .hasSalesAndPurchase = true,
    .isActiveRule = Setter::MarkFromV2,
};

std::shared_ptr<ItemAssembly> ItemAssembly::Create() { return std::make_shared<ItemAssembly>(); }
ItemAssembly::ItemAssembly() : ItemBase(kSchema, kFacts) {}

platform::Currency ItemAssembly::BuildPoint() const { return platform::Currency::FromDouble(m_BuildPointQuantity); }

void ItemAssembly::SetBuildPoint(platform::Currency v) {
  CheckSetter(Setter::FromV1);
  m_BuildPointQuantity = float(v.ToDouble());
  MarkSet(kFields[F_BuildPointQuantity]);
}

float ItemAssembly::QuantityOnSalesOrder() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_SalesOrderQuantity;
}

}  // namespace Pavimo60
