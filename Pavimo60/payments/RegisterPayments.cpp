/*
 * Registers a maker for "Pavimo60.txnDetailLine" with the class factory, handing each detail line
 * out as a plain platform Object.
 */
#include "Pavimo60/payments/RegisterPayments.h"

#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterPaymentClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.txnDetailLine", [] { return std::shared_ptr<platform::Object>(txnDetailLine::Create()); });
}

}  // namespace Pavimo60
