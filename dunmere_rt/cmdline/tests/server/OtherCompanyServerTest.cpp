// A database moved to another company file whose TxnIDs meet the first's
// across the tables that share detail tables, through the built program on
// the live MariaDB: every refresh leaves it as the company file it names is,
// row for row and value for value.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/OtherCompanyScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class OtherCompanyServer : public ScenarioTest<ServerProgramTest, OtherCompanyScenario> {
 protected:
  OtherCompanyServer() : ScenarioTest("kelvaro_othercompany_") {}
};

TEST_F(OtherCompanyServer, ARefreshNamingAnotherCompanyFileLeavesEveryRowOfIt) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
