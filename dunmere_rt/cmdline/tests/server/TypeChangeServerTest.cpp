// Items and terms whose type changes in QuickBooks, through the built program on the
// live MariaDB: the rounds of the Access kind's test, each followed by a
// populate or a refresh that leaves the server database as the company file
// is, row for row and value for value.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TypeChangeScenario.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class TypeChangeServer : public ScenarioTest<ServerProgramTest, TypeChangeScenario> {
 protected:
  TypeChangeServer() : ScenarioTest("kelvaro_converts_") {}
};

TEST_F(TypeChangeServer, APopulateOrARefreshAfterRecordsChangedTypeLeavesTheCompanyFilesRows) {
  scenario_.Check(*this);
}

TEST_F(TypeChangeServer, ARefreshOfOnlyTheOldTypesTablesTakesTheRecordsOut) {
  scenario_.CheckRefreshOfTheOldTypesTables(*this);
}

}  // namespace
}  // namespace dunmere_rt::testing
