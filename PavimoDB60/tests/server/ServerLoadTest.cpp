// Populate and refresh into a live MariaDB (scripts/test starts one and sets
// KELVARO_TEST_MYSQL), and populates run again and again in one process;
// skipped without it. The writer reaches the server
// through the database object's own connection ("ADOCON").
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

#include "PavimoDB60/tests/LoadTestSupport.h"
#include "platform/runtime/Clock.h"

namespace PavimoDB60 {
namespace {

using namespace testing;
using platform::OleDate;
namespace ado = platform::ado;

constexpr std::int32_t kClass = 13, kCustomer = 14, kVendor = 20, kBill = 23, kCheck = 27, kInvoice = 36;

class ServerLoad : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    base_ = s;
  }
  void TearDown() override {
    if (base_.empty()) return;
    auto admin = ado::Connection::Create();
    admin->Open(base_);
    for (auto& n : made_) admin->Execute("DROP DATABASE IF EXISTS " + ado::QuoteIdentifier(ado::DatabaseKind::MySQL, n));
  }
  std::shared_ptr<PvDatabase> NewDatabase() {
    std::string name = "kelvaro_load_" + platform::IntToText(getpid()) + "_" + platform::IntToText(int(made_.size()));
    made_.push_back(name);
    return OpenServerDatabase(base_, name);
  }
  std::string base_;
  std::vector<std::string> made_;
};

TEST_F(ServerLoad, PopulateInBlocksThenRefresh) {
  auto path = (platform::testing::TestDir() / "co.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 60;
  QbSim::Generate(path, QbSim::HostInfo{}, o);
  UseCompany(path);
  OtherUser user(company_);
  AddClasses(user, 150);

  auto db = NewDatabase();
  EXPECT_EQ(db->DatabaseLocation(), "ADOCON");
  ASSERT_FALSE(db->PopulateTable(kClass));
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  EXPECT_EQ(Sent("ClassQueryRq").size(), 3u) << "count, start and one continue block";
  const long classes = Rows(db, "class");
  EXPECT_GE(classes, 150);
  ASSERT_TRUE(History(db, "class"));

  platform::Clock::Advance(std::chrono::minutes(10));
  auto doc = user.Send("<InvoiceQueryRq><MaxReturned>2</MaxReturned></InvoiceQueryRq>");
  auto first = doc.document_element().first_child().first_child().first_child();
  std::string changed = first.child("TxnID").text().get(), seq = first.child("EditSequence").text().get();
  std::string deleted = first.next_sibling().child("TxnID").text().get();
  user.Send("<InvoiceModRq><InvoiceMod><TxnID>" + changed + "</TxnID><EditSequence>" + seq +
            "</EditSequence><Memo>Ünïcode memo – refreshed</Memo></InvoiceMod></InvoiceModRq>"
            "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + deleted + "</TxnID></TxnDelRq>");
  AddClasses(user, 1, 500);
  platform::Clock::Advance(std::chrono::minutes(10));
  const OleDate now = platform::Clock::NowDate();
  db->RefreshTable(kInvoice);
  db->RefreshTable(kClass);

  EXPECT_EQ(Rows(db, "class"), classes + 1);
  EXPECT_EQ(Rows(db, "invoice", "TxnID = '" + deleted + "'"), 0);
  EXPECT_EQ(Rows(db, "invoicelinedetail", "IDKEY = '" + deleted + "'"), 0);
  auto rs = ado::Recordset::Create();
  rs->Open("SELECT Memo FROM invoice WHERE TxnID = ?", db->DbConnection(), ado::adOpenForwardOnly,
           ado::adLockReadOnly, -1, {platform::Variant(changed)});
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToString(), "Ünïcode memo – refreshed");
  rs->Close();
  EXPECT_EQ(*History(db, "invoice"), now);
  EXPECT_EQ(*History(db, "class"), now);

  auto fresh = NewDatabase();
  fresh->PopulateTable(kClass);
  fresh->PopulateTable(kInvoice);
  for (const char* t : {"class", "invoice", "invoicelinedetail"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(RowTexts(db, t), RowTexts(fresh, t));
  }
}

// A process that populates a server database again and again (the task
// engine's host runs its tasks in one process for weeks) keeps nothing of a
// run once it is over: what the heap holds after the last of several
// populates is what it held after the first.
TEST_F(ServerLoad, APopulateRunAgainInOneProcessKeepsNothingOfTheLast) {
  auto path = (platform::testing::TestDir() / "co.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 300;
  const int records = QbSim::Generate(path, QbSim::HostInfo{}, o);
  UseCompany(path);
  NewDatabase().reset();
  // A task's tables: lists and transactions with lines, each record with
  // its times created and modified and dates of its own.
  constexpr std::int32_t kTables[] = {kCustomer, kVendor, kBill, kCheck, kInvoice};
  // Each run as the host runs a populate task: a database object of its
  // own, opened, populated and let go.
  auto run = [&] {
    auto db = PvDatabase::Create();
    db->Connect("tests", company_);
    db->OpenDatabase(base_ + ";DATABASE=" + made_.back());
    ConnectQuickBooks();
    for (std::int32_t table : kTables) EXPECT_FALSE(db->PopulateTable(table)) << table;
  };
  // The heap's bytes in use, every arena's and the blocks mapped apart.
  auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  run();
  run();
  const std::size_t first = heap();
  constexpr int kRuns = 4;
  for (int i = 0; i < kRuns; ++i) run();
  const std::size_t last = heap();
  // A driver that kept its 40 bytes of each timestamp sent in an array
  // would grow the heap by about 340 bytes a record a run; what the
  // allocator's own bookkeeping moves is a few kilobytes either way.
  EXPECT_LT(double(last), double(first) + 50.0 * records)
      << "the heap held " << first << " bytes after run 2 and " << last << " after run " << kRuns + 2 << ", for "
      << records << " records";
}

}  // namespace
}  // namespace PavimoDB60
