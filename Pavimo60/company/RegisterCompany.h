#pragma once
// The company folder's creatable classes: every collection the Company
// makes, by the class name "Pavimo60.<property>" ("Pavimo60.Templates").
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterCompanyClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
