// Populates that meet rows (RepeatedLoadCases.h), through the program on an
// SQLite sync database.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RepeatedLoadCases.h"

namespace dunmere_rt::testing {
namespace {

class RepeatedLoadTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(RepeatedLoadTest, TablesEmptiedAgainAndAPopulateOverRowsLeaveEveryRowOnce) {
  CheckPopulatesOverRows(platform::testing::TestDir().string(), *this);
}

}  // namespace
}  // namespace dunmere_rt::testing
