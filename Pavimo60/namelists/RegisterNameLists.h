#pragma once
// The creatable collections of the simple name lists, by class name
// ("Pavimo60.ShipMethods"); called by the library's RegisterClasses.
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterNameListClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
