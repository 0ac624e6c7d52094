/*
 * Adds QbSim's classes to the shared class factory.
 */
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/testing/TestEnv.h"

// C linkage keeps the name unmangled for linking.
extern "C" void KelvaroRegisterTestClasses() { QbSim::RegisterClasses(platform::ClassFactory::Instance()); }
