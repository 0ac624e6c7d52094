#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// The order collections: "Pavimo60.Estimates".
void RegisterOrderClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
