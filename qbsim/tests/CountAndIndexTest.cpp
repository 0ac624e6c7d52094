// Counts and indexes of the simulated QuickBooks: a count request answers
// with the count alone for every query a populate counts, iterators page the
// summary queries as they do the record queries, and which payments wait to
// be deposited comes from what the deposits hold, also in a company file made
// before that was indexed.
#include <sqlite3.h>

#include <set>

#include "qbsim/CompanyFile.h"
#include "qbsim/tests/SimTestSupport.h"

using namespace QbSimTest;
using platform::xml::ChildElements;

namespace {

std::string Generated(int scale) {
  auto path = (platform::testing::TestDir() / "gen.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = scale;
  QbSim::Generate(path, {}, o);
  return path;
}

// Every query kind a populate counts: each stored record type, the query
// names that stand for several types, and those answered in a summary form.
std::vector<std::string> CountedQueries() {
  std::vector<std::string> out;
  for (auto& t : QbSim::AllTypes()) out.push_back(t.name);
  for (auto q : {"Entity", "Item", "Terms", "ReceivePaymentToDeposit", "Transaction", "Company"}) out.push_back(q);
  return out;
}

std::string Query(const std::string& kind, const std::string& attrs, const std::string& inside = "") {
  return "<" + kind + "QueryRq " + attrs + ">" + inside + "</" + kind + "QueryRq>";
}

TEST(QbSimCounts, ACountRequestGivesTheCountAloneAndIteratorsPageEveryQueryKind) {
  Client c(Generated(300));
  std::set<std::string> paged;
  for (const auto& kind : CountedQueries()) {
    SCOPED_TRACE(kind);
    // As the database library asks: the count alone, then the records.
    Response count(c.Send(Query(kind, "metaData=\"MetaDataOnly\" iterator=\"Start\"",
                                "<MaxReturned>2147483647</MaxReturned>")));
    auto rs = count.Rs();
    ASSERT_LE(count.Status(), 1) << rs.attribute("statusMessage").value();
    EXPECT_FALSE(rs.first_child()) << "a count request answered with records";
    auto attr = rs.first_attribute();
    for (int i = 0; i < 3 && attr; ++i) attr = attr.next_attribute();
    ASSERT_TRUE(attr);
    EXPECT_STREQ(attr.name(), "retCount");  // the fourth attribute, where the library reads it
    const std::size_t n = std::size_t(attr.as_llong());

    Response all(c.Send(Query(kind, "metaData=\"MetaDataAndResponseData\"")));
    EXPECT_EQ(ChildElements(all.Rs()).size(), n);
    EXPECT_EQ(all.Rs().attribute("retCount").as_llong(), std::int64_t(n));

    // Blocks through an iterator bring the same records.
    Response start(c.Send(Query(kind, "metaData=\"MetaDataAndResponseData\" iterator=\"Start\"",
                                "<MaxReturned>10</MaxReturned>")));
    std::size_t got = ChildElements(start.Rs()).size();
    std::string id = start.Rs().attribute("iteratorID").value();
    std::int64_t left = start.Rs().attribute("iteratorRemainingCount").as_llong();
    if (left > 0) paged.insert(kind);
    while (left > 0) {
      Response next(c.Send(Query(kind, "metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"" +
                                           id + "\"",
                                 "<MaxReturned>10</MaxReturned>")));
      ASSERT_EQ(next.Status(), 0);
      got += ChildElements(next.Rs()).size();
      left = next.Rs().attribute("iteratorRemainingCount").as_llong();
    }
    EXPECT_EQ(got, n);
  }
  for (auto kind : {"Invoice", "Customer", "Transaction", "ReceivePaymentToDeposit"})
    EXPECT_TRUE(paged.count(kind)) << kind << " was not paged: the company is too small";
}

std::vector<std::string> ToDeposit(Client& c) {
  Response r(c.Send("<ReceivePaymentToDepositQueryRq/>"));
  return r.Values("TxnID");
}

TEST(QbSimCounts, PaymentsLeaveAndComeBackToTheDepositQueryAsDepositsHoldThem) {
  auto path = Generated(60);
  std::vector<std::string> before, after;
  {
    Client c(path);
    before = ToDeposit(c);
    ASSERT_GE(before.size(), 3u);
    auto hold = [&](const std::vector<std::string>& ids) {
      std::string lines;
      for (auto& id : ids) lines += "<DepositLineAdd><PaymentTxnID>" + id + "</PaymentTxnID></DepositLineAdd>";
      Response r(c.Send("<DepositAddRq><DepositAdd><DepositToAccountRef><FullName>Checking</FullName>"
                        "</DepositToAccountRef>" + lines + "</DepositAdd></DepositAddRq>"));
      EXPECT_EQ(r.Status(), 0) << r.Rs().attribute("statusMessage").value();
      return platform::xml::ChildText(r.Rs().first_child(), "TxnID");
    };
    std::string first = hold({before[0], before[2]});
    hold({before[1]});
    after = ToDeposit(c);
    EXPECT_EQ(after.size(), before.size() - 3);
    EXPECT_EQ(std::find(after.begin(), after.end(), before[2]), after.end());

    // A deleted deposit gives its payments back, in their place.
    Response del(c.Send("<TxnDelRq><TxnDelType>Deposit</TxnDelType><TxnID>" + first + "</TxnID></TxnDelRq>"));
    ASSERT_EQ(del.Status(), 0);
    auto back = ToDeposit(c);
    ASSERT_EQ(back.size(), before.size() - 1);
    EXPECT_EQ(back[0], before[0]);
    EXPECT_EQ(back[1], before[2]);
    after = back;
  }
  // A file made before the index: it is built when the file is first opened.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE deposit_payments; DROP TABLE to_deposit; DELETE FROM meta WHERE key='indexes'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Client c(path);
  EXPECT_EQ(ToDeposit(c), after);
}

// Statements are kept for their text once used: one taken again starts from
// its first row with nothing bound, and two of one text open at once are two.
TEST(QbSimStatements, AKeptStatementStartsAfreshAndTwoOfOneTextAreApart) {
  auto file = QbSim::CompanyFile::Create((platform::testing::TestDir() / "stmt.qbw").string());
  auto& db = file->db();
  const std::string sql = "SELECT ?1, ?2 UNION ALL SELECT 'second', NULL";
  {
    QbSim::Stmt s(db, sql);
    s.Bind(1, "one").Bind(2, "two");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.Text(1), "two");
  }  // left on its first row
  QbSim::Stmt again(db, sql);
  again.Bind(1, "again");
  ASSERT_TRUE(again.Step());
  EXPECT_EQ(again.Text(0), "again");
  EXPECT_TRUE(again.IsNull(1)) << "a binding of the statement's last use was kept";
  {
    QbSim::Stmt inner(db, sql);  // while `again` is open
    inner.Bind(1, "inner");
    ASSERT_TRUE(inner.Step());
    EXPECT_EQ(inner.Text(0), "inner");
  }
  ASSERT_TRUE(again.Step());
  EXPECT_EQ(again.Text(0), "second");
  EXPECT_FALSE(again.Step());
}

// Every transaction's summary is kept beside its record: what a write
// changes shows in the query of all transactions, and a file made before the
// summaries were kept answers as one that kept them all along.
TEST(QbSimCounts, TheSummaryOfEveryTransactionFollowsItsWritesAndIsBuiltForAnOlderFile) {
  auto path = Generated(60);
  std::string kept;
  {
    Client c(path);
    Response checks(c.Send("<CheckQueryRq><MaxReturned>2</MaxReturned></CheckQueryRq>"));
    auto ids = checks.Values("TxnID"), seqs = checks.Values("EditSequence");
    ASSERT_EQ(ids.size(), 2u);
    std::string invoice = Response(c.Send("<InvoiceQueryRq><MaxReturned>1</MaxReturned></InvoiceQueryRq>")).Values("TxnID")[0];
    ASSERT_EQ(Response(c.Send("<CheckModRq><CheckMod><TxnID>" + ids[0] + "</TxnID><EditSequence>" + seqs[0] +
                              "</EditSequence><Memo>Memo &amp; changed</Memo></CheckMod></CheckModRq>"))
                  .Status(),
              0);
    ASSERT_EQ(Response(c.Send("<TxnVoidRq><TxnVoidType>Check</TxnVoidType><TxnID>" + ids[1] + "</TxnID></TxnVoidRq>")).Status(), 0);
    ASSERT_EQ(Response(c.Send("<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + invoice + "</TxnID></TxnDelRq>")).Status(), 0);
    std::string added = platform::xml::ChildText(
        Response(c.Send("<DepositAddRq><DepositAdd><DepositToAccountRef><FullName>Checking</FullName></DepositToAccountRef>"
                        "<Memo>Added deposit</Memo><DepositLineAdd><PaymentTxnID>" + ToDeposit(c).at(0) +
                        "</PaymentTxnID></DepositLineAdd></DepositAdd></DepositAddRq>"))
            .Rs()
            .first_child(),
        "TxnID");
    ASSERT_FALSE(added.empty());

    kept = c.Send("<TransactionQueryRq/>");
    Response all(kept);
    auto txnIds = all.Values("TxnID"), memos = all.Values("Memo"), amounts = all.Values("Amount");
    auto at = [&](const std::string& id) { return std::size_t(std::find(txnIds.begin(), txnIds.end(), id) - txnIds.begin()); };
    ASSERT_LT(at(ids[0]), txnIds.size());
    EXPECT_EQ(memos[at(ids[0])], "Memo & changed");
    ASSERT_LT(at(ids[1]), txnIds.size());
    EXPECT_EQ(amounts[at(ids[1])], "0.00");
    EXPECT_EQ(at(invoice), txnIds.size()) << "a deleted invoice is still listed";
    ASSERT_LT(at(added), txnIds.size());
    EXPECT_EQ(memos[at(added)], "Added deposit");
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE txn_summary; DELETE FROM meta WHERE key='indexes'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Client c(path);
  EXPECT_EQ(c.Send("<TransactionQueryRq/>"), kept);
}

}  // namespace
