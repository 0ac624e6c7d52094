// The parts of the ODBC backend that need no server: the rules it reads
// from a statement's text, the parameter arrays and their joining, and the
// diagnostics-to-error mapping.
#include <gtest/gtest.h>

#include "platform/ado/AdoErrors.h"
#include "platform/ado/OdbcErrors.h"
#include "platform/ado/ParamArrays.h"
#include "platform/ado/StatementShape.h"
#include "platform/runtime/Text.h"

namespace platform::ado {
namespace {

using odbc::ArrayLimits;
using odbc::ParamArray;

// Both readers are expected to answer with an empty string when a statement falls outside the
// plain forms they accept. Lower-case keywords, a second row of values or a literal among the
// parameters are enough for that, so empty means "not recognised", not "touches no table".
TEST(StatementShape, OnlyARowInsertOrADeleteOfItsOwnTableNamesOneTable) {
  struct Case {
    const char* sql;
    // The table as the statement spells it, quotes kept; empty for everything but an insert of one
    // row made of parameters alone.
    const char* insertTarget;
    // Filled for those same inserts, and also for a delete whose condition reads no other table.
    // An UPDATE gets nothing here, even one that names a single table.
    const char* ownTable;
  } cases[] = {
      {"INSERT INTO `customer` (`ListID`, `Name`) VALUES (?, ?)", "`customer`", "`customer`"},
      {"INSERT INTO \"Customer\" (\"ListID\") VALUES (?)", "\"Customer\"", "\"Customer\""},
      {"INSERT INTO [txn line] ([IDKEY]) VALUES (?)", "", ""},  // a quoted name with a space: not read
      {"INSERT INTO customer VALUES (?, ?, ?)", "customer", "customer"},
      {"INSERT INTO customer VALUES (?,?)", "customer", "customer"},
      // Statements that read something besides their parameters.
      {"INSERT INTO customer (Name) VALUES (?, 'x')", "", ""},
      {"INSERT INTO customer (Name) VALUES ((SELECT Name FROM vendor))", "", ""},
      {"INSERT INTO customer (Name) SELECT Name FROM vendor", "", ""},
      {"INSERT INTO customer SELECT * FROM vendor WHERE ListID IN (?, ?)", "", ""},
      {"INSERT INTO customer (Name) VALUES (?), (?)", "", ""},
      {"INSERT INTO customer (Name) VALUES (?) ON DUPLICATE KEY UPDATE Name = ?", "", ""},
      {"INSERT INTO customer (Name) VALUES (?); DELETE FROM vendor", "", ""},
      {"insert into customer values (?)", "", ""},
      {"INSERT INTO customer", "", ""},
      // Deletes: of the table alone, or by a condition that reads another.
      {"DELETE FROM `txnline`", "", "`txnline`"},
      {"DELETE FROM txnline WHERE IDKEY IN (?, ?)", "", "txnline"},
      {"DELETE FROM txnline WHERE IDKEY IN (SELECT TxnID FROM bill)", "", ""},
      {"DELETE FROM txnline WHERE EXISTS (select 1 from bill WHERE TxnID = IDKEY)", "", ""},
      {"DELETE FROM txnline USING txnline JOIN bill", "", ""},
      {"DELETE txnline FROM txnline JOIN bill ON TxnID = IDKEY", "", ""},
      {"UPDATE customer SET Name = ? WHERE ListID = ?", "", ""},
      {"SELECT * FROM customer", "", ""},
      {"COMMIT", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsertTarget(c.sql), c.insertTarget) << c.sql;
    EXPECT_EQ(OwnTable(c.sql), c.ownTable) << c.sql;
  }
}

// The columns a server relies on when it sends a whole row without naming
// them: read back from the insert that names them, quotes undone.
TEST(StatementShape, AnInsertsColumnsAndItsFormNamingNone) {
  struct Case {
    const char* sql;
    // Names in the statement's order, without their quotes. A doubled quote inside a name becomes
    // one, and a comma inside quotes does not split it: `a``b`, `c,d` is two columns, not three.
    std::vector<std::string> columns;
    // The same insert with its column list cut out, the table's quotes and the parameters kept. It
    // is empty wherever there are no columns to give back, including an insert that already names
    // none.
    const char* unnamed;
  } cases[] = {
      {"INSERT INTO `vendor` (`ListID`, `VendorAddress_City`, `VendorAddress_State`) VALUES (?, ?, ?)",
       {"ListID", "VendorAddress_City", "VendorAddress_State"}, "INSERT INTO `vendor` VALUES (?, ?, ?)"},
      {"INSERT INTO `t` (`a``b`, `c,d`) VALUES (?, ?)", {"a`b", "c,d"}, "INSERT INTO `t` VALUES (?, ?)"},
      {"INSERT INTO \"T\" (\"Desc\") VALUES (?)", {"Desc"}, "INSERT INTO \"T\" VALUES (?)"},
      {"INSERT INTO t (a, b) VALUES (?, ?)", {"a", "b"}, "INSERT INTO t VALUES (?, ?)"},
      {"INSERT INTO t VALUES (?, ?)", {}, ""},
      {"INSERT INTO t (a) SELECT a FROM u", {}, ""},
      {"DELETE FROM t WHERE IDKEY IN (?)", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsertColumns(c.sql), c.columns) << c.sql;
    EXPECT_EQ(UnnamedInsert(c.sql), c.unnamed) << c.sql;
  }
}

// Names are compared without their quotes and without regard to case, whichever quote style each
// side uses. The quotes have to pair up, though: a name opened with a backtick and closed with a
// double quote does not equal the bare name.
TEST(StatementShape, OneTableWhateverItsQuotesAndCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"`Customer`", "customer", true},  {"\"vendor\"", "[VENDOR]", true}, {"bill", "bill", true},
      {"`bill`", "`billline`", false},   {"bill", "`bil`", false},         {"`bill\"", "bill", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameTable(c.a, c.b), c.same) << c.a << " / " << c.b;
  // Semicolons and white space are taken off the end in whatever mix they come, and the leading
  // blanks go too.
  EXPECT_EQ(StripTrailingSemicolons("  SELECT 1 ; ;\n"), "SELECT 1");
}

// A queue of rows as the row inserter makes one: texts in the queue's
// bytes, every other value its own.
QueuedRows Queue(std::size_t width, const std::vector<std::vector<Variant>>& rows) {
  QueuedRows q;
  q.width = width;
  // Slot 0 holds a null before any row is added, so the first value that is not a text lands at
  // index 1. No slice made here points at slot 0: a null in a row gets a slot of its own.
  q.values.push_back(Variant::Null());
  for (const auto& row : rows) {
    for (const Variant& v : row) {
      TextSlice s;
      // For a text, the slice is an offset and a length in textBytes; for anything else, its
      // offset is an index into values. The isText flag pushed alongside tells which reading
      // applies. A row of 1 and "ab" gives slices at 1 (in values) and at 0 with size 2 (in
      // textBytes).
      if (const std::string* t = v.StringPtr()) {
        s.at = q.textBytes.size();
        s.size = t->size();
        q.textBytes += *t;
        q.isText.push_back(1);
      } else {
        s.at = q.values.size();
        q.values.push_back(v);
        q.isText.push_back(0);
      }
      // Slices run row after row with no row marker, so row r, column k is found at r * width + k.
      // Each row passed in must therefore have exactly `width` values; nothing here checks it.
      q.slices.push_back(s);
    }
    ++q.count;
  }
  return q;
}

// Reads one cell of a column that keeps its values as characters. Cells lie at a fixed stride of
// c.width bytes and the indicator holds the real length, so the null marker has to be tested
// before the indicator is used as a length.
std::string TextAt(const ParamArray::Col& c, std::size_t row) {
  return c.ind[row] == SQL_NULL_DATA ? "<null>" : std::string(c.text.data() + row * c.width, std::size_t(c.ind[row]));
}

TEST(ParamArrays, EachColumnTakesTheKindOfItsValues) {
  const Variant null = Variant::Null();
  const OleDate day = *OleDate::ParseIso("2026-03-04T05:06:07");
  // Six columns, one for each kind of value, with nulls placed so that every column but the
  // boolean one's first two rows still has to settle its kind from the values that remain.
  auto q = Queue(6, {{Variant(7), Variant(1.5), Variant(day), Variant(Currency::FromRaw(123400)), Variant(true),
                      Variant(std::string("Anne"))},
                     {null, Variant(2.5), null, Variant(Currency::FromRaw(-1)), Variant(false), Variant(12)},
                     {Variant(9), null, Variant(day), null, null, null}});
  // The two numbers are a half-open range of queue rows: 0 to 3 takes all three.
  const ParamArray a = odbc::MakeArray(q, 0, 3);
  ASSERT_EQ(a.rows, 3u);
  ASSERT_EQ(a.cols.size(), 6u);
  EXPECT_EQ(a.cols[0].kind, ParamArray::Int);
  EXPECT_EQ(a.cols[0].ints[0], 7);
  // A null keeps its row's place and is told by the indicator alone, so later values are not
  // shifted: the date of the third row is still at stamps[2] below.
  EXPECT_EQ(a.cols[0].ind[1], SQL_NULL_DATA);
  EXPECT_EQ(a.cols[1].kind, ParamArray::Dbl);
  EXPECT_EQ(a.cols[1].dbls[1], 2.5);
  EXPECT_EQ(a.cols[2].kind, ParamArray::Stamp);
  EXPECT_EQ(a.cols[2].stamps[2].year, 2026);
  EXPECT_EQ(a.cols[2].stamps[2].second, 7);
  // Currency is carried as characters, which is why its cells are read with TextAt and compared
  // with the value's own spelling.
  EXPECT_EQ(a.cols[3].kind, ParamArray::Decimal);
  EXPECT_EQ(TextAt(a.cols[3], 0), Currency::FromRaw(123400).ToText());
  EXPECT_EQ(TextAt(a.cols[3], 1), Currency::FromRaw(-1).ToText());
  // Booleans share the integer kind, true as 1 and false as 0.
  EXPECT_EQ(a.cols[4].kind, ParamArray::Int);
  EXPECT_EQ(a.cols[4].ints[0], 1);
  EXPECT_EQ(a.cols[4].ints[1], 0);
  // A text among numbers makes the column text, the numbers spelled.
  EXPECT_EQ(a.cols[5].kind, ParamArray::Text);
  EXPECT_EQ(TextAt(a.cols[5], 0), "Anne");
  EXPECT_EQ(TextAt(a.cols[5], 1), "12");
  EXPECT_EQ(TextAt(a.cols[5], 2), "<null>");
  // A part of the queue alone.
  const ParamArray last = odbc::MakeArray(q, 2, 3);
  ASSERT_EQ(last.rows, 1u);
  // Rows are numbered from the start of the array, not of the queue: queue row 2 is row 0 here.
  EXPECT_EQ(last.cols[0].ints[0], 9);
  // The kind is settled from the rows in the range alone. "Anne" lies outside it, so this is the
  // kind a column of nulls falls back to.
  EXPECT_EQ(last.cols[5].kind, ParamArray::Text);  // nothing but nulls
}

// Where the driver is not to keep its timestamp structs, a timestamp goes
// in the server's own literal form: a date alone at midnight, a time alone
// on the day time begins, as the struct would have told it.
TEST(ParamArrays, TimestampsAsTextAreTheServersLiterals) {
  const Variant null = Variant::Null();
  auto q = Queue(1, {{Variant(*OleDate::ParseIso("2026-03-04T05:06:07"))},
                     {Variant(*OleDate::ParseIso("0100-01-01T00:00:00"))},
                     {Variant(OleDate(0.75))},
                     {null},
                     {Variant(*OleDate::ParseIso("9999-12-31T23:59:59"))}});
  // The same rows in the default form, as timestamp structs, serve as a second reference beside
  // the written-out literals.
  const ParamArray native = odbc::MakeArray(q, 0, q.count);
  ParamArray a = odbc::MakeArray(q, 0, q.count, {.stampsAsText = true});
  ASSERT_EQ(a.cols[0].kind, ParamArray::StampText);
  // OleDate(0.75) has no whole days, so it falls on day zero, 1899-12-30, and three quarters of a
  // day is 18:00. The year 100 must keep its leading zero to fill four digits.
  const char* literals[] = {"2026-03-04 05:06:07", "0100-01-01 00:00:00", "1899-12-30 18:00:00", "<null>",
                            "9999-12-31 23:59:59"};
  for (std::size_t r = 0; r < q.count; ++r) {
    EXPECT_EQ(TextAt(a.cols[0], r), literals[r]);
    // A null row has no struct worth reading; its "<null>" was already checked by the line above.
    if (native.cols[0].ind[r] == SQL_NULL_DATA) continue;
    const SQL_TIMESTAMP_STRUCT& t = native.cols[0].stamps[r];
    const std::string told = ZeroPadded(t.year, 4) + "-" + ZeroPadded(t.month, 2) + "-" + ZeroPadded(t.day, 2) + " " +
                             ZeroPadded(t.hour, 2) + ":" + ZeroPadded(t.minute, 2) + ":" + ZeroPadded(t.second, 2);
    EXPECT_EQ(TextAt(a.cols[0], r), told) << "as the struct tells it";
  }
  // Such a column joins another of timestamps as text, or nulls, and no text.
  auto more = Queue(1, {{Variant(OleDate(46000.5))}, {null}});
  auto nulls = Queue(1, {{null}});
  auto texts = Queue(1, {{Variant(std::string("2026-01-01"))}});
  // Both refusals must leave `a` untouched, since the same array goes on to be joined below and
  // its row count is checked at the end.
  EXPECT_FALSE(odbc::AppendArray(a, odbc::MakeArray(texts, 0, 1)));
  EXPECT_FALSE(odbc::AppendArray(a, odbc::MakeArray(more, 0, 2)));  // the struct's form
  ASSERT_TRUE(odbc::AppendArray(a, odbc::MakeArray(more, 0, 2, {.stampsAsText = true})));
  // A column of nulls is of the text kind when made, yet it may join here, while one with a real
  // text may not: what counts is whether it holds any value.
  ASSERT_TRUE(odbc::AppendArray(a, odbc::MakeArray(nulls, 0, 1)));
  // 5 rows at first, 2 from `more` and 1 from `nulls`; the two refused arrays added none. Row 5 is
  // thus the first of `more`, where the half day of 46000.5 reads as noon.
  ASSERT_EQ(a.rows, 8u);
  EXPECT_EQ(TextAt(a.cols[0], 5), "2025-12-09 12:00:00");
  EXPECT_EQ(TextAt(a.cols[0], 6), "<null>");
  EXPECT_EQ(TextAt(a.cols[0], 7), "<null>");
  EXPECT_EQ(TextAt(a.cols[0], 0), literals[0]);
}

TEST(ParamArrays, ArraysJoinOnlyWhereEveryColumnAgreesAndTheLimitsHold) {
  const Variant null = Variant::Null();
  const auto text = [](const char* t) { return Variant(std::string(t)); };
  struct Case {
    const char* what;
    std::vector<std::vector<Variant>> into, add;
    // In order: rows, bytes of text, bytes of buffer. The row limit may be reached but not passed:
    // 1 + 1 rows fit a limit of 2, 2 + 1 do not. "abcd" and "efg" make 7 bytes against 6. Two
    // cells for a longest text of 4 bytes would be 8, yet a buffer limit of 9 refuses them, so the
    // buffer counts more than the bare text.
    ArrayLimits limits;
    bool joins;
  } cases[] = {
      {"same kinds", {{Variant(1), text("ab")}}, {{Variant(2), text("c")}}, {}, true},
      {"a wider text", {{Variant(1), text("ab")}}, {{Variant(2), text("abcdefgh")}}, {}, true},
      {"nulls joined to numbers", {{null, text("a")}}, {{Variant(2), text("b")}}, {}, true},
      {"numbers joined to nulls", {{Variant(1), text("a")}}, {{null, null}}, {}, true},
      {"a number and a text", {{Variant(1), text("a")}}, {{text("x"), text("b")}}, {}, false},
      {"a number and a date", {{Variant(1)}}, {{Variant(OleDate(45000.5))}}, {}, false},
      {"another width", {{Variant(1), text("a")}}, {{Variant(2)}}, {}, false},
      {"past the rows", {{Variant(1)}, {Variant(2)}}, {{Variant(3)}}, {2, 1u << 20, 4u << 20}, false},
      {"at the rows", {{Variant(1)}}, {{Variant(3)}}, {2, 1u << 20, 4u << 20}, true},
      {"past the bytes", {{text("abcd")}}, {{text("efg")}}, {400, 6, 4u << 20}, false},
      {"past the buffer", {{text("abcd")}}, {{text("e")}}, {400, 1u << 20, 9}, false},
  };
  for (const auto& c : cases) {
    const std::size_t width = c.into[0].size();
    // Each queue gets the width of its own rows, because one case joins arrays with different
    // numbers of columns.
    auto qi = Queue(width, c.into), qa = Queue(c.add[0].size(), c.add);
    ParamArray into = odbc::MakeArray(qi, 0, qi.count);
    // AppendArray changes `into` in place, so a copy is needed to show that a refusal changed
    // nothing.
    const ParamArray before = into, add = odbc::MakeArray(qa, 0, qa.count);
    ASSERT_EQ(odbc::AppendArray(into, add, c.limits), c.joins) << c.what;
    if (!c.joins) {
      // Left as it was.
      EXPECT_EQ(into.rows, before.rows) << c.what;
      // A refusal may come from a later column, after an earlier one was found to agree, so every
      // column is compared and not just the one that differs.
      for (std::size_t k = 0; k < width; ++k) {
        EXPECT_EQ(into.cols[k].kind, before.cols[k].kind) << c.what;
        EXPECT_EQ(into.cols[k].ind, before.cols[k].ind) << c.what;
        EXPECT_EQ(into.cols[k].text, before.cols[k].text) << c.what;
      }
      continue;
    }
    // Joined: every value where a queue of both would have put it.
    auto both = c.into;
    both.insert(both.end(), c.add.begin(), c.add.end());
    auto qb = Queue(width, both);
    // The expected result comes from MakeArray over the rows of both queues, so joining is held to
    // the same rules as building in one go.
    const ParamArray whole = odbc::MakeArray(qb, 0, qb.count);
    ASSERT_EQ(into.rows, whole.rows) << c.what;
    for (std::size_t k = 0; k < width; ++k) {
      const auto &j = into.cols[k], &w = whole.cols[k];
      // This covers columns that change kind on joining: one of nulls alone starts as text and
      // must become an integer column once numbers are added, with its earlier rows still null.
      ASSERT_EQ(j.kind, w.kind) << c.what << ", column " << k;
      EXPECT_EQ(j.ind, w.ind) << c.what << ", column " << k;
      for (std::size_t r = 0; r < into.rows; ++r) {
        if (j.ind[r] == SQL_NULL_DATA) continue;
        if (j.kind == ParamArray::Int) {
          EXPECT_EQ(j.ints[r], w.ints[r]) << c.what;
        } else if (j.kind == ParamArray::Text) {
          // The cells are compared through TextAt rather than as raw buffers, since each side is
          // read by its own stride. Adding "abcdefgh" to a column made for "ab" needs wider cells,
          // and "ab" must still be found in row 0.
          EXPECT_EQ(TextAt(j, r), TextAt(w, r)) << c.what;
        }
      }
    }
  }
}

// ArrayEnd answers with the queue index one past the last row that fits, counted from the start it
// is given, so its result can serve as the end of a MakeArray range.
TEST(ParamArrays, AnArrayEndsAtItsRowsItsBytesOrItsLongestText) {
  std::vector<std::vector<Variant>> rows;
  // Row 6 has 50 characters and the others 4, so the starting row decides which limit is met
  // first.
  for (int i = 0; i < 10; ++i) rows.push_back({Variant(std::string(std::size_t(i == 6 ? 50 : 4), 'x'))});
  const auto q = Queue(1, rows);
  const ArrayLimits limits{4, 20, 100};
  // Four rows hold 16 bytes, under the limit of 20, so it is the row limit that stops here.
  EXPECT_EQ(odbc::ArrayEnd(q, 0, limits.rows, limits), 4u);   // its rows
  EXPECT_EQ(odbc::ArrayEnd(q, 0, 2, limits), 2u);             // fewer asked for
  EXPECT_EQ(odbc::ArrayEnd(q, 5, limits.rows, limits), 6u);   // the next text would fill its bytes
  // The 50 bytes pass the limit of 20, but a first row is taken all the same; otherwise a caller
  // stepping from end to end would never get beyond it.
  EXPECT_EQ(odbc::ArrayEnd(q, 6, limits.rows, limits), 7u);   // a long row goes, alone
  EXPECT_EQ(odbc::ArrayEnd(q, 8, limits.rows, limits), 10u);  // the queue's end
  // Three rows' buffer of the long text would pass its limit, though their bytes do not.
  const ArrayLimits narrow{400, 1000, 60};
  // Rows 4 to 6 hold 58 bytes, well under 1000, but every cell is as wide as the longest text: 3 x
  // 50 is already 150 against 60. Without row 6 the cells are narrow again and two rows fit.
  EXPECT_EQ(odbc::ArrayEnd(q, 4, narrow.rows, narrow), 6u);
}

TEST(OdbcErrors, DiagnosticsMapToTheLayersNumbersAndTellARolledBackTransaction) {
  using odbc::Diag;
  struct Case {
    const char* what;
    // Each one is a state, the server's own number and a text, in the order reported. A leading
    // warning of class 01 is passed over for the error behind it.
    std::vector<Diag> diags;
    // The server's own numbers are read by kind: 1205 is a lock wait on MySQL, but with the same
    // general state it is a plain failure on SQL Server. A state of class 40 means a rollback on
    // both.
    DatabaseKind kind;
    // This outranks the state: a deadlock reported while connecting gives the unspecified number
    // and no rollback.
    bool connecting;
    ErrNum number;
    // Whether the server has already undone the transaction, as after a deadlock or a MySQL lock
    // wait that reached its bound.
    bool rollback;
    // A part of the text only, because the driver's words may be reworded or have an explanation
    // or advice added. One lost connection appears twice in the table so that both additions are
    // checked.
    const char* textHas;
  } cases[] = {
      {"no table", {{"42S02", 1146, "Table 'x' doesn't exist"}}, DatabaseKind::MySQL, false, err::kNoSuchTable,
       false, "doesn't exist"},
      {"a warning first", {{"01004", 0, "cut"}, {"23000", 1062, "Duplicate entry"}}, DatabaseKind::MySQL, false,
       err::kIntegrityViolation, false, "Duplicate"},
      {"a value too long", {{"22001", 1406, "Data too long"}}, DatabaseKind::MySQL, false, err::kValueRejected, false,
       "too long"},
      {"a deadlock", {{"40001", 1213, "Deadlock found"}}, DatabaseKind::MySQL, false, err::kStatementFailed, true,
       "Deadlock"},
      // The server's bound of a wait for any lock, a row's or a table's: a
      // wait that reached its bound, as on a file.
      {"a lock wait", {{"HY000", 1205, "Lock wait timeout exceeded"}}, DatabaseKind::MySQL, false, err::kTimeout, true,
       "Lock wait"},
      {"a lock wait's number elsewhere", {{"HY000", 1205, "x"}}, DatabaseKind::SqlServer, false,
       err::kStatementFailed, false, "x"},
      {"class 40 on any kind", {{"40001", 1205, "victim"}}, DatabaseKind::SqlServer, false, err::kStatementFailed,
       true, "victim"},
      {"a timeout", {{"HYT00", 0, "Timeout expired"}}, DatabaseKind::Oracle, false, err::kTimeout, false, "Timeout"},
      {"an unreachable server", {{"HY000", 2002, "Can't connect to server on '127.0.0.1'"}}, DatabaseKind::MySQL,
       true, err::kUnspecified, false, "Can't connect to MySQL server on '127.0.0.1'"},
      {"a connection lost", {{"HY000", 2013, "gone"}}, DatabaseKind::MySQL, false, err::kUnspecified, false,
       "gone (Lost connection to MySQL server during query)"},
      // A lost connection says why it may have been lost and what to do, as
      // does a later statement that finds it gone; connecting has advice of
      // its own elsewhere.
      {"a connection lost, told", {{"HY000", 2013, "gone"}}, DatabaseKind::MySQL, false, err::kUnspecified, false,
       "query). The connection to the database server was lost during the run: the server may have been stopped"},
      {"gone away", {{"HY000", 2006, "MySQL server has gone away"}}, DatabaseKind::MySQL, false, err::kUnspecified,
       false, "gone away. The connection to the database server was lost during the run"},
      {"found lost", {{"08003", 0, "Connection not open"}}, DatabaseKind::MySQL, false, err::kUnspecified, false,
       "max_allowed_packet, or the session was idle longer than its wait_timeout"},
      {"never a rollback while connecting", {{"40001", 1213, "x"}}, DatabaseKind::MySQL, true, err::kUnspecified,
       false, "x"},
      {"no diagnostics", {}, DatabaseKind::MySQL, false, err::kStatementFailed, false, "without a description"},
      {"a full disk", {{"HY000", 1021, "Disk full (/var/tmp/x); waiting for someone to free some space..."}},
       DatabaseKind::MySQL, false, err::kStatementFailed, false,
       "The disk holding the database server's data is full (Disk full (/var/tmp/x); waiting for someone to free "
       "some space...): free space on it and run again"},
      {"a table with no room left", {{"HY000", 1114, "The table 'bill' is full"}}, DatabaseKind::MySQL, false,
       err::kStatementFailed, false, "is full (The table 'bill' is full): free space on it and run again"},
  };
  for (const auto& c : cases) {
    const auto f = odbc::FailureOf(c.diags, c.kind, c.connecting);
    EXPECT_EQ(f.number, c.number) << c.what;
    EXPECT_EQ(f.rollback, c.rollback) << c.what;
    // Worked out from the case rather than listed in the table. The test for an empty list has to
    // come before diags[0], as one case has no diagnostics at all.
    EXPECT_EQ(f.lockWaitBound, c.kind == DatabaseKind::MySQL && !c.diags.empty() && c.diags[0].native == 1205)
        << c.what;
    EXPECT_NE(f.text.find(c.textHas), std::string::npos) << c.what << ": " << f.text;
  }
}

}  // namespace
}  // namespace platform::ado
