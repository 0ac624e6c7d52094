/*
 * Fills a class factory with the library's creatable classes, so that they can be made by name.
 * Three session classes are registered directly, then the same factory is handed to each
 * subsystem's own registration function in turn.
 */
#include "Pavimo60/session/RegisterClasses.h"

#include "Pavimo60/accounts/RegisterAccounts.h"
#include "Pavimo60/dbwriter/RegisterDbWriter.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/RegisterNameLists.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvIdList.h"
#include "Pavimo60/session/pvTimeInterval.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

// The library's creatable classes, by class name. Each subsystem registers its own.
void RegisterClasses(platform::ClassFactory& factory) {
  // No object is made at this point: the lambda calls Create when the factory runs it, and widens
  // the result to the common Object pointer.
  factory.Register("Pavimo60.LogFile", [] { return std::shared_ptr<platform::Object>(LogFile::Create()); });
  factory.Register("Pavimo60.pvIdList", [] { return std::shared_ptr<platform::Object>(pvIdList::Create()); });
  factory.Register("Pavimo60.pvTimeInterval",
                   [] { return std::shared_ptr<platform::Object>(pvTimeInterval::Create()); });
  RegisterEnumClasses(factory);
  RegisterDbWriterClasses(factory);
  RegisterSessionClasses(factory);
  RegisterGlobalsClasses(factory);
  RegisterNameListClasses(factory);
  RegisterAccountClasses(factory);
}

}  // namespace Pavimo60
