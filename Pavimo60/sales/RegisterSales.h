#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Invoices".
void RegisterSalesClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
