#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.ReceivePayments", "Pavimo60.BillPayments", "Pavimo60.txnDetailLine".
void RegisterPaymentClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
