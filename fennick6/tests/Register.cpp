#include "fennick6/MemorizedReports.h"
#include "platform/runtime/ClassFactory.h"

extern "C" void KelvaroRegisterTestClasses() { Fennick6::RegisterCoreClasses(platform::ClassFactory::Instance()); }
