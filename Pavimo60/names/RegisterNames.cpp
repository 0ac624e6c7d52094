#include "Pavimo60/names/RegisterNames.h"

#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterNameClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Vendors", [] { return std::shared_ptr<platform::Object>(Vendors::Create()); });
  factory.Register("Pavimo60.Employees", [] { return std::shared_ptr<platform::Object>(Employees::Create()); });
  factory.Register("Pavimo60.OtherNames", [] { return std::shared_ptr<platform::Object>(OtherNames::Create()); });
}

}  // namespace Pavimo60
