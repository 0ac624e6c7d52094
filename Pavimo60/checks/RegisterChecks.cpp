#include "Pavimo60/checks/RegisterChecks.h"

#include "Pavimo60/checks/Check.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterCheckClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Checks", [] { return std::shared_ptr<platform::Object>(Checks::Create()); });
}

}  // namespace Pavimo60
