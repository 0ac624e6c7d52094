// A database moved to another company file whose TxnIDs meet the first's
// across the tables that share detail tables, through the built program on
// the live MariaDB: every refresh leaves it as the company file it names is,
// row for row and value for value. And one moved between two generated
// companies that share their IDs: a load or a refresh of one table naming
// the second empties, and tells, the first's tables it meets, whose next
// refresh loads them whole; Ctrl-C in such a load tells them too.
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

class SharedIdsServer : public ScenarioTest<ServerProgramTest, SharedIdsScenario> {
 protected:
  SharedIdsServer() : ScenarioTest("kelvaro_sharedids_") {}
};

TEST_F(SharedIdsServer, ALoadFromACompanyWhoseIdsMeetTheFirstsEmptiesAndTellsWhatItMeets) {
  scenario_.CheckOneTable(*this);
}
TEST_F(SharedIdsServer, TheWholeDatabaseMovedToTheSecondFileAndBackHoldsTheRowsOfEach) { scenario_.CheckWholeMoves(*this); }
TEST_F(SharedIdsServer, TheItemsOfACompanyOfOneItemTypeLeaveNoItemOfTheFirst) { scenario_.CheckItemsOfASmallCompany(*this); }
TEST_F(SharedIdsServer, CtrlCInSuchALoadTellsTheTablesItEmptied) { scenario_.CheckInterrupted(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
