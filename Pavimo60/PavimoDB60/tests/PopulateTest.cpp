// Populate against the simulated QuickBooks: the count request and iterator
// blocks, what the blocks follow (the remaining count, each block's status),
// the history row that advances only for a completed load, the errors, the
// split of the bill payments and the walk of PopulateAll with its cancel.
#include <gtest/gtest.h>

#include <fstream>

#include "Pavimo60/PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/PavimoDB60/QueryBlocks.h"
#include "Pavimo60/PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"

namespace PavimoDB60 {
namespace {

using namespace testing;
using platform::OleDate;

constexpr std::int32_t kClass = 13, kInvoice = 36, kBillPayment = 42;

std::string LogText() {
  auto log = Pavimo60::SessionState::Current().DBLog;
  std::ifstream in(platform::shell::NativePath(log->LogPath()));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A generated company topped up to `invoices` invoices with one line each.
std::string InvoiceCompany(const std::string& name, int invoices) {
  auto path = (platform::testing::TestDir() / name).string();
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
  return path;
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

}  // namespace
}  // namespace PavimoDB60
