#include "Pavimo60/items/ItemInventory.h"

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
const Field& F(II::FieldIndex i) { return II::kFields[i]; }
const Field& kIsActive = ItemBase::IF(ItemBase::F_IsActive);
const platform::Currency kV7 = platform::Currency::FromInt(7);
}  // namespace

bool ItemInventory::ReorderPointSet(const Record& r) { return r.IsSet(F(F_ReOrderPoint)); }

// -123 is the caller's way of clearing the reorder point: an empty element.
void ItemInventory::WriteModReorderPoint(const Record& r, xmlBldr& b) {
  float v = static_cast<const II&>(r).m_ReOrderPoint;
  b.CreateElement("ReorderPoint", v == -123.0f ? std::string() : ModConvertDtypes::SingleToFixed5(v));
}

// A reorder point read from QuickBooks is not one to send back.
void ItemInventory::AfterRead(Record& r) { r.ClearSetFlags(); }

// The part number and unit-of-measure set from qbXML 7.0, then the tax codes
// by edition: the other editions' two, or the sales tax code.
#define PV_INVENTORY_CODES                                                                              \
  {.field = &F(II::F_ManufacturerPartNumber), .minVersion = kV7},                                       \
      {.field = &F(II::F_UnitOfMeasureSetRef), .when = When::Hook, .minVersion = kV7,                   \
       .whenHook = &ItemBase::WritesUnitOfMeasureSet},                                                  \
      {.field = &F(II::F_TaxCodeForPurchase), .when = When::Hook, .whenHook = &ItemBase::WritesTaxCodes}, \
      {.field = &F(II::F_TaxCodeForSale), .when = When::Hook, .whenHook = &ItemBase::WritesTaxCodes},   \
      {.field = &F(II::F_SalesTaxCode), .when = When::Hook, .whenHook = &ItemBase::IsUS}

const Element ItemInventory::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    PV_INVENTORY_CODES,
    {&F(II::F_SalesDesc)},
    {&F(II::F_SalesPrice)},
    {&F(II::F_IncomeAccount), When::NotEmpty},
    {&F(II::F_PurchaseDesc)},
    {&F(II::F_Cost)},
    {&F(II::F_COGSAccount), When::NotEmpty},
    {&F(II::F_Vendor), When::NotEmpty},
    {&F(II::F_AssetAccount), When::NotEmpty},
    {.field = &F(II::F_ReOrderPoint), .when = When::Hook, .whenHook = &II::ReorderPointSet},
    {&F(II::F_QuantityOnHand)},
    {&F(II::F_TotalValue)},
    {&F(II::F_InventoryDate), When::NotEmpty},
};

const Element ItemInventory::kMod[] = {
    {.write = &ItemBase::ModNeedsV2},
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    PV_INVENTORY_CODES,
    {&F(II::F_SalesDesc)},
    {&F(II::F_SalesPrice)},
    {&F(II::F_PurchaseDesc)},
    {&F(II::F_Cost)},
    {&F(II::F_COGSAccount), When::NotEmpty},
    // Always: an empty preferred vendor clears QuickBooks' one.
    {&F(II::F_Vendor), When::Always},
    {&F(II::F_AssetAccount), When::NotEmpty},
    {.when = When::Hook, .write = &II::WriteModReorderPoint, .whenHook = &II::ReorderPointSet},
};

const Element ItemInventory::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&ListObject::kFullName},
    {&kIsActive},
    {&ListObject::kParentRef, When::NotEmpty},
    {&ListObject::kSublevel},
    {&F(II::F_SalesTaxCode), When::NotEmpty},
    {&F(II::F_SalesDesc)},
    {&F(II::F_SalesPrice)},
    {&F(II::F_IncomeAccount), When::NotEmpty},
    {&F(II::F_PurchaseDesc)},
    {&F(II::F_Cost)},
    {&F(II::F_COGSAccount), When::NotEmpty},
    {&F(II::F_Vendor), When::NotEmpty},
    {&F(II::F_AssetAccount), When::NotEmpty},
    {&F(II::F_ReOrderPoint)},
    {&F(II::F_QuantityOnHand)},
    {&F(II::F_AverageCost)},
    {&F(II::F_QuantityOnOrder)},
    {&ListObject::kUserData},
};

const Rule ItemInventory::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::ValidRef, &F(II::F_SalesTaxCode), 0, err::kBadSalesTaxCode, "SalesTaxCode", msg::kBadSalesTaxCode},
    {Check::Resolves, &F(II::F_COGSAccount), 0, err::kBadAccount, "COGSAccount", msg::kBadAccount},
    {Check::Resolves, &F(II::F_IncomeAccount), 0, err::kBadAccount, "Income", msg::kBadAccount},
    {Check::Resolves, &F(II::F_AssetAccount), 0, err::kBadAccount, "AssetAccount", msg::kBadAccount},
    PV_ITEM_PARENT_RULES,
    {Check::ValidRef, &F(II::F_Vendor), 0, err::kBadVendor, "Vendor", msg::kBadVendor},
};

const RecordSchema ItemInventory::kSchema = {
    .className = "ItemInventory",
    .objectType = voObjectTypeItemInventory,
    .listType = voListItems,
    .hierarchical = true,
    .read = ItemBase::kTreeRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {kMod, BoolText::Word},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .readHook = &ItemBase::PassOverAbsentRefs,
    .afterRead = &II::AfterRead,
    .fields = kFields,
    .make = [] { return std::shared_ptr<Record>(ItemInventory::Create()); },
};

const ItemFacts ItemInventory::kFacts = {
    .itemType = qbItemInventory,
    .answers = {.salesDescription = &F(II::F_SalesDesc),
                .purchaseDescription = &F(II::F_PurchaseDesc),
                .salesCost = &F(II::F_SalesPrice),
                .purchaseCost = &F(II::F_Cost)},
    .salesTaxCode = &F(II::F_SalesTaxCode),
    .hasSalesAndPurchase = true,
    .isActiveRule = Setter::FromV1,
};

std::shared_ptr<ItemInventory> ItemInventory::Create() { return std::make_shared<ItemInventory>(); }
ItemInventory::ItemInventory() : ItemBase(kSchema, kFacts) {}
ItemInventory::~ItemInventory() = default;

float ItemInventory::QuantityOnSalesOrder() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_SalesOrderQuantity;
}

}  // namespace Pavimo60
