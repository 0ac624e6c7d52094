/*
 * Ties three text names to lambdas for the class factory; a collection is created when its lambda
 * is called, not at registration, and is handed over as a shared pointer to platform::Object.
 */
#include "Pavimo60/sales/RegisterSales.h"

#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterSalesClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Invoices", [] { return std::shared_ptr<platform::Object>(Invoices::Create()); });
  factory.Register("Pavimo60.SalesReceipts",
                   [] { return std::shared_ptr<platform::Object>(SalesReceipts::Create()); });
  factory.Register("Pavimo60.CreditMemos", [] { return std::shared_ptr<platform::Object>(CreditMemos::Create()); });
}

}  // namespace Pavimo60
