// Names at QuickBooks' limits through the built program on the Access kind:
// populated, a top parent renamed, a sub-job moved and a middle level
// renamed, each refreshed once, and every table the company file's.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/LimitsScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"

namespace dunmere_rt::testing {
namespace {

class LimitsTest : public ScenarioTest<AccessProgramTest, LimitsScenario> {};

TEST_F(LimitsTest, NamesAtQuickBooksLimitsAreStoredWholeThroughRenamesAndMoves) { CheckLimits(scenario_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
