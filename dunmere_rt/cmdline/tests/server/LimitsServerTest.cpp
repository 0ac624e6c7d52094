// Names at QuickBooks' limits through the built program on the live MariaDB:
// the company of the Access kind's limits test, populated, renamed and moved,
// each change refreshed once; every table is the company file's, no text cut.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/LimitsScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class LimitsServer : public ScenarioTest<ServerProgramTest, LimitsScenario> {
 protected:
  LimitsServer() : ScenarioTest("kelvaro_limits_") {}
};

TEST_F(LimitsServer, NamesAtQuickBooksLimitsAreStoredWholeThroughRenamesAndMoves) { CheckLimits(scenario_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
