#pragma once
// ItemDiscount: a discount by a fixed rate or a percentage, posted to an
// account. QuickBooks takes it once and never a Mod ("Modify not allowed"):
// its account and sales tax code are insert-only, and its description and
// amount change nothing QuickBooks holds. The amount is an exact Currency,
// written in the five-decimal pattern.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_ITEMDISCOUNT_FIELDS(X)                                               \
  X(Description, "ItemDesc", Text, None, 0)                                     \
  X(SalesTaxCode, "SalesTaxCodeRef", OverrideRef, InsertOnly, voListSalesTaxCodes)      \
  X(Account, "AccountRef", Ref, InsertOnly, voListAccounts)                     \
  X(Amount, "DiscountRate", Currency, None, 0)                                  \
  X(AmountIsPercent, "DiscountRatePercent", Bool, None, 0)                      \
  X(TaxCode, "TaxCodeRef", Ref, None, 0)

class ItemDiscount : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMDISCOUNT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemDiscount> Create();
  ItemDiscount();

  // Stored without a check or a change of state.
  void SetDescription(const std::string& v) { m_Description = v; }
  void SetAmount(platform::Currency v) { m_Amount = v; }
  void SetAmountIsPercent(bool v) { m_AmountIsPercent = v; }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void WriteRate(const Record& r, xmlBldr& b);
  static bool HasAmount(const Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kRead[];
};

}  // namespace Pavimo60
