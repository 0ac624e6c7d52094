// Populate against the simulated QuickBooks: the count request and iterator
// blocks, what the blocks follow (the remaining count, each block's status),
// the history row that advances only for a completed load, the errors, the
// split of the bill payments and the walk of PopulateAll with its cancel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QueryBlocks.h"
#include "PavimoDB60/TableLoader.h"
#include "PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"

namespace PavimoDB60 {
namespace {

using namespace testing;
using platform::OleDate;

constexpr std::int32_t kClass = 13, kInvoice = 36, kBillPayment = 42;

void MakeInvoiceCompany(const std::string& path, int invoices);

// The run lock of a sync file as another program's run holds it: a lock of
// another open of the file conflicts as one of another process does. Given
// back unlocked and left open: closing a descriptor of the file would drop
// the SQLite locks of this process's own connection to it.
class LockHeldElsewhere {
 public:
  explicit LockHeldElsewhere(const std::string& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)), held_(fd_ >= 0 && Set(F_WRLCK)) {}
  ~LockHeldElsewhere() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (held_) held_ = !Set(F_UNLCK);
  }

 private:
  bool Set(short type) const {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(DatabaseLock::kFileLockOffset);
    fl.l_len = 1;
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  int fd_;
  bool held_;
};

std::string LogText() {
  auto log = Pavimo60::SessionState::Current().DBLog;
  std::ifstream in(platform::shell::NativePath(log->LogPath()));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A generated company topped up to `invoices` invoices with one line each;
// made once per run and copied for each test.
std::string InvoiceCompany(const std::string& name, int invoices) {
  static std::map<int, std::string> made;
  auto path = (platform::testing::TestDir() / name).string();
  auto& cached = made[invoices];
  // A company file may still have its journal beside it.
  auto copy = [&] {
    for (const char* ext : {"", "-wal"})
      if (std::filesystem::exists(cached + ext)) std::filesystem::copy_file(cached + ext, path + ext);
  };
  if (!cached.empty()) {
    copy();
    return path;
  }
  cached = (std::filesystem::temp_directory_path() /
            ("pavimodb60-invoices-" + platform::IntToText(::getpid()) + "-" + platform::IntToText(invoices) + ".qbw"))
               .string();
  std::atexit([] {
    std::error_code ec;
    for (auto& [n, p] : made)
      for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(p + ext, ec);
  });
  MakeInvoiceCompany(cached, invoices);
  copy();
  return path;
}

void MakeInvoiceCompany(const std::string& path, int invoices) {
  QbSim::GenerateOptions o;
  o.scale = 10;
  QbSim::Generate(path, QbSim::HostInfo{}, o);
  OtherUser user(path);
  auto customers = user.Values("<CustomerQueryRq><MaxReturned>1</MaxReturned></CustomerQueryRq>", "FullName");
  int have = int(user.Values("<InvoiceQueryRq/>", "TxnID").size());
  std::string rq;
  for (int i = have; i < invoices; ++i)
    rq += "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + customers.at(0) +
          "</FullName></CustomerRef><TxnDate>2011-12-" + (i % 28 < 9 ? "0" : "") + platform::IntToText(i % 28 + 1) +
          "</TxnDate><RefNumber>T-" + platform::IntToText(i) +
          "</RefNumber><InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Quantity>1</Quantity>"
          "<Rate>10.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>";
  if (!rq.empty()) user.Send(rq);
}

class Populate : public LoadTest {};

TEST_F(Populate, LargeTableInIteratorBlocks) {
  UseCompany(InvoiceCompany("co.qbw", 250));
  auto db = OpenDatabase();
  std::vector<std::pair<int, int>> progress;
  auto conn = ThreadQBConnection()->RecordProcessed2.Connect(
      [&](std::int32_t& cur, std::int32_t& total, bool&) { progress.emplace_back(cur, total); });
  const OleDate start = platform::Clock::NowDate();

  EXPECT_FALSE(db->PopulateTable(kInvoice));

  auto sent = Sent("InvoiceQueryRq");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[0].find("metaData=\"MetaDataOnly\" iterator=\"Start\""), std::string::npos) << sent[0];
  EXPECT_NE(sent[0].find("<MaxReturned>2147483647</MaxReturned>"), std::string::npos);
  EXPECT_NE(sent[1].find("iterator=\"Start\""), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("<MaxReturned>100</MaxReturned><IncludeLineItems>1</IncludeLineItems>"), std::string::npos);
  for (int i : {2, 3}) EXPECT_NE(sent[size_t(i)].find("iterator=\"Continue\" iteratorID=\""), std::string::npos);
  EXPECT_EQ(Rows(db, "invoice"), 250);
  EXPECT_EQ(Rows(db, "invoicelinedetail", "IDKEY IN (SELECT TxnID FROM invoice)"), Rows(db, "invoicelinedetail"));
  EXPECT_GE(Rows(db, "invoicelinedetail"), 250);

  // Progress runs on across the blocks and is measured against the whole table.
  ASSERT_FALSE(progress.empty());
  for (auto& [cur, total] : progress) EXPECT_EQ(total, 250);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.front().first, 1);
  EXPECT_GT(progress.back().first, 200);
  EXPECT_EQ(ThreadQBConnection()->DatabaseMode(), Pavimo60::voDatabaseModeAppend);
  ASSERT_TRUE(History(db, "invoice"));
  EXPECT_EQ(*History(db, "invoice"), start);
  EXPECT_NE(LogText().find("Populate Table: Invoice"), std::string::npos);
}

// The loads reach the thread's master collection of the loader's tables up
// to the templates; price levels are queried through a collection made for
// each load and the later tables have none, whatever the company holds.
TEST_F(Populate, OnlyTheLoadersTablesButPriceLevelsFindAMasterCollection) {
  UseCompany(InvoiceCompany("co.qbw", 0));
  auto db = OpenDatabase();
  TableLoader loader(*db);
  for (std::int32_t t = 1; t <= 72; ++t) {
    SCOPED_TRACE(t);
    // The custom-field definitions (64), the currencies (65) and the unit of
    // measure sets (66) are collections of the company.
    EXPECT_EQ(loader.GetCollectionForTable(t) != nullptr, t <= 56);
  }
}

TEST_F(Populate, OneRequestUpToOneBlock) {
  // 100 records: one request without MaxReturned; 101: a start block and one more.
  for (int n : {100, 101}) {
    SCOPED_TRACE(n);
    auto name = "co" + platform::IntToText(n) + ".qbw";
    UseCompany(MakeCompany(name));
    {
      OtherUser user(company_);
      AddClasses(user, n);
    }
    ThreadQBConnection()->CloseConnectionDB();
    auto db = OpenDatabase("sync" + platform::IntToText(n) + ".mdb");
    db->PopulateTable(kClass);
    auto sent = Sent("ClassQueryRq");
    ASSERT_EQ(sent.size(), n == 100 ? 2u : 3u);
    if (n == 100) {
      EXPECT_EQ(sent[1].find("MaxReturned"), std::string::npos) << sent[1];
      EXPECT_NE(sent[1].find("<ActiveStatus>All</ActiveStatus>"), std::string::npos);
    }
    EXPECT_EQ(Rows(db, "class"), n);
  }
}

TEST_F(Populate, BlocksFollowTheRemainingCount) {
  UseCompany(MakeCompany("co.qbw"));
  OtherUser user(company_);
  AddClasses(user, 150);
  auto db = OpenDatabase();
  // Sixty classes saved by another user between the count and the first block.
  bool added = false;
  recorder_->afterEach = [&](const std::string& rq) {
    if (!added && rq.find("MetaDataOnly") != std::string::npos) {
      added = true;
      AddClasses(user, 60, 151);
    }
  };
  EXPECT_FALSE(db->PopulateTable(kClass));
  EXPECT_EQ(Sent("ClassQueryRq").size(), 4u) << "count, start and two continue blocks";
  EXPECT_EQ(Rows(db, "class"), 210);
}

TEST_F(Populate, DateRangeCountsOnlyItsTransactions) {
  UseCompany(InvoiceCompany("co.qbw", 250));
  auto expected = OtherUser(company_).Values(
      "<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2011-12-01</FromTxnDate><ToTxnDate>2011-12-02</ToTxnDate>"
      "</TxnDateRangeFilter></InvoiceQueryRq>",
      "TxnID");
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(expected.size(), 100u);
  auto db = OpenDatabase();
  db->SetStartTxnDate(OleDate::FromParts(2011, 12, 1));
  db->SetEndTxnDate(OleDate::FromParts(2011, 12, 2));
  db->PopulateTable(kInvoice);
  auto sent = Sent("InvoiceQueryRq");
  ASSERT_EQ(sent.size(), 2u) << "the count, then one request: no surplus blocks";
  for (auto& rq : sent)
    EXPECT_NE(rq.find("<TxnDateRangeFilter><FromTxnDate>2011-12-01</FromTxnDate><ToTxnDate>2011-12-02</ToTxnDate>"),
              std::string::npos)
        << rq;
  EXPECT_EQ(Rows(db, "invoice"), long(expected.size()));
}

// A load that breaks off at its third block leaves the history row as it was,
// reports the failure, and the next run completes.
TEST_F(Populate, FailedBlockLeavesHistoryAndNextRunCompletes) {
  UseCompany(InvoiceCompany("co.qbw", 250));
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  // Where the third block falls among the requests of a load (the first load
  // also asks QuickBooks for the custom-field definitions).
  platform::Clock::Advance(std::chrono::minutes(5));
  recorder_->requests.clear();
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  const OleDate first = *History(db, "invoice");
  auto& all = recorder_->requests;
  std::vector<std::size_t> blocks;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].find("<InvoiceQueryRq metaData=\"MetaDataAndResponseData\"") != std::string::npos) blocks.push_back(i);
  ASSERT_EQ(blocks.size(), 3u);
  const int third = int(blocks[2]) + 1;

  using Kind = QbSim::Fault::Kind;
  for (Kind kind : {Kind::Transport, Kind::Status, Kind::Malformed}) {
    SCOPED_TRACE(int(kind));
    platform::Clock::Advance(std::chrono::minutes(5));
    QbSim::Fault f;
    f.atRequest = third;
    f.kind = kind;
    f.statusCode = 3391;
    QbSim::SetFaultPlan(company_, {f});
    recorder_->requests.clear();
    auto e = ErrorOf([&] { db->PopulateTable(kInvoice); });
    EXPECT_NE(e.Number, 0);
    EXPECT_EQ(e.Source, "");
    EXPECT_EQ(*History(db, "invoice"), first) << "history untouched";
    EXPECT_EQ(Rows(db, "invoice"), 250) << "the old rows stay until a load completes";
    EXPECT_NE(LogText().find("Populate Error: " + e.Description), std::string::npos) << e.Description;
    QbSim::ClearFaultPlan(company_);
  }
  platform::Clock::Advance(std::chrono::minutes(5));
  const OleDate last = platform::Clock::NowDate();
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  EXPECT_EQ(Rows(db, "invoice"), 250);
  EXPECT_EQ(*History(db, "invoice"), last);
}

TEST_F(Populate, CancelInFirstBlockStopsTheTable) {
  UseCompany(InvoiceCompany("co.qbw", 250));
  auto db = OpenDatabase();
  auto conn = ThreadQBConnection()->RecordProcessed2.Connect(
      [&](std::int32_t& cur, std::int32_t&, bool& cancel) { cancel = cur > 20; });
  EXPECT_TRUE(db->PopulateTable(kInvoice));
  EXPECT_EQ(Sent("InvoiceQueryRq").size(), 2u) << "no continue block";
  EXPECT_EQ(ThreadQBConnection()->DatabaseMode(), Pavimo60::voDatabaseModeOverwrite);
  EXPECT_FALSE(History(db, "invoice")) << "a cancelled load claims nothing";
}

TEST_F(Populate, RefusedTables) {
  UseCompany(MakeCompany("co.qbw", "US", {"1.0", "1.1", "2.0"}));
  auto db = OpenDatabase();
  bool raised = false;
  auto conn = db->TablePopulate.Connect([&](std::string&, bool&) { raised = true; });
  auto e = ErrorOf([&] { db->PopulateTable(99); });
  EXPECT_EQ(e.Number, err::kInvalidTable);
  EXPECT_EQ(e.Description, "Invalid table specified:");
  // Sales orders need qbXML 2.1.
  e = ErrorOf([&] { db->PopulateTable(52); });
  EXPECT_EQ(e.Number, err::kChildTableNotSelectable);
  EXPECT_EQ(e.Source, "pavimoDB");
  EXPECT_FALSE(raised);
  EXPECT_TRUE(recorder_->requests.empty());
  EXPECT_EQ(LogText().find("Populate"), std::string::npos) << "refusals are not logged";
}

TEST_F(Populate, ADatabaseHeldByAnotherRunIsRefusedBeforeAnyRequest) {
  UseCompany(MakeCompany("co.qbw", "US", {"1.0", "1.1", "2.0"}));
  auto db = OpenDatabase();
  LockHeldElsewhere other((platform::testing::TestDir() / "sync.mdb").string());
  ASSERT_TRUE(other.Held());
  for (auto run : std::vector<std::function<void()>>{[&] { db->PopulateTable(kClass); }, [&] { db->PopulateAll(); },
                                                     [&] { db->RefreshTable(kClass); }, [&] { db->RefreshAll(); }}) {
    auto e = ErrorOf(run);
    EXPECT_EQ(e.Number, err::kDatabaseInUse);
    EXPECT_NE(e.Description.find("is being populated or refreshed by another run"), std::string::npos);
  }
  EXPECT_TRUE(recorder_->requests.empty());
  other.Release();
  ASSERT_FALSE(other.Held());
  // Within one program the hold is shared: a run that holds it loads.
  auto hold = DatabaseLock::Acquire((platform::testing::TestDir() / "sync.mdb").string());
  EXPECT_FALSE(db->PopulateTable(kClass));
  EXPECT_FALSE(Sent("ClassQueryRq").empty());
}

TEST_F(Populate, ASyncFileOfAnyNameIsOpenedAndHeldAsAFile) {
  // Only a connection string holds '=': "books.db" is a file like "sync.mdb",
  // loaded into and held against another run the same way.
  UseCompany(MakeCompany("co.qbw", "US", {"1.0", "1.1", "2.0"}));
  OtherUser user(company_);
  AddClasses(user, 3);
  auto db = OpenDatabase("books.db");
  EXPECT_FALSE(db->PopulateTable(kClass));
  EXPECT_EQ(Rows(db, "class"), 3);
  LockHeldElsewhere other((platform::testing::TestDir() / "books.db").string());
  ASSERT_TRUE(other.Held());
  EXPECT_EQ(ErrorOf([&] { db->PopulateTable(kClass); }).Number, err::kDatabaseInUse);
}

TEST_F(Populate, BillPaymentsLoadBothHalvesUnlessCancelled) {
  auto path = (platform::testing::TestDir() / "co.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 120;
  QbSim::Generate(path, QbSim::HostInfo{}, o);
  UseCompany(path);
  auto db = OpenDatabase();
  // The flag of TablePopulate does not stop a single table.
  auto stop = db->TablePopulate.Connect([](std::string&, bool& cancel) { cancel = true; });
  EXPECT_FALSE(db->PopulateTable(kBillPayment));
  EXPECT_EQ(Sent("BillPaymentCheckQueryRq").size(), 2u);
  EXPECT_EQ(Sent("BillPaymentCreditCardQueryRq").size(), 2u);
  EXPECT_GT(Rows(db, "billpaymentcheck"), 0);
  EXPECT_GT(Rows(db, "billpaymentcreditcard"), 0);
  EXPECT_TRUE(History(db, "billpaymentcheck") && History(db, "billpaymentcreditcard"));

  recorder_->requests.clear();
  auto conn = ThreadQBConnection()->RecordProcessed2.Connect([](std::int32_t&, std::int32_t&, bool& c) { c = true; });
  EXPECT_TRUE(db->PopulateTable(kBillPayment));
  EXPECT_EQ(Sent("BillPaymentCheckQueryRq").size(), 2u);
  EXPECT_TRUE(Sent("BillPaymentCreditCardQueryRq").empty()) << "the credit-card half is not loaded";
}

TEST_F(Populate, PopulateAllStopsWhenTablePopulateCancels) {
  UseCompany(MakeCompany("co.qbw"));
  auto db = OpenDatabase();
  std::vector<std::string> names;
  auto conn = db->TablePopulate.Connect([&](std::string& name, bool& cancel) {
    names.push_back(name);
    cancel = names.size() == 3;
  });
  EXPECT_EQ(db->PopulateAll(), 0);
  ASSERT_EQ(names, (std::vector<std::string>{"Account", "Bill", "Bill Payment"}));
  EXPECT_TRUE(History(db, "account") && History(db, "bill"));
  EXPECT_FALSE(History(db, "billpaymentcheck"));
  EXPECT_TRUE(Sent("BillPaymentCheckQueryRq").empty());
  EXPECT_NE(LogText().find("Populate All"), std::string::npos);
}

}  // namespace
}  // namespace PavimoDB60
