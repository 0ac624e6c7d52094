#pragma once
// The body pieces, rules and facts an inventory part and an assembly share
// (an assembly is an inventory item QuickBooks builds): each macro takes the
// class whose field table it names.
#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_INV_F(C, Name) &F(C::F_##Name)

// The unit-of-measure set (qbXML 7.0, an item made for it), then the tax
// codes by edition: the other editions' two, or the sales tax code.
#define PV_INVENTORY_SET_AND_TAX_CODES(C)                                                             \
  {.field = PV_INV_F(C, UnitOfMeasureSetRef), .when = ::Pavimo60::schema::When::Hook,                \
   .minVersion = platform::Currency::FromInt(7), .whenHook = &::Pavimo60::ItemBase::WritesUnitOfMeasureSet}, \
      {.field = PV_INV_F(C, TaxCodeForPurchase), .when = ::Pavimo60::schema::When::Hook,              \
       .whenHook = &::Pavimo60::ItemBase::WritesTaxCodes},                                            \
      {.field = PV_INV_F(C, TaxCodeForSale), .when = ::Pavimo60::schema::When::Hook,                  \
       .whenHook = &::Pavimo60::ItemBase::WritesTaxCodes},                                            \
      {.field = PV_INV_F(C, SalesTaxCode), .when = ::Pavimo60::schema::When::Hook,                    \
       .whenHook = &::Pavimo60::ItemBase::IsUS}

// The sales and purchase sides; the income account where the body has it (a
// Mod has none), the preferred vendor under the body's condition.
#define PV_INVENTORY_SIDES(C, VendorWhen, ...)                                                         \
  {PV_INV_F(C, SalesDesc)}, {PV_INV_F(C, SalesPrice)}, __VA_ARGS__ __VA_OPT__(, ){PV_INV_F(C, PurchaseDesc)}, \
      {PV_INV_F(C, Cost)}, {PV_INV_F(C, COGSAccount), ::Pavimo60::schema::When::NotEmpty},           \
      {PV_INV_F(C, Vendor), ::Pavimo60::schema::When::VendorWhen},                                    \
      {PV_INV_F(C, AssetAccount), ::Pavimo60::schema::When::NotEmpty}
#define PV_INVENTORY_INCOME(C) {PV_INV_F(C, IncomeAccount), ::Pavimo60::schema::When::NotEmpty}

// The Add and Mod heads before the item's own pieces.
#define PV_INVENTORY_ADD_HEAD                                                                        \
  {&::Pavimo60::ListObject::kName}, {&F(::Pavimo60::ItemBase::F_IsActive)}, \
      {&::Pavimo60::ListObject::kParentRef, ::Pavimo60::schema::When::NotEmpty}
#define PV_INVENTORY_MOD_HEAD                                                                        \
  {.write = &::Pavimo60::ItemBase::ModNeedsV2}, {&::Pavimo60::ListObject::kListID},                  \
      {&::Pavimo60::ListObject::kEditSequence}, PV_INVENTORY_ADD_HEAD

// What an Add alone carries: the opening quantity, value and date.
#define PV_INVENTORY_OPENING(C)                                                                      \
  {PV_INV_F(C, QuantityOnHand)}, {PV_INV_F(C, TotalValue)},                                          \
      {PV_INV_F(C, InventoryDate), ::Pavimo60::schema::When::NotEmpty}

// The Ret echo up to the sides, and from the quantity on hand to its end.
#define PV_INVENTORY_RET_HEAD(C)                                                                     \
  PV_ITEM_RET_HEAD, {&::Pavimo60::ListObject::kFullName},                                            \
      {&F(::Pavimo60::ItemBase::F_IsActive)},                                  \
      {&::Pavimo60::ListObject::kParentRef, ::Pavimo60::schema::When::NotEmpty},                      \
      {&::Pavimo60::ListObject::kSublevel}, {PV_INV_F(C, SalesTaxCode), ::Pavimo60::schema::When::NotEmpty}
#define PV_INVENTORY_RET_TAIL(C)                                                                     \
  {PV_INV_F(C, QuantityOnHand)}, {PV_INV_F(C, AverageCost)}, {PV_INV_F(C, QuantityOnOrder)},         \
      {&::Pavimo60::ListObject::kUserData}

#define PV_INVENTORY_RULES(C)                                                                        \
  PV_ITEM_NAME_RULES,                                                                                \
      {::Pavimo60::schema::Check::ValidRef, PV_INV_F(C, SalesTaxCode), 0, ::Pavimo60::err::kBadSalesTaxCode, \
       "SalesTaxCode", ::Pavimo60::msg::kBadSalesTaxCode},                                            \
      {::Pavimo60::schema::Check::Resolves, PV_INV_F(C, COGSAccount), 0, ::Pavimo60::err::kBadAccount, \
       "COGSAccount", ::Pavimo60::msg::kBadAccount},                                                  \
      {::Pavimo60::schema::Check::Resolves, PV_INV_F(C, IncomeAccount), 0, ::Pavimo60::err::kBadAccount, \
       "Income", ::Pavimo60::msg::kBadAccount},                                                       \
      {::Pavimo60::schema::Check::Resolves, PV_INV_F(C, AssetAccount), 0, ::Pavimo60::err::kBadAccount, \
       "AssetAccount", ::Pavimo60::msg::kBadAccount},                                                 \
      PV_ITEM_PARENT_RULES,                                                                          \
      {::Pavimo60::schema::Check::ValidRef, PV_INV_F(C, Vendor), 0, ::Pavimo60::err::kBadVendor, "Vendor", \
       ::Pavimo60::msg::kBadVendor}

// The facts of an inventory class, its type and active flag's rule aside.
#define PV_INVENTORY_FACTS(C, ItemType, ActiveRule)                                                  \
  {.itemType = ItemType,                                                                             \
   .answers = {.salesDescription = PV_INV_F(C, SalesDesc),                                           \
               .purchaseDescription = PV_INV_F(C, PurchaseDesc),                                     \
               .salesCost = PV_INV_F(C, SalesPrice),                                                 \
               .purchaseCost = PV_INV_F(C, Cost)},                                                   \
   .salesTaxCode = PV_INV_F(C, SalesTaxCode),                                                        \
   .hasSalesAndPurchase = true,                                                                      \
   .isActiveRule = ::Pavimo60::schema::Setter::ActiveRule}

// The schema of an inventory class; its element lists and rules are the
// class's kAdd, kMod, kRet and kRules.
#define PV_INVENTORY_SCHEMA(C, ClassName, ObjectType, AfterRead, PartsStateValue)                    \
  {.className = ClassName,                                                                           \
   .objectType = ObjectType,                                                                         \
   .listType = ::Pavimo60::voListItems,                                                              \
   .hierarchical = true,                                                                             \
   .read = ::Pavimo60::ItemBase::kTreeRead,                                                          \
   .add = {C::kAdd, ::Pavimo60::schema::BoolText::Digit},                                            \
   .mod = {C::kMod, ::Pavimo60::schema::BoolText::Word},                                             \
   .ret = {C::kRet, ::Pavimo60::schema::BoolText::Word},                                             \
   .rules = C::kRules,                                                                               \
   .readHook = &::Pavimo60::ItemBase::PassOverAbsentRefs,                                            \
   .afterRead = AfterRead,                                                                           \
   .fields = C::kFields,                                                                             \
   .partsState = ::Pavimo60::schema::PartsState::PartsStateValue,                                    \
   .make = [] { return std::shared_ptr<::Pavimo60::Record>(C::Create()); }}

}  // namespace Pavimo60
