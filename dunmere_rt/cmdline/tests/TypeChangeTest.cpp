// Items and terms whose type changes in QuickBooks, through the built
// program on the Access kind: after each round of changes a populate or a
// refresh leaves the database as the company file is, row for row and value
// for value (no row left in a record's old type's table or its detail
// tables, the index naming the new one, the custom-field and sales rows
// whole, the rows naming a record renamed in the same save following it).
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/TypeChangeScenario.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

class TypeChangeTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    // Made on the fixture's clock, long before the populate.
    scenario_.company = company_;
    scenario_.Build();
    platform::Clock::UseReal();  // the program runs on the real clock
  }
  TypeChangeScenario scenario_;
};

TEST_F(TypeChangeTest, APopulateOrARefreshAfterRecordsChangedTypeLeavesTheCompanyFilesRows) {
  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(scenario_.Differences(*OpenDb(db_)), "") << "after the first populate";
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), TablesListed(r.out));

  const char* const runs[] = {"/GETALL", "/REFRESHDATABASE", "/REFRESHDATABASE", "/GETALL"};
  for (std::size_t round = 0; round < std::size(runs); ++round) {
    scenario_.Convert(round);
    ASSERT_NE(scenario_.Differences(*OpenDb(db_)), "") << "round " << round << " changed nothing the database shows";
    r = RunProgram({runs[round], db_});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(scenario_.Differences(*OpenDb(db_)), "") << "round " << round << ", after " << runs[round];
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
