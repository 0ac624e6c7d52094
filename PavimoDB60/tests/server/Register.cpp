/*
 * Registers the simulator's, session library's and database library's classes in one shared
 * factory.
 */
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"

// C linkage keeps the symbol unmangled, so callers must declare it likewise.
extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  QbSim::RegisterClasses(f);
  Pavimo60::RegisterClasses(f);
  Pavimo60::RegisterSessionClasses(f);
  PavimoDB60::RegisterClasses(f);
}
