// History rows dated after this machine's clock, through the built program on
// the Access kind: each such table is loaded whole and told, the database
// equals the company file, and the next refresh goes by date again.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/AheadHistoryScenario.h"

namespace dunmere_rt::testing {
namespace {

class AheadHistoryTest : public ScenarioTest<AccessProgramTest, AheadHistoryScenario> {};

TEST_F(AheadHistoryTest, ATableWhoseHistoryIsAheadOfTheClockIsLoadedWholeAndTold) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
