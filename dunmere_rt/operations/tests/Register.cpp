// The classes the main program's tests create by name: the simulated
// QuickBooks, the object library, the database library and the loader.
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#ifdef DUNMERE_WITH_HALVERD
#include "halverd/ExecuteBkgrd.h"
#endif

extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  QbSim::RegisterClasses(f);
  Pavimo60::RegisterClasses(f);
  PavimoDB60::RegisterClasses(f);
#ifdef DUNMERE_WITH_HALVERD
  Halverd::RegisterClasses(f);
#endif
}
