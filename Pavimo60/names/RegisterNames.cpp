/*
 * Ties the class name "Pavimo60.Customer" to a function that creates a customer, so the factory
 * can build one from the string alone.
 */
#include "Pavimo60/names/RegisterNames.h"

#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/Entities.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterNameClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Customer", [] { return std::shared_ptr<platform::Object>(Customer::Create()); });
}

}  // namespace Pavimo60
