#include "Pavimo60/sales/RegisterSales.h"

#include "Pavimo60/sales/Invoice.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterSalesClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Invoices", [] { return std::shared_ptr<platform::Object>(Invoices::Create()); });
}

}  // namespace Pavimo60
