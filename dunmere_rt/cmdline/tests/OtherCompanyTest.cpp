// A database moved to another company file whose TxnIDs meet the first's
// across the tables that share detail tables, through the built program on
// the Access kind: every refresh leaves it as the company file it names is,
// row for row and value for value. And one moved between two generated
// companies that share their IDs: a load or a refresh of one table naming
// the second empties, and tells, the first's tables it meets, whose next
// refresh loads them whole; Ctrl-C in such a load tells them too.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/OtherCompanyScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"

namespace dunmere_rt::testing {
namespace {

class OtherCompanyTest : public ScenarioTest<AccessProgramTest, OtherCompanyScenario> {};

TEST_F(OtherCompanyTest, ARefreshNamingAnotherCompanyFileLeavesEveryRowOfIt) { scenario_.Check(*this); }

class SharedIdsTest : public ScenarioTest<AccessProgramTest, SharedIdsScenario> {};

TEST_F(SharedIdsTest, ALoadFromACompanyWhoseIdsMeetTheFirstsEmptiesAndTellsWhatItMeets) { scenario_.CheckOneTable(*this); }
TEST_F(SharedIdsTest, TheWholeDatabaseMovedToTheSecondFileAndBackHoldsTheRowsOfEach) { scenario_.CheckWholeMoves(*this); }
TEST_F(SharedIdsTest, TheItemsOfACompanyOfOneItemTypeLeaveNoItemOfTheFirst) { scenario_.CheckItemsOfASmallCompany(*this); }
TEST_F(SharedIdsTest, CtrlCInSuchALoadTellsTheTablesItEmptied) { scenario_.CheckInterrupted(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
