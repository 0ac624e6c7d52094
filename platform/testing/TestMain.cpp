/*
 * Registers the classes and the per-test listener before the first test runs, so each test starts
 * in its own environment.
 */
#include <gtest/gtest.h>

#include "platform/runtime/ClassFactory.h"
#include "platform/testing/TestEnv.h"

namespace platform {
void RegisterClasses(ClassFactory&);
namespace testing {
void InstallListener();
}
}  // namespace platform

// Being weak, this empty default gives way at link time to a test executable's own definition.
extern "C" __attribute__((weak)) void KelvaroRegisterTestClasses() {}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::RegisterClasses(platform::ClassFactory::Instance());
  KelvaroRegisterTestClasses();
  platform::testing::InstallListener();
  return RUN_ALL_TESTS();
}
