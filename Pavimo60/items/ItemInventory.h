#pragma once
// ItemInventory: an inventory part. Every public setter needs a session of
// qbXML 1.0 (with none open, an item QuickBooks holds refuses every change);
// the tax codes of the other editions are for non-US sessions only. The
// reorder point goes into a body only once it was set (-123 clears it in a
// Mod); the quantity on hand, total value and inventory date go out in the
// Add alone. Prices and costs are doubles: qbXML carries five decimals.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_ITEMINVENTORY_FIELDS(X)                                              \
  X(SalesTaxCode, "SalesTaxCodeRef", OverrideRef, FromV1, voListSalesTaxCodes)          \
  X(IncomeAccount, "IncomeAccountRef", Ref, FromV1, voListAccounts)             \
  X(COGSAccount, "COGSAccountRef", Ref, FromV1, voListAccounts)                 \
  X(AssetAccount, "AssetAccountRef", Ref, FromV1, voListAccounts)               \
  X(Vendor, "PrefVendorRef", Ref, FromV1, voListVendors)                        \
  X(TaxCodeForSale, "TaxCodeForSaleRef", Ref, None, 0)                          \
  X(TaxCodeForPurchase, "TaxCodeForPurchaseRef", Ref, None, 0)                  \
  X(UnitOfMeasureSetRef, "UnitOfMeasureSetRef", Ref, None, 0)                   \
  X(ManufacturerPartNumber, "ManufacturerPartNumber", Text, FromV1, 0)          \
  X(SalesDesc, "SalesDesc", Text, FromV1, 0)                                    \
  X(SalesPrice, "SalesPrice", Price, FromV1, 0)                                 \
  X(PurchaseDesc, "PurchaseDesc", Text, FromV1, 0)                              \
  X(Cost, "PurchaseCost", Price, FromV1, 0)                                     \
  X(ReOrderPoint, "ReorderPoint", Single, FromV1, 0)                            \
  X(QuantityOnHand, "QuantityOnHand", Single, None, 0)                          \
  X(QuantityOnOrder, "QuantityOnOrder", Single, None, 0)                        \
  X(SalesOrderQuantity, "QuantityOnSalesOrder", Single, None, 0)                \
  X(AverageCost, "AverageCost", Price, None, 0)                                 \
  X(TotalValue, "TotalValue", Currency, None, 0)                                \
  X(InventoryDate, "InventoryDate", Date, None, 0)

class ItemInventory : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMINVENTORY_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemInventory> Create();
  ItemInventory();
  ~ItemInventory() override;

  // The public names of the description and cost fields.
  void SetSalesDescription(const std::string& v) { SetSalesDesc(v); }
  void SetPurchaseDescription(const std::string& v) { SetPurchaseDesc(v); }
  void SetPurchaseCost(double v) { SetCost(v); }
  void SetTaxCodeForSale(const std::string& v) { SetTaxCodeRef(F(F_TaxCodeForSale), v, schema::Setter::FromV1); }
  void SetTaxCodeForPurchase(const std::string& v) {
    SetTaxCodeRef(F(F_TaxCodeForPurchase), v, schema::Setter::FromV1);
  }
  void SetUnitOfMeasureSetRef(const std::string& v) {
    SetUnitOfMeasureRef(F(F_UnitOfMeasureSetRef), v, schema::Setter::FromV1);
  }
  // qbXML 2.0 (0x800403ED below).
  float QuantityOnSalesOrder() const;

 private:
  static bool ReorderPointSet(const Record& r);
  static void WriteModReorderPoint(const Record& r, xmlBldr& b);
  static void AfterRead(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
