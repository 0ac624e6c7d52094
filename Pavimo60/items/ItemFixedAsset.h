#pragma once
// ItemFixedAsset: an asset the company owns, with its acquisition, its sale
// and its book values. No parent, no tax code, one account (the asset
// account). The details (vendor, sale, location, numbers, notes, book
// values) are qbXML 3.0 elements: an Add leaves out the empty ones, a Mod
// sends them all so an emptied one is cleared. The sale goes out only with a
// description or a date. Its echo writes what its Add writes.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_ITEMFIXEDASSET_FIELDS(X)                                                        \
  X(AssetAccount, "AssetAccountRef", Ref, MarkFromV2, voListAccounts)                      \
  X(AcquiredAsNew, "AcquiredAs", Bool, Modify, 0)                                          \
  X(PurchaseDesc, "PurchaseDesc", Text, Modify, 0)                                         \
  X(PurchaseDate, "PurchaseDate", Date, Modify, 0)                                         \
  X(Cost, "PurchaseCost", Price, Modify, 0)                                                \
  X(VendorOrPayeeName, "VendorOrPayeeName", Text, Modify, 0)                               \
  X(SalesDesc, "SalesDesc", Text, Modify, 0)                                               \
  X(SalesDate, "SalesDate", Date, Modify, 0)                                               \
  X(SalesPrice, "SalesPrice", Price, Modify, 0)                                            \
  X(SalesExpense, "SalesExpense", Currency, Modify, 0)                                     \
  X(AssetDesc, "AssetDesc", Text, Modify, 0)                                               \
  X(Location, "Location", Text, Modify, 0)                                                 \
  X(PONumber, "PONumber", Text, Modify, 0)                                                 \
  X(SerialNumber, "SerialNumber", Text, Modify, 0)                                         \
  X(WarrantyExpDate, "WarrantyExpDate", Date, Modify, 0)                                   \
  X(Notes, "Notes", Text, Modify, 0)                                                       \
  X(AssetNumber, "AssetNumber", Text, Modify, 0)                                           \
  X(CostBasis, "CostBasis", Price, Modify, 0)                                              \
  X(YearEndAccumulatedDepreciation, "YearEndAccumulatedDepreciation", Currency, Modify, 0) \
  X(YearEndBookValue, "YearEndBookValue", Currency, Modify, 0)

class ItemFixedAsset : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMFIXEDASSET_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemFixedAsset> Create();
  ItemFixedAsset();
  void SetPurchaseCost(double v) { SetCost(v); }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void WriteAcquiredAs(const Record& r, xmlBldr& b);
  static bool HasSale(const Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kSale[];
  static const schema::ElementGroup kSaleInfo;
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
