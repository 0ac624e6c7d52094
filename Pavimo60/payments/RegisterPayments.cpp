#include "Pavimo60/payments/RegisterPayments.h"

#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterPaymentClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.ReceivePayments",
                   [] { return std::shared_ptr<platform::Object>(ReceivePayments::Create()); });
  factory.Register("Pavimo60.BillPayments", [] { return std::shared_ptr<platform::Object>(BillPayments::Create()); });
  factory.Register("Pavimo60.txnDetailLine", [] { return std::shared_ptr<platform::Object>(txnDetailLine::Create()); });
  factory.Register("Pavimo60.SalesTaxPaymentChecks",
                   [] { return std::shared_ptr<platform::Object>(SalesTaxPaymentChecks::Create()); });
}

}  // namespace Pavimo60
