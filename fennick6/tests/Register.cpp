/*
 * Fills the one shared class factory with the simulator's, the session's and the application's
 * classes, through four calls in a row.
 */
#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/QBConnection.h"
#include "fennick6/MemorizedReports.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"

extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  QbSim::RegisterClasses(f);
  Pavimo60::RegisterClasses(f);
  Pavimo60::RegisterSessionClasses(f);
  Fennick6::RegisterCoreClasses(f);
}
