// The loader against the simulated QuickBooks and a real sync database:
// hosted on its own thread by the launcher, block loads with progress over
// the whole table, cancel, the database-library fallback, shut-down, two
// loaders at once, and the endings that must not pass for success.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/SessionState.h"
#include "halverd/ExecuteBkgrd.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "platform/threads/CallProgress.h"
#include "platform/threads/ThreadLauncher.h"

extern "C" void KelvaroRegisterTestClasses() {
  auto& f = platform::ClassFactory::Instance();
  QbSim::RegisterClasses(f);
  Pavimo60::RegisterClasses(f);
  PavimoDB60::RegisterClasses(f);
  Halverd::RegisterClasses(f);
}

namespace Halverd {
namespace {

using platform::IntToText;
using platform::ThreadObject;

std::string Pad(int n) {
  std::string s = IntToText(n);
  return std::string(8 - s.size(), '0') + s;
}

// `n` invoices with one line each, as QuickBooks would answer a query.
std::string Invoices(int n) {
  std::string xml = "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 1; i <= n; ++i) {
    xml += "<InvoiceRet><TxnID>" + IntToText(1000 + i) + "-1700000000</TxnID>"
           "<TimeCreated>2024-01-05T10:00:00</TimeCreated><TimeModified>2024-01-05T10:00:00</TimeModified>"
           "<EditSequence>1700000000</EditSequence><TxnNumber>" + IntToText(i) + "</TxnNumber>"
           "<CustomerRef><ListID>80000001-1700000000</ListID><FullName>Acme</FullName></CustomerRef>"
           "<TxnDate>2024-01-05</TxnDate><RefNumber>INV" + Pad(i) + "</RefNumber><Subtotal>10.00</Subtotal>"
           "<InvoiceLineRet><TxnLineID>" + IntToText(5000 + i) + "-1700000000</TxnLineID><Desc>Work</Desc>"
           "<Amount>10.00</Amount></InvoiceLineRet></InvoiceRet>";
  }
  return xml + "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
}

// `n` records of a list or transaction type with the fields that identify
// them, as QuickBooks would answer a query; their IDs count up from `firstId`.
std::string Records(const std::string& type, int n, bool txn, int firstId) {
  std::string xml = "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><" + type + "QueryRs statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 1; i <= n; ++i) {
    std::string id = IntToText(firstId + i) + "-1700000000";
    xml += "<" + type + "Ret>" + (txn ? "<TxnID>" + id + "</TxnID>" : "<ListID>" + id + "</ListID>") +
           "<TimeCreated>2024-01-05T10:00:00</TimeCreated><TimeModified>2024-01-05T10:00:00</TimeModified>"
           "<EditSequence>1700000000</EditSequence>" +
           (txn ? "<TxnNumber>" + IntToText(i) + "</TxnNumber><TxnDate>2024-01-05</TxnDate><Amount>10.00</Amount>"
                : "<Name>" + type + " " + Pad(i) + "</Name><FullName>" + type + " " + Pad(i) +
                      "</FullName><IsActive>true</IsActive>") +
           "</" + type + "Ret>";
  }
  return xml + "</" + type + "QueryRs></QBXMLMsgsRs></QBXML>";
}

const char* kShipMethods =
    "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ShipMethodQueryRs statusCode=\"0\" statusSeverity=\"Info\" "
    "statusMessage=\"Status OK\"><ShipMethodRet><ListID>80000001-1700000001</ListID>"
    "<TimeCreated>2024-01-05T10:00:00</TimeCreated><TimeModified>2024-02-01T09:30:00</TimeModified>"
    "<EditSequence>1700000001</EditSequence><Name>UPS</Name><IsActive>true</IsActive></ShipMethodRet>"
    "<ShipMethodRet><ListID>80000002-1700000002</ListID><TimeCreated>2024-01-06T10:00:00</TimeCreated>"
    "<TimeModified>2024-01-06T10:00:00</TimeModified><EditSequence>1700000002</EditSequence>"
    "<Name>FedEx</Name><IsActive>false</IsActive></ShipMethodRet></ShipMethodQueryRs></QBXMLMsgsRs></QBXML>";

// What a loader told its creator.
struct Heard {
  std::vector<std::pair<int, int>> progress;
  std::vector<std::thread::id> progressThreads;
  int done = 0;
  std::vector<std::string> errors;
  std::vector<int> errorNumbers;
};

// A new sync database of the Access kind; built from the templates once per
// run and copied for each test.
void MakeSyncDatabase(const std::string& path) {
  static std::string made;
  if (made.empty()) {
    ASSERT_EQ(PavimoDB60::PvDatabase::Create()->CreateDataBase(path), 0);
    made = (std::filesystem::temp_directory_path() / ("halverd-sync-" + IntToText(::getpid()) + ".mdb")).string();
    std::filesystem::copy_file(path, made, std::filesystem::copy_options::overwrite_existing);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove(made, ec);
    });
    return;
  }
  std::filesystem::copy_file(made, path);
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    company_ = (platform::testing::TestDir() / "company.qbw").string();
    QbSim::HostInfo host;
    host.supportedVersions = {"2.0", "6.0"};
    QbSim::CreateCompany(company_, host, "Kelvaro Test Co");
    ::setenv("QBSIM_COMPANY", company_.c_str(), 1);
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    MakeSyncDatabase(db_);
    log_ = (platform::testing::TestDir() / "trace.log").string();
  }

  // Sets a loader up for one table of the test's database.
  void Configure(ExecuteBkgrd& l, const std::string& table, int method = GetAllMethod) {
    l.SetTableName(table);
    l.SetGetByMethod(method);
    l.SetDatabasePath(db_);
    l.SetLogPath(log_);
    l.SetCompanyPath("");
  }

  // A loader on this thread with its events recorded.
  std::shared_ptr<ExecuteBkgrd> Local(Heard& h) {
    auto l = ExecuteBkgrd::Create();
    keep_.push_back(l->WorkDone.Connect([&h] { ++h.done; }));
    keep_.push_back(l->WorkError.Connect([&h](std::string& text, std::int32_t n, std::string) {
      h.errors.push_back(text);
      h.errorNumbers.push_back(n);
    }));
    keep_.push_back(l->RecordProcessed.Connect([&h](std::int32_t& c, std::int32_t& t, bool&) {
      h.progress.emplace_back(c, t);
    }));
    return l;
  }

  // A loader hosted on a thread of its own, its events relayed to this one.
  std::shared_ptr<ThreadObject> Hosted(Heard& h) {
    auto l = launcher_.Launch("Halverd.ExecuteBkgrd");
    keep_.push_back(l->Connect(&ExecuteBkgrd::WorkDone, std::function<void()>([&h] { ++h.done; })));
    keep_.push_back(l->Connect(&ExecuteBkgrd::WorkError,
                               std::function<void(std::string&, std::int32_t, std::string)>(
                                   [&h](std::string& text, std::int32_t n, std::string) {
                                     h.errors.push_back(text);
                                     h.errorNumbers.push_back(n);
                                   })));
    keep_.push_back(l->Connect(&ExecuteBkgrd::RecordProcessed,
                               std::function<void(std::int32_t&, std::int32_t&, bool&)>(
                                   [&h](std::int32_t& c, std::int32_t& t, bool&) {
                                     h.progress.emplace_back(c, t);
                                     h.progressThreads.push_back(std::this_thread::get_id());
                                   })));
    return l;
  }

  long Count(const std::string& sql) {
    auto c = platform::ado::Connection::Create();
    c->Open(PavimoDB60::BuildJetConnectionString(db_));
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, c);
    return rs->Fields().Item(0L).Value().ToLong();
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(log_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line.size() > 20 ? line.substr(20) : line);  // without the time stamp
    }
    return out;
  }
  // A load of the invoices that was cancelled: it ended as any other, its
  // history untouched, the cancel logged just before its end.
  void ExpectCancelledInvoiceLoad(const Heard& h) {
    EXPECT_TRUE(h.errors.empty());
    EXPECT_EQ(h.done, 1);
    EXPECT_EQ(Count("SELECT count(*) FROM history WHERE TableName = 'invoice'"), 0);
    auto lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Canceled");
    EXPECT_EQ(lines.back(), "Complete");
  }
  bool Logged(const std::string& entry) {
    for (auto& l : LogLines())
      if (l == entry) return true;
    return false;
  }
  void FaultAt(int request, int status) {
    QbSim::Fault f;
    f.atRequest = request;
    f.kind = QbSim::Fault::Kind::Status;
    f.statusCode = status;
    QbSim::SetFaultPlan(company_, {f});
  }

  std::string company_, db_, log_;
  platform::ThreadLauncher launcher_;
  std::vector<platform::Connection> keep_;
};

TEST_F(LoaderTest, HostedLoaderLoads250InvoicesInBlocksWithProgressOnTheCreatorsThread) {
  QbSim::ImportResponse(company_, Invoices(250));
  Heard h;
  auto loader = Hosted(h);
  loader->Run<ExecuteBkgrd>([this](ExecuteBkgrd& l) { Configure(l, "Invoice"); });
  auto run = loader->Start<ExecuteBkgrd>([](ExecuteBkgrd& l) { l.ExecuteBackground(); });
  ASSERT_TRUE(run.WaitFor(std::chrono::minutes(2)));
  run.Get();

  EXPECT_TRUE(h.errors.empty()) << h.errors.front();
  EXPECT_EQ(h.done, 1);
  EXPECT_EQ(Count("SELECT count(*) FROM invoice"), 250);
  EXPECT_EQ(Count("SELECT count(*) FROM invoicelinedetail"), 250);
  EXPECT_EQ(Count("SELECT count(*) FROM history WHERE TableName = 'invoice'"), 1);
  // One start block and two continuing ones: progress runs over the whole
  // table, each block's first record at its offset.
  ASSERT_FALSE(h.progress.empty());
  for (auto& [cur, total] : h.progress) {
    EXPECT_GE(cur, 1);
    EXPECT_LE(cur, 250);
    EXPECT_EQ(total, 250);
  }
  // The reports cross threads a block at a time: each block's first record,
  // then the table's end, its count exact (the writer reports every tenth).
  EXPECT_EQ(h.progress, (std::vector<std::pair<int, int>>{{1, 250}, {101, 250}, {201, 250}, {250, 250}}));
  for (auto id : h.progressThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Populate Begin: " + db_ + " Table: Invoice CustomFields: False",
                                                  "Connection Opened", "Complete"}));
  // The first block's exchange is kept, readable by its owner only.
  auto dun = platform::testing::TestDir() / "appdata" / "Kelvaro" / "DUNTrace.xml";
  struct stat st {};
  ASSERT_EQ(::stat(dun.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

// Tables that once came as one whole answer of their collection: a list, a
// transaction table and the two bill payment kinds loaded as their group.
// Each is read in blocks of 100 (a count, a first block, continuing ones),
// every record lands and each table gets its history row.
TEST_F(LoaderTest, EveryIterableTableIsReadInBlocksOfAHundred) {
  QbSim::ImportResponse(company_, Records("Customer", 250, false, 2000));
  QbSim::ImportResponse(company_, Records("Check", 201, true, 3000));
  QbSim::ImportResponse(company_, Records("BillPaymentCheck", 150, true, 4000));
  QbSim::ImportResponse(company_, Records("BillPaymentCreditCard", 30, true, 5000));
  struct Case {
    const char* loaderName;
    std::vector<std::pair<const char*, int>> tables;  // filled, with their rows
    std::vector<std::string> requests;
  } cases[] = {
      {"Customer", {{"customer", 250}}, std::vector<std::string>(4, "CustomerQueryRq")},
      {"Check", {{"check", 201}}, std::vector<std::string>(4, "CheckQueryRq")},
      {"BillPaymentCheck",
       {{"billpaymentcheck", 150}, {"billpaymentcreditcard", 30}},
       {"BillPaymentCheckQueryRq", "BillPaymentCheckQueryRq", "BillPaymentCheckQueryRq",
        "BillPaymentCreditCardQueryRq", "BillPaymentCreditCardQueryRq"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaderName);
    QbSim::Fault none;
    none.atRequest = 1000;  // beyond reach: the requests are counted only
    QbSim::SetFaultPlan(company_, {none});
    Heard h;
    auto l = Local(h);
    Configure(*l, c.loaderName);
    l->ExecuteBackground();
    ASSERT_TRUE(h.errors.empty()) << h.errors.front();
    std::vector<std::string> sent;
    for (auto& r : QbSim::PlannedRequests(company_))
      if (r != "HostQueryRq" && r != "CompanyQueryRq" && r != "PreferencesQueryRq" && r != "DataExtDefQueryRq")
        sent.push_back(r);
    EXPECT_EQ(sent, c.requests);
    for (auto [table, rows] : c.tables) {
      EXPECT_EQ(Count(std::string("SELECT count(*) FROM [") + table + "]"), rows) << table;
      EXPECT_EQ(Count(std::string("SELECT count(*) FROM history WHERE TableName = '") + table + "'"), 1) << table;
    }
    l->SetShutDown(true);
    l->ExecuteBackground();
  }
}

// Told the next table, a block load reads that table's count and first
// block at its own end, while its last rows go to the database: the next
// load takes them instead of asking again, and what they met is that load's
// own (a refused first block fails the next table, not this one).
TEST_F(LoaderTest, TheNextTablesFirstBlockIsReadAtTheLastTablesEndAndCountsAsItsOwn) {
  QbSim::ImportResponse(company_, Invoices(250));
  QbSim::ImportResponse(company_, Records("Customer", 150, false, 2000));
  auto run = [&](Heard& h, std::vector<std::string>* sent) {
    auto l = Local(h);
    for (const char* table : {"INVOICE", "CUSTOMER"}) {
      Configure(*l, table);
      l->SetNextTableName(std::string(table) == "INVOICE" ? "CUSTOMER" : "");
      l->ExecuteBackground();
      if (sent) *sent = QbSim::PlannedRequests(company_);
      sent = nullptr;  // the requests of the first load only
    }
    l->SetShutDown(true);
    l->ExecuteBackground();
  };
  QbSim::Fault none;
  none.atRequest = 1000;  // beyond reach: the requests are counted only
  QbSim::SetFaultPlan(company_, {none});
  Heard h;
  std::vector<std::string> afterInvoices;
  run(h, &afterInvoices);
  ASSERT_TRUE(h.errors.empty()) << h.errors.front();
  auto customerRequests = [](const std::vector<std::string>& sent) {
    return std::count(sent.begin(), sent.end(), "CustomerQueryRq");
  };
  EXPECT_EQ(customerRequests(afterInvoices), 2);  // the count and the first block, read ahead
  EXPECT_EQ(customerRequests(QbSim::PlannedRequests(company_)), 3);  // and no more than without
  EXPECT_EQ(Count("SELECT count(*) FROM invoice"), 250);
  EXPECT_EQ(Count("SELECT count(*) FROM customer"), 150);

  // The same again, the customers' first block refused.
  const auto firstBlock = std::find(std::find(afterInvoices.begin(), afterInvoices.end(), "CustomerQueryRq") + 1,
                                    afterInvoices.end(), "CustomerQueryRq");
  ASSERT_NE(firstBlock, afterInvoices.end());
  FaultAt(int(firstBlock - afterInvoices.begin()) + 1, 3260);
  Heard refused;
  run(refused, nullptr);
  EXPECT_EQ(refused.done, 2);  // the invoices, and the shut-down
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_NE(refused.errors.front().find("CUSTOMER"), std::string::npos) << refused.errors.front();
  EXPECT_EQ(Count("SELECT count(*) FROM invoice"), 250);
  EXPECT_EQ(Count("SELECT count(*) FROM customer"), 150);  // kept as the first run left it
}

// A block load asks for custom fields where the table's collection would
// have: a transaction table always, vendor credits (whose collection is
// switched to read them) and lists only when the run asks.
TEST_F(LoaderTest, BlockLoadsAskForCustomFieldsWhereTheirCollectionsWould) {
  QbSim::ImportResponse(company_, Records("VendorCredit", 3, true, 6000));
  QbSim::ImportResponse(company_, Records("Check", 3, true, 7000));
  QbSim::ImportResponse(company_, Records("Vendor", 3, false, 8000));
  struct Case {
    const char* table;
    bool runAsks;
    bool asked;
  } cases[] = {
      {"VendorCredit", true, true}, {"VendorCredit", false, false}, {"Check", false, true},
      {"Vendor", true, true},       {"Vendor", false, false},
  };
  const auto trace = platform::testing::TestDir() / "appdata" / "Kelvaro" / "DUNTrace.xml";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.runAsks ? " with custom fields" : " without"));
    std::filesystem::remove(trace);
    Heard h;
    auto l = Local(h);
    Configure(*l, c.table);
    l->SetIncludeCustomFields(c.runAsks);
    l->ExecuteBackground();
    ASSERT_TRUE(h.errors.empty()) << h.errors.front();
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto rq = text.find(std::string("<") + c.table + "QueryRq");
    ASSERT_NE(rq, std::string::npos) << text;
    const auto end = text.find(std::string("</") + c.table + "QueryRq>", rq);
    EXPECT_EQ(text.substr(rq, end - rq).find("<OwnerID>0</OwnerID>") != std::string::npos, c.asked)
        << text.substr(rq, end - rq);
    l->SetShutDown(true);
    l->ExecuteBackground();
  }
}

TEST_F(LoaderTest, ACancelInTheFirstBlockStopsTheLoadAndLeavesHistoryAlone) {
  QbSim::ImportResponse(company_, Invoices(250));
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "INVOICE");
  auto cancel = loader->RecordProcessed.Connect([](std::int32_t&, std::int32_t&, bool& c) { c = true; });
  loader->ExecuteBackground();

  ExpectCancelledInvoiceLoad(h);
  ASSERT_EQ(h.progress.size(), 1u);  // no continuing block was asked for
  EXPECT_EQ(h.progress.front(), std::make_pair(1, 250));
  EXPECT_LT(Count("SELECT count(*) FROM invoice"), 100);
  EXPECT_EQ(Pavimo60::SessionState::Current().DatabaseMode, Pavimo60::voDatabaseModeOverwrite);
}

// The creator on another thread cancels after the first report has crossed
// and while the writer is already past it: the writer reads the cancel at
// its next record and writes no more, without waiting for the next report.
// The creator answers only once the worker is past its report, and the
// worker goes on only once the answer is in: no clock decides the order.
TEST_F(LoaderTest, AHostedLoadStopsAtTheRecordItReadTheCreatorsCancelAt) {
  QbSim::ImportResponse(company_, Invoices(250));
  Heard h;
  auto loader = Hosted(h);
  loader->Run<ExecuteBkgrd>([this](ExecuteBkgrd& l) { Configure(l, "Invoice"); });
  std::atomic<bool> pastReport{false};
  std::vector<int> raised;  // on the worker's thread
  platform::Connection answer = loader->Connect(
      &ExecuteBkgrd::RecordProcessed,
      std::function<void(std::int32_t&, std::int32_t&, bool&)>([&](std::int32_t&, std::int32_t&, bool& cancel) {
        pastReport.wait(false);
        cancel = true;
      }));
  loader->Run<ExecuteBkgrd>([&](ExecuteBkgrd& l) {
    keep_.push_back(l.RecordProcessed.Connect([&](std::int32_t& c, std::int32_t&, bool&) {
      raised.push_back(c);
      if (raised.size() > 1) return;
      // Runs in the writer's next yield, after the report came back uncancelled.
      platform::ThreadContext::Current().Queue()->Post([&] {
        pastReport.store(true);
        pastReport.notify_all();
        while (!platform::CallCancelled()) std::this_thread::yield();
      });
    }));
  });
  auto run = loader->Start<ExecuteBkgrd>([](ExecuteBkgrd& l) { l.ExecuteBackground(); });
  ASSERT_TRUE(run.WaitFor(std::chrono::minutes(2)));
  run.Get();

  ExpectCancelledInvoiceLoad(h);
  EXPECT_EQ(raised, (std::vector<int>{1}));
  EXPECT_EQ(h.progress, (std::vector<std::pair<int, int>>{{1, 250}}));
  EXPECT_EQ(Count("SELECT count(*) FROM invoice"), 0);
}

TEST_F(LoaderTest, AnUnknownTableEndsInWorkErrorWithTheNumberApart) {
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "Foo");
  loader->ExecuteBackground();
  EXPECT_EQ(h.done, 0);
  ASSERT_EQ(h.errors.size(), 1u);
  EXPECT_EQ(h.errors[0], "Unknown Table: FOO:-2147221504:FOO");
  EXPECT_EQ(h.errorNumbers[0], platform::kComponentErrorBase);
  EXPECT_TRUE(Logged("Error: Unknown Table: FOO Number: -2147221504"));
}

TEST_F(LoaderTest, ATableWithoutACollectionLoadsThroughTheDatabaseLibrary) {
  QbSim::ImportResponse(company_,
                        "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ClassQueryRs statusCode=\"0\" "
                        "statusSeverity=\"Info\" statusMessage=\"Status OK\"><ClassRet><ListID>80000001-1700000001"
                        "</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated><TimeModified>2024-01-05T10:00:00"
                        "</TimeModified><EditSequence>1700000001</EditSequence><Name>Office</Name><FullName>Office"
                        "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></ClassRet></ClassQueryRs>"
                        "</QBXMLMsgsRs></QBXML>");
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "class");
  loader->ExecuteBackground();
  EXPECT_TRUE(h.errors.empty()) << h.errors.front();
  EXPECT_EQ(h.done, 1);
  EXPECT_EQ(Count("SELECT count(*) FROM class"), 1);
}

// The names' index (customers, vendors, employees, other names as one list)
// is handed to the database library, which fills the index table alone.
TEST_F(LoaderTest, TheNamesLoadThroughTheDatabaseLibrary) {
  QbSim::ImportResponse(company_, Records("Customer", 3, false, 2000));
  QbSim::ImportResponse(company_, Records("Vendor", 2, false, 3000));
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "Entity");
  loader->ExecuteBackground();
  ASSERT_TRUE(h.errors.empty()) << h.errors.front();
  EXPECT_EQ(h.done, 1);
  EXPECT_EQ(Count("SELECT count(*) FROM entity"), 5);
  EXPECT_EQ(Count("SELECT count(*) FROM customer") + Count("SELECT count(*) FROM vendor"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM history WHERE TableName = 'entity'"), 1);
}

TEST_F(LoaderTest, ShutDownClosesTheSessionOnceConnected) {
  QbSim::ImportResponse(company_, kShipMethods);
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "ShipMethod");
  loader->ExecuteBackground();
  loader->ExecuteBackground();  // a second load reuses the session
  EXPECT_EQ(Count("SELECT count(*) FROM shipmethod"), 2);
  loader->SetShutDown(true);
  loader->ExecuteBackground();
  EXPECT_TRUE(h.errors.empty());
  EXPECT_EQ(h.done, 3);
  auto lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Connection Opened"), 1);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "QBShutDown");
  EXPECT_EQ(lines.back(), "Close Connection");

  // A loader that never connected says so and still ends with WorkDone.
  Heard h2;
  auto never = Local(h2);
  Configure(*never, "ShipMethod");
  never->SetShutDown(true);
  never->ExecuteBackground();
  EXPECT_EQ(h2.done, 1);
  EXPECT_TRUE(h2.errors.empty());
  EXPECT_EQ(LogLines().back(), "==========ERROR: Close Connection ");
}

TEST_F(LoaderTest, TwoLoadersOnTwoThreadsLoadTwoTablesOfOneFileAtOnce) {
  QbSim::ImportResponse(company_, Invoices(250));
  QbSim::ImportResponse(company_, kShipMethods);
  Heard a, b;
  auto invoices = Hosted(a);
  auto ships = Hosted(b);
  ASSERT_NE(invoices->ThreadId(), ships->ThreadId());
  invoices->Run<ExecuteBkgrd>([this](ExecuteBkgrd& l) { Configure(l, "Invoice"); });
  ships->Run<ExecuteBkgrd>([this](ExecuteBkgrd& l) { Configure(l, "ShipMethod"); });
  auto r1 = invoices->Start<ExecuteBkgrd>([](ExecuteBkgrd& l) { l.ExecuteBackground(); });
  auto r2 = ships->Start<ExecuteBkgrd>([](ExecuteBkgrd& l) { l.ExecuteBackground(); });
  ASSERT_TRUE(r1.WaitFor(std::chrono::minutes(2)));
  ASSERT_TRUE(r2.WaitFor(std::chrono::minutes(2)));
  EXPECT_TRUE(a.errors.empty()) << a.errors.front();
  EXPECT_TRUE(b.errors.empty()) << b.errors.front();
  EXPECT_EQ(a.done + b.done, 2);
  EXPECT_EQ(Count("SELECT count(*) FROM invoice"), 250);
  EXPECT_EQ(Count("SELECT count(*) FROM shipmethod"), 2);
}

// The names the loader knows a table by, through the catalogue of record
// types: both spellings of customer messages reach their collection, and
// either kind of bill payment is loaded as the bill payments.
TEST_F(LoaderTest, EverySpellingOfATableReachesItsCollection) {
  QbSim::ImportResponse(company_,
                        "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><CustomerMsgQueryRs statusCode=\"0\" "
                        "statusSeverity=\"Info\" statusMessage=\"Status OK\"><CustomerMsgRet><ListID>80000001-"
                        "1700000001</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated><TimeModified>2024-01-05"
                        "T10:00:00</TimeModified><EditSequence>1700000001</EditSequence><Name>Thank you</Name>"
                        "<IsActive>true</IsActive></CustomerMsgRet></CustomerMsgQueryRs></QBXMLMsgsRs></QBXML>");
  int runs = 0;
  for (const char* name : {"CustomerMsg", "customermessage"}) {
    ++runs;
    Heard h;
    auto loader = Local(h);
    Configure(*loader, name);
    loader->ExecuteBackground();
    EXPECT_TRUE(h.errors.empty()) << name << ": " << h.errors.front();
    EXPECT_EQ(h.done, 1) << name;
    EXPECT_EQ(Count("SELECT count(*) FROM customermsg"), 1) << name;
    // Through the collection's query, not the database library's fallback.
    auto lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Complete"), runs) << name;
  }
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "billpaymentcheck");
  loader->ExecuteBackground();
  EXPECT_EQ(loader->TableName(), "BILLPAYMENT");
  EXPECT_TRUE(h.errors.empty()) << h.errors.front();
  EXPECT_EQ(h.done, 1);
}

// Endings that must never be reported as a completed load.
TEST_F(LoaderTest, RefusedQueriesAndEmptyMethodsEndInWorkError) {
  QbSim::ImportResponse(company_, kShipMethods);
  {
    // QuickBooks refuses the collection's query: the refusal reaches the caller.
    Heard h;
    auto loader = Local(h);
    Configure(*loader, "ShipMethod");
    loader->ExecuteBackground();  // connects and loads
    ASSERT_EQ(h.done, 1);
    loader->SetLogEnabled(true);
    FaultAt(1, 3250);
    loader->ExecuteBackground();
    EXPECT_EQ(h.done, 1);
    ASSERT_EQ(h.errorNumbers.size(), 1u);
    EXPECT_EQ(h.errorNumbers[0], 3250);
    EXPECT_EQ(Count("SELECT count(*) FROM shipmethod"), 2);
    // The failed run's trace was closed, so the next run does not write into it.
    EXPECT_TRUE(Pavimo60::SessionState::Current().DebugLogPath.empty());
    QbSim::ClearFaultPlan(company_);

    // A method with no query for the table.
    loader->SetLogEnabled(false);
    loader->SetGetByMethod(GetByNameRange);
    loader->ExecuteBackground();
    ASSERT_EQ(h.errorNumbers.size(), 2u);
    EXPECT_EQ(h.errorNumbers[1], kErrNothingQueried);
    EXPECT_EQ(h.done, 1);
  }
}

// A trace that cannot be written (a folder that is not there, a full disk)
// loses its lines, not the load: it is told once on standard error.
TEST_F(LoaderTest, AnUnwritableLogIsToldOnceAndTheLoadGoesOn) {
  QbSim::ImportResponse(company_, kShipMethods);
  for (std::string path : {(platform::testing::TestDir() / "no-such-folder" / "x.log").string(),
                           std::string("/dev/full")}) {
    SCOPED_TRACE(path);
    Heard h;
    auto loader = Local(h);
    Configure(*loader, "ShipMethod");
    loader->SetLogPath(path);
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(loader->ExecuteBackground());
    EXPECT_NO_THROW(loader->ExecuteBackground());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.done, 2);
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
    EXPECT_EQ(Count("SELECT count(*) FROM shipmethod"), 2);
    const std::string told = "the loader's trace " + path + " cannot be written";
    auto at = err.find(told);
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(told, at + told.size()), std::string::npos) << "told once: " << err;
  }
}

TEST_F(LoaderTest, ConnectionStringPasswordsNeverReachTheLogOrTheError) {
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "ShipMethod");
  loader->SetDatabasePath("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=hunter22secret");
  loader->ExecuteBackground();
  ASSERT_EQ(h.errors.size(), 1u);
  EXPECT_EQ(h.errors[0].find("hunter22secret"), std::string::npos) << h.errors[0];
  std::ifstream in(log_);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("Populate Begin: "), std::string::npos);
  EXPECT_EQ(all.find("hunter22secret"), std::string::npos) << all;
}

}  // namespace
}  // namespace Halverd

namespace Halverd {
namespace {

// The whole item list loaded by a name range goes through the item
// collection into the items table.
TEST_F(LoaderTest, TheItemsTableLoadsByNameRangeThroughTheItemCollection) {
  QbSim::ImportResponse(
      company_,
      "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ItemServiceQueryRs statusCode=\"0\" statusSeverity=\"Info\" "
      "statusMessage=\"Status OK\"><ItemServiceRet><ListID>90000001-1700000001</ListID><EditSequence>1"
      "</EditSequence><Name>Consulting</Name><FullName>Consulting</FullName><IsActive>true</IsActive>"
      "<SalesOrPurchase><Price>95.00</Price></SalesOrPurchase></ItemServiceRet><ItemServiceRet><ListID>"
      "90000002-1700000002</ListID><EditSequence>1</EditSequence><Name>Repair</Name><FullName>Repair</FullName>"
      "<IsActive>true</IsActive><SalesOrPurchase><Price>60.00</Price></SalesOrPurchase></ItemServiceRet>"
      "</ItemServiceQueryRs></QBXMLMsgsRs></QBXML>");
  Heard h;
  auto loader = Local(h);
  Configure(*loader, "Items", GetByNameRange);
  loader->SetFromName("A");
  loader->SetToName("Q");
  loader->ExecuteBackground();
  ASSERT_EQ(h.errors, std::vector<std::string>{});
  EXPECT_EQ(h.done, 1);
  EXPECT_EQ(Count("SELECT count(*) FROM items"), 1);
}

}  // namespace
}  // namespace Halverd
