#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Invoices", "Pavimo60.SalesReceipts", "Pavimo60.CreditMemos".
void RegisterSalesClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
