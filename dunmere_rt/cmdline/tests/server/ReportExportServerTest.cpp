// The command line's report export into the live MariaDB: the guard over
// every table of a fresh server database, names with blanks, column titles
// with quotes and brackets, a view over a report table and the user's own
// tables named like a replacement's helpers.
#include <gtest/gtest.h>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "dunmere_rt/cmdline/tests/ReportExportCases.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/ComponentError.h"

namespace dunmere_rt::testing {
namespace {

// Creates a server database for each test, runs the program's report export against it as a
// separate process, and checks the outcome over the test's own connection. SetUp must have created
// the tables before a test body runs, since both tests export into that database. Each test takes
// table shapes or row counts before an export and compares them afterwards, so a refused or failed
// run has to leave them equal.
class ReportExportServer : public ServerProgramTest {
 protected:
  ReportExportServer() : ServerProgramTest("kelvaro_rpt_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one must stop itself
    // before it runs the program with no server.
    if (base_.empty()) return;
    platform::Clock::UseReal();
    ProcResult r = RunProgram(Args("/CREATEDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    reportexport::MemorizeReports(modRegistry::GetCommonMakerFolder());
  }
  ProcResult Export(const std::string& report, const std::string& table) {
    return RunProgram({"/CONNECT=" + Stored(), "/REFRESHREPORT", report + "," + table});
  }
};

}  // namespace

TEST_F(ReportExportServer, EveryTableOfAFreshServerDatabaseIsRefused) {
  auto c = Open();
  const auto before = reportexport::Shapes(*c);
  // Without this floor an empty table list would pass the loop below with nothing checked.
  ASSERT_GT(before.size(), 100u);
  std::vector<std::string> notRefused;
  for (auto& [t, cols] : before) {
    try {
      PavimoDB60::PvDatabase::CheckReportTableName(t, c);
      // Reached only when the check returned without throwing, which means the name was accepted.
      notRefused.push_back(t);
    } catch (const platform::ComponentError& e) {
      // A refusal for another reason counts as a miss too, and its description goes into the
      // failure message.
      if (e.Number != PavimoDB60::err::kReportTableIsSyncTable) notRefused.push_back(t + ": " + e.Description);
    }
  }
  EXPECT_EQ(notRefused, std::vector<std::string>{});
  // Through the program, before QuickBooks is asked for the report.
  reportexport::CountRequests(company_);
  EXPECT_EQ(reportexport::NotRefused({"dataextdetail", "host", "txndeleted", "listdeleted", "preferences", "history",
                                      "refundappliedtotxndetail", "billtopay"},
                                     [&](const std::string& t) {
                                       return std::vector<std::string>{"/CONNECT=" + Stored(), "/REFRESHREPORT",
                                                                       "Transactions," + t};
                                     }),
            std::vector<std::string>{});
  EXPECT_EQ(reportexport::ReportRequests(company_), 0);
  EXPECT_EQ(reportexport::Shapes(*Open()), before);
}

TEST_F(ReportExportServer, NamesQuotesViewsAndTheUsersOwnTablesOnMariaDb) {
  reportexport::CannedJobReport(company_);
  ProcResult r = Export("ByJob", "By Job");
  ASSERT_EQ(r.status, 0) << r.err;
  auto c = Open();
  // The blank is dropped from the table's name: "By Job" is found as byjob.
  EXPECT_EQ(reportexport::ColumnNames(*c, "byjob"), reportexport::kJobColumns);
  EXPECT_EQ(reportexport::CountRows(*c, "byjob"), 2);

  ASSERT_EQ(Export("Profit", "detail").status, 0);
  // Kept to show below that Custom replaced Profit's rows, which works because the two reports
  // differ in row count.
  const long profitRows = reportexport::CountRows(*c, "detail");
  c->Execute("CREATE VIEW detailview AS SELECT RowType, RowDataValue FROM detail");
  for (const char* own : {"detail_kvnew", "detail_kvold"}) c->Execute(std::string("CREATE TABLE ") + own + " (Keep VARCHAR(10))");
  // The row tells the user's table from one dropped and made again under the same name;
  // detail_kvnew stays empty, so only its existence is checked.
  c->Execute("INSERT INTO detail_kvold (Keep) VALUES ('mine')");
  r = Export("Custom", "detail");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(reportexport::CountRows(*c, "detail"), profitRows);
  EXPECT_EQ(reportexport::CountRows(*c, "detailview"), reportexport::CountRows(*c, "detail"));
  EXPECT_EQ(reportexport::CountRows(*c, "detail_kvold"), 1);
  EXPECT_TRUE(c->TableExists("detail_kvnew"));

  // A view holding the report's name: the run fails, and nothing changes.
  c->Execute("CREATE VIEW held AS SELECT * FROM detail");
  // Taken after the view is created, so that the view itself is part of the comparison.
  const auto before = reportexport::Shapes(*c);
  EXPECT_EQ(Export("Balances", "held").status, 1);
  EXPECT_EQ(reportexport::CountRows(*c, "held"), reportexport::CountRows(*c, "detail"));
  EXPECT_EQ(reportexport::Shapes(*c), before);
}

}  // namespace dunmere_rt::testing
