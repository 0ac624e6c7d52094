// The database layer against a live MariaDB server (scripts/test starts one
// and sets KELVARO_TEST_MYSQL). Without it every test here skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <future>
#include <thread>

#include "platform/ado/Ado.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/RowInserter.h"
#include "platform/ado/tests/HeardWaits.h"
#include "platform/ado/tests/OtherServerSession.h"
#include "platform/ado/tests/SharedCases.h"
#include "platform/runtime/Text.h"

namespace platform::ado {
namespace {

using testing::ErrorOf;

std::string ServerString() {
  const char* s = std::getenv("KELVARO_TEST_MYSQL");
  return s ? s : "";
}

// Each test works in a database of its own, made and dropped around it.
class MariaDb : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = ServerString();
    if (base_.empty()) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    target_ = ParseTarget(base_);
    static int n = 0;
    db_ = "kelvaro_ado_" + IntToText(getpid()) + "_" + IntToText(++n);
    admin_ = Connection::Create();
    admin_->Open(base_);
    admin_->Execute("CREATE DATABASE " + QuoteIdentifier(DatabaseKind::MySQL, db_) + " CHARACTER SET utf8mb4");
  }
  void TearDown() override {
    if (admin_) admin_->Execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(DatabaseKind::MySQL, db_));
  }
  // The form the system stores: a driver name of its own, blanks after the semicolons.
  std::string StoredForm(const std::string& password) const {
    return "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=" + target_.server + "; DATABASE=" + db_ + "; UID=" + target_.user +
           ";PWD=" + password + "; PORT=" + target_.port + "; OPTION=3;";
  }
  std::shared_ptr<Connection> Open() {
    auto c = Connection::Create();
    c->SetCommandTimeout(60);
    c->Open(StoredForm(target_.password));
    return c;
  }
  // The INSERT statements the server has run for the connection.
  static long Inserts(const std::shared_ptr<Connection>& c) {
    auto rs = Recordset::Create();
    rs->Open("SHOW SESSION STATUS LIKE 'Com_insert'", c);
    return ParseInt(rs->Fields().Item(1L).Value().ToString()).value_or(-1);
  }

  std::string base_, db_;
  ConnectionTarget target_;
  std::shared_ptr<Connection> admin_;
};

class MariaDbShared : public MariaDb, public ::testing::WithParamInterface<testing::SharedCase> {};

TEST_P(MariaDbShared, Runs) {
  auto conn = Open();
  GetParam().run(conn);
}

INSTANTIATE_TEST_SUITE_P(Ado, MariaDbShared, ::testing::ValuesIn(testing::SharedCases()),
                         testing::SharedCaseName());

TEST_F(MariaDb, StoredStringOpensThroughTheInstalledDriver) {
  auto c = Open();
  EXPECT_EQ(c->State(), adStateOpen);
  EXPECT_EQ(c->Kind(), DatabaseKind::MySQL);
  EXPECT_EQ(c->Provider(), "MSDASQL.1");
  EXPECT_NE(c->ConnectionString().find("MySQL ODBC"), std::string::npos);  // kept as stored
}

TEST_F(MariaDb, RefusedLoginAndUnreachableServerAre80004005WithoutThePassword) {
  const std::string wrong = "Wrong-" + IntToText(getpid()) + "-pw";
  try {
    auto c = Connection::Create();
    c->Open(StoredForm(wrong));
    FAIL() << "logged in with a wrong password";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kUnspecified);
    EXPECT_EQ(e.Description.find(wrong), std::string::npos) << e.Description;
    EXPECT_NE(IFind(e.Description, "denied"), std::string::npos) << e.Description;
  }
  try {
    auto c = Connection::Create();
    c->SetCommandTimeout(5);
    c->Open("DRIVER={MySQL ODBC 5.1 Driver}; SERVER=127.0.0.1; DATABASE=x; UID=u;PWD=" + wrong + "; PORT=1; OPTION=3;");
    FAIL() << "reached a closed port";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kUnspecified);
    EXPECT_NE(e.Description.find("Can't connect to MySQL server"), std::string::npos) << e.Description;
    EXPECT_EQ(e.Description.find(wrong), std::string::npos);
  }
}

TEST_F(MariaDb, ServerSideRejectionsMapToTheLayersNumbers) {
  auto c = Open();
  c->Execute("CREATE TABLE t (Name VARCHAR(5) NULL, Amount DECIMAL(19,4) NULL)");
  // Statements the server itself refuses (not the layer's own conversions).
  EXPECT_EQ(ErrorOf([&] { c->Execute("INSERT INTO t (Name) VALUES (?)", {Variant("abcdefgh")}); }), err::kValueRejected);
  EXPECT_EQ(ErrorOf([&] { c->Execute("SELECT TOP 1 * FROM  t"); }), err::kStatementFailed);
}

// The largest amounts books hold and the smallest: a DECIMAL column gives them
// back as Currency to the cent, a DOUBLE one as the double of the same text,
// and SQL's SUM and = agree with the books.
TEST_F(MariaDb, AmountsComeBackExactFromDecimalAndDoubleColumns) {
  auto c = Open();
  c->Execute("CREATE TABLE t (Amount DECIMAL(19,4) NULL, Rate DOUBLE NULL)");
  const char* amounts[] = {"1234567.89", "99999999.99", "9999999999.99", "-0.01"};
  Currency sum;
  for (const char* a : amounts) {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM t", c, adOpenStatic, adLockOptimistic);
    rs->AddNew();
    rs->Fields()["Amount"].SetValue(Variant(std::string(a)));
    rs->Fields()["Rate"].SetValue(Variant(std::string(a)));
    rs->Update();
    rs->Close();
    sum += *Currency::Parse(a);
  }
  for (const char* a : amounts) {
    auto rs = Recordset::Create();
    rs->Open("SELECT Amount, Rate FROM t WHERE Amount = " + std::string(a) + " AND Rate = " + a, c);
    ASSERT_FALSE(rs->Eof()) << a;
    EXPECT_EQ(rs->Fields().Item(0L).Value().Type(), VarType::Currency) << a;
    EXPECT_EQ(rs->Fields().Item(0L).Value().ToCurrency(), *Currency::Parse(a)) << a;
    EXPECT_EQ(rs->Fields().Item(1L).Value().ToDouble(), *ParseDouble(a)) << a;
  }
  auto rs = Recordset::Create();
  rs->Open("SELECT SUM(Amount) FROM t", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToCurrency(), sum);
  rs->Close();
  // A single-precision column reads as what it holds, not as the driver's
  // six-digit text of it (1234570).
  c->Execute("CREATE TABLE f (Amount FLOAT NULL)");
  c->Execute("INSERT INTO f VALUES (1234567.89)");
  rs->Open("SELECT Amount FROM f", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToDouble(), 1234567.875);
}

// Queued rows go 400 to a statement; a statement the server refuses
// is sent again row by row, so the rows before the refused one are stored
// and that row raises its own error.
TEST_F(MariaDb, QueuedRowsGoInArraysAndARefusedRowIsFoundAlone) {
  auto c = Open();
  c->Execute("CREATE TABLE t (ID VARCHAR(10) NOT NULL, Name VARCHAR(20) NULL, UNIQUE KEY (ID)) ENGINE=InnoDB");
  auto count = [&] {
    auto rs = Recordset::Create();
    rs->Open("SELECT count(*) FROM t", c);
    return rs->Fields().Item(0L).Value().ToLong();
  };
  auto queue = [&](int rows, int duplicateAt) {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM t LIMIT 0,1", c, adOpenForwardOnly, adLockBatchOptimistic);
    for (int i = 0; i < rows; ++i) {
      rs->AddNew();
      rs->Fields()["ID"].SetText("r" + IntToText(i == duplicateAt ? 3 : i));
      rs->Fields()["Name"].SetText("name " + IntToText(i));
    }
    return rs;
  };

  const long before = Inserts(c);
  c->BeginTrans();
  queue(1200, -1)->UpdateBatch();
  c->CommitTrans();
  EXPECT_EQ(count(), 1200);
  EXPECT_EQ(Inserts(c) - before, 3) << "arrays of 400 rows";

  c->Execute("DELETE FROM t");
  c->BeginTrans();
  ComponentError refused(0, "", "");
  try {
    // The parts of 400 rows go while the rest are queued.
    queue(1200, 750)->UpdateBatch();
  } catch (const ComponentError& e) {
    refused = e;
  }
  EXPECT_EQ(refused.Number, err::kIntegrityViolation);
  EXPECT_NE(refused.Description.find("'r3'"), std::string::npos) << refused.Description;
  EXPECT_EQ(count(), 750) << "an array and the 350 rows before the refused one";
  c->RollbackTrans();

  // Inside a transaction a part goes while the next is queued: a read on
  // the connection comes after the rows sent before it, and a refused row
  // that no UpdateBatch waited for fails the commit, which keeps nothing.
  c->BeginTrans();
  auto sent = queue(401, 20);  // the 401st row stores the 400th: a part goes
  sent->CancelUpdate();
  EXPECT_EQ(count(), 20) << "the rows before the refused one, read after them";
  // A caller that lets the error pass (a recordset closed in a destructor)
  // still cannot commit what was refused.
  EXPECT_THROW(sent->Close(), ComponentError);
  refused = ComponentError(0, "", "");
  try {
    c->CommitTrans();
  } catch (const ComponentError& e) {
    refused = e;
  }
  EXPECT_EQ(refused.Number, err::kIntegrityViolation) << refused.Description;
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(count(), 0) << "the failed transaction is rolled back";
  c->BeginTrans();
  queue(250, -1)->UpdateBatch();
  c->CommitTrans();
  EXPECT_EQ(count(), 250) << "the connection goes on after the refused part";
}

// A timestamp lands as the same DATETIME whether it goes alone (the
// driver's timestamp struct) or in an array (on this kind as the server's
// literal text), inside a transaction or not: a date alone, a time alone
// (on the day time begins), the first and last second the column holds,
// a value a fraction of a second before midnight, and a NULL.
TEST_F(MariaDb, TimestampsLandAsOneValueAloneOrInAnArray) {
  auto c = Open();
  c->Execute("CREATE TABLE t (ID INT NOT NULL, Way VARCHAR(10) NOT NULL, D DATETIME NULL)");
  const auto iso = [](const char* t) { return Variant(*OleDate::ParseIso(t)); };
  const struct {
    Variant value;
    const char* stored;
  } values[] = {
      {iso("2026-03-04T05:06:07"), "2026-03-04 05:06:07"},
      {iso("2026-03-04T00:00:00"), "2026-03-04 00:00:00"},
      {Variant(OleDate(0.5)), "1899-12-30 12:00:00"},
      {Variant(OleDate(0)), "1899-12-30 00:00:00"},
      {iso("1000-01-01T00:00:00"), "1000-01-01 00:00:00"},
      {iso("9999-12-31T23:59:59"), "9999-12-31 23:59:59"},
      {Variant(OleDate(46000.0 - 0.4 / 86400)), "2025-12-09 00:00:00"},
      {Variant::Null(), "<null>"},
  };
  const int n = int(std::size(values));
  for (int i = 0; i < n; ++i) c->Execute("INSERT INTO t VALUES (?, 'alone', ?)", {Variant(i), values[i].value});
  auto queue = [&](const char* way) {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM t LIMIT 0,1", c, adOpenForwardOnly, adLockBatchOptimistic);
    for (int i = 0; i < n; ++i) {
      rs->AddNew();
      rs->Fields()["ID"].SetValue(Variant(i));
      rs->Fields()["Way"].SetText(way);
      rs->Fields()["D"].SetValue(values[i].value);
    }
    rs->UpdateBatch();
  };
  queue("array");
  c->BeginTrans();
  queue("sent");
  c->CommitTrans();

  auto rs = Recordset::Create();
  rs->Open("SELECT ID, Way, CAST(D AS CHAR) FROM t ORDER BY ID, Way", c);
  std::map<std::string, std::vector<std::string>> stored;
  for (; !rs->Eof(); rs->MoveNext()) {
    const Variant d = rs->Fields().Item(2L).Value();
    stored[rs->Fields().Item(1L).Value().ToString()].push_back(d.IsNull() ? "<null>" : d.ToString());
  }
  std::vector<std::string> expected;
  for (const auto& v : values) expected.push_back(v.stored);
  for (const char* way : {"alone", "array", "sent"}) EXPECT_EQ(stored[way], expected) << way;
}

// Rows that give every column, in any order, go by a statement naming no
// column and land in their own columns; rows that leave one out, mixed
// among them, keep the table's default for it.
TEST_F(MariaDb, EveryColumnGivenOrSomeEachLandsInItsOwnColumn) {
  auto c = Open();
  c->Execute("CREATE TABLE t (Zed INT NULL, ID VARCHAR(10) NOT NULL, Amount DECIMAL(10, 2) NULL DEFAULT 7.50, "
             "UNIQUE KEY (ID)) ENGINE=InnoDB");
  RowInserter rows(c, "t");
  c->BeginTrans();
  for (int i = 0; i < 450; ++i) {
    rows.AddNew();
    if (i % 3 != 2) rows.SetValue(2, Variant(i + 0.25));
    rows.SetTextCopy(1, "r" + IntToText(i));
    rows.SetValue(0, Variant(i));
  }
  rows.Post();
  c->CommitTrans();
  auto rs = Recordset::Create();
  rs->Open("SELECT count(*), sum(Zed), sum(CAST(SUBSTRING(ID, 2) AS UNSIGNED) = Zed), "
           "sum(CASE WHEN Zed % 3 = 2 THEN Amount = 7.50 ELSE Amount = Zed + 0.25 END) FROM t",
           c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 450);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToLong(), 449 * 450 / 2);
  EXPECT_EQ(rs->Fields().Item(2L).Value().ToLong(), 450) << "each row's key beside its own number";
  EXPECT_EQ(rs->Fields().Item(3L).Value().ToLong(), 450) << "amounts given, and the default where none was";

  // A recordset of some of the table's columns that sets all of its own
  // still names them: the table has more.
  auto some = Recordset::Create();
  some->Open("SELECT ID, Zed FROM t WHERE 1 = 0", c, adOpenForwardOnly, adLockBatchOptimistic);
  some->AddNew();
  some->Fields()["ID"].SetText("some");
  some->Fields()["Zed"].SetValue(Variant(-1));
  some->UpdateBatch();
  rs = Recordset::Create();
  rs->Open("SELECT Zed, Amount FROM t WHERE ID = 'some'", c);
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), -1);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToDouble(), 7.5) << "the column the recordset did not have keeps its default";
}

// Rows posted inside a transaction go to the server while the caller goes
// on: the texts the caller kept in place may go at once (the server's share
// is a copy, made before Post returns), and a row the server refuses fails
// the commit, which keeps nothing. Another connection's lock holds the
// sender back until the caller has overwritten its texts.
TEST_F(MariaDb, PostedRowsNeedNotTheCallersTextsAndARefusedOneFailsTheCommit) {
  auto c = Open();
  c->Execute("CREATE TABLE t (ID VARCHAR(10) NOT NULL, Name VARCHAR(20) NULL, UNIQUE KEY (ID)) ENGINE=InnoDB");
  const std::string table = QuoteIdentifier(DatabaseKind::MySQL, db_) + ".t";
  RowInserter rows(c, "t");
  std::vector<std::string> texts;
  for (int i = 0; i < 900; ++i) texts.push_back("name " + IntToText(i));
  admin_->Execute("LOCK TABLES " + table + " WRITE");
  c->BeginTrans();
  for (int i = 0; i < 900; ++i) {
    rows.AddNew();
    rows.SetTextCopy(0, "r" + IntToText(i));
    rows.SetText(1, texts[std::size_t(i)]);
  }
  rows.Post();
  for (auto& t : texts) t.assign(t.size(), '#');
  admin_->Execute("UNLOCK TABLES");
  c->CommitTrans();
  auto rs = Recordset::Create();
  rs->Open("SELECT count(*), SUM(Name LIKE 'name %'), MAX(Name = 'name 899') FROM t", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 900);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToLong(), 900) << "every name as it was when posted";
  EXPECT_EQ(rs->Fields().Item(2L).Value().ToLong(), 1);
  rs->Close();

  c->BeginTrans();
  rows.AddNew();
  rows.SetTextCopy(0, "r5");  // there already
  EXPECT_NO_THROW(rows.Post()) << "no wait for the server";
  EXPECT_EQ(ErrorOf([&] { c->CommitTrans(); }), err::kIntegrityViolation);
  EXPECT_FALSE(c->InTransaction());
  rs->Open("SELECT count(*) FROM t", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 900);
}

// A deadlock ends the whole transaction on the server, not only the
// statement that met it. Sending an array that met it again row by row, as
// for a refused row, would store its rows outside any transaction, after
// the rows the server had rolled back, and the commit would then say all
// went well; so would any statement the caller sent before it heard. The
// error fails every later statement of the transaction and its commit, and
// nothing of the transaction is kept: whether the deadlock met an array the
// sender sent or a statement run at once.
TEST_F(MariaDb, ADeadlockFailsTheTransactionAndEveryStatementAfterIt) {
  auto c = Open();
  c->Execute("CREATE TABLE t (ID VARCHAR(10) NOT NULL, UNIQUE KEY (ID)) ENGINE=InnoDB");
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"an array",
       [&] {
         RowInserter rows(c, "t");
         for (const char* id : {"b", "c", "d"}) {
           rows.AddNew();
           rows.SetTextCopy(0, id);
         }
         rows.Send();
       }},
      {"a statement", [&] { c->Execute("INSERT INTO t VALUES ('b')"); }},
  };
  for (const auto& [way, meetDeadlock] : ways) {
    SCOPED_TRACE(way);
    std::promise<void> holdsB, holdsA;
    std::thread other([&] {
      // A connection belongs to the thread that opened it.
      auto o = Open();
      // This transaction holds more rows: the server picks the other one to roll back.
      o->BeginTrans();
      for (int i = 0; i < 20; ++i) o->Execute("INSERT INTO t VALUES ('o" + IntToText(i) + "')");
      o->Execute("INSERT INTO t VALUES ('b')");
      holdsB.set_value();
      holdsA.get_future().wait();
      try {
        o->Execute("INSERT INTO t VALUES ('a')");  // waits for the other transaction's 'a'
      } catch (...) {
      }
      o->RollbackTrans();
    });
    holdsB.get_future().wait();
    c->BeginTrans();
    c->Execute("INSERT INTO t VALUES ('a')");
    // Whichever waits first, each then waits for the other: a deadlock.
    holdsA.set_value();
    ComponentError failed(0, "", "");
    try {
      meetDeadlock();  // 'b' waits for the other transaction
    } catch (const ComponentError& e) {
      failed = e;
    }
    other.join();
    EXPECT_NE(IFind(failed.Description, "deadlock"), std::string::npos) << failed.Description;
    EXPECT_EQ(ErrorOf([&] { c->Execute("INSERT INTO t VALUES ('x')"); }), failed.Number)
        << "a statement after it would be stored on its own";
    EXPECT_EQ(ErrorOf([&] { c->CommitTrans(); }), failed.Number);
    EXPECT_FALSE(c->InTransaction());
    auto rs = Recordset::Create();
    rs->Open("SELECT ID FROM t", c);
    std::string kept;
    for (; !rs->Eof(); rs->MoveNext()) kept += rs->Fields().Item(0L).Value().ToString() + " ";
    EXPECT_EQ(kept, "") << "no row of the failed transaction is kept";
  }
}

// While the sender waits (another connection's lock holds its first
// statement), the rows of a table posted part after part join that table's
// array still queued and go in one statement, past other tables' inserts
// only: a delete of the table's rows queued between keeps its place. A
// column null in one part and a number or a longer text in the next comes
// back as posted.
TEST_F(MariaDb, QueuedPartsOfATableGoInOneArrayButNeverPassItsDelete) {
  auto c = Open();
  c->Execute("CREATE TABLE hold (ID INT NOT NULL) ENGINE=InnoDB");
  c->Execute("CREATE TABLE t (ID VARCHAR(10) NOT NULL, N INT NULL, S VARCHAR(200) NULL) ENGINE=InnoDB");
  c->Execute("CREATE TABLE u (ID VARCHAR(10) NOT NULL) ENGINE=InnoDB");
  RowInserter hold(c, "hold"), t(c, "t"), u(c, "u");
  auto postT = [&](const char* id, const Variant& n, const std::string& text) {
    t.AddNew();
    t.SetTextCopy(0, id);
    t.SetValue(1, n);
    t.SetTextCopy(2, text);
    t.Post();
  };
  auto postU = [&](const char* id) {
    u.AddNew();
    u.SetTextCopy(0, id);
    u.Post();
  };
  const long before = Inserts(c);
  admin_->Execute("LOCK TABLES " + QuoteIdentifier(DatabaseKind::MySQL, db_) + ".hold WRITE");
  c->BeginTrans();
  hold.AddNew();
  hold.SetValue(0, Variant(1));
  hold.Post();
  postT("a", Variant::Null(), "x");
  postU("x");
  postT("b", Variant(5), std::string(150, 'b'));  // joins a's array, past u's insert
  postU("y");                                      // joins x's
  c->ExecuteInOrder("DELETE FROM t WHERE ID = ?", {Variant("a")});
  postT("a", Variant(7), "again");  // after the delete, as posted
  admin_->Execute("UNLOCK TABLES");
  c->CommitTrans();
  EXPECT_EQ(Inserts(c) - before, 4) << "hold; t's a and b; u's x and y; t's second a";
  auto rs = Recordset::Create();
  rs->Open("SELECT ID, N, S FROM t ORDER BY ID", c);
  std::vector<std::string> rows;
  for (; !rs->Eof(); rs->MoveNext())
    rows.push_back(rs->Fields().Item(0L).Value().ToString() + "|" + rs->Fields().Item(1L).Value().ToString() + "|" +
                   rs->Fields().Item(2L).Value().ToString());
  rs->Close();
  EXPECT_EQ(rows, (std::vector<std::string>{"a|7|again", "b|5|" + std::string(150, 'b')}));
  rs->Open("SELECT COUNT(*), SUM(ID IN ('x', 'y')) FROM u", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 2);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToLong(), 2);
}

// A table's rows posted block after block inside a transaction fill their
// arrays across the blocks: an array short of its rows waits for the next
// block, past other tables' inserts and deletes by key, and goes at the
// commit. A read of the table, a delete of its rows or one reading them, and
// a refused row each still see every row posted before them.
TEST_F(MariaDb, ATablesBlocksFillTheirArraysAndWhatComesAfterSeesThemAll) {
  auto c = Open();
  c->Execute("CREATE TABLE t (ID VARCHAR(10) NOT NULL, UNIQUE KEY (ID)) ENGINE=InnoDB");
  c->Execute("CREATE TABLE u (ID VARCHAR(10) NOT NULL) ENGINE=InnoDB");
  RowInserter t(c, "t"), u(c, "u");
  auto post = [](RowInserter& rows, const std::string& prefix, int from, int count) {
    for (int i = from; i < from + count; ++i) {
      rows.AddNew();
      rows.SetTextCopy(0, prefix + IntToText(i));
    }
    rows.Post();
  };
  auto count = [&](const char* table) {
    auto rs = Recordset::Create();
    rs->Open(std::string("SELECT count(*) FROM ") + table, c);
    return rs->Fields().Item(0L).Value().ToLong();
  };
  long before = Inserts(c);
  c->BeginTrans();
  for (int block = 0; block < 5; ++block) {
    post(t, "t", block * 150, 150);
    post(u, "u", block * 10, 10);
  }
  c->CommitTrans();
  EXPECT_EQ(Inserts(c) - before, 3) << "t's 750 rows in arrays of 400 and 350, u's 50 in one";
  EXPECT_EQ(count("t"), 750);
  EXPECT_EQ(count("u"), 50);

  c->Execute("DELETE FROM t");
  c->BeginTrans();
  post(t, "a", 0, 30);
  EXPECT_EQ(count("t"), 30) << "a read comes after the rows posted before it";
  post(t, "b", 0, 30);
  c->ExecuteInOrder("DELETE FROM t WHERE ID LIKE ?", {Variant("b%")});
  post(t, "c", 0, 30);
  c->CommitTrans();
  EXPECT_EQ(count("t"), 60) << "the delete came after the rows posted before it, and before those after";

  // A delete of another table's rows by key passes the held rows; one that
  // reads their table comes after them.
  before = Inserts(c);
  c->BeginTrans();
  for (int block = 0; block < 3; ++block) {
    post(t, "k", block * 150, 150);
    c->ExecuteInOrder("DELETE FROM u WHERE ID = ?", {Variant("u" + IntToText(block))});
  }
  c->ExecuteInOrder(
      "DELETE FROM u WHERE ID IN (SELECT CONCAT('u', CAST(RIGHT(ID, 2) AS UNSIGNED)) FROM t WHERE ID LIKE 'k4__')", {});
  c->CommitTrans();
  EXPECT_EQ(Inserts(c) - before, 2) << "450 rows in arrays of 400 and 50";
  EXPECT_EQ(count("u"), 0) << "k400 to k449, the held rows, were there for the delete that read them";
  EXPECT_EQ(count("t"), 510);

  c->BeginTrans();
  post(t, "d", 0, 30);
  post(t, "a", 5, 1);  // there already
  EXPECT_EQ(ErrorOf([&] { c->CommitTrans(); }), err::kIntegrityViolation);
  EXPECT_EQ(count("t"), 510) << "the failed transaction keeps nothing";
}

// Long texts make an array shorter: what one statement carries stays about
// a megabyte, well inside what the server takes in one packet.
TEST_F(MariaDb, LongTextsGoInShorterArrays) {
  auto c = Open();
  c->Execute("CREATE TABLE m (ID INT NOT NULL, Body LONGTEXT NULL) ENGINE=InnoDB");
  const long before = Inserts(c);
  c->BeginTrans();
  {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM m LIMIT 0,1", c, adOpenForwardOnly, adLockBatchOptimistic);
    for (int i = 0; i < 10; ++i) {
      rs->AddNew();
      rs->Fields()["ID"].SetValue(Variant(i));
      rs->Fields()["Body"].SetText(std::string(300000, char('a' + i)));
    }
    rs->UpdateBatch();
  }
  c->CommitTrans();
  EXPECT_EQ(Inserts(c) - before, 4) << "three rows of 300,000 characters an array";
  auto rs = Recordset::Create();
  rs->Open("SELECT COUNT(*), SUM(LENGTH(Body)), MAX(Body = REPEAT('j', 300000)) FROM m", c);
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 10);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToDouble(), 3000000.0);
  EXPECT_EQ(rs->Fields().Item(2L).Value().ToLong(), 1);
}

// A connection reads every table's columns in one statement of the server's
// catalogue; each must be what a query of the table describes (the
// conversions and cuts of every value written go by it), for every type the
// system's tables use and the rest, and a table made or changed since is
// read again.
TEST_F(MariaDb, ColumnsFromTheCatalogueAreAsAQueryDescribesThem) {
  auto c = Open();
  c->Execute("CREATE TABLE every_type (v VARCHAR(255), v1 VARCHAR(1), ch CHAR(3), t TEXT, tt TINYTEXT, lt LONGTEXT,"
             " b BIT, ti TINYINT, tb TINYINT(1), si SMALLINT, i INTEGER, mi MEDIUMINT, bi BIGINT,"
             " d DECIMAL(19,4), d0 DECIMAL(10,0), f FLOAT, db DOUBLE, dt DATETIME, ts TIMESTAMP NULL, da DATE,"
             " tm TIME)");
  c->Execute("CREATE TABLE other_types (bl BLOB, e ENUM('a','b'), n VARCHAR(10))");
  c->Execute("CREATE TABLE Mixed_Case (ListID VARCHAR(255), Amount DECIMAL(19,4))");
  auto questions = [&] {
    auto rs = Recordset::Create();
    rs->Open("SHOW SESSION STATUS LIKE 'Questions'", c);
    return ParseInt(rs->Fields().Item(1L).Value().ToString()).value_or(-1);
  };
  // As a load asks, for table after table: past the first few, every
  // table's columns come from one read of the catalogue.
  for (const char* t : {"every_type", "other_types", "Mixed_Case", "every_type", "other_types", "Mixed_Case",
                        "every_type", "other_types", "Mixed_Case"})
    c->Columns(t);
  const auto before = questions();
  c->Columns("every_type");
  c->Columns("Mixed_Case");
  EXPECT_EQ(questions() - before, 1) << "the tables' columns were read with the first table's";
  auto described = [&](const std::string& table) {
    auto rs = Recordset::Create();
    rs->Open("SELECT * FROM " + QuoteIdentifier(DatabaseKind::MySQL, table) + " WHERE 1 = 0", c);
    std::vector<ColumnInfo> out;
    for (long i = 0; i < rs->Fields().Count(); ++i) out.push_back(rs->Fields().Item(i).Info());
    return out;
  };
  auto same = [&](const std::string& table) {
    SCOPED_TRACE(table);
    const auto probe = described(table), read = c->Columns(table);
    ASSERT_EQ(read.size(), probe.size());
    for (std::size_t i = 0; i < probe.size(); ++i) {
      SCOPED_TRACE(probe[i].name);
      EXPECT_EQ(read[i].name, probe[i].name);
      EXPECT_EQ(read[i].declaredType, probe[i].declaredType);
      EXPECT_EQ(read[i].type, probe[i].type);
      EXPECT_EQ(int(read[i].cls), int(probe[i].cls));
      EXPECT_EQ(read[i].definedSize, probe[i].definedSize);
      EXPECT_EQ(read[i].precision, probe[i].precision);
      EXPECT_EQ(read[i].scale, probe[i].scale);
      EXPECT_EQ(read[i].minInt, probe[i].minInt);
      EXPECT_EQ(read[i].maxInt, probe[i].maxInt);
    }
  };
  same("every_type");
  same("Mixed_Case");
  same("other_types");
  EXPECT_EQ(testing::ErrorOf([&] { c->Columns("no_such_table"); }), err::kNoSuchTable);
  // Changed through this connection, and made through another.
  c->Execute("ALTER TABLE Mixed_Case ADD COLUMN CustomField1 VARCHAR(50)");
  same("Mixed_Case");
  EXPECT_EQ(c->Columns("Mixed_Case").back().name, "CustomField1");
  Open()->Execute("CREATE TABLE later (x INTEGER)");
  same("later");
}


// Another program's lock on the database (a raw session the layer does not
// know), met by a statement: the wait is told within about a second with the
// connection's bound, and ends when the lock goes, at once when the
// receiver gives up, or at the bound; the statement then fails as held by
// another program, in the program's words.
class MariaDbLockWait : public MariaDb {
 protected:
  void SetUp() override {
    MariaDb::SetUp();
    if (base_.empty()) return;
    auto c = Open();
    c->Execute("CREATE TABLE t (a INT PRIMARY KEY, b INT) ENGINE=InnoDB");
    c->Execute("INSERT INTO t (a, b) VALUES (1, 0)");
  }
  std::string Raw() const { return base_ + ";DATABASE=" + db_ + ";"; }
};

TEST_F(MariaDbLockWait, AnotherProgramsLockIsToldAndEndsByItsGoingByGivingUpOrAtTheBound) {
  enum End { LetGo, GiveUp, Bound };
  struct Case {
    const char* name;
    std::vector<std::string> hold;  // the other program's statements
    const char* behind;             // another session's statement that waits behind the hold, ours behind it
    const char* statement;
    End end;
  } cases[] = {
      // A backup's read lock on the table (the whole server's would stop
      // every other test sharing it).
      {"backup read lock, let go", {"FLUSH TABLES t WITH READ LOCK"}, nullptr, "INSERT INTO t (a, b) VALUES (2, 0)",
       LetGo},
      {"table lock, given up", {"LOCK TABLES t WRITE"}, nullptr, "SELECT a FROM t", GiveUp},
      {"row lock, let go", {"START TRANSACTION", "SELECT a FROM t WHERE a = 1 FOR UPDATE"}, nullptr,
       "UPDATE t SET b = b + 1 WHERE a = 1", LetGo},
      {"row lock, past the bound", {"START TRANSACTION", "SELECT a FROM t WHERE a = 1 FOR UPDATE"}, nullptr,
       "UPDATE t SET b = b + 1 WHERE a = 1", Bound},
      {"metadata lock behind an ALTER, given up", {"START TRANSACTION", "SELECT a FROM t"},
       "ALTER TABLE t ADD COLUMN z INT", "SELECT a FROM t", GiveUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.end == Bound) ::setenv(kLockWaitBoundVariable, "2", 1);
    testing::HeardWaits heard;
    heard.giveUp = c.end == GiveUp;
    ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
    auto other = std::make_unique<testing::OtherServerSession>(Raw());
    for (const auto& sql : c.hold) other->Run(sql);
    std::unique_ptr<testing::OtherServerSession> behind;
    if (c.behind) {
      behind = std::make_unique<testing::OtherServerSession>(Raw());
      behind->RunApart(c.behind);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its wait begins before ours
    }
    const auto started = std::chrono::steady_clock::now();
    auto done = testing::RunApart([&] { Open()->Execute(c.statement); });
    ASSERT_TRUE(heard.WaitForFirst(std::chrono::seconds(20)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "told at once";
    {
      std::lock_guard<std::mutex> lock(heard.mu);
      const LockWait& first = heard.calls.front();
      EXPECT_TRUE(first.first);
      EXPECT_EQ(first.phase, LockWait::Phase::Waiting);
      EXPECT_EQ(first.file, db_);
      EXPECT_EQ(first.boundSeconds, c.end == Bound ? 2 : 60);
    }
    if (c.end == LetGo) other.reset();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ::unsetenv(kLockWaitBoundVariable);
    const auto outcome = done.get();
    if (c.end == LetGo) {
      EXPECT_FALSE(outcome) << outcome->Description;
    } else {
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->Number, err::kTimeout);
      EXPECT_NE(outcome->Description.find("The database '" + db_ + "' is held by another program ("),
                std::string::npos)
          << outcome->Description;
      if (c.end == Bound) {
        EXPECT_NE(outcome->Description.find("(Lock wait timeout exceeded"), std::string::npos) << outcome->Description;
      }
    }
    EXPECT_EQ(heard.Count(LockWait::Phase::Waiting, true), 1);  // told once
    EXPECT_EQ(heard.Count(LockWait::Phase::Ended), 1);
    EXPECT_EQ(heard.calls.back().goesOn, c.end == LetGo);
    other.reset();
    behind.reset();
  }
}

// Rows sent as one parameter array that meet another program's lock and wait
// past the bound fail as one statement held does, in the program's words,
// once: not sent again row by row, each row waiting its own bound, and
// ending with no word of what held them. Sent by the caller and posted to
// the sender thread alike.
TEST_F(MariaDbLockWait, AnArrayOfRowsPastTheBoundFailsAsHeldOnce) {
  for (const bool posted : {false, true}) {
    SCOPED_TRACE(posted ? "posted" : "sent");
    ::setenv(kLockWaitBoundVariable, "2", 1);
    testing::HeardWaits heard;
    ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
    testing::OtherServerSession other(Raw());
    other.Run("FLUSH TABLES t WITH READ LOCK");
    const auto started = std::chrono::steady_clock::now();
    auto done = testing::RunApart([&] {
      auto c = Open();
      RowInserter rows(c, "t");
      c->BeginTrans();
      for (int i = 0; i < 300; ++i) {
        rows.AddNew();
        rows.SetValue(0, Variant(100 + i));
        rows.SetValue(1, Variant(i));
      }
      if (posted) {
        rows.Post();
        c->CommitTrans();
      } else {
        rows.Send();
      }
    });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - started;
    ::unsetenv(kLockWaitBoundVariable);
    const auto outcome = done.get();
    ASSERT_TRUE(outcome) << "the rows went in under the other program's lock";
    EXPECT_EQ(outcome->Number, err::kTimeout) << outcome->Description;
    EXPECT_NE(outcome->Description.find("The database '" + db_ + "' is held by another program (Lock wait timeout "
                                        "exceeded"),
              std::string::npos)
        << outcome->Description;
    EXPECT_LT(took, std::chrono::seconds(4)) << "one bound of 2 s, not one for each row sent again";
    EXPECT_EQ(heard.Count(LockWait::Phase::Waiting, true), 1);
  }
}

// A statement the writer sends in order with its rows (a table's clearing)
// that waits past the bound fails the commit as held by another program, in
// the program's words, with the server's reason: it was read before the
// statement was closed.
TEST_F(MariaDbLockWait, AStatementSentInOrderPastTheBoundFailsAsHeld) {
  ::setenv(kLockWaitBoundVariable, "2", 1);
  testing::HeardWaits heard;
  ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
  testing::OtherServerSession other(Raw());
  other.Run("FLUSH TABLES t WITH READ LOCK");
  auto done = testing::RunApart([&] {
    auto c = Open();
    c->BeginTrans();
    c->ExecuteInOrder("DELETE FROM t", {});
    c->CommitTrans();
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ::unsetenv(kLockWaitBoundVariable);
  const auto outcome = done.get();
  ASSERT_TRUE(outcome) << "the rows went under the other program's lock";
  EXPECT_EQ(outcome->Number, err::kTimeout) << outcome->Description;
  EXPECT_NE(outcome->Description.find("The database '" + db_ + "' is held by another program (Lock wait timeout "
                                      "exceeded"),
            std::string::npos)
      << outcome->Description;
  other.Run("UNLOCK TABLES");
  auto rs = Recordset::Create();
  rs->Open("SELECT COUNT(*) FROM t", Open());
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 1) << "nothing deleted";
}

// A loader's or writer's call on a launcher thread (the task engine's stop
// cancels it) ends its wait at once, whatever the receiver answers.
TEST_F(MariaDbLockWait, ACancelledCallStopsWaiting) {
  testing::OtherServerSession other(Raw());
  other.Run("LOCK TABLES t WRITE");
  std::atomic<bool> waiting{false};
  ScopedLockWaitReceiver receiver([&](const LockWait& w) {
    waiting = waiting || w.phase == LockWait::Phase::Waiting;
    return false;
  });
  const auto outcome = testing::CancelledOnceWaiting([&] { Open()->Execute("UPDATE t SET b = 3 WHERE a = 1"); }, waiting);
  ASSERT_TRUE(outcome) << "the write went on under the other program's lock";
  EXPECT_EQ(outcome->Number, err::kTimeout);
  EXPECT_NE(outcome->Description.find("held by another program"), std::string::npos) << outcome->Description;
}

// The program's own connections wait for each other's row locks as they
// always did: nothing is told, and the wait goes on when the first commits.
TEST_F(MariaDbLockWait, TheProgramsOwnLockIsWaitedOutUntold) {
  std::atomic<int> told{0};
  ScopedLockWaitReceiver receiver([&](const LockWait& w) {
    if (w.phase == LockWait::Phase::Ask) return false;
    ++told;
    return true;  // were it asked, the wait would end in failure
  });
  auto first = Open();
  first->BeginTrans();
  first->Execute("UPDATE t SET b = 1 WHERE a = 1");
  auto done = testing::RunApart([&] { Open()->Execute("UPDATE t SET b = 2 WHERE a = 1"); });
  // Past the moment a wait for another program is told.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(2500)), std::future_status::timeout);
  first->CommitTrans();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto outcome = done.get();
  EXPECT_FALSE(outcome) << outcome->Description;
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace platform::ado
