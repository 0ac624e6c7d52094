#pragma once
// The library's exported registration of its creatable classes, called by
// every program's and test's main.
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
