/*
 * Registers the session folder's classes alone with a class factory: three by name here, the rest
 * through two helpers. RegisterClasses makes these same five registrations itself rather than
 * calling this function, so the two lists stand separately.
 */
#include "Pavimo60/session/RegisterSession.h"

#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvIdList.h"
#include "Pavimo60/session/pvTimeInterval.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterSessionFolderClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.LogFile", [] { return std::shared_ptr<platform::Object>(LogFile::Create()); });
  factory.Register("Pavimo60.pvIdList", [] { return std::shared_ptr<platform::Object>(pvIdList::Create()); });
  factory.Register("Pavimo60.pvTimeInterval",
                   [] { return std::shared_ptr<platform::Object>(pvTimeInterval::Create()); });
  RegisterSessionClasses(factory);
  RegisterGlobalsClasses(factory);
}

}  // namespace Pavimo60
