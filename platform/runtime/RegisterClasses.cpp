#include "platform/runtime/ClassFactory.h"

namespace platform {

// The platform's own creatable classes. The simulated request processor
// registers itself from its own library.
void RegisterClasses(ClassFactory&) {}

}  // namespace platform
