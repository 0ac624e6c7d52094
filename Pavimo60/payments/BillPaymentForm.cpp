// The bill payments' answer to the session's form display
// (session/DomainHooks.h).
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

using platform::Variant;

// The form QuickBooks shows is the check's when the payment names a bank
// account, the card's otherwise. The payment is fetched by a collection of its
// own; none raises 0x80040407.
std::string BillPaymentFormType(const std::string& txnId) {
  auto payments = BillPayments::Create();
  payments->GetByTxnID(txnId, true, {});
  if (payments->Count() == 0)
    platform::Raise(err::kInvalidListOrTxnID, src::kDisplayQBForm, msg::kInvalidListOrTxnID);
  return payments->Item(Variant(std::int32_t(1)))->BankAccount().empty() ? "BillPaymentCreditCard"
                                                                          : "BillPaymentCheck";
}

}  // namespace Pavimo60
