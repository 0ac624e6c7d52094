// Loads and refreshes that QuickBooks breaks off, run through the built
// program against the simulated QuickBooks' fault plan and a real SQLite
// sync database: the run fails with a non-zero exit, the table keeps what it
// held and its history stays, and the next run brings the database level
// with a fresh populate.
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/qbxmlrp/RequestProcessor.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

class LoadFaultTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Enough invoices for three blocks, and a customer that will go.
    GenerateCompany(1000);
    Send("<CustomerAddRq><CustomerAdd><Name>Customer Added 0</Name></CustomerAdd></CustomerAddRq>");
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    empty_ = (platform::testing::TestDir() / "empty.mdb").string();
    fs::copy_file(db_, empty_);
    ProcResult r = RunProgram({"/GETALL", db_});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }

  // A request of another user, its answer's first record kept.
  std::string Send(const std::string& request) {
    auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
        "QBXMLRP2.RequestProcessor");
    rp->OpenConnection("", "other user");
    auto ticket = rp->BeginSession(company_, platform::qbxmlrp::FileOpenMode::DontCare);
    std::string answer = rp->ProcessRequest(
        ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                    request + "</QBXMLMsgsRq></QBXML>");
    rp->EndSession(ticket);
    rp->CloseConnection();
    EXPECT_NE(answer.find("statusCode=\"0\""), std::string::npos) << answer;
    return answer;
  }

  // Another user adds a customer and deletes the one added last: a refresh
  // has work, deletions included.
  void ChangeCustomers() {
    std::string gone = "Customer Added " + std::to_string(added_);
    std::string dump = QbSim::Dump(company_, "Customer");
    auto at = dump.find("<Name>" + gone + "</Name>");
    ASSERT_NE(at, std::string::npos);
    auto id = dump.rfind("<ListID>", at) + 8;
    std::string listId = dump.substr(id, dump.find('<', id) - id);
    Send("<CustomerAddRq><CustomerAdd><Name>Customer Added " + std::to_string(++added_) +
         "</Name></CustomerAdd></CustomerAddRq><ListDelRq><ListDelType>Customer</ListDelType><ListID>" + listId +
         "</ListID></ListDelRq>");
  }

  // A fresh populate of the company as it stands.
  std::string FreshPopulate() {
    std::string fresh = (platform::testing::TestDir() / "fresh.mdb").string();
    fs::copy_file(empty_, fresh, fs::copy_options::overwrite_existing);
    EXPECT_EQ(RunProgram({"/GETALL", fresh}).status, 0);
    return fresh;
  }

  std::string empty_;
  int added_ = 0;

  // The number of the `nth` request named `name` that a run of `args`
  // sends, counted on a copy of the database so that the counting run
  // changes nothing here.
  int RequestOf(const std::vector<std::string>& args, const std::string& name, int nth) {
    std::string scratch = (platform::testing::TestDir() / "count.mdb").string();
    fs::copy_file(db_, scratch, fs::copy_options::overwrite_existing);
    std::vector<std::string> counted = args;
    for (auto& a : counted)
      if (a.rfind(db_, 0) == 0) a = scratch + a.substr(db_.size());
    int at = RequestNumber(CountedRequests(company_, counted), name, nth);
    fs::remove(scratch);
    return at;
  }
};

TEST_F(LoadFaultTest, ABrokenOffLoadKeepsTheTableFailsTheRunAndTheNextRunConverges) {
  using Kind = QbSim::Fault::Kind;
  struct Case {
    const char* what;
    bool refresh;          // a refresh of the table, after another user changed customers
    const char* table;     // the table loaded, and the one that must stay as it was
    const char* request;   // the request the fault hits
    int nth;               // which of them (negative: from the last)
    Kind kind;
    int status;
    bool everyTable = false;  // the run loads every table, not only `table`
  } cases[] = {
      {"status 500 at a table's query in a populate", false, "customer", "CustomerQueryRq", -1, Kind::Status, 500},
      {"status 500 at a table's query in a refresh", true, "customer", "CustomerQueryRq", 1, Kind::Status, 500},
      {"status 500 at the deleted-records query of a refresh", true, "customer", "ListDeletedQueryRq", 1,
       Kind::Status, 500},
      {"transport fault at the deleted-records query of a refresh", true, "customer", "ListDeletedQueryRq", 1,
       Kind::Transport, 0},
      {"transport fault in the middle of a table of three blocks", false, "invoice", "InvoiceQueryRq", -2,
       Kind::Transport, 0},
      {"truncated answer in the middle of a table of three blocks", false, "invoice", "InvoiceQueryRq", -2,
       Kind::Truncated, 0},
      // A name list read in two blocks, broken off after the first was written.
      {"transport fault at the last block of a name list", false, "customer", "CustomerQueryRq", -1,
       Kind::Transport, 0},
      // Without the custom-field names the records would be written with
      // their custom-field columns empty while the run reported success.
      {"status 500 at the custom-field definitions of a refresh", true, "customer", "DataExtDefQueryRq", 1,
       Kind::Status, 500},
      {"status 500 at the company record of a populate", false, "customer", "CompanyQueryRq", -1, Kind::Status,
       500},
      // The definitions are asked for by the first table written (account);
      // the tables after it must not take the broken-off query for a company
      // without custom fields.
      {"transport fault at the custom-field definitions of a full populate", false, "account", "DataExtDefQueryRq",
       1, Kind::Transport, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.refresh) ChangeCustomers();
    const std::string table = c.table;
    std::string only = c.everyTable ? "" : "," + table;
    std::vector<std::string> args = c.refresh ? std::vector<std::string>{"/REFRESHDATABASE", db_ + only}
                                              : std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE" + only};
    int at = RequestOf(args, c.request, c.nth);
    ASSERT_GT(at, 0);
    Rows before = TableRows(*Db(), table);
    std::string history = History(*Db(), table);

    ProcResult r = RunWithFault(company_, args, at, c.kind, c.status);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(TableRows(*Db(), table), before) << "the table keeps what it held";
    EXPECT_EQ(History(*Db(), table), history) << "history does not advance";

    // The next refresh brings it level with a fresh populate.
    r = RunProgram({"/REFRESHDATABASE", db_});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(FirstDifference(db_, FreshPopulate()), "");
  }
  EXPECT_EQ(Count("customer", "Name = 'Customer Added 0'"), 0);
  EXPECT_EQ(Count("customer", "Name = 'Customer Added " + std::to_string(added_) + "'"), 1);
}

// A run killed while it writes a table: before the table's first write to
// the database, in the middle of them and before the last write of its
// commit. The database only changes where the program writes, so these are
// states a crash can leave.
TEST_F(LoadFaultTest, AKillWhileATableIsWrittenLeavesTheTableAsItWasAndTheNextRunConverges) {
  const std::vector<std::string> args{"/GETALL", db_ + ",OVERWRITE,invoice"};
  auto killing = [](const std::string& db, long at, const std::string& count = {}) {
    std::vector<std::string> env{std::string("LD_PRELOAD=") + KILLATWRITE_LIBRARY, "KILLATWRITE_FILE=" + db,
                                 "KILLATWRITE_AT=" + std::to_string(at)};
    if (!count.empty()) env.push_back("KILLATWRITE_COUNT=" + count);
    return env;
  };
  // The writes a run makes, counted on a copy.
  const std::string scratch = (platform::testing::TestDir() / "count.mdb").string();
  const std::string count = (platform::testing::TestDir() / "writes.count").string();
  fs::copy_file(db_, scratch, fs::copy_options::overwrite_existing);
  ASSERT_EQ(RunProgram({"/GETALL", scratch + ",OVERWRITE,invoice"}, killing(scratch, 0, count)).status, 0);
  std::istringstream counted(ReadWholeFile(count));
  long writes = 0, commit = 0;  // all of them, and the commit's last
  counted >> writes >> commit;
  ASSERT_GT(commit, 2);

  for (long at : {1L, commit / 2, commit}) {
    SCOPED_TRACE("killed before write " + std::to_string(at) + " of " + std::to_string(writes));
    ChangeCustomers();  // the refresh below has work to do
    Rows before = TableRows(*Db(), "invoice");
    std::string history = History(*Db(), "invoice");
    ProcResult r = RunProgram(args, killing(db_, at));
    EXPECT_EQ(r.signal, SIGKILL) << r.out;
    EXPECT_EQ(TableRows(*Db(), "invoice"), before) << "the table keeps what it held";
    EXPECT_EQ(History(*Db(), "invoice"), history) << "history does not advance";

    r = RunProgram({"/REFRESHDATABASE", db_});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(FirstDifference(db_, FreshPopulate()), "");
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
