#pragma once
// Another program giving a column of a sync table another type between two
// runs, through the program on either kind of database. A type that would
// store values changed (an amount made a whole number, a quantity a number
// of one decimal) fails the table before anything of it is written, saying
// what the column is and what mends it; one that keeps the values as texts
// (an amount made a text) is written and told once. After the words are
// followed, a load leaves every table as the company file has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "platform/ado/Ado.h"

namespace dunmere_rt::testing {

// An SQLite table made again as a database tool does, from its own
// statement as `edit` changes it, its rows copied back (`copied` reads them
// from the table as it was, named "[table_was]") and its indexes made again:
// SQLite changes no column's type and adds no NOT NULL column to a table
// that holds rows.
inline void RemakeSqliteTable(platform::ado::Connection& db, const std::string& table,
                              const std::function<void(std::string& create)>& edit, const std::string& copied) {
  auto schema = platform::ado::Recordset::Create();
  schema->Open("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL",
               db.shared_from_this(), platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1,
               {platform::Variant(table)});
  std::string create;
  std::vector<std::string> indexes;
  for (; !schema->Eof(); schema->MoveNext()) {
    const std::string sql = schema->Fields().Item(1L).Value().ToString();
    if (schema->Fields().Item(0L).Value().ToString() == "table") create = sql;
    else indexes.push_back(sql);
  }
  schema->Close();
  edit(create);
  if (::testing::Test::HasFatalFailure()) return;
  db.BeginTrans();
  db.Execute("ALTER TABLE [" + table + "] RENAME TO [" + table + "_was]");
  db.Execute(create);
  db.Execute("INSERT INTO [" + table + "] " + copied);
  db.Execute("DROP TABLE [" + table + "_was]");
  for (const auto& sql : indexes) db.Execute(sql);
  db.CommitTrans();
}

// A column given another type, as each kind lets another program do it:
// MySQL's ALTER TABLE ... MODIFY (which converts the values it holds), and
// on SQLite, which cannot change a column's type, the table made again with
// the new type and its rows and indexes copied back.
inline void GiveColumnType(platform::ado::Connection& db, const std::string& table, const std::string& column,
                           const std::string& type) {
  if (db.Kind() == platform::ado::DatabaseKind::MySQL) {
    db.Execute("ALTER TABLE " + table + " MODIFY " + column + " " + type + " NULL");
    return;
  }
  RemakeSqliteTable(
      db, table,
      [&](std::string& create) {
        const std::string head = "[" + column + "] ";
        const auto at = create.find(head);
        ASSERT_NE(at, std::string::npos) << create;
        auto end = create.find(", [", at);
        if (end == std::string::npos) end = create.rfind(')');
        create.replace(at + head.size(), end - at - head.size(), type);
      },
      "SELECT * FROM [" + table + "_was]");
}

// The statement the words give: from "(ALTER TABLE " to ") and load" or ") or".
inline std::string AdvisedStatement(const std::string& words) {
  const auto at = words.find("(ALTER TABLE ");
  if (at == std::string::npos) return {};
  const auto from = at + 1;
  const auto end = std::min(words.find(") and load", from), words.find(") or create", from));
  return end == std::string::npos ? std::string() : words.substr(from, end - from);
}

struct ColumnTypeCase {
  const char* name;
  const char* table;
  const char* column;
  const char* type;  // the type another program gives it; nullptr: not a case of this kind
  bool fails;        // the table fails, else it is written and told
  const char* said;  // what the words say the column does
};

inline void PrintTo(const ColumnTypeCase& c, std::ostream* os) { *os << c.name; }

// What a column of each kind becomes: the money, the quantity and the text
// cases on both kinds, and SQLite's own, a text column whose declared type
// gives it a numeric affinity (its rows' numbers would lose their form).
inline const ColumnTypeCase kColumnTypeCases[] = {
    {"MoneyMadeInt", "invoice", "Subtotal", "INT", true, "rounds amounts to whole numbers"},
    {"QuantityGivenOneDecimal", "invoicelinedetail", "Quantity", "DECIMAL(12,1)", true,
     "takes numbers of 1 decimal only"},
    {"MoneyMadeText", "invoice", "Subtotal", "VARCHAR(255)", false, "keeps amounts as texts"},
};
inline const ColumnTypeCase kSqliteAffinityCase = {"TextGivenANumbersAffinity", "invoice", "RefNumber",
                                                   "FLOATING POINT", true, "turns a text that reads as a number"};

// The run's words about the case's column: its table, its column and what it does.
inline std::string CaseWords(const ColumnTypeCase& c) {
  return std::string(c.column) + " of table " + c.table;
}

// The case through the program: a load that finds the column's type, the
// refresh after it, then what the words advise (`mend` does it on the
// kind), and a load that leaves every table as the company file has it.
inline void CheckColumnType(const ProgramDatabase& t, const std::string& company, const ColumnTypeCase& c,
                            const std::function<void(const std::string& words)>& mend) {
  SCOPED_TRACE(c.name);
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("this program makes"), std::string::npos) << "the database as the program made it\n" << r.out;
  GiveColumnType(*t.Open(), c.table, c.column, c.type);
  const Rows before = TableRows(*t.Open(), c.table);

  for (const char* command : {"/GETALL", "/REFRESHDATABASE"}) {
    SCOPED_TRACE(command);
    r = RunProgram(t.Args(command));
    const std::string said = r.out + r.err;
    EXPECT_EQ(r.status, c.fails ? 1 : 0) << r.out << r.err;
    EXPECT_NE(said.find(CaseWords(c)), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // Told on the table's line and in the run's last words, or in one note.
    EXPECT_EQ(Occurrences(r.out, CaseWords(c)), c.fails ? 1 : 0) << r.out;
    EXPECT_EQ(Occurrences(r.err, CaseWords(c)), 1) << r.err;
    if (c.fails) {
      EXPECT_NE(r.out.find("Invoice\tERROR\t"), std::string::npos) << r.out;
      EXPECT_EQ(TableRows(*t.Open(), c.table), before) << "nothing of the table was written";
      EXPECT_NE(said.find("Nothing of the table was written"), std::string::npos) << said;
    } else {
      EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "the values stand as QuickBooks writes them";
    }
  }

  mend(r.out + r.err);
  r = RunProgram(t.Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ((r.out + r.err).find(CaseWords(c)), std::string::npos) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "after the words were followed";
}

}  // namespace dunmere_rt::testing
