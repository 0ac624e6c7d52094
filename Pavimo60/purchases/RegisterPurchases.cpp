/*
 * Gives a class factory one maker for each of the four purchase collections, so a caller that
 * knows only a class name can have the collection built through its own Create.
 */
#include "Pavimo60/purchases/RegisterPurchases.h"

#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterPurchaseClasses(platform::ClassFactory& factory) {
  // The conversion to platform::Object gives the makers one return type, whichever collection they
  // build.
  factory.Register("Pavimo60.PurchaseOrders",
                   [] { return std::shared_ptr<platform::Object>(PurchaseOrders::Create()); });
  factory.Register("Pavimo60.VendorCredits",
                   [] { return std::shared_ptr<platform::Object>(VendorCredits::Create()); });
  factory.Register("Pavimo60.Bills", [] { return std::shared_ptr<platform::Object>(Bills::Create()); });
  factory.Register("Pavimo60.ItemReceipts", [] { return std::shared_ptr<platform::Object>(ItemReceipts::Create()); });
}

}  // namespace Pavimo60
