#pragma once
// The library's exported registration of its creatable classes, called by
// every program's and test's main. Each folder registers its own classes
// (its Register...Classes); the library's RegisterClasses.cpp, at its top,
// walks them.
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
