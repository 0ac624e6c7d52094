#include "Pavimo60/company/RegisterCompany.h"

#include "Pavimo60/company/Template.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterCompanyClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Templates", [] { return std::shared_ptr<platform::Object>(Templates::Create()); });
}

}  // namespace Pavimo60
