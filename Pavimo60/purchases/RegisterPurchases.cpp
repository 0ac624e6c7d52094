#include "Pavimo60/purchases/RegisterPurchases.h"

#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterPurchaseClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.PurchaseOrders",
                   [] { return std::shared_ptr<platform::Object>(PurchaseOrders::Create()); });
  factory.Register("Pavimo60.VendorCredits",
                   [] { return std::shared_ptr<platform::Object>(VendorCredits::Create()); });
}

}  // namespace Pavimo60
