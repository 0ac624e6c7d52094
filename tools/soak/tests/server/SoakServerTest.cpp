// The random-change soak, short, on the live MariaDB (scripts/run-tests
// starts it): each refresh leaves every table as the company file says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"
#include "tools/soak/Soak.h"

namespace soak {
namespace {

TEST(SoakServer, RandomChangesBetweenRefreshesLeaveEveryTableAsTheCompanyFile) {
  const char* server = std::getenv("KELVARO_TEST_MYSQL");
  if (!server || !*server) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
  platform::Clock::UseReal();
  Options o;
  o.program = DUNMERE_RT_PROGRAM;
  o.work = (platform::testing::TestDir() / "soak").string();
  o.server = server;
  o.scale = 30;
  o.cycles = 4;
  o.seed = 11;
  o.faultEvery = 3;
  Result r = soak::Run(o);
  std::string findings;
  for (const auto& f : r.findings) findings += f + "\n";
  EXPECT_TRUE(r.Held()) << findings;
  EXPECT_EQ(r.cycles, 4);
  EXPECT_GE(r.changes, 30);
}

}  // namespace
}  // namespace soak
