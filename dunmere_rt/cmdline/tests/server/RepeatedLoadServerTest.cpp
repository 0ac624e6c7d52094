// Populates that meet rows (RepeatedLoadCases.h), through the program on the
// live MariaDB.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RepeatedLoadCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class RepeatedLoadServer : public ScenarioTest<ServerProgramTest> {
 protected:
  RepeatedLoadServer() : ScenarioTest("kelvaro_repeated_") {}
};

TEST_F(RepeatedLoadServer, TablesEmptiedAgainAndAPopulateOverRowsLeaveEveryRowOnce) {
  CheckPopulatesOverRows(platform::testing::TestDir().string(), *this);
}

}  // namespace
}  // namespace dunmere_rt::testing
