/*
 * Passes one class factory instance to three libraries' registration functions in turn.
 */
#include "Corvalt/RegisterClasses.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "platform/runtime/ClassFactory.h"

// Callers must also declare it extern "C", or linking fails.
extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  Pavimo60::RegisterClasses(f);
  PavimoDB60::RegisterClasses(f);
  Corvalt::RegisterClasses(f);
}
