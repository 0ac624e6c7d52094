/*
 * Each case builds its own tables on the connection it is handed, writes through recordsets, a
 * RowInserter or Execute, and checks the result mostly by reading it back through a second
 * recordset. The few differences between dialects go through AmountType and FirstRow, so the case
 * bodies never branch on the kind of database. No case drops its tables, and CreateCustomer fails
 * where the table already exists, so two cases cannot run one after the other on the same
 * database. SharedCases gathers the functions for a parameterized test, and PrintTo and
 * SharedCaseName give that test readable names.
 */
#pragma once
// The table of DDL and DML cases that runs unchanged on every kind of
// database: an SQLite file in the unit tests, the live MariaDB server in the
// server tests. Each case gets an open connection to an empty database.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ado/Ado.h"
#include "platform/ado/RowInserter.h"
#include "platform/runtime/Text.h"

namespace platform::ado::testing {

// The name becomes part of a GoogleTest test name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct SharedCase {
  const char* name;
  void (*run)(const std::shared_ptr<Connection>& conn);
};

// Both types keep four decimals, which the exact comparison of 1234.5678 after reading back
// depends on.
inline std::string AmountType(DatabaseKind k) { return k == DatabaseKind::MySQL ? "DECIMAL(19,4)" : "CURRENCY"; }
inline std::string LongTextType(DatabaseKind) { return "LONGTEXT"; }

// The first-row query the writer opens a table with, in the connection's dialect.
inline std::string FirstRow(DatabaseKind k, const std::string& table) {
  // The doubled space, the quoted name and the trailing LIMIT matter: CaseCreateAddNewReadBack
  // expects SourceTable() to find plain "customer" in this text.
  if (k == DatabaseKind::MySQL) return "SELECT * FROM  " + QuoteIdentifier(k, table) + " LIMIT 0,1;";
  return "SELECT TOP 1 * FROM  " + QuoteIdentifier(k, table);
}

// The column order and sizes are relied on elsewhere: CaseSchema expects seven columns with Name
// second, and CaseValueRejected expects Name to end at 50 characters. Each column takes NULL, so
// that a row may leave out whichever it likes.
inline void CreateCustomer(Connection& c) {
  c.Execute("CREATE TABLE customer (ListID VARCHAR(50) NULL, Name VARCHAR(50) NULL, Balance " +
            AmountType(c.Kind()) + " NULL, IsActive BIT NULL, TimeModified DATETIME NULL, Sublevel INTEGER NULL, " +
            "Notes " + LongTextType(c.Kind()) + " NULL)");
}

// Gives 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison with an
// err:: number. Only ComponentError is caught; another exception goes on to the test framework.
inline ErrNum ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ComponentError& e) {
    return e.Number;
  }
  return 0;
}

inline void CaseCreateAddNewReadBack(const std::shared_ptr<Connection>& conn) {
  CreateCustomer(*conn);
  auto rs = Recordset::Create();
  rs->SetCursorLocation(adUseClient);
  rs->Open(FirstRow(conn->Kind(), "customer"), conn, adOpenForwardOnly, adLockOptimistic);
  // On an empty result both ends are true at once, yet the columns are known, which is what lets
  // AddNew work from a query that found no row.
  EXPECT_TRUE(rs->Eof());
  EXPECT_TRUE(rs->Bof());
  EXPECT_EQ(rs->SourceTable(), "customer");
  // The writer assigns qbXML texts and lets the layer convert them.
  rs->AddNew();
  rs->Fields()["ListID"].SetText("80000001-1234567890");
  rs->Fields()["name"].SetValue("Ελληνικά & Co");  // any case of the name finds the column
  rs->Fields()["Balance"].SetText("1234.5678");
  rs->Fields()["IsActive"].SetText("true");
  rs->Fields()["TimeModified"].SetValue(Variant(OleDate::FromParts(2009, 3, 5, 14, 7, 9)));
  rs->Fields()["Sublevel"].SetValue("2");
  rs->AddNew();  // stores the first row
  rs->Fields()["ListID"].SetValue("80000002-1234567890");
  // An empty text must stay apart from NULL: this row reads back Notes as "" while Name, never
  // set, reads back as NULL.
  rs->Fields()["Notes"].SetValue("");
  rs->Update();
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Fields()["ListID"].Value().ToString(), "80000002-1234567890");  // the added row is current
  rs->Close();

  auto rd = Recordset::Create();
  rd->Open("SELECT * FROM customer ORDER BY ListID", conn, adOpenStatic, adLockReadOnly);
  ASSERT_EQ(rd->RecordCount(), 2);
  // One reference serves for both rows, since the fields follow the recordset's current row
  // through MoveNext.
  auto& f = rd->Fields();
  EXPECT_EQ(f["Name"].DefinedSize(), 50);
  EXPECT_EQ(f["Name"].Class(), TypeClass::Text);
  EXPECT_EQ(f["Notes"].Class(), TypeClass::LongText);
  EXPECT_EQ(f["TimeModified"].Class(), TypeClass::Date);
  EXPECT_EQ(f["ListID"].Value().ToString(), "80000001-1234567890");
  EXPECT_EQ(f["Name"].Value().ToString(), "Ελληνικά & Co");
  // The raw amount counts ten-thousandths: 1234.5678 * 10000 = 12345678.
  EXPECT_EQ(f["Balance"].Value().ToCurrency(), Currency::FromRaw(12345678));
  EXPECT_TRUE(f["IsActive"].Value().ToBool());
  EXPECT_EQ(f["TimeModified"].Value().ToDate(), OleDate::FromParts(2009, 3, 5, 14, 7, 9));
  EXPECT_EQ(f["Sublevel"].Value().ToLong(), 2);
  rd->MoveNext();
  ASSERT_FALSE(rd->Eof());
  EXPECT_TRUE(f["Name"].Value().IsNull());
  EXPECT_TRUE(f["Balance"].Value().IsNull());
  EXPECT_TRUE(f["TimeModified"].Value().IsNull());
  EXPECT_EQ(f["Notes"].Value().ToString(), "");
  rd->MoveNext();
  EXPECT_TRUE(rd->Eof());
  // Past the last row the field is still found by name; it is reading its value that fails.
  EXPECT_EQ(ErrorOf([&] { f["Name"].Value(); }), err::kNoCurrentRecord);
}

// Offers each bad value by three routes (SetValue, SetText and the inserter) and expects the same
// error from them, then stores the recordset's row to show that a refusal neither spoils the row
// nor leaves part of a value in it.
inline void CaseValueRejected(const std::shared_ptr<Connection>& conn) {
  CreateCustomer(*conn);
  auto rs = Recordset::Create();
  rs->Open(FirstRow(conn->Kind(), "customer"), conn, adOpenDynamic, adLockOptimistic);
  rs->AddNew();
  // Each value just misses its column: 51 characters for 50, a 30th of February, 3000000000 above
  // the 32-bit limit of 2147483647. The empty text, which Notes accepts in the case above, is
  // refused for a BIT.
  struct {
    const char* column;
    Variant value;
  } rejected[] = {
      {"Name", Variant(std::string(51, 'x'))},
      {"Balance", Variant("12,50 EUR")},
      {"TimeModified", Variant("2009-02-30")},
      {"IsActive", Variant("maybe")},
      {"IsActive", Variant("")},
      {"Sublevel", Variant("3000000000")},
      {"Sublevel", Variant("two")},
  };
  // The writer's rows take their texts straight into an inserter: the same refusals there.
  RowInserter rows(conn, "customer");
  rows.AddNew();
  for (auto& r : rejected) {
    const std::string text = r.value.ToString();
    EXPECT_EQ(ErrorOf([&] { rs->Fields()[r.column].SetValue(r.value); }), err::kValueRejected) << r.column;
    EXPECT_EQ(ErrorOf([&] { rs->Fields()[r.column].SetText(text); }), err::kValueRejected) << r.column;
    EXPECT_EQ(ErrorOf([&] { rows.SetText(rows.Find(r.column), text); }), err::kValueRejected) << r.column;
  }
  // Drops the inserter's row, so that the count of one below is the recordset's row alone.
  rows.CancelRow();
  // Fifty Greek letters are fifty characters, whatever their bytes.
  std::string greek;
  // The letter takes two bytes in UTF-8, so the text is 100 bytes long and would be refused if the
  // size were checked in bytes.
  for (int i = 0; i < 50; ++i) greek += "λ";
  rs->Fields()["Name"].SetValue(greek);
  rs->Fields()["ListID"].SetValue("1-1");
  rs->Update();  // the rejected values were passed over; the row is stored
  rs->Close();
  auto rd = Recordset::Create();
  rd->Open("SELECT Name, Balance FROM customer", conn, adOpenStatic, adLockReadOnly);
  ASSERT_EQ(rd->RecordCount(), 1);
  EXPECT_EQ(rd->Fields()["Name"].Value().ToString(), greek);
  EXPECT_TRUE(rd->Fields()["Balance"].Value().IsNull());
}

// Pins the error numbers callers can tell failures apart by, whatever the database's own codes
// are. An unknown column in a SELECT gives kNoValueGiven, as in Jet, which takes an unknown name
// for a parameter without a value.
inline void CaseErrorNumbers(const std::shared_ptr<Connection>& conn) {
  CreateCustomer(*conn);
  auto rs = Recordset::Create();
  rs->Open(FirstRow(conn->Kind(), "customer"), conn, adOpenDynamic, adLockOptimistic);
  rs->AddNew();
  EXPECT_EQ(ErrorOf([&] { rs->Fields()["NoSuchColumn"].SetValue("x"); }), err::kItemNotFound);
  // Gives up the row begun above, which holds no value, before the recordset closes.
  rs->CancelUpdate();
  rs->Close();
  struct {
    const char* sql;
    ErrNum number;
  } cases[] = {
      {"DELETE FROM nosuchtable WHERE ListID = '1'", err::kNoSuchTable},
      {"SELECT * FROM nosuchtable", err::kNoSuchTable},
      {"SELEC * FROM customer", err::kStatementFailed},
      {"CREATE TABLE customer (ListID VARCHAR(50) NULL)", err::kStatementFailed},
      {"SELECT NoSuchColumn FROM customer", err::kNoValueGiven},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorOf([&] { conn->Execute(c.sql); }), c.number) << c.sql;
  auto missing = Recordset::Create();
  EXPECT_EQ(ErrorOf([&] { missing->Open("SELECT * FROM nosuchtable", conn); }), err::kNoSuchTable);
  EXPECT_EQ(ErrorOf([&] { conn->Columns("nosuchtable"); }), err::kNoSuchTable);
  // A read-only recordset refuses to add.
  auto ro = Recordset::Create();
  ro->Open("SELECT * FROM customer", conn, adOpenStatic, adLockReadOnly);
  EXPECT_EQ(ErrorOf([&] { ro->AddNew(); }), err::kNotUpdatable);
}

// The history row: found and updated in place, or added when missing.
inline void CaseUpdateFetchedRow(const std::shared_ptr<Connection>& conn) {
  conn->Execute("CREATE TABLE history (TableName VARCHAR(200) NULL, ModifiedDate DATETIME NULL, QBWFile VARCHAR(200) NULL)");
  // Two identical rows: an edit or a delete of one of them must leave the other.
  for (int i = 0; i < 2; ++i)
    conn->Execute("INSERT INTO history (TableName, QBWFile) VALUES (?, ?)", {Variant("vendor"), Variant("x.qbw")});
  // Edits the row if the query finds one and adds it otherwise; Update then stores either. The
  // path holds a backslash and an apostrophe, which would come back changed or break the statement
  // if values were pasted into SQL unescaped.
  auto write = [&](const char* table, OleDate when) {
    auto rs = Recordset::Create();
    rs->Open("SELECT TableName, ModifiedDate, QBWFile FROM history WHERE tablename = ?", conn, adOpenDynamic,
             adLockOptimistic, -1, {Variant(table)});
    if (rs->Eof()) rs->AddNew();
    rs->Fields()["TableName"].SetValue(table);
    rs->Fields()["ModifiedDate"].SetValue(Variant(when));
    rs->Fields()["QBWFile"].SetValue("C:\\Books\\o'brien.qbw");
    rs->Update();
    rs->Close();
  };
  write("customer", OleDate::FromParts(2009, 1, 1));
  // Finds the row the first call added and changes its date, so the table holds three rows: two of
  // vendor and one of customer.
  write("customer", OleDate::FromParts(2009, 2, 2, 10, 30, 0));
  auto rd = Recordset::Create();
  rd->Open("SELECT TableName, ModifiedDate, QBWFile FROM history ORDER BY TableName", conn, adOpenStatic,
           adLockReadOnly);
  ASSERT_EQ(rd->RecordCount(), 3);
  EXPECT_EQ(rd->Fields()["TableName"].Value().ToString(), "customer");
  EXPECT_EQ(rd->Fields()["ModifiedDate"].Value().ToDate(), OleDate::FromParts(2009, 2, 2, 10, 30, 0));
  EXPECT_EQ(rd->Fields()["QBWFile"].Value().ToString(), "C:\\Books\\o'brien.qbw");
  rd->MoveNext();
  EXPECT_EQ(rd->Fields()["QBWFile"].Value().ToString(), "x.qbw");

  // Deleting a fetched row takes that row only; Execute counts what it changed.
  auto del = Recordset::Create();
  del->Open("SELECT * FROM history WHERE TableName = ?", conn, adOpenDynamic, adLockOptimistic, -1,
            {Variant("vendor")});
  // The two vendor rows are equal in each column, so a delete by values alone would take both; the
  // DELETE below must still find exactly one.
  del->Delete();
  del->Close();
  EXPECT_EQ(conn->Execute("DELETE FROM history WHERE TableName = ?", {Variant("vendor")}), 1);
  EXPECT_EQ(conn->Execute("DELETE FROM history WHERE TableName = ?", {Variant("customer")}), 1);
  EXPECT_EQ(conn->Execute("DELETE FROM history"), 0);
}

// Counts on the caller's own connection, and so sees rows of a transaction not yet committed. A
// count query gives one row even for an empty table, so Eof needs no check.
inline long CountRows(const std::shared_ptr<Connection>& conn, const std::string& table) {
  auto rs = Recordset::Create();
  rs->Open("SELECT count(*) FROM " + conn->QuoteIdentifier(table), conn, adOpenKeyset, adLockOptimistic);
  return rs->Fields().Item(0L).Value().ToLong();
}

inline void CaseTransactionsAndBatch(const std::shared_ptr<Connection>& conn) {
  CreateCustomer(*conn);
  auto fill = [&](int n) {
    auto rs = Recordset::Create();
    rs->Open(FirstRow(conn->Kind(), "customer"), conn, adOpenForwardOnly, adLockBatchOptimistic);
    for (int i = 0; i < n; ++i) {
      rs->AddNew();
      // The numbering starts again at 0 with each fill, so ListIDs repeat between fills. Rows 0 to
      // 3 already show the four column sets: neither column, both, Balance only, TimeModified
      // only.
      rs->Fields()["ListID"].SetValue(IntToText(i));
      // Some rows leave columns out, so the column sets alternate.
      if (i % 3) rs->Fields()["Balance"].SetValue(Variant(Currency::FromRaw(i * 125)));
      if (i % 2) rs->Fields()["TimeModified"].SetValue(Variant(OleDate::FromParts(2010, 1, 1 + i % 28)));
    }
    rs->UpdateBatch();
    rs->Close();
  };
  conn->BeginTrans();
  fill(250);
  EXPECT_EQ(CountRows(conn, "customer"), 250);
  conn->RollbackTrans();
  EXPECT_EQ(CountRows(conn, "customer"), 0);
  conn->BeginTrans();
  fill(1250);  // more than the queue holds: sent in parts inside the transaction
  conn->CommitTrans();
  fill(7);     // no transaction of the caller's: the batch makes its own
  EXPECT_EQ(CountRows(conn, "customer"), 1257);
  auto rd = Recordset::Create();
  rd->Open("SELECT Balance, TimeModified FROM customer WHERE ListID = '5'", conn, adOpenStatic, adLockReadOnly);
  // ListID 5 comes once from the fill of 1250 and once from the fill of 7. Both rows hold 5 * 125
  // = 625 raw and the date January 1 + 5 = 6.
  ASSERT_EQ(rd->RecordCount(), 2);
  EXPECT_EQ(rd->Fields()["Balance"].Value().ToCurrency(), Currency::FromRaw(625));
  EXPECT_EQ(rd->Fields()["TimeModified"].Value().ToDate(), OleDate::FromParts(2010, 1, 6));
  // No transaction is open here, so this also shows that the batch closed the one it made for
  // itself.
  EXPECT_EQ(ErrorOf([&] { conn->CommitTrans(); }), err::kStatementFailed);
}

inline void CaseSchema(const std::shared_ptr<Connection>& conn) {
  CreateCustomer(*conn);
  conn->Execute("CREATE TABLE invoicelinedetail (IDKEY VARCHAR(255) NULL)");
  // The four restrictions are catalog, schema, table name and table type; a Null leaves its place
  // unrestricted.
  auto rs = conn->OpenSchema(adSchemaTables, {Variant::Null(), Variant::Null(), Variant::Null(), Variant("TABLE")});
  std::vector<std::string> names;
  for (; !rs->Eof(); rs->MoveNext()) names.push_back(ToLower(rs->Fields()["Table_name"].Value().ToString()));
  // The whole list is compared in order, so a system table let through or a table left from
  // another case fails here.
  EXPECT_EQ(names, (std::vector<std::string>{"customer", "invoicelinedetail"}));
  EXPECT_TRUE(conn->TableExists("CUSTOMER"));
  EXPECT_FALSE(conn->TableExists("vendor"));
  auto cols = conn->Columns("customer");
  ASSERT_EQ(cols.size(), 7u);
  EXPECT_EQ(cols[1].name, "Name");
  EXPECT_EQ(cols[1].definedSize, 50);
}

// A new case runs only once it is listed here. The static table is built on the first call and
// lives to the program's end, so the reference stays valid.
inline const std::vector<SharedCase>& SharedCases() {
  static const std::vector<SharedCase> cases = {
      {"CreateAddNewReadBack", CaseCreateAddNewReadBack},
      {"ValueRejected", CaseValueRejected},
      {"ErrorNumbers", CaseErrorNumbers},
      {"UpdateFetchedRow", CaseUpdateFetchedRow},
      {"TransactionsAndBatch", CaseTransactionsAndBatch},
      {"Schema", CaseSchema},
  };
  return cases;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in SharedCase's namespace;
// without it a failing parameter is printed as raw bytes.
inline void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

// Passed as the name generator when the suite is instantiated, so tests are named after their case
// instead of by index.
struct SharedCaseName {
  std::string operator()(const ::testing::TestParamInfo<SharedCase>& info) const { return info.param.name; }
};

}  // namespace platform::ado::testing
