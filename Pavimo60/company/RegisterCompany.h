#pragma once
// The company folder's creatable classes ("Pavimo60.Templates").
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterCompanyClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
