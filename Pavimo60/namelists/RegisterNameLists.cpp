#include "Pavimo60/namelists/RegisterNameLists.h"

#include "Pavimo60/company/Template.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterNameListClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.ShipMethods",
                   [] { return std::shared_ptr<platform::Object>(ShipMethods::Create()); });
  factory.Register("Pavimo60.Templates",
                   [] { return std::shared_ptr<platform::Object>(Templates::Create()); });
}

}  // namespace Pavimo60
