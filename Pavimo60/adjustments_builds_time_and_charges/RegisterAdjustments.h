#pragma once
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {
// The creatable collections of time tracking, statement charges, inventory
// adjustments and assembly builds.
void RegisterAdjustmentClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
