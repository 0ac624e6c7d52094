/*
 * Ties class names to small makers, each of which calls a collection's own Create and hands the
 * result back as a platform::Object. Registering builds no collection, since a maker's body runs
 * only when it is called. Only collections are entered here; their records are made by the
 * collections themselves.
 */
#include "Pavimo60/namelists/RegisterNameLists.h"

#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerMessage.h"
#include "Pavimo60/namelists/CustomerType.h"
#include "Pavimo60/namelists/JobType.h"
#include "Pavimo60/namelists/PaymentMethod.h"
#include "Pavimo60/namelists/SalesRep.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/ToDo.h"
#include "Pavimo60/namelists/VendorType.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterNameListClasses(platform::ClassFactory& factory) {
  // Going through Create matters: it makes sure the library is started before the collection
  // exists, which a bare make_shared would skip.
  factory.Register("Pavimo60.ShipMethods",
                   [] { return std::shared_ptr<platform::Object>(ShipMethods::Create()); });
  factory.Register("Pavimo60.PaymentMethods",
                   [] { return std::shared_ptr<platform::Object>(PaymentMethods::Create()); });
  factory.Register("Pavimo60.CustomerMessages",
                   [] { return std::shared_ptr<platform::Object>(CustomerMessages::Create()); });
  factory.Register("Pavimo60.Classes",
                   [] { return std::shared_ptr<platform::Object>(Classes::Create()); });
  factory.Register("Pavimo60.CustomerTypes",
                   [] { return std::shared_ptr<platform::Object>(CustomerTypes::Create()); });
  factory.Register("Pavimo60.VendorTypes",
                   [] { return std::shared_ptr<platform::Object>(VendorTypes::Create()); });
  factory.Register("Pavimo60.JobTypes",
                   [] { return std::shared_ptr<platform::Object>(JobTypes::Create()); });
  factory.Register("Pavimo60.SalesReps",
                   [] { return std::shared_ptr<platform::Object>(SalesReps::Create()); });
  // Callers ask for this exact string, so it has to stay as it is even if the C++ class is
  // renamed.
  factory.Register("Pavimo60.ToDoList",
                   [] { return std::shared_ptr<platform::Object>(ToDoList::Create()); });
}

}  // namespace Pavimo60
