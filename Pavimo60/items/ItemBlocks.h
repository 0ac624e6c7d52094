#pragma once
// The price blocks of service, non-inventory and other-charge items, parts
// of their owner: itemSalesOrPurchase (one side: a description, a price or
// a percentage, an account) and itemSalesAndPurchase (a sales side, a
// purchase side and a preferred vendor). A block checks its own changes
// (the accounts are insert-only; the rest makes a block QuickBooks holds
// Dirty, on any session), validates into its own Errors and writes its
// references ListID first.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"

namespace Pavimo60 {

// What both blocks are to the engine: a record with errors, a state and the
// caller's UserData.
class ItemBlock : public Record {
 public:
  ~ItemBlock() override;
  std::shared_ptr<pvErrors> Errors() override;
  voEnumObjectState ObjectState() const override { return state_; }
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }
  bool Validate() { return schema::ValidateRecord(*this); }
  // The fields that answer the owner's pvItem slots.
  virtual const ItemAnswers& Answers() const = 0;

 protected:
  explicit ItemBlock(const schema::RecordSchema& schema) : Record(schema) {}

 private:
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  platform::Variant userData_;
};

#define PV_ITEMSALESORPURCHASE_FIELDS(X)                         \
  X(Description, "Desc", Text, Modify, 0)                        \
  X(Amount, "Price", Price, Modify, 0)                           \
  X(AmountIsPercent, "PricePercent", Bool, Modify, 0)            \
  X(Account, "AccountRef", Ref, InsertOnly, voListAccounts)

class itemSalesOrPurchase : public ItemBlock {
  PV_RECORD_FIELDS(PV_ITEMSALESORPURCHASE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  itemSalesOrPurchase();
  const ItemAnswers& Answers() const override;

 private:
  static bool ReadAmount(Record& r, pugi::xml_node child);
  static void WriteAmount(const Record& r, xmlBldr& b);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Rule kRules[];
  static const schema::Field* const kRead[];
};

#define PV_ITEMSALESANDPURCHASE_FIELDS(X)                                    \
  X(SalesDescription, "SalesDesc", Text, Modify, 0)                          \
  X(SalesPrice, "SalesPrice", Price, Modify, 0)                              \
  X(IncomeAccount, "IncomeAccountRef", Ref, InsertOnly, voListAccounts)      \
  X(PurchaseDescription, "PurchaseDesc", Text, Modify, 0)                    \
  X(PurchaseCost, "PurchaseCost", Price, Modify, 0)                          \
  X(ExpenseAccount, "ExpenseAccountRef", Ref, InsertOnly, voListAccounts)    \
  X(Vendor, "PrefVendorRef", Ref, Modify, voListVendors)

class itemSalesAndPurchase : public ItemBlock {
  PV_RECORD_FIELDS(PV_ITEMSALESANDPURCHASE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  itemSalesAndPurchase();
  const ItemAnswers& Answers() const override;

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
