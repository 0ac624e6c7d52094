#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Items": a collection of the caller's own (not the master).
void RegisterItemClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
