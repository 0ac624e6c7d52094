// Columns of a sync database that are not as the program made them: one
// found narrower than a text QuickBooks sent (the writer cuts the text to the
// column, and logs it), one the writer has values for that the table lacks,
// and one of the table's that the program does not make (another program
// added it). The program that runs the writer tells its user which
// column it was and what to do. A database keeps its columns until it is made
// again; nothing is altered behind its owner's back. Each column is told
// once; a table's columns of one kind are told in one note.
//
// A column whose type would store values changed, one that every row must
// be given a value for and the program has none, and a table whose engine
// keeps no transactions, fail the table instead: the words below are the
// failure's own, with the statement that mends it where the kind takes one.
//
// The board is process-wide: a populate writes on the background loader's
// thread, while the program tells on its own.
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess {

namespace {
// A column told of, in the order the writer met it. Several of one table and
// kind are told in one note: a database made for another QuickBooks edition
// lacks a few columns in each of a dozen tables.
struct Noted {
  std::string kind, table, column, note;  // note: the whole text where it is the column's own
};
struct Board {
  std::mutex m;
  std::set<std::string> seen;  // kind:table.column, told once per process
  std::vector<Noted> noted;
};
Board& TheBoard() {
  static Board b;
  return b;
}

// "a", "a and b", "a, b and c".
std::string NamesList(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

std::string LackingNote(const std::string& table, const std::vector<std::string>& columns) {
  const bool one = columns.size() == 1;
  return "Table " + table + " has no column" + (one ? " " : "s ") + NamesList(columns) +
         ": what QuickBooks gives for " + (one ? "it" : "them") +
         " is not stored. Create the database again with its company file named (DunmereRT /CREATEDATABASE "
         "database /QBWFILE company.qbw: the columns follow that company's QuickBooks edition) to give the table "
         "every column; the table keeps its columns until then.";
}

std::string NotMadeNote(const std::string& table, const std::vector<std::string>& columns) {
  const bool one = columns.size() == 1;
  return std::string(one ? "Column " : "Columns ") + NamesList(columns) + " of table " + table +
         (one ? " is not one this program makes: it gives itself a value"
              : " are not ones this program makes: each gives itself a value") +
         " (a default, or one it makes itself), so the program writes nothing into " + (one ? "it" : "them") +
         " and every row takes the column's own value. Create the database again (/CREATEDATABASE) to give the "
         "table the program's columns; the table keeps its columns until then.";
}
}  // namespace

std::string NarrowColumnNote(std::string_view table, std::string_view column, std::size_t holds,
                             std::size_t textLength) {
  return "Column " + std::string(column) + " of table " + std::string(table) + " holds " +
         platform::IntToText(std::int64_t(holds)) + " characters: a text of " +
         platform::IntToText(std::int64_t(textLength)) +
         " was cut to it. Create the database again (/CREATEDATABASE) to make the column wide enough; the table "
         "keeps its columns until then.";
}

namespace {

// "Column A of table t is X, not the Y this program makes it: it ...", or the
// same of several columns, table by table.
std::string TypesHead(const std::vector<ChangedColumns>& tables) {
  std::string out;
  for (const auto& [table, columns] : tables) {
    if (!out.empty()) out += ". ";
    if (columns.size() == 1) {
      const ChangedColumn& c = columns.front();
      out += "Column " + c.column + " of table " + table + " is " + c.has + ", not the " + c.made +
             " this program makes it: it " + c.why;
      continue;
    }
    out += "Columns of table " + table + " are not of the types this program makes them: ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const ChangedColumn& c = columns[i];
      out += (i ? "; " : "") + c.column + " is " + c.has + ", not " + c.made + ", and " + c.why;
    }
  }
  return out;
}

std::size_t CountOf(const std::vector<ChangedColumns>& tables) {
  std::size_t n = 0;
  for (const auto& t : tables) n += t.columns.size();
  return n;
}

// The statement that gives the columns their types again on MySQL.
std::string ModifyStatements(const std::vector<ChangedColumns>& tables) {
  std::string out;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    out += (t ? "; " : "") + std::string("ALTER TABLE ") +
           PavimoDB60::ReservedTableName(PavimoDB60::MySQL, tables[t].table);
    for (std::size_t i = 0; i < tables[t].columns.size(); ++i)
      out += (i ? ", MODIFY " : " MODIFY ") + tables[t].columns[i].column + " " + tables[t].columns[i].made + " NULL";
  }
  return out;
}

}  // namespace

std::string ColumnTypesNote(std::int32_t kind, const std::vector<ChangedColumns>& tables) {
  const bool one = CountOf(tables) == 1;
  std::string out = TypesHead(tables) + ". Nothing of the table was written, so that no value is stored changed. ";
  if (kind == PavimoDB60::MySQL)
    out += std::string(one ? "Give the column its type" : "Give the columns their types") + " again (" +
           ModifyStatements(tables) +
           ") and load the table whole with /GETALL (the values in it stay as the change of type left them until "
           "then), or create the database again (/CREATEDATABASE) and load it.";
  else if (kind == PavimoDB60::Access2000)
    out += "Create the database again (DunmereRT /CREATEDATABASE database,OVERWRITE) and load it with /GETALL: an "
           "SQLite table keeps the types of its columns until it is made again.";
  else
    out += "Create the database again (/CREATEDATABASE) and load it with /GETALL.";
  return out;
}

std::string TextColumnsNote(std::int32_t kind, const ChangedColumns& table) {
  const bool one = table.columns.size() == 1;
  std::string out = TypesHead({table}) + (one ? ". It holds" : ". They hold") +
                    " the values as QuickBooks writes them, and SQL sorts and compares them as texts. ";
  if (kind == PavimoDB60::MySQL)
    out += std::string(one ? "Give the column its type" : "Give the columns their types") + " again (" +
           ModifyStatements({table}) + ") or create the database again (/CREATEDATABASE) and load it";
  else if (kind == PavimoDB60::Access2000)
    out += "Create the database again (DunmereRT /CREATEDATABASE database,OVERWRITE) and load it with /GETALL";
  else
    out += "Create the database again (/CREATEDATABASE) and load it with /GETALL";
  return out + "; the table keeps its columns until then.";
}

std::string NoTransactionsNote(const std::vector<std::pair<std::string, std::string>>& tables) {
  const bool one = tables.size() == 1;
  std::vector<std::string> names, engines;
  for (const auto& [t, e] : tables) {
    names.push_back(t);
    bool known = false;
    for (const auto& k : engines) known = known || platform::IEquals(k, e);
    if (!known) engines.push_back(e);
  }
  std::string out = std::string(one ? "Table " : "Tables ") + NamesList(names) + (one ? " keeps its" : " keep their") +
                    " rows in " + NamesList(engines) +
                    (engines.size() == 1 ? ", a storage engine" : ", storage engines") +
                    " without transactions: a run stopped part-way would leave part of a load in " +
                    (one ? "it" : "them") + ", and nothing could roll it back, so the table was not written. Give " +
                    (one ? "it an engine" : "each an engine") + " with transactions (";
  for (std::size_t i = 0; i < tables.size(); ++i)
    out += (i ? "; " : "") + std::string("ALTER TABLE ") +
           PavimoDB60::ReservedTableName(PavimoDB60::MySQL, tables[i].first) + " ENGINE=InnoDB";
  out += ") and load the table whole with /GETALL, or create the database again (/CREATEDATABASE makes every table "
         "InnoDB) and load it.";
  return out;
}

namespace {

// A column another program named, as a statement names it: always quoted,
// since its name may be any the database takes.
std::string StatementColumn(std::int32_t kind, const std::string& column) {
  return platform::ado::QuoteIdentifier(
      kind == PavimoDB60::MySQL ? platform::ado::DatabaseKind::MySQL : platform::ado::DatabaseKind::Access, column);
}

// "ALTER TABLE t MODIFY `c` int(11) NULL, MODIFY ...; ALTER TABLE u ...", and
// the same dropping them (SQLite drops one column a statement).
std::string AllowNullStatements(const std::vector<NeedingColumns>& tables) {
  std::string out;
  for (const auto& t : tables) {
    out += (out.empty() ? "" : "; ") + std::string("ALTER TABLE ") +
           PavimoDB60::ReservedTableName(PavimoDB60::MySQL, t.table);
    for (std::size_t i = 0; i < t.columns.size(); ++i)
      out += (i ? ", MODIFY " : " MODIFY ") + StatementColumn(PavimoDB60::MySQL, t.columns[i].first) + " " +
             t.columns[i].second + " NULL";
  }
  return out;
}
std::string DropStatements(std::int32_t kind, const std::vector<NeedingColumns>& tables) {
  std::string out;
  for (const auto& t : tables) {
    const std::string alter = "ALTER TABLE " + PavimoDB60::ReservedTableName(PavimoDB60::DatabaseType(kind), t.table);
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const std::string drop = "DROP COLUMN " + StatementColumn(kind, t.columns[i].first);
      if (kind == PavimoDB60::MySQL && i > 0) out += ", " + drop;
      else out += (out.empty() ? "" : "; ") + alter + " " + drop;
    }
  }
  return out;
}

}  // namespace

std::string ColumnsOfTables(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables,
                            std::size_t& count) {
  count = 0;
  std::string named;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const auto& names = tables[t].second;
    count += names.size();
    named += (t == 0 ? "" : t + 1 == tables.size() ? " and " : ", ") +
             std::string(t == 0 ? (names.size() == 1 && tables.size() == 1 ? "Column " : "Columns ") : "") +
             NamesList(names) + " of table " + tables[t].first;
  }
  return named;
}

std::string NeedsValueNote(std::int32_t kind, const std::vector<NeedingColumns>& tables) {
  std::vector<std::pair<std::string, std::vector<std::string>>> byTable;
  for (const auto& t : tables) {
    byTable.push_back({t.table, {}});
    for (const auto& c : t.columns) byTable.back().second.push_back(c.first);
  }
  std::size_t count = 0;
  const std::string named = ColumnsOfTables(byTable, count);
  const bool one = count == 1;
  std::string out = named + (one ? " must be given a value in every row (it is NOT NULL and has no default), and "
                                   "this program has none to give it"
                                 : " must each be given a value in every row (they are NOT NULL and have no "
                                   "default), and this program has none to give them") +
                    ": the database would refuse every row, so nothing of the table was written. ";
  const char* it = one ? "it" : "them";
  if (kind == PavimoDB60::MySQL)
    out += std::string(one ? "Allow NULL in it (" : "Allow NULL in them (") + AllowNullStatements(tables) +
           ") or give " + (one ? "it a default" : "each a default") +
           " (the same with DEFAULT and a value in place of NULL), or drop " + it + " (" +
           DropStatements(kind, tables) + "), and run again; or";
  else if (kind == PavimoDB60::Access2000)
    out += std::string("Drop ") + it + " (" + DropStatements(kind, tables) +
           ") and run again (an SQLite table keeps a column NOT NULL until it is made again); or";
  else
    out += std::string("Allow NULL in ") + it + " or give " + (one ? "it a default" : "each a default") + ", or drop " +
           it + ", and run again; or";
  return out + " create the database again (DunmereRT /CREATEDATABASE database,OVERWRITE) and load it with /GETALL.";
}

std::string EmptyInNotNullNote(std::int32_t kind, const NeedingColumns& t) {
  const std::string column = t.columns.empty() ? std::string() : t.columns.front().first;
  std::string out = "Column " + column + " of table " + t.table +
                    " is NOT NULL, and the company file leaves it empty in some records: the database "
                    "refused them, so nothing of the table was written. ";
  if (kind == PavimoDB60::MySQL && !t.columns.empty() && !t.columns.front().second.empty())
    out += "Allow NULL in it (" + AllowNullStatements({t}) + ") and run again; or";
  else if (kind == PavimoDB60::Access2000)
    out += "An SQLite table keeps a column NOT NULL until it is made again:";
  else
    out += "Allow NULL in it and run again; or";
  return out + " create the database again (DunmereRT /CREATEDATABASE database,OVERWRITE) and load it with /GETALL.";
}

namespace {
void NoteOnce(std::string_view kind, std::string_view table, std::string_view column, std::string note = {}) {
  Board& b = TheBoard();
  std::lock_guard lock(b.m);
  if (!b.seen.insert(platform::ToLower(std::string(kind) + ":" + std::string(table) + "." + std::string(column)))
           .second)
    return;
  b.noted.push_back({std::string(kind), std::string(table), std::string(column), std::move(note)});
}
}  // namespace

void NoteNarrowColumn(std::string_view table, std::string_view column, std::size_t holds, std::size_t textLength) {
  NoteOnce("narrow", table, column, NarrowColumnNote(table, column, holds, textLength));
}

void NoteColumnLacking(std::string_view table, std::string_view column) { NoteOnce("lacking", table, column); }

void NoteColumnNotMade(std::string_view table, std::string_view column) { NoteOnce("foreign", table, column); }

void NoteTextColumns(std::int32_t kind, const ChangedColumns& table) {
  NoteOnce("astext", table.table, "", TextColumnsNote(kind, table));
}

std::vector<std::string> TakeColumnNotes() {
  std::vector<Noted> noted;
  {
    Board& b = TheBoard();
    std::lock_guard lock(b.m);
    noted = std::exchange(b.noted, {});
  }
  std::vector<std::string> out;
  std::vector<bool> told(noted.size());
  for (std::size_t i = 0; i < noted.size(); ++i) {
    if (told[i]) continue;
    if (!noted[i].note.empty()) {
      out.push_back(noted[i].note);
      continue;
    }
    std::vector<std::string> columns;
    for (std::size_t j = i; j < noted.size(); ++j) {
      if (told[j] || !noted[j].note.empty() || noted[j].kind != noted[i].kind ||
          !platform::IEquals(noted[j].table, noted[i].table))
        continue;
      columns.push_back(noted[j].column);
      told[j] = true;
    }
    out.push_back(noted[i].kind == "lacking" ? LackingNote(noted[i].table, columns)
                                             : NotMadeNote(noted[i].table, columns));
  }
  return out;
}

}  // namespace Pavimo60::modAccess
