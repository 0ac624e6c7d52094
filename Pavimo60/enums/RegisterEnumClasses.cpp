/*
 * Maps class names to creators that go through Create() rather than a bare constructor, so an
 * object made by name also gets the library started first.
 */
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterEnumClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.PVEnum", [] { return std::shared_ptr<platform::Object>(PVEnum::Create()); });
  factory.Register("Pavimo60.rptDescriptor",
                   [] { return std::shared_ptr<platform::Object>(rptDescriptor::Create()); });
}

}  // namespace Pavimo60
