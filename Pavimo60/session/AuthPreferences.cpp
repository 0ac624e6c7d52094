/*
 * Makes AuthPreferences objects, with library startup ensured before each one is constructed.
 */
#include "Pavimo60/session/AuthPreferences.h"

#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

std::shared_ptr<AuthPreferences> AuthPreferences::Create() {
  EnsureLibraryStarted();
  return std::make_shared<AuthPreferences>();
}

}  // namespace Pavimo60
