#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Vendors", "Pavimo60.Employees", "Pavimo60.OtherNames".
void RegisterNameClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
