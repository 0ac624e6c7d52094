#pragma once
// ItemPayment: a payment received on a sales form, with the account it is
// deposited to and its payment method. QuickBooks takes it once and never a
// Mod; both references are insert-only and its description changes nothing
// QuickBooks holds. The deposit account is sent ListID first. Validation
// resolves the references (so the account may gain its ListID) but never
// fails for them; its QuickBooks custom fields are never committed.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_ITEMPAYMENT_FIELDS(X)                                                     \
  X(Description, "ItemDesc", Text, None, 0)                                          \
  X(DepositToAccount, "DepositToAccountRef", Ref, InsertOnly, voListAccounts)        \
  X(PaymentMethod, "PaymentMethodRef", Ref, InsertOnly, voListPaymentMethods)

class ItemPayment : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMPAYMENT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemPayment> Create();
  ItemPayment();

  // Stored without a check or a change of state.
  void SetDescription(const std::string& v) { m_Description = v; }

 private:
  static void ResolveRefs(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kRead[];
};

}  // namespace Pavimo60
