// History rows dated after this machine's clock, through the built program on
// the live MariaDB: each such table is loaded whole and told, the database
// equals the company file, and the next refresh goes by date again.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/AheadHistoryScenario.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class AheadHistoryServer : public ScenarioTest<ServerProgramTest, AheadHistoryScenario> {
 protected:
  AheadHistoryServer() : ScenarioTest("kelvaro_ahead_") {}
};

TEST_F(AheadHistoryServer, ATableWhoseHistoryIsAheadOfTheClockIsLoadedWholeAndTold) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
