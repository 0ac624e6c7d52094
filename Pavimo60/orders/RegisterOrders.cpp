/*
 * Ties two names to factory functions, so that a class factory can create the estimate and sales
 * order collections as plain platform objects.
 */
#include "Pavimo60/orders/RegisterOrders.h"

#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterOrderClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Estimates", [] { return std::shared_ptr<platform::Object>(Estimates::Create()); });
  factory.Register("Pavimo60.SalesOrders", [] { return std::shared_ptr<platform::Object>(SalesOrders::Create()); });
}

}  // namespace Pavimo60
