#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Invoices", "Pavimo60.SalesReceipts".
void RegisterSalesClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
