// Renames carried through by the built program on the Access kind: after a
// populate, customers, a job, an account, an item, a vendor and a class are
// renamed or moved in the company file, and one refresh leaves every name
// the database keeps of them as the company file has it (the row oracle's
// comparison of names), with every row still there.
#include <gtest/gtest.h>

#include <algorithm>

#include "dunmere_rt/cmdline/tests/RenameScenario.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

class RenameTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    // Made long before the populate (on the fixture's clock), so that a
    // refresh brings none of them again unless it was changed.
    scenario_.company = company_;
    scenario_.Build();
    platform::Clock::UseReal();  // the program runs on the real clock
  }
  RenameScenario scenario_;
};

TEST_F(RenameTest, OneRefreshGivesEveryRowNamingARenamedOrMovedRecordItsNewName) {
  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(scenario_.NameDifferences(*OpenDb(db_)), "") << "after the populate";

  scenario_.Change();
  // Each kind of row naming them is stale now: the test sees every one.
  auto stale = scenario_.TablesNamingOtherwise(*OpenDb(db_));
  for (const auto& t : StaleAfterTheRenames())
    EXPECT_NE(std::find(stale.begin(), stale.end(), t), stale.end()) << t << " names nothing renamed";

  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), TablesListed(r.out));
  r = RunProgram({"/REFRESHDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(scenario_.NameDifferences(*OpenDb(db_)), "") << "after the refresh";
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the refresh";
}

}  // namespace
}  // namespace dunmere_rt::testing
