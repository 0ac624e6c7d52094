#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

// The library's creatable classes, by class name. Each subsystem adds its own.
void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60

void Pavimo60::RegisterClasses(platform::ClassFactory&) {}
