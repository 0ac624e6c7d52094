#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// The purchase collections ("Pavimo60.PurchaseOrders", "Pavimo60.Bills", ...).
void RegisterPurchaseClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
