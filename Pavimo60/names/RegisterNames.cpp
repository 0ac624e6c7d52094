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
  factory.Register("Pavimo60.Customers", [] { return std::shared_ptr<platform::Object>(Customers::Create()); });
  factory.Register("Pavimo60.Entities", [] { return std::shared_ptr<platform::Object>(Entities::Create()); });
  factory.Register("Pavimo60.Vendors", [] { return std::shared_ptr<platform::Object>(Vendors::Create()); });
  factory.Register("Pavimo60.Employees", [] { return std::shared_ptr<platform::Object>(Employees::Create()); });
  factory.Register("Pavimo60.OtherNames", [] { return std::shared_ptr<platform::Object>(OtherNames::Create()); });
}

}  // namespace Pavimo60
