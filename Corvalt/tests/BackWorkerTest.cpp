// The worker against the simulated QuickBooks, a generated company and a
// sync database: populate and refresh of listed tables and of all, the
// update component that is not installed, an unknown operation, and a line
// break in an error text; each run ends with exactly one final event.
#include <gtest/gtest.h>

#include "Corvalt/BackWorker.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "platform/runtime/Text.h"
#include "CvRunFixture.h"
#include "PavimoDB60/PvDatabase.h"
#include "fennick6/MemorizedReports.h"
#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"
#include "qbsim/QbSim.h"

#include <algorithm>
#include <filesystem>

namespace Corvalt {
namespace {

struct Heard {
  int done = 0;
  std::vector<std::string> errors;
  std::vector<std::string> tables;
  int progress = 0;
  int opened = 0;
  int Final() const { return done + int(errors.size()); }
};

class BackWorkerTest : public testing::RunFixture {
 protected:
  std::shared_ptr<BackWorker> Worker(Heard& h, std::int32_t operation, std::vector<std::string> tables = {}) {
    auto w = BackWorker::Create();
    keep_.push_back(w->WorkDone.Connect([&h] { ++h.done; }));
    keep_.push_back(w->WorkError.Connect([&h](std::string& t) { h.errors.push_back(t); }));
    keep_.push_back(w->TablePopulate.Connect([&h](std::string& m, bool&) { h.tables.push_back(m); }));
    keep_.push_back(w->RecordProcessed.Connect([&h](std::int32_t&, std::int32_t&, bool&) { ++h.progress; }));
    keep_.push_back(w->QBConnectionOpened.Connect([&h](bool&) { ++h.opened; }));
    w->SetLogPath(Engine().engineLogPath);
    w->SetQBFile(Company());
    w->SetDBConnectString(ConnectionString());
    w->SetOperation(operation);
    if (!tables.empty()) tables.insert(tables.begin(), "");
    w->SetTables(tables);
    return w;
  }
  // The string the scheduler hands over for an Access database entry.
  std::string ConnectionString() {
    auto d = CvDatabase::Create();
    d->SetDBTypeNumber(cvDBTypeAccess);
    d->SetDBName(db_);
    return d->ConnectionString();
  }
  long Count(const std::string& table) { return Rows(db_, "SELECT COUNT(*) FROM " + table); }

  void SetUp() override {
    RunFixture::SetUp();
    platform::Clock::SetDate(platform::OleDate::FromParts(2024, 6, 3, 9, 0, 0));
    Company();
    db_ = SyncDatabase();
  }
  std::string db_;
  std::vector<platform::Connection> keep_;
};

TEST_F(BackWorkerTest, PopulatesTheListedTablesOrAll) {
  Heard listed;
  Worker(listed, cvOperPopulate, {"Customer", "Invoice"})->ExecuteBackground();
  ASSERT_EQ(listed.errors, std::vector<std::string>{});
  EXPECT_EQ(listed.done, 1);
  EXPECT_EQ(listed.opened, 1);
  EXPECT_EQ(listed.tables, (std::vector<std::string>{"Customer", "Invoice"}));
  EXPECT_GT(Count("customer"), 0);
  EXPECT_GT(Count("invoice"), 0);
  EXPECT_EQ(Count("vendor"), 0);
  EXPECT_GT(listed.progress, 0);
  for (const char* entry : {"ExecuteBackground Begin", "MakeQbConnection: Connection Opened", "PopulateAll",
                            "Processing table: Customer", "CloseQbConnection: Close Connection",
                            "ExecuteBackground Complete"})
    EXPECT_TRUE(Logged("BackWorker", entry)) << entry;

  Heard all;
  Worker(all, cvOperPopulate)->ExecuteBackground();
  ASSERT_EQ(all.errors, std::vector<std::string>{});
  EXPECT_EQ(all.done, 1);
  EXPECT_GT(all.tables.size(), 20u);
  EXPECT_GT(Count("vendor"), 0);
  EXPECT_GT(Count("account"), 0);
}

TEST_F(BackWorkerTest, RefreshesTheListedTablesOrAll) {
  Heard listed;
  Worker(listed, cvOperRefresh, {"Customer", "Invoice"})->ExecuteBackground();
  ASSERT_EQ(listed.errors, std::vector<std::string>{});
  EXPECT_EQ(listed.done, 1);
  EXPECT_GT(Count("invoice"), 0);
  EXPECT_EQ(Count("vendor"), 0);
  auto lines = LogLines();
  auto at = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), "0\tBackWorker\t" + text) - lines.begin();
  };
  EXPECT_LT(at("Refresh table Customer"), at("Refresh table Invoice"));
  EXPECT_LT(at("Refresh table Invoice"), long(lines.size()));
  EXPECT_FALSE(Logged("BackWorker", "Refresh All"));

  Heard all;
  Worker(all, cvOperRefresh)->ExecuteBackground();
  ASSERT_EQ(all.errors, std::vector<std::string>{});
  EXPECT_EQ(all.done, 1);
  EXPECT_TRUE(Logged("BackWorker", "Refresh All"));
  EXPECT_GT(Count("vendor"), 0);
}

// A refresh task over a table whose history is dated after this machine's
// clock (it was ahead when an earlier run wrote it) loads the table whole,
// so that another user's change since is in the database, and its log says
// why; whether the task lists its tables or refreshes all.
TEST_F(BackWorkerTest, ARefreshOfATableWhoseHistoryIsAheadOfTheClockLoadsItWholeAndLogsWhy) {
  Heard populate;
  Worker(populate, cvOperPopulate, {"Customer"})->ExecuteBackground();
  ASSERT_EQ(populate.errors, std::vector<std::string>{});
  auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
      "QBXMLRP2.RequestProcessor");
  rp->OpenConnection("", "another user");
  const std::string ticket = rp->BeginSession(Company(), platform::qbxmlrp::FileOpenMode::DontCare);
  const std::vector<std::string> listed{"Customer"}, all;
  int round = 0;
  for (const auto& tables : {listed, all}) {
    SCOPED_TRACE(tables.empty() ? "all" : "listed");
    {
      auto c = platform::ado::Connection::Create();
      c->Open(PavimoDB60::BuildJetConnectionString(db_));
      c->Execute("UPDATE history SET ModifiedDate = ? WHERE TableName = 'customer'",
                 {platform::Variant(platform::OleDate::FromParts(2031, 5, 14, 9, 30, 0))});
    }
    platform::Clock::Advance(std::chrono::hours(1));
    // Another user's change, saved with the clock's time.
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(Company(), "Customer"));
    auto customer = platform::xml::ChildElements(d.document_element().first_child().first_child()).front();
    const std::string phone = "555-019" + platform::IntToText(++round);
    rp->ProcessRequest(ticket, "<?xml version=\"1.0\"?><?qbxml version=\"9.0\"?><QBXML><QBXMLMsgsRq onError="
                               "\"stopOnError\"><CustomerModRq><CustomerMod><ListID>" +
                                   platform::xml::ChildText(customer, "ListID") + "</ListID><EditSequence>" +
                                   platform::xml::ChildText(customer, "EditSequence") + "</EditSequence><Phone>" +
                                   phone + "</Phone></CustomerMod></CustomerModRq></QBXMLMsgsRq></QBXML>");
    const std::string clock = platform::Clock::NowDate().ToIsoDateTime(' ');
    Heard h;
    Worker(h, cvOperRefresh, tables)->ExecuteBackground();
    ASSERT_EQ(h.errors, std::vector<std::string>{});
    EXPECT_EQ(Count("customer WHERE Phone = '" + phone + "'"), 1);
    // Told once a run, with the date ahead and the clock as the run began.
    const std::string told = "0\tBackWorker\tTable customer loaded again in full: its last refresh is dated "
                             "2031-05-14 09:30:00, later than this machine's clock at the run's start (" +
                             clock.substr(0, 14),
                      why = "): the clock was ahead when a run wrote that date, or has been set back since, so the "
                            "changes since then could not be asked for by date";
    const auto lines = LogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.starts_with(told) && l.ends_with(why); }),
              1);
  }
  rp->EndSession(ticket);
  rp->CloseConnection();
}

TEST_F(BackWorkerTest, ExportsAReportByMemorizedNameOrByItsRequest) {
  const std::string txnList =
      "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
      "<ReportPeriod><FromReportDate>1990-01-01</FromReportDate><ToReportDate>2100-12-31</ToReportDate>"
      "</ReportPeriod></GeneralDetailReportQueryRq>";
  // The file the report picker writes, under the name it gives it.
  const std::string store = Fennick6::SharedMemorizedReportsPath();
  EXPECT_TRUE(store.ends_with("/Kelvaro/MemorizedReports.xml"));
  std::filesystem::create_directories(platform::shell::NativePath(store).parent_path());
  auto list = Fennick6::MemorizedReports::Create();
  list->Add("Transactions", txnList);
  list->SaveDefinitions(store);

  Heard memorized;
  auto m = Worker(memorized, cvOperReport);
  m->SetReportMemorizedName("transactions");
  m->SetReportXML("<not a request/>");  // the memorized report wins
  m->SetReportTable("txnmemorized");
  m->ExecuteBackground();
  ASSERT_EQ(memorized.errors, std::vector<std::string>{});
  EXPECT_EQ(memorized.done, 1);
  EXPECT_TRUE(Logged("BackWorker", "GetReport"));

  Heard inlined;
  auto i = Worker(inlined, cvOperReport);
  i->SetReportXML(txnList);
  i->SetReportTable("txninline");
  i->ExecuteBackground();
  ASSERT_EQ(inlined.errors, std::vector<std::string>{});
  const long rows = Count("txninline");
  EXPECT_GT(rows, 5);
  EXPECT_EQ(Count("txnmemorized"), rows);
  EXPECT_EQ(Rows(db_, "SELECT COUNT(*) FROM (SELECT * FROM txnmemorized EXCEPT SELECT * FROM txninline)"), 0);

  Heard missing;
  auto n = Worker(missing, cvOperReport);
  n->SetReportMemorizedName("Nobody memorized this");
  n->SetReportTable("none");
  n->ExecuteBackground();
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("\"Nobody memorized this\" is not in " + store), std::string::npos)
      << missing.errors[0];
}

TEST_F(BackWorkerTest, FailuresEndWithOneWorkError) {
  // The update component is a separate product this build lacks.
  for (auto op : {cvOperUpdateQB, cvOperFullSync}) {
    Heard h;
    Worker(h, op)->ExecuteBackground();
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.done, 0);
    EXPECT_TRUE(h.errors[0].starts_with("The QuickBooks update component is not installed")) << h.errors[0];
    EXPECT_TRUE(h.errors[0].ends_with(":" + platform::IntToText(kCvUpdaterNotInstalled)));
  }
  EXPECT_TRUE(Logged("BackWorker", "Update"));
  EXPECT_TRUE(Logged("BackWorker", "FullSynch"));

  // An operation this engine does not know did nothing: never a success.
  for (std::int32_t op : {0, 7}) {
    Heard h;
    Worker(h, op)->ExecuteBackground();
    EXPECT_EQ(h.errors, std::vector<std::string>{"Unknown Operation"});
    EXPECT_EQ(h.Final(), 1);
  }
  EXPECT_TRUE(Logged("BackWorker", "Unknown Operation", -1));

  // Line breaks of an error text become colons; the number follows.
  Heard broken;
  auto w = Worker(broken, cvOperRefresh);
  w->SetDBConnectString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db_ + "-missing\r\nsecond line.mdb;X=1");
  w->ExecuteBackground();
  ASSERT_EQ(broken.errors.size(), 1u);
  EXPECT_EQ(broken.errors[0].find_first_of("\r\n"), std::string::npos) << broken.errors[0];
  EXPECT_NE(broken.errors[0].find("-missing::second line"), std::string::npos) << broken.errors[0];
  EXPECT_EQ(broken.done, 0);

  // Populate, refresh and report runs need a company file.
  Heard none;
  auto n = Worker(none, cvOperRefresh);
  n->SetQBFile("");
  n->ExecuteBackground();
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_NE(none.errors[0].find("names no company file"), std::string::npos);

  // A company file that cannot be opened ends the run at the connect.
  Heard lost;
  auto l = Worker(lost, cvOperRefresh);
  l->SetQBFile(Company() + ".gone");
  l->ExecuteBackground();
  ASSERT_EQ(lost.errors.size(), 1u);
  EXPECT_EQ(lost.opened, 0);
}

}  // namespace
}  // namespace Corvalt
