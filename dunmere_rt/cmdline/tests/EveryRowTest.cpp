// Every row the company holds lands in the sync database, counted against the
// company file itself: an ordinary company is loaded and, after every invoice
// changed, refreshed by the built program, and each table and detail table
// holds exactly the rows of the company's records, record by record.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/OrdinaryCompany.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

class EveryRowTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    MakeOrdinaryCompany(company_);
  }
};

TEST_F(EveryRowTest, AnOrdinaryCompanyLandsLineForLineInAPopulateAndARefresh) {
  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the populate";
  EXPECT_GE(TableRows(*OpenDb(db_), "invoicelinedetail").size(), 4400u);

  ChangeEveryInvoice(company_);
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), {"Invoice"});
  r = RunProgram({"/REFRESHDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Refreshed"), std::string::npos) << r.out;
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the refresh";
}

}  // namespace
}  // namespace dunmere_rt::testing
