#pragma once
// ItemAssembly: an inventory item QuickBooks builds from component items
// (qbXML "ItemInventoryAssembly"). A loaded assembly becomes Dirty from
// qbXML 2.0 when its descriptions, prices, accounts (the income account from
// 4.0), vendor, tax code or active flag change, and in any session when its
// build point, unit-of-measure set or components change: a component added,
// removed or changed goes out in its Mod, which carries every component.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"
#include "Pavimo60/items/ItemGroupLines.h"

namespace Pavimo60 {

#define PV_ITEMASSEMBLY_FIELDS(X)                                                  \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, MarkFromV2, voListSalesTaxCodes)         \
  X(IncomeAccount, "IncomeAccountRef", Ref, FromV4, voListAccounts)                \
  X(COGSAccount, "COGSAccountRef", Ref, MarkFromV2, voListAccounts)                \
  X(AssetAccount, "AssetAccountRef", Ref, MarkFromV2, voListAccounts)              \
  X(Vendor, "PrefVendorRef", Ref, MarkFromV2, voListVendors)                       \
  X(TaxCodeForSale, "TaxCodeForSaleRef", Ref, None, 0)                             \
  X(TaxCodeForPurchase, "TaxCodeForPurchaseRef", Ref, None, 0)                     \
  X(UnitOfMeasureSetRef, "UnitOfMeasureSetRef", Ref, None, 0)                      \
  X(SalesDesc, "SalesDesc", Text, MarkFromV2, 0)                                   \
  X(SalesPrice, "SalesPrice", Price, MarkFromV2, 0)                                \
  X(PurchaseDesc, "PurchaseDesc", Text, MarkFromV2, 0)                             \
  X(Cost, "PurchaseCost", Price, MarkFromV2, 0)                                    \
  X(BuildPointQuantity, "BuildPoint", Single, None, 0)                             \
  X(QuantityOnHand, "QuantityOnHand", Single, None, 0)                             \
  X(QuantityOnOrder, "QuantityOnOrder", Single, None, 0)                           \
  X(SalesOrderQuantity, "QuantityOnSalesOrder", Single, None, 0)                   \
  X(AverageCost, "AverageCost", Price, None, 0)                                    \
  X(TotalValue, "TotalValue", Currency, None, 0)                                   \
  X(InventoryDate, "InventoryDate", Date, None, 0)                                 \
  X(ComponentLines, "ItemInventoryAssemblyLine", Lines, None, kAssemblyLines)

class ItemAssembly : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMASSEMBLY_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemAssembly> Create();
  ItemAssembly();

  itemGroupLines& Components() const { return static_cast<itemGroupLines&>(ComponentLines()); }
  void SetSalesDescription(const std::string& v) { SetSalesDesc(v); }
  void SetPurchaseDescription(const std::string& v) { SetPurchaseDesc(v); }
  void SetPurchaseCost(double v) { SetCost(v); }
  // Non-US sessions only, then from qbXML 4.0 on a loaded assembly.
  void SetTaxCodeForSale(const std::string& v) { SetTaxCodeRef(F(F_TaxCodeForSale), v, schema::Setter::FromV4); }
  void SetTaxCodeForPurchase(const std::string& v) {
    SetTaxCodeRef(F(F_TaxCodeForPurchase), v, schema::Setter::FromV4);
  }
  void SetUnitOfMeasureSetRef(const std::string& v) {
    SetUnitOfMeasureRef(F(F_UnitOfMeasureSetRef), v, schema::Setter::FromV1);
  }
  // Held as a quantity, given and read as an amount.
  platform::Currency BuildPoint() const;
  void SetBuildPoint(platform::Currency v);
  // qbXML 2.0 (0x800403ED below).
  float QuantityOnSalesOrder() const;

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
