// The operations end to end, headless: create and open, Populate through the
// background loader, the company copy, Refresh after the company file
// changed, cancel, and what the user is told when QuickBooks cannot be reached.
#include "dunmere_rt/operations/tests/OperationsFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>

#include "PavimoDB60/DatabaseLock.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"

namespace dunmere_rt::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string CustomerAdd(const std::string& name) {
  return "<CustomerAddRq><CustomerAdd><Name>" + name + "</Name></CustomerAdd></CustomerAddRq>";
}

TEST_F(OperationsTest, CreateOpensANewDatabaseAndNeverReplacesOneUnasked) {
  CreateDatabase();
  EXPECT_TRUE(grid_.Recognised());
  EXPECT_GE(grid_.RowCount(), kMinGridRows);
  EXPECT_EQ(grid_.Row(grid_.FindRow("Customer")).lastModified, "Never");
  EXPECT_EQ(grid_.FindRow("BillPaymentCheck"), 0);
  const auto before = ReadFile(db_);

  // Without the overwrite modifier an existing file stays as it was.
  EXPECT_NE(ops_->CreateAndOpenAccess(db_, false), 0);
  EXPECT_EQ(Shown().back(), msg::OverwriteNeedsModifier(db_));
  // A file the user made read-only is not made writable, even with the modifier.
  ::chmod(db_.c_str(), 0444);
  EXPECT_NE(ops_->CreateAndOpenAccess(db_, true), 0);
  EXPECT_EQ(Shown().back(), msg::ReadOnlyFile(db_));
  struct stat st {};
  ::stat(db_.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(ReadFile(db_), before);
}

TEST_F(OperationsTest, PopulateCompanyCustomersAndItems) {
  CreateDatabase();
  // The sample host is a "QuickBooks Pro": it cannot deliver sales orders.
  auto run = ops_->PopulateTables({"Company", "Customer", "Items", "ItemInventory", "SalesOrder"});
  ASSERT_TRUE(run.started) << (Shown().empty() ? "" : Shown().back());
  // A clean run asks nothing and reports nothing.
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  for (const auto& r : run.rows)
    EXPECT_EQ(r.status, platform::IEquals(r.table, "SalesOrder") ? "SKIPPED" : "Populated") << r.table;
  EXPECT_TRUE(run.Succeeded());

  EXPECT_EQ(Count("company"), 1);
  EXPECT_EQ(Count("company", "CompanyName <> ''"), 1);
  const long customers = long(platform::Split(QbSim::Dump(company_, "Customer"), "<CustomerRet>").size()) - 1;
  ASSERT_GT(customers, 0);
  EXPECT_EQ(Count("customer"), customers);
  EXPECT_GT(Count("iteminventory"), 0);
  EXPECT_EQ(Count("history", "TableName='company' AND QBWFile='" + company_ + "'"), 1);
  EXPECT_EQ(Count("history", "TableName='customer'"), 1);
  // Populated rows carry the time of their load.
  EXPECT_NE(grid_.Row(grid_.FindRow("Customer")).lastModified, "Never");

  // The last count shown is the table's, though the loader reports every
  // tenth record and the window hears of it a block at a time.
  ASSERT_TRUE(ops_->PopulateTables({"Customer"}).Succeeded());
  ASSERT_NE(customers % 10, 1) << "the writer's own last report would be exact";
  EXPECT_EQ(ui_->lastRecordsDone, customers);
  EXPECT_EQ(ui_->lastRecordsTotal, customers);

  // A second copy replaces the company row and stamps the same history row.
  ops_->PopulateTables({"Company"});
  EXPECT_EQ(Status("Company"), "Populated");
  EXPECT_EQ(Count("company"), 1);
  EXPECT_EQ(Count("history", "TableName='company'"), 1);
  EXPECT_FALSE(ops_->Busy());
}

TEST_F(OperationsTest, RefreshBringsTheOpenAccessDatabaseLevel) {
  CreateDatabase();
  ASSERT_TRUE(ops_->PopulateTables({"Customer"}).Succeeded());
  const long before = Count("customer");

  platform::Clock::Advance(std::chrono::minutes(5));
  SendToCompany(company_, CustomerAdd("Late Arrival Ltd"));
  platform::Clock::Advance(std::chrono::minutes(5));
  // Server settings left from another database must not draw the refresh away
  // from the Access file that is open.
  modRegistry::SetRegValue(platform::Variant("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=old"),
                           modRegistry::kRegSz, modRegistry::kSettingsKey, "Connection");
  modRegistry::SetRegValue(platform::Variant("old"), modRegistry::kRegSz, modRegistry::kSettingsKey,
                           "DatabaseName");

  auto run = ops_->RefreshTables({"Customer", "Company"});
  ASSERT_TRUE(run.Succeeded()) << (Shown().empty() ? "" : Shown().back());
  EXPECT_EQ(Status("Customer"), "Refreshed");
  EXPECT_EQ(Status("Company"), "Refreshed");
  EXPECT_EQ(Count("customer"), before + 1);
  EXPECT_EQ(Count("customer", "Name='Late Arrival Ltd'"), 1);
  EXPECT_EQ(Count("company"), 1);
  EXPECT_FALSE(ops_->Busy());
}

// A refresh that ends on a table it had to load in full (vendors, never
// loaded) still fetches what the refreshed records point to: the customer of
// a changed invoice, whose table the run does not cover.
TEST_F(OperationsTest, RefreshEndingOnATableLoadedInFullStillFetchesTheReferencedRecords) {
  CreateDatabase();
  ASSERT_TRUE(ops_->PopulateTables({"Customer", "Invoice"}).Succeeded());
  auto value = [&](const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Db());
    return rs->Fields().Item(0L).Value().ToString();
  };
  const std::string invoice = value("select TxnID from invoice order by TxnID limit 1");
  const std::string customer = value("select CustomerRef_ListID from invoice where TxnID = '" + invoice + "'");
  platform::Clock::Advance(std::chrono::minutes(5));
  SendToCompany(company_, "<CustomerModRq><CustomerMod><ListID>" + customer + "</ListID><EditSequence>" +
                              value("select EditSequence from customer where ListID = '" + customer + "'") +
                              "</EditSequence><Phone>555-0199</Phone></CustomerMod></CustomerModRq>"
                              "<InvoiceModRq><InvoiceMod><TxnID>" + invoice + "</TxnID><EditSequence>" +
                              value("select EditSequence from invoice where TxnID = '" + invoice + "'") +
                              "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>");
  platform::Clock::Advance(std::chrono::minutes(5));

  auto run = ops_->RefreshTables({"Invoice", "Vendor"});
  ASSERT_TRUE(run.Succeeded()) << (Shown().empty() ? "" : Shown().back());
  EXPECT_EQ(Count("invoice", "Memo = 'changed'"), 1);
  EXPECT_GT(Count("vendor"), 0) << "the vendors were loaded in full, last";
  EXPECT_EQ(value("select Phone from customer where ListID = '" + customer + "'"), "555-0199");
}

TEST_F(OperationsTest, RefreshOfTheTemplateRowReadsTheTemplatesAgain) {
  CreateDatabase();
  ASSERT_TRUE(ops_->PopulateTables({"Template"}).Succeeded());
  SendToCompany(company_, "<TemplateAddRq><TemplateAdd><Name>Late Invoice</Name></TemplateAdd></TemplateAddRq>");
  auto run = ops_->RefreshTables({"Template"});
  ASSERT_TRUE(run.Succeeded()) << (Shown().empty() ? "" : Shown().back());
  EXPECT_EQ(Status("Template"), "Refreshed");
  EXPECT_EQ(Count("template", "Name='Late Invoice'"), 1);
}

TEST_F(OperationsTest, CompanyCopyReadsTheFileInUseAndReportsAFailure) {
  CreateDatabase();
  ASSERT_TRUE(ops_->PopulateTables({"Company"}).Succeeded());
  // Another company file opened in QuickBooks later in the run.
  const std::string other = (platform::testing::TestDir() / "other.qbw").string();
  QbSim::CreateCompany(other, host_, "Second Books Ltd");
  ::setenv("QBSIM_COMPANY", other.c_str(), 1);
  ASSERT_TRUE(ops_->PopulateTables({"Company"}).Succeeded());
  EXPECT_EQ(Count("company", "CompanyName='Second Books Ltd'"), 1);
  EXPECT_EQ(Count("history", "TableName='company' AND QBWFile='" + other + "'"), 1);

  // A copy that cannot be stored leaves the old row and says so.
  Db()->Execute("ALTER TABLE company RENAME COLUMN EIN TO EIN_old");
  auto run = ops_->PopulateTables({"Company"});
  EXPECT_EQ(Status("Company"), "ERROR");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_EQ(Count("company", "CompanyName='Second Books Ltd'"), 1);
  EXPECT_NE(ReadFile(modMistrel::ErrorLogPath()).find("The company record could not be copied"), std::string::npos);
}

// The window hears what the command line says of a database another
// program holds: the wait at once, in the status bar, and at its end a box.
TEST_F(OperationsTest, ADatabaseAnotherProgramHoldsIsToldInTheStatusBarAndThenInABox) {
  CreateDatabase();
  auto other = Db();
  other->BeginTrans();
  other->Execute("DELETE FROM history WHERE 1 = 0");
  auto run = ops_->PopulateTables({"Customer"});
  EXPECT_FALSE(run.Succeeded());
  EXPECT_EQ(ui_->notices, std::vector<std::string>{msg::DatabaseHeldWaiting(db_, G().gCommandTimeout)});
  ASSERT_EQ(ui_->boxes.shown.size(), 1u);
  EXPECT_EQ(ui_->boxes.shown[0].text, msg::DatabaseHeld(db_));
  EXPECT_EQ(ui_->boxes.shown[0].style, mb::kCritical);
  other->RollbackTrans();
  ui_->boxes.shown.clear();
  EXPECT_TRUE(ops_->PopulateTables({"Customer"}).Succeeded()) << (Shown().empty() ? "" : Shown().back());
  EXPECT_EQ(ui_->notices.size(), 1u) << "a free database is not waited for";
}

// A lock another program takes in the middle of a run, between the run's
// start and a table's write: the wait is told once (on the loader's thread
// for a populate, on this one for a refresh), and either the run goes on
// when the lock goes, or Cancel ends the wait and the table is rolled back.
TEST_F(OperationsTest, ALockTakenDuringARunIsToldAndCancelEndsTheWait) {
  CreateDatabase();
  struct Case {
    const char* name;
    bool refresh, cancel;
    const char* status;
  } cases[] = {
      {"populate, cancelled", false, true, "Cancelled"},
      {"populate, let go", false, false, "Populated"},
      {"refresh, cancelled", true, true, "Cancelled"},
      {"refresh, let go", true, false, "Refreshed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_->notices.clear();
    ui_->boxes.shown.clear();
    const long customers = Count("customer"), history = Count("history", "TableName='customer'");
    std::optional<platform::ado::testing::HeldByAnotherProgram> other;
    const std::string caption = c.refresh ? msg::RefreshingCaption("Customer") : "Populating customer";
    ui_->onPanelText = [&](const std::string& line) {
      if (line == caption && !other) other.emplace(db_, "BEGIN IMMEDIATE");
    };
    ui_->onNotice = [&](const std::string&) {
      if (!c.cancel)
        other->Release();
      else if (c.refresh)
        ops_->CancelRefresh();
      else
        ops_->CancelPopulate();
    };
    auto run = c.refresh ? ops_->RefreshTables({"Customer"}) : ops_->PopulateTables({"Customer"});
    ui_->onPanelText = ui_->onNotice = nullptr;
    ASSERT_TRUE(other) << "the lock was never taken";
    EXPECT_EQ(Status("Customer"), c.status) << grid_.Row(grid_.FindRow("Customer")).statusReason;
    EXPECT_EQ(run.Succeeded(), !c.cancel);
    std::vector<std::string> told{msg::DatabaseHeldWaiting(db_, G().gCommandTimeout)};
    if (!c.cancel) told.push_back(msg::DatabaseHeldGoesOn(db_));
    EXPECT_EQ(ui_->notices, told);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    other.reset();
    if (c.cancel) {
      EXPECT_EQ(Count("customer"), customers);
      EXPECT_EQ(Count("history", "TableName='customer'"), history);
    } else {
      EXPECT_GT(Count("customer"), 0);
    }
    EXPECT_FALSE(ops_->Busy());
  }
}

// A server that cannot show which of its sessions wait for a lock (one not
// MariaDB) is told once a run, as a note, though each of the run's
// connections to it says so.
TEST_F(OperationsTest, AServerThatCannotShowItsWaitsIsToldOnceARun) {
  CreateDatabase();
  int said = 0;
  ui_->onProgress = [&] {
    for (; said < 3; ++said) {
      platform::ado::LockWait w;
      w.phase = platform::ado::LockWait::Phase::Unwatched;
      w.file = "books";
      w.boundSeconds = 90;
      bool failed = false;
      EXPECT_FALSE(platform::ado::TellLockWait(w, failed));
    }
  };
  EXPECT_TRUE(ops_->PopulateTables({"Customer"}).Succeeded());
  ui_->onProgress = nullptr;
  EXPECT_EQ(said, 3);
  EXPECT_EQ(ui_->notices, std::vector<std::string>{msg::DatabaseWaitsUnwatched(db_, 90)});
}

TEST_F(OperationsTest, CancelDuringALoadMarksTheRowAndLeavesTheRest) {
  CreateDatabase();
  bool refused = false;
  ui_->onProgress = [&] {
    // While Populate runs nothing else may start.
    refused = !ops_->RefreshTables({"Vendor"}).started && ops_->Busy();
    ops_->CancelPopulate();
  };
  auto run = ops_->PopulateTables({"Customer", "Vendor"});
  EXPECT_TRUE(refused);
  EXPECT_EQ(Status("Customer"), "Cancelled");
  EXPECT_EQ(Status("Vendor"), "");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_FALSE(ops_->Busy());
  EXPECT_FALSE(grid_.Locked());
}

TEST_F(OperationsTest, QuickBooksNotRunningStopsPopulateWithTheMessage) {
  CreateDatabase();
  ::unsetenv("QBSIM_COMPANY");
  auto run = ops_->PopulateTables({"Customer"});
  EXPECT_FALSE(run.started);
  ASSERT_FALSE(ui_->boxes.shown.empty());
  EXPECT_EQ(ui_->boxes.shown.back().text, msg::NotRunningPopulate("Dunmere Real Time"));
  EXPECT_EQ(ui_->boxes.shown.back().title, "QuickBook not running.");
  EXPECT_EQ(Status("Customer"), "");

  // Unattended, the same failure is one error-log entry and no box.
  const auto boxes = ui_->boxes.shown.size();
  G().gCommandLineMode = true;
  ops_->RefreshTables({"Customer"});
  EXPECT_EQ(ui_->boxes.shown.size(), boxes);
  const auto log = ReadFile(modMistrel::ErrorLogPath());
  EXPECT_NE(log.find("QB Connect Error"), std::string::npos);
  EXPECT_EQ(log.find("QB Connect Error"), log.rfind("QB Connect Error"));
}

struct ConnectCase {
  std::uint32_t number;
  bool forPopulate;
  std::string text;  // expected box text ("" for the description itself)
  int style;
};

TEST_F(OperationsTest, ConnectErrorsGiveTheirMessages) {
  const std::string app = "Dunmere Real Time";
  G().gCompanyPath = "/data/books.qbw";
  const std::vector<ConnectCase> cases = {
      {0x8004041Fu, true, msg::NeedsAnotherProduct(app), mb::kCritical},
      {0x80040414u, true, "", mb::kCritical},
      {0x80040416u, true, msg::NotRunningPopulate(app), mb::kExclamation},
      {0x80040417u, false, msg::NotRunningRefresh(app), mb::kExclamation},
      {0x80040418u, true, msg::PermissionSteps("desc", int(0x80040418u), "/data/books.qbw"), mb::kExclamation},
      {0x8004041Au, true, "", mb::kOkOnly},
      {0x80040408u, true, "", mb::kOkOnly},
      {91u, true, std::string(msg::kNotInstalled), mb::kCritical},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::IntToText(c.number));
    bool again = false;
    EXPECT_EQ(ops_->ConnectFailed(int(c.number), "desc", c.forPopulate, again), 1);
    EXPECT_FALSE(again);
    ASSERT_FALSE(ui_->boxes.shown.empty());
    EXPECT_EQ(ui_->boxes.shown.back().text, c.text.empty() ? "desc" : c.text);
    EXPECT_EQ(ui_->boxes.shown.back().style, c.style);
  }
  EXPECT_NE(msg::PermissionSteps("d", int(0x8004041Du), "f.qbw").find("[f.qbw]"), std::string::npos);
  // No company file open: the box points where the window's help does,
  // naming the tick box that lets the button be clicked.
  EXPECT_NE(msg::NotRunningPopulate(app).find(
                "Configure Program, Options: tick \"Automatically connect to  this company file.\", then click Select "
                "company file."),
            std::string::npos)
      << msg::NotRunningPopulate(app);
  // A file that is no company file is called so first, QuickBooks' words
  // under it, in a box (never the report of an unexpected error) and the log.
  {
    const std::string notes = (platform::testing::TestDir() / "notes.qbw").string();
    std::ofstream(notes) << "text";
    G().gCompanyPath = notes;
    G().gReportErrors = false;
    bool again = false;
    ops_->ConnectFailed(int(0x80040403u), "Could not open the specified QuickBooks company data file.", true, again);
    const auto log = ReadFile(modMistrel::ErrorLogPath());
    EXPECT_NE(log.find("Could not open the specified QuickBooks company data file."), std::string::npos) << log;
    EXPECT_NE(log.find("The file " + notes + " is not a QuickBooks company file"), std::string::npos) << log;
    EXPECT_EQ(ui_->boxes.shown.back().text, msg::CompanyFileUnreadable(notes, true) +
                                                "\r\n\r\nCould not open the specified QuickBooks company data file.");
    G().gCompanyPath = "/data/books.qbw";
  }

  // Without a company path the not-started error names what to do.
  G().gCompanyPath.clear();
  bool again = false;
  ops_->ConnectFailed(int(0x80040408u), "desc", true, again);
  EXPECT_EQ(ui_->boxes.shown.back().text, msg::kQuickBooksMustBeOpen);

  // The file open in another mode: Yes retries on the open file, uncounted.
  G().gCompanyPath = "/data/books.qbw";
  ops_->gConnectAttempts = 2;
  ui_->boxes.answers = {MsgResult::Yes};
  EXPECT_EQ(ops_->ConnectFailed(int(0x8004040Au), "Other mode", true, again), 1);
  EXPECT_TRUE(again);
  EXPECT_EQ(G().gCompanyPath, "");
  EXPECT_EQ(ops_->gConnectAttempts, 1);
}

TEST_F(OperationsTest, ConnectStepCountsAttemptsAndReadsVersions) {
  // A fourth attempt in one operation is refused without a word.
  ops_->gConnectAttempts = 4;
  EXPECT_EQ(ops_->ConnectQuickBooks(false), 1);
  EXPECT_TRUE(ui_->boxes.shown.empty());

  ops_->gConnectAttempts = 1;
  ASSERT_EQ(ops_->ConnectQuickBooks(true), 0);
  EXPECT_TRUE(G().gQBXML2Supported);
  EXPECT_TRUE(G().gQBXML3Supported);
  EXPECT_FALSE(G().gNonUSQuickBooks);
  EXPECT_EQ(ops_->mCompanyPath, company_);

  // Editions whose versions carry a country prefix are compared by number.
  struct Edition {
    const char* country;
    std::vector<std::string> versions;
    bool v2, v3, nonUS;
  };
  for (const Edition& e : {Edition{"CA", {"CA2.0"}, true, false, true}, Edition{"CA", {"CA3.0", "CA12.0"}, true, true, true},
                           Edition{"UK", {"UK2.0"}, true, false, true}, Edition{"US", {"1.1", "2.1"}, true, false, false}}) {
    SCOPED_TRACE(e.versions.back());
    auto h = host_;
    h.country = e.country;
    h.supportedVersions = e.versions;
    QbSim::SetHost(company_, h);
    ops_->gConnectAttempts = 1;
    ASSERT_EQ(ops_->ConnectQuickBooks(true), 0);
    SCOPED_TRACE(ops_->mQBXMLVersion);
    EXPECT_EQ(G().gQBXML2Supported, e.v2);
    EXPECT_EQ(G().gQBXML3Supported, e.v3);
    EXPECT_EQ(G().gNonUSQuickBooks, e.nonUS);
  }
  EXPECT_TRUE(ui_->boxes.shown.empty());
}

// Which tables a connection cannot deliver, by the year, product and
// edition each needs, and the notice a ticked table gives on an old version.
TEST_F(OperationsTest, EachTableIsSkippedWhereTheConnectedQuickBooksLacksIt) {
  // The sample host: a US QuickBooks Pro speaking every version.
  ASSERT_EQ(ops_->ConnectQuickBooks(true), 0);
  using Set = std::set<std::string>;
  const Set k2003 = {"SalesOrder", "Deposit", "BillPayment", "BillPaymentCheck", "BillPaymentCreditCard",
                     "ReceivePaymentToDeposit", "ItemInventoryAssembly", "SalesTaxPaymentCheck"};
  const Set k2004 = {"ItemFixedAsset", "ItemReceipt", "Template"};
  const Set kUSOnly = {"SalesTaxCode", "ItemSalesTax", "ItemSalesTaxGroup", "SalesTaxPaymentCheck"};
  auto join = [](std::initializer_list<Set> sets, std::initializer_list<const char*> minus = {}) {
    Set out;
    for (const auto& s : sets) out.insert(s.begin(), s.end());
    for (const char* m : minus) out.erase(m);
    return out;
  };
  struct Case {
    bool v2, v3, nonUS;
    Set skipped;
  };
  const Case kCases[] = {
      // A Pro product has no sales orders.
      {true, true, false, {"SalesOrder"}},
      {true, false, false, join({{"SalesOrder"}, k2004})},
      {false, false, false, join({k2003, k2004})},
      // Outside the US sales orders come whatever the version; the US-only
      // tables never do.
      {true, true, true, kUSOnly},
      {false, false, true, join({k2003, k2004, kUSOnly}, {"SalesOrder"})},
  };
  Set tables = join({k2003, k2004, kUSOnly, {"Customer", "Invoice", "Items", "Company"}});
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.v2 << c.v3 << c.nonUS);
    G().gQBXML2Supported = c.v2;
    G().gQBXML3Supported = c.v3;
    G().gNonUSQuickBooks = c.nonUS;
    Set skipped;
    for (const auto& t : tables) {
      if (ops_->IsTableUnsupported(t)) skipped.insert(t);
      EXPECT_EQ(ops_->IsTableUnsupported(platform::ToUpper(t)), skipped.count(t) == 1) << t;
    }
    EXPECT_EQ(skipped, c.skipped);
  }

  // Below qbXML 2.0 a table that needs a later year says which.
  G().gQBXML2Supported = false;
  const std::pair<const char*, std::string_view> kNotices[] = {
      {"SalesOrder", msg::kNeeds2003}, {"SalesTaxPaymentCheck", msg::kNeeds2003},
      {"BillPayment", msg::kNeeds2003}, {"ItemReceipt", msg::kNeeds2004}, {"Template", msg::kNeeds2004},
      {"CUSTOMFIELDS", msg::kNeeds2003}};
  for (auto [table, text] : kNotices) {
    ui_->boxes.shown.clear();
    ops_->CheckFeatureVersion(table);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(text)}) << table;
  }
  for (const char* table : {"Customer", "Invoice", "SalesTaxCode"}) {
    ui_->boxes.shown.clear();
    ops_->CheckFeatureVersion(table);
    EXPECT_EQ(Shown(), std::vector<std::string>{}) << table;
  }
}

TEST_F(OperationsTest, RetryWindowWaitsItsFullTimeThenRepeatsTheOperation) {
  CreateDatabase();
  ops_->isProxyServerInstalled = [] { return true; };
  grid_.SetTicked(grid_.FindRow("Company"), true);
  ops_->gConnectAttempts = 2;
  bool again = false;
  ops_->ConnectFailed(int(0x8004041Cu), "proxy", true, again);
  ASSERT_TRUE(ui_->retryShown);
  EXPECT_EQ(ui_->retryAttempt, 2);

  platform::Clock::Advance(std::chrono::seconds(29));
  ops_->RetryTick();
  EXPECT_TRUE(ops_->RetryPending());
  EXPECT_EQ(ui_->retryText, msg::RetryExpired(29));
  EXPECT_EQ(Status("Company"), "");

  platform::Clock::Advance(std::chrono::seconds(1));
  ops_->RetryTick();
  EXPECT_FALSE(ops_->RetryPending());
  EXPECT_FALSE(ui_->retryShown);
  EXPECT_EQ(Status("Company"), "Populated");

  // A second showing waits the whole time again.
  ops_->ConnectFailed(int(0x8004041Cu), "proxy", true, again);
  ops_->RetryTick();
  EXPECT_TRUE(ops_->RetryPending());
  ops_->CancelRetry();
  EXPECT_FALSE(ui_->retryShown);
}

TEST_F(OperationsTest, FileSizeAlertAboveFiftyMegabytes) {
  auto make = [&](const std::string& name, std::uintmax_t bytes) {
    auto p = (platform::testing::TestDir() / name).string();
    { std::ofstream(p).put('x'); }
    std::filesystem::resize_file(p, bytes);
    return p;
  };
  const std::uintmax_t mb = 1024 * 1024;
  ops_->mCompanyPath = make("exact.qbw", 50 * mb);
  EXPECT_TRUE(ops_->CheckDataFileSize());
  EXPECT_TRUE(ui_->alerts.empty());

  ops_->mCompanyPath = make("big.qbw", 50 * mb + mb / 100 + 1000);
  ui_->alertAnswers = {{AlertAnswer::Cancel, true}};
  EXPECT_FALSE(ops_->CheckDataFileSize());
  ASSERT_EQ(ui_->alerts.size(), 1u);
  EXPECT_EQ(ui_->alerts[0], msg::FileSizeAlert("50.01"));
  EXPECT_EQ(modRegistry::GetSetting("ALERTFILESIZE"), "DONTSHOW");
  EXPECT_FALSE(settings_.chkFileSizeAlert);
  // Switched off: no alert, Populate goes on; any text but "SHOW" counts as off.
  EXPECT_TRUE(ops_->CheckDataFileSize());
  modRegistry::SetRegValue(platform::Variant("show"), modRegistry::kRegSz, modRegistry::kSettingsKey,
                           "ALERTFILESIZE");
  EXPECT_TRUE(ops_->CheckDataFileSize());
  EXPECT_EQ(ui_->alerts.size(), 1u);

  // A company file that cannot be read: the reason, and Populate goes on.
  ops_->mCompanyPath = (platform::testing::TestDir() / "missing.qbw").string();
  EXPECT_TRUE(ops_->CheckDataFileSize());
  EXPECT_EQ(ui_->boxes.shown.back().style, mb::kCritical);
}

}  // namespace
}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {
namespace {

TEST_F(OperationsTest, ALoaderErrorAsksOrIsLoggedAndMarksTheRow) {
  CreateDatabase();
  Db()->Execute("DROP TABLE customer");
  // Yes: skip this table and go on with the next.
  ui_->boxes.answers = {MsgResult::Yes};
  ops_->PopulateTables({"Customer", "Vendor"});
  EXPECT_EQ(Status("Customer"), "ERROR");
  EXPECT_EQ(Status("Vendor"), "Populated");
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back().rfind("Error(s) occured while populating the table Customer", 0), 0u) << Shown().back();

  // No: the run stops on that row.
  ui_->boxes.answers = {MsgResult::No};
  ops_->PopulateTables({"Customer", "Vendor"});
  EXPECT_EQ(Status("Customer"), "Cancelled");
  EXPECT_EQ(Status("Vendor"), "");

  // On the command line nobody is asked: logged, and the run goes on.
  G().gCommandLineMode = true;
  const auto boxes = Shown().size();
  auto run = ops_->PopulateTables({"Customer", "Vendor"});
  EXPECT_EQ(Shown().size(), boxes);
  EXPECT_EQ(Status("Customer"), "ERROR");
  EXPECT_EQ(Status("Vendor"), "Populated");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_NE(ReadFile(modMistrel::ErrorLogPath()).find("Skipping this table and continuing to process other tables."),
            std::string::npos);
}

TEST(CommandLineUiTest, MessagesGoToTheErrorLogAndQuestionsGetTheSafeAnswer) {
  CommandLineUi ui;
  ui.progressLines = false;
  EXPECT_EQ(ui.MsgBox("Replace it?", mb::kYesNo | mb::kExclamation), MsgResult::No);
  EXPECT_EQ(ui.MsgBox("Line one\r\nline two", mb::kCritical, "Create Database Error"), MsgResult::Ok);
  EXPECT_EQ(ui.errorsShown, 2);
  const auto log = ReadFile(modMistrel::ErrorLogPath());
  EXPECT_NE(log.find("\tLine one | line two\r\n"), std::string::npos);
  EXPECT_NE(log.find("Create Database Error"), std::string::npos);
  EXPECT_THROW(ui.OpenFileDialog("Open", "*.mdb"), platform::ComponentError);
}

}  // namespace
}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {
namespace {

TEST_F(OperationsTest, RefreshRefusesASampleCompany) {
  CreateDatabase();
  const std::string sample = (platform::testing::TestDir() / "sample.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 5;
  o.sample = true;
  QbSim::Generate(sample, host_, o);
  ::setenv("QBSIM_COMPANY", sample.c_str(), 1);
  auto run = ops_->RefreshTables({"Customer"});
  EXPECT_FALSE(run.started);
  EXPECT_EQ(Shown().back(), msg::kSampleCompany);
  EXPECT_EQ(Status("Customer"), "");
  EXPECT_EQ(Count("history"), 0);
  EXPECT_FALSE(ops_->Busy());
}

}  // namespace
}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {
namespace {

TEST_F(OperationsTest, CreateFromTheWindowAsksBeforeReplacing) {
  CreateDatabase();
  const auto before = ReadFile(db_);
  const auto shown = Shown().size();
  // Cancelling the save dialog ends the command without a word.
  ops_->CreateDatabase("ACCESS");
  EXPECT_EQ(Shown().size(), shown);

  // An existing file: the question, and No leaves it alone.
  ui_->savedFiles = {db_};
  ui_->boxes.answers = {MsgResult::No};
  ops_->CreateDatabase("ACCESS");
  ASSERT_EQ(Shown().size(), shown + 1);
  EXPECT_EQ(Shown().back(), msg::OverwriteQuestion(db_));
  EXPECT_EQ(ReadFile(db_), before);
  EXPECT_FALSE(ops_->Busy());

  // Yes replaces it with a new, empty sync database and opens it.
  ops_->PopulateTables({"Company"});
  ASSERT_EQ(Count("company"), 1);
  ui_->savedFiles = {db_};
  ui_->boxes.answers = {MsgResult::Yes};
  ops_->CreateDatabase("ACCESS");
  EXPECT_EQ(Shown().back(), msg::CreatedAccess(db_));
  EXPECT_EQ(Count("company"), 0);
  EXPECT_TRUE(grid_.Recognised());
}

// The window's create over the file a run fills (another program's, or the
// task engine's) is refused as a second run is, and the file stays as it was.
TEST_F(OperationsTest, CreateFromTheWindowOverAFileARunHoldsIsRefused) {
  CreateDatabase();
  ops_->PopulateTables({"Company"});
  ASSERT_EQ(Count("company"), 1);
  {
    auto running = PavimoDB60::DatabaseLock::Acquire(db_);
    ui_->savedFiles = {db_};
    ui_->boxes.answers = {MsgResult::Yes};
    ops_->CreateDatabase("ACCESS");
    EXPECT_NE(Shown().back().find("The database " + db_ + " is being populated or refreshed by another run"),
              std::string::npos)
        << Shown().back();
    EXPECT_EQ(Count("company"), 1);
    EXPECT_FALSE(ops_->Busy());
  }
  // Once the run has ended the file is made again.
  ui_->savedFiles = {db_};
  ui_->boxes.answers = {MsgResult::Yes};
  ops_->CreateDatabase("ACCESS");
  EXPECT_EQ(Shown().back(), msg::CreatedAccess(db_));
  EXPECT_EQ(Count("company"), 0);
}

}  // namespace
}  // namespace dunmere_rt::testing
