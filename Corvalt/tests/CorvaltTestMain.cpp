/*
 * Registers the classes of five modules with the shared class factory, then the test extension
 * with the extension registry.
 */
#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/RegisterClasses.h"
#include "CvTestExtension.h"
#include "PavimoDB60/PvDatabase.h"
#include "fennick6/MemorizedReports.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"

// C linkage leaves the symbol unmangled, so a caller can declare it without a header.
extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  QbSim::RegisterClasses(f);
  Pavimo60::RegisterClasses(f);
  PavimoDB60::RegisterClasses(f);
  Fennick6::RegisterCoreClasses(f);
  Corvalt::RegisterClasses(f);
  Corvalt::testing::RegisterTestExtension(Corvalt::ExtensionRegistry::Instance());
}
