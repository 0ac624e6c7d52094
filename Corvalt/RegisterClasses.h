#pragma once
// The library's exported registration of its creatable classes ("Corvalt.CvConfig",
// "Corvalt.CvTask", ...), called by every program's and test's main.
namespace platform {
class ClassFactory;
}

namespace Corvalt {

void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Corvalt
