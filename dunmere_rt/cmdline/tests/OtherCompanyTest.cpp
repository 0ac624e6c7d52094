// A database moved to another company file whose TxnIDs meet the first's
// across the tables that share detail tables, through the built program on
// the Access kind: every refresh leaves it as the company file it names is,
// row for row and value for value.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/OtherCompanyScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"

namespace dunmere_rt::testing {
namespace {

class OtherCompanyTest : public ScenarioTest<AccessProgramTest, OtherCompanyScenario> {};

TEST_F(OtherCompanyTest, ARefreshNamingAnotherCompanyFileLeavesEveryRowOfIt) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
