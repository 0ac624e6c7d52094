// The command line's report export through the built program: a memorized
// report run against the simulated QuickBooks into the sync database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dunmere_rt/cmdline/tests/ReportExportCases.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "fennick6/MemorizedReports.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

// The period runs from 1990 to 2100 so that no dated transaction falls outside it; the row counts
// below can then be compared with the whole company file.
const std::string kTxnList =
    "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
    "<ReportPeriod><FromReportDate>1990-01-01</FromReportDate><ToReportDate>2100-12-31</ToReportDate></ReportPeriod>"
    "</GeneralDetailReportQueryRq>";

// Adds what report runs need around the program: a report definition on disk beforehand, and the
// expected row count and the error log to check afterwards.
class ReportExportTest : public ProgramRunTest {
 protected:
  // Works in the test's own process, so the definition has to be on disk before the program is
  // started. Making a folder that is already there does nothing, so a folder can be used again.
  static void Memorize(const std::string& folder, const std::string& name, const std::string& xml) {
    fs::create_directories(platform::shell::NativePath(folder));
    auto list = Fennick6::MemorizedReports::Create();
    list->Add(name, xml);
    list->SaveDefinitions(folder + "/" + Fennick6::kMemorizedReportsFile);
  }
  // The company's transactions (time records are not among them, its paychecks are).
  long CompanyTransactions() {
    // Reads the company file directly, so the expected count does not depend on the program under
    // test.
    auto c = platform::ado::Connection::Create();
    c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + company_);
    auto rs = platform::ado::Recordset::Create();
    // Two subqueries are added: 40 matching records and 5 different paycheck ids give 45. DISTINCT
    // makes a paycheck stored in several rows count once.
    rs->Open("SELECT (SELECT count(*) FROM records WHERE grp IS NULL AND type <> 'TimeTracking' AND txn_date IS NOT NULL)"
             " + (SELECT count(DISTINCT id) FROM paychecks)", c);
    // The sum has no column name of its own, so it is read by position.
    long n = rs->Fields().Item(0L).Value().ToLong();
    c->Close();
    return n;
  }
  // Reads the file anew at each call, so text logged by an earlier run of the same test is found
  // too; a search proves something about the latest run only if its text is new.
  std::string Log() { return ReadWholeFile(platform::shell::NativePath(modMistrel::ErrorLogPath())); }
};

}  // namespace

TEST_F(ReportExportTest, AMemorizedTransactionListFillsItsTableAndASyncTableIsLeftAlone) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"}).status, 0);
  // Must be above zero, or the unchanged count after the refused run would prove nothing.
  const long customers = Count("customer");
  ASSERT_GT(customers, 0);
  Memorize(modRegistry::GetCommonMakerFolder(), "Transactions", kTxnList);

  ProcResult r = RunProgram({"/REFRESHREPORT", "\"Transactions\"," + db_ + ",txnlist"});
  EXPECT_EQ(r.status, 0) << r.err;
  // This count and the next being equal means that every row is a DATA row, with no total or
  // heading rows among them.
  EXPECT_EQ(Count("txnlist", "RowType = 'DATA'"), CompanyTransactions());
  EXPECT_EQ(Count("txnlist"), CompanyTransactions());
  EXPECT_NE(Log().find("Refresh Report:  Transactions"), std::string::npos);

  // The same report has just exported, so the target table is what makes this run fail.
  r = RunProgram({"/REFRESHREPORT", "\"Transactions\"," + db_ + ",customer"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sync database"), std::string::npos) << r.err;
  EXPECT_EQ(Count("customer"), customers);

  // Without a table name a free name is chosen from the report's name.
  r = RunProgram({"/REFRESHREPORT", "Transactions," + db_});
  EXPECT_EQ(r.status, 0) << r.err;
  // The table does not take the name Transactions, under which the report was memorized.
  EXPECT_EQ(Count("transactionlistbydate"), CompanyTransactions());
}

TEST_F(ReportExportTest, EveryFailureExitsWithStatusOneAndSaysWhy) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  // The report is not memorized.
  ProcResult r = RunProgram({"/REFRESHREPORT", "Nothing," + db_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(Log().find("Memorized Report Nothing not found."), std::string::npos);
  // The user's own store is read only by /REFRESHUSERREPORT.
  Memorize(modRegistry::GetUserMakerFolder(), "Mine", kTxnList);
  EXPECT_EQ(RunProgram({"/REFRESHREPORT", "Mine," + db_ + ",mine"}).status, 1);
  // The arguments are those of the run that just failed; only the command differs, so the store it
  // reads decides the outcome.
  r = RunProgram({"/REFRESHUSERREPORT", "Mine," + db_ + ",mine"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Count("mine"), 0);
  // A missing database file, and no report name at all.
  EXPECT_EQ(RunProgram({"/REFRESHUSERREPORT", "Mine,/no/such.mdb"}).status, 1);
  EXPECT_EQ(RunProgram({"/REFRESHREPORT"}).status, 1);
  // A request QuickBooks refuses (an unknown column): status 1 and its error logged.
  Memorize(modRegistry::GetCommonMakerFolder(), "Bad",
           "<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
           "<IncludeColumn>WageBase</IncludeColumn></CustomDetailReportQueryRq>");
  r = RunProgram({"/REFRESHREPORT", "Bad," + db_ + ",bad"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(Log().find("-- from -- Pavimo:Reports"), std::string::npos);
}

TEST_F(ReportExportTest, EveryTableOfAFreshDatabaseIsRefusedBeforeTheReportRuns) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  reportexport::MemorizeReports(modRegistry::GetCommonMakerFolder());
  const auto before = reportexport::Shapes(*Db());
  // Guards against an empty or short table list, with which the loop over the tables would pass
  // without testing much.
  ASSERT_GT(before.size(), 100u);
  std::vector<std::string> tables;
  for (auto& [t, cols] : before) tables.push_back(t);
  // Has to come before the runs, whose report requests are checked to be zero at the end.
  reportexport::CountRequests(company_);
  // Comparing lists instead of a count makes a failure print the names of the tables concerned.
  EXPECT_EQ(reportexport::NotRefused(tables,
                                     [&](const std::string& t) {
                                       return std::vector<std::string>{"/REFRESHREPORT", "Transactions," + db_ + "," + t};
                                     }),
            std::vector<std::string>{});
  EXPECT_EQ(reportexport::ReportRequests(company_), 0);
  EXPECT_EQ(reportexport::Shapes(*Db()), before);
}

TEST_F(ReportExportTest, TableNamesWithBlanksAndColumnTitlesWithQuotesAndBracketsExport) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  reportexport::MemorizeReports(modRegistry::GetCommonMakerFolder());
  reportexport::CannedJobReport(company_);
  // A name with blanks comes back quoted from the rebuilt command line, or
  // was quoted by the user: the quotes are the line's.
  ProcResult r = RunProgram({"/REFRESHREPORT", "Profit," + db_ + ",Profit and Loss"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The blanks are gone from the table's name: "Profit and Loss" is found as profitandloss, and
  // "by job" below as byjob.
  EXPECT_GT(Count("profitandloss", "RowType = 'DATA'"), 0);
  r = RunProgram({"/REFRESHREPORT", "Balances," + db_ + ",\"Customer Balances\""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Count("customerbalances", "RowType = 'DATA'"), 0);

  r = RunProgram({"/REFRESHREPORT", "ByJob," + db_ + ",by job"});
  // Stops the test here on failure, since everything after it reads the exported table.
  ASSERT_EQ(r.status, 0) << r.err;
  auto c = Db();
  EXPECT_EQ(reportexport::ColumnNames(*c, "byjob"), reportexport::kJobColumns);
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT * FROM byjob WHERE RowType = 'TOTAL'", c);
  ASSERT_FALSE(rs->Eof());
  // The double quote, the bracket and the backtick can each delimit a name in SQL, so each column
  // shows that its title survived being quoted. The different amounts show that no column took
  // another's value.
  EXPECT_EQ(rs->Fields().Item(std::string_view("FOBRIEN\"JR\"")).Value().ToString(), "10.00");
  EXPECT_EQ(rs->Fields().Item(std::string_view("FSMITH]")).Value().ToString(), "30.00");
  EXPECT_EQ(rs->Fields().Item(std::string_view("FBACK`TICK")).Value().ToString(), "40.00");
}

TEST_F(ReportExportTest, AReplacedReportTableKeepsItsViewsAndTheUsersOwnTables) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  reportexport::MemorizeReports(modRegistry::GetCommonMakerFolder());
  ASSERT_EQ(RunProgram({"/REFRESHREPORT", "Profit," + db_ + ",detail"}).status, 0);
  // Kept to tell the two reports apart later: the test relies on Profit and Custom giving
  // different numbers of rows.
  const long profitRows = Count("detail");
  {
    // The block drops this connection before the program is run on the same database.
    auto c = Db();
    c->Execute("CREATE VIEW detailview AS SELECT RowType, RowDataValue FROM detail");
    // Both names begin with the report table's own name, and they belong to the user. One gets a
    // row and the other stays empty, so the checks cover a lost row as well as an added one.
    for (const char* own : {"detail_kvnew", "detail_kvold"}) c->Execute(std::string("CREATE TABLE ") + own + " (Keep VARCHAR(10))");
    c->Execute("INSERT INTO detail_kvnew (Keep) VALUES ('mine')");
  }
  ProcResult r = RunProgram({"/REFRESHREPORT", "Custom," + db_ + ",detail"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Count("detail"), profitRows);
  // The view selects from detail without a filter, so equal counts mean it still works and reads
  // the new rows.
  EXPECT_EQ(Count("detailview"), Count("detail"));
  EXPECT_EQ(Count("detail_kvnew", "Keep = 'mine'"), 1);
  EXPECT_EQ(Count("detail_kvold"), 0);

  // A view holding the report's name: the run fails at the last step, and
  // the view and every table stay as they were.
  Db()->Execute("CREATE VIEW held AS SELECT * FROM detail");
  // Taken after the view is created, so that the view itself is no difference when the shapes are
  // compared again.
  const auto before = reportexport::Shapes(*Db());
  r = RunProgram({"/REFRESHREPORT", "Transactions," + db_ + ",held"});
  EXPECT_EQ(r.status, 1);
  // Held has no filter either, so it still matches detail row for row if the failed run left both
  // alone.
  EXPECT_EQ(Count("held"), Count("detail"));
  EXPECT_EQ(reportexport::Shapes(*Db()), before);
}

}  // namespace dunmere_rt::testing
