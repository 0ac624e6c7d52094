#pragma once
// Items: the one collection of every item type. Members are seen as pvItem;
// a response's Ret elements make members by their name (a Ret of a type the
// factory has no row for fails the load with "Unknown Item"). The queries
// take an item type (0: every type) that names their request; a query with
// a database path hands its answer to the writer under the table of that
// type ("Items" for every type). Only the Company's collection adds and
// commits; only another collection gathers existing items (AddExisting).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/namelists/ListCollection.h"

namespace Pavimo60 {

class pvItem;
class ItemBase;
class ItemAssembly;
class ItemDiscount;
class ItemFixedAsset;
class ItemGroup;
class ItemInventory;
class ItemNonInventory;
class ItemOtherCharge;
class ItemPayment;
class ItemSalesTax;
class ItemSalesTaxGroup;
class ItemService;
class ItemSubtotal;
class PricedItem;

class Items : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Items> Create();
  Items();

  // The member under a key or 1-based position (the keyed collection's
  // errors for none).
  std::shared_ptr<pvItem> ItemAt(const platform::Variant& vntIndexKey) const;

  // Master only (0x800403FD). Each makes a New item under its full name
  // (its parent's full name, ":" and its name); the parent's number of
  // parts is its sublevel.
  std::shared_ptr<ItemDiscount> AddDiscount(const std::string& Name, const std::string& Parent,
                                            const std::string& Account, const std::string& Description,
                                            platform::Currency Amount, bool AmountIsPercent,
                                            const std::string& SalesTaxCode, bool IsActive = true);
  // A reorder point of 0 is left unset.
  std::shared_ptr<ItemInventory> AddInventory(const std::string& Name, const std::string& IncomeAccount,
                                              const std::string& COGSAccount, const std::string& AssetAccount,
                                              const std::string& Parent = {}, double PurchaseCost = 0,
                                              const std::string& PurchaseDescription = {}, double SalesPrice = 0,
                                              const std::string& SalesDescription = {}, float ReOrderPoint = 0,
                                              const std::string& SalesTaxCode = {}, const std::string& Vendor = {},
                                              const std::string& ManufacturersPartNumber = {},
                                              bool IsActive = true);
  std::shared_ptr<ItemNonInventory> AddNonInventoryWithSalesOrPurchase(
      const std::string& Name, const std::string& Parent, const std::string& Description, double Price,
      const std::string& Account, const std::string& SalesTaxCode = {}, bool IsActive = true);
  std::shared_ptr<ItemNonInventory> AddNonInventoryWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
      const std::string& ExpenseAccount, const std::string& IncomeAccount, double PurchaseCost,
      const std::string& PurchaseDescription, double SalesPrice, const std::string& SalesDescription,
      const std::string& Vendor = {}, bool IsActive = true);
  std::shared_ptr<ItemOtherCharge> AddOtherChargeWithSalesOrPurchase(
      const std::string& Name, const std::string& Parent, const std::string& Description, double Amount,
      bool AmountIsPercent, const std::string& Account, const std::string& SalesTaxCode = {},
      bool IsActive = true);
  std::shared_ptr<ItemOtherCharge> AddOtherChargeWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
      const std::string& ExpenseAccount, const std::string& IncomeAccount, double PurchaseCost,
      const std::string& PurchaseDescription, double SalesPrice, const std::string& SalesDescription,
      const std::string& Vendor = {}, bool IsActive = true);
  std::shared_ptr<ItemService> AddServiceWithSalesOrPurchase(const std::string& Name, const std::string& Parent,
                                                             const std::string& Description, double Amount,
                                                             const std::string& Account,
                                                             const std::string& SalesTaxCode = {},
                                                             bool IsActive = true);
  std::shared_ptr<ItemService> AddServiceWithSalesAndPurchase(
      const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
      const std::string& ExpenseAccount, const std::string& IncomeAccount, double PurchaseCost,
      const std::string& PurchaseDescription, double SalesPrice, const std::string& SalesDescription,
      const std::string& Vendor = {}, bool IsActive = true);
  std::shared_ptr<ItemPayment> AddPayment(const std::string& Name, const std::string& Description,
                                          const std::string& PaymentMethod, const std::string& DepositToAccount,
                                          bool IsActive = true);
  std::shared_ptr<ItemSubtotal> AddSubTotal(const std::string& Name, const std::string& Description,
                                            bool IsActive = true);
  std::shared_ptr<ItemGroup> AddGroup(const std::string& Name, const std::string& Description = {},
                                      bool PrintItemsInGroup = false, bool IsActive = true);
  std::shared_ptr<ItemAssembly> AddAssembly(const std::string& Name, const std::string& IncomeAccount,
                                            const std::string& COGSAccount, const std::string& AssetAccount,
                                            const std::string& Parent = {}, double PurchaseCost = 0,
                                            const std::string& PurchaseDescription = {}, double SalesPrice = 0,
                                            const std::string& SalesDescription = {}, float BuildPoint = 0,
                                            const std::string& SalesTaxCode = {}, const std::string& Vendor = {},
                                            bool IsActive = true);
  std::shared_ptr<ItemSalesTax> AddSalesTax(const std::string& Name, const std::string& Description,
                                            platform::Currency TaxRate, const std::string& Vendor = {},
                                            bool IsActive = true);
  std::shared_ptr<ItemSalesTaxGroup> AddSalesTaxGroup(const std::string& Name, const std::string& Description = {},
                                                      bool IsActive = true);
  // No parent and no active flag (an asset is active when added).
  std::shared_ptr<ItemFixedAsset> AddFixedAsset(
      const std::string& Name, bool AcquiredAsNew, const std::string& AssetAccount, const std::string& AssetDesc,
      const std::string& AssetNumber, double CostBasis, const std::string& Location, const std::string& Notes,
      const std::string& PONumber, double PurchaseCost, platform::OleDate PurchaseDate,
      const std::string& PurchaseDesc, platform::OleDate SalesDate, const std::string& SalesDesc,
      platform::Currency SalesExpense, double SalesPrice, const std::string& SerialNumber,
      const std::string& VendorOrPayeeName, platform::OleDate WarrantyExpDate,
      platform::Currency YearEndAccumulatedDepreciation, platform::Currency YearEndBookValue);

  // Not on the master (0x80040401): another collection gathers items.
  std::int32_t AddExisting(const std::shared_ptr<ListObject>& oNew);
  // False when an item already has the new full name (the item's parent,
  // ":" and NewName) or there is no item. A New item keeps its key; any
  // other is filed again under its new full name and becomes Dirty.
  bool Rename(const std::shared_ptr<ItemBase>& Item, const std::string& NewName);
  // Item types 1 to 10 (0x8004044D for any other, before anything is sent).
  std::int32_t Delete(const std::string& ListID, std::int32_t ItemType, bool bRemove = true);
  // The same object when its item type is one of the twelve; none otherwise.
  static std::shared_ptr<platform::Object> CastObject(const std::shared_ptr<pvItem>& Item);
  static std::shared_ptr<platform::Object> ScriptCastObject(const platform::Variant& Item);

  // The queries by item type (0: every type; 0x800403EB "Bad type in
  // GetByType" for a type outside 0 to 12, before anything is sent).
  std::int32_t GetAll(std::int32_t ItemType, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetActive(std::int32_t ItemType, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {}, std::int32_t ItemType = 0);
  std::int32_t GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                              std::int32_t MaxReturned = 0, const std::string& sMDBPath = {},
                              std::int32_t ItemType = 0);
  std::int32_t GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, std::int32_t MaxReturned = 0,
                             const std::string& sMDBPath = {}, std::int32_t ItemType = 0);
  // One query for every ID (0x800403FB for none); the members are replaced
  // by the answer. Returns Count.
  std::int32_t GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath = {});

  // pvList: every item type.
  std::int32_t GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) override {
    return GetAll(0, MaxReturned, sMDBPath);
  }
  std::int32_t GetActive(std::int32_t MaxReturned, const std::string& sMDBPath) override {
    return GetActive(0, MaxReturned, sMDBPath);
  }

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

  // Library only: the item a Ret element names (0x800403EB "Unknown Item"
  // for a type without a row).
  static std::shared_ptr<ListObject> NewItemFromRet(pugi::xml_node ret);

 private:
  void StartAdd();
  template <class T>
  std::shared_ptr<T> FinishAdd(std::shared_ptr<T> item);
  std::shared_ptr<PricedItem> AddPriced(std::int32_t ItemType, bool salesAndPurchase, const std::string& Name,
                                        const std::string& Parent, const std::string& SalesTaxCode, bool IsActive);
  std::shared_ptr<PricedItem> AddWithSalesOrPurchase(std::int32_t ItemType, const std::string& Name,
                                                     const std::string& Description, const std::string& Parent,
                                                     const std::string& SalesTaxCode, bool AmountIsPercent,
                                                     const std::string& Account, double Amount, bool IsActive);
  std::shared_ptr<PricedItem> AddWithSalesAndPurchase(
      std::int32_t ItemType, const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
      const std::string& SalesDescription, double SalesPrice, const std::string& IncomeAccount,
      const std::string& PurchaseDescription, double PurchaseCost, const std::string& ExpenseAccount,
      const std::string& Vendor, bool IsActive);
};

}  // namespace Pavimo60
