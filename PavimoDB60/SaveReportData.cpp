// PvDatabase.SaveReportData: a report that has been run, stored as a table.
//
// The table is built under a temporary name of its own and replaces the old
// one only when it is complete: inside one transaction where the database
// takes DDL in transactions (SQLite), by one atomic rename on MySQL, by a
// rename aside that is undone on failure elsewhere. A failure at any point
// leaves what was there before, and nothing is dropped that this call did not
// make. Names come from people and saved settings: they are cleaned, refused
// when they name a table the sync owns or a table that is no report table,
// and always written as quoted identifiers; values are bound.
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "PavimoDB60/AccessSchema.h"
#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/ServerSchema.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptResults.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::TemplateEdition;
using QbxmlTemplates::QbxmlTemplate;

namespace {

using platform::ado::Connection;
using platform::ado::DatabaseKind;
using NameSet = std::set<std::string, platform::ILess>;

constexpr std::size_t kCellLimit = 255;
constexpr const char* kFixedColumns[] = {"ROWTYPE", "ROWDATATYPE", "ROWDATAVALUE"};

std::string ReplaceReservedWords(std::string name) {
  name = platform::ToUpper(name);
  static constexpr std::pair<const char*, const char*> kWords[] = {
      {"MEMO", "MEMOS"}, {"DATE", "DATES"}, {"TIME", "TIMES"}, {"LIKE", "LIKES"}, {"DIFF", "DIFFS"}, {"CHANGE", "CHNG"}};
  for (const auto& [word, substitute] : kWords)
    if (name == word) return substitute;
  return name;
}

std::string ReplaceSymbolsInName(std::string_view name, bool isTable, bool fixFieldNames) {
  std::string out;
  for (char c : platform::Trim(name)) {
    switch (c) {
      case '/': case ' ': case '.': case ';': case ':': case '\'': case ',': case '*': case '&':
      case '#': case '$': case '-': case '(': case ')': case '?':
        break;
      case '%': out += "PER_"; break;
      case '>': out += "GT_"; break;
      case '<': out += "LT_"; break;
      default: out += c;
    }
  }
  out = std::string(platform::Trim(out));
  if (!isTable && fixFieldNames) out = "f" + out;
  return ReplaceReservedWords(out);
}

// The longest column name every kind takes: MySQL names a column in at most
// 64 characters, while a header may be a class's or a job's full name (159,
// 209). A longer name is cut, and a clash is told apart by zeros within it.
constexpr std::size_t kReportColumnNameLength = 64;

std::string MakeUniqueFieldName(const std::vector<std::string>& names, std::string name) {
  const std::string base = platform::Utf8Left(platform::ToUpper(name), kReportColumnNameLength);
  name = base;
  for (std::size_t zeros = 0;;) {
    bool clash = false;
    for (const auto& n : names)
      if (!n.empty() && platform::IEquals(n, name)) {
        clash = true;
        break;
      }
    if (!clash) return name;
    ++zeros;
    name = platform::Utf8Left(base, kReportColumnNameLength - std::min(zeros, kReportColumnNameLength - 1)) +
           std::string(zeros, '0');
  }
}

// Question marks become blanks; U+0090, the left single quotation mark and
// the acute accent become apostrophes.
std::string CleanCellText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '?') {
      out += ' ';
    } else if (c == 0xC2 && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) == 0x90 || static_cast<unsigned char>(text[i + 1]) == 0xB4)) {
      out += '\'';
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               static_cast<unsigned char>(text[i + 2]) == 0x98) {
      out += '\'';
      i += 2;
    } else {
      out += char(c);
    }
  }
  return out;
}

// Every name a table of a sync database can have: what database creation
// makes from the schema templates of both editions, for the Access kind and
// each server kind (Oracle's shortened names included), the history and
// system tables, and the catalogue's record and detail tables. Derived from
// the same routines creation runs, so a table the templates gain is refused
// without anyone listing it; names of the other edition or kind are refused
// too, which costs a report nothing.
const NameSet& SyncTableNames() {
  static const NameSet names = [] {
    NameSet out;
    for (auto edition : {TemplateEdition::US, TemplateEdition::Canada}) {
      const auto& tmpl = QbxmlTemplate::Get(edition);
      for (auto& n : AccessTableNames(tmpl)) out.insert(n);
      for (auto kind : {MySQL, SQLServer, Oracle}) {
        for (const auto& st : ServerSchemaStatements(tmpl, kind, [](std::string_view) { return true; }))
          if (st.IsTable()) out.insert(st.table);
        for (const auto& st : SystemTableStatements(kind))
          if (st.IsTable()) out.insert(st.table);
      }
    }
    for (const auto& t : Pavimo60::RecordTypes())
      if (t.tableName) out.insert(t.tableName);
    for (const auto& t : Pavimo60::DetailTables())
      if (t.tableName) out.insert(t.tableName);
    return out;
  }();
  return names;
}

// A table an export made: its last three columns are the fixed ones.
bool IsReportTable(const std::vector<platform::ado::ColumnInfo>& cols) {
  if (cols.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (!platform::IEquals(cols[cols.size() - 3 + i].name, kFixedColumns[i])) return false;
  return true;
}

// A table name that no table of the database has: a fixed prefix, random
// digits, the role. The database's own list is asked first, so the name is
// never one a user made (a view of that name makes CREATE fail, and a table
// this call did not make is never dropped).
std::string FreeTableName(Connection& conn, std::string_view role) {
  static thread_local std::mt19937 random{std::random_device{}()};
  NameSet taken;
  for (auto& t : conn.TableNames()) taken.insert(t);
  for (;;) {
    std::string hex;
    std::uint32_t n = random();
    for (int i = 0; i < 8; ++i, n >>= 4) hex += "0123456789abcdef"[n & 15];
    std::string name = "kvrpt_" + hex + "_" + std::string(role);
    if (!taken.count(name)) return name;
  }
}

void RenameTable(Connection& conn, const std::string& from, const std::string& to) {
  switch (conn.Kind()) {
    case DatabaseKind::MySQL:
      conn.Execute("RENAME TABLE " + conn.QuoteIdentifier(from) + " TO " + conn.QuoteIdentifier(to));
      break;
    case DatabaseKind::SqlServer:
      // The old name as an object name (quoted), the new one as it stands.
      conn.Execute("EXEC sp_rename ?, ?", {platform::Variant(conn.QuoteIdentifier(from)), platform::Variant(to)});
      break;
    default:
      conn.Execute("ALTER TABLE " + conn.QuoteIdentifier(from) + " RENAME TO " + conn.QuoteIdentifier(to));
      break;
  }
}

// SQLite checks every view while it renames a table, and a view over the
// table being replaced names a table that is gone for that moment, so the
// rename fails. The legacy rename neither checks nor rewrites views: a view
// over the report table reads the new table by its name afterwards.
class LegacyRename {
 public:
  explicit LegacyRename(Connection& conn) : conn_(conn) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("PRAGMA legacy_alter_table", conn_.shared_from_this());
    was_ = !rs->Eof() && rs->Fields().Item(0L).Value().ToLong() != 0;
    rs->Close();
    if (!was_) conn_.Execute("PRAGMA legacy_alter_table = ON");
  }
  ~LegacyRename() {
    try {
      if (!was_) conn_.Execute("PRAGMA legacy_alter_table = OFF");
    } catch (...) {
      // a destructor never throws; the setting ends with the connection
    }
  }
  LegacyRename(const LegacyRename&) = delete;
  LegacyRename& operator=(const LegacyRename&) = delete;

 private:
  Connection& conn_;
  bool was_ = false;
};

// One column of the report table: the report column it holds and whether a
// value was cut already (logged once per column).
struct TableColumn {
  std::string name;
  bool cutLogged = false;
};

// The report's columns: header 1 by its title, the others by their title
// lines; unique among themselves and against the fixed columns.
struct ReportLayout {
  std::vector<TableColumn> columns;
  std::vector<int> fieldOfColumn;  // report column -> field index, -1 for none
};

ReportLayout LayoutOf(Pavimo60::Report& oRep, bool fixFieldNames) {
  auto& headers = *oRep.ColumnHeaders();
  const std::int32_t headerCount = headers.Count();
  std::vector<std::string> used(std::begin(kFixedColumns), std::end(kFixedColumns));
  ReportLayout out;
  out.fieldOfColumn.assign(std::size_t(headerCount) + 1, -1);
  {
    std::string first = headers.At(1)->Title;
    if (first.empty()) first = "Header";
    std::string name = MakeUniqueFieldName(used, ReplaceSymbolsInName(first, false, fixFieldNames));
    used.push_back(name);
    out.fieldOfColumn[1] = 0;
    out.columns.push_back({name});
  }
  for (std::int32_t i = 2; i <= headerCount; ++i) {
    auto& h = *headers.At(i);
    std::string joined;
    for (std::int32_t l = 1; l <= h.TitleLines(); ++l) joined += h.TitleText(l) + " ";
    std::string name = ReplaceSymbolsInName(joined, false, fixFieldNames);
    if (name.empty()) continue;
    name = MakeUniqueFieldName(used, name);
    used.push_back(name);
    out.fieldOfColumn[std::size_t(i)] = int(out.columns.size());
    out.columns.push_back({name});
  }
  return out;
}

// The report's rows into the new table `temp`: the columns, then RowType,
// RowDataType and RowDataValue; a value longer than a cell is cut, and told
// once a column.
void WriteRows(const std::shared_ptr<Connection>& conn, const std::string& temp, const std::string& table,
               Pavimo60::Report& oRep, ReportLayout& layout) {
  auto& columns = layout.columns;
  const int rowTypeField = int(columns.size());
  const std::int32_t headerCount = oRep.ColumnHeaders()->Count();
  auto cell = [&](std::size_t field, std::string_view text) -> std::string {
    if (platform::Utf8Length(text) <= kCellLimit) return std::string(text);
    if (field < columns.size() && !columns[field].cutLogged) {
      columns[field].cutLogged = true;
      WriteLibraryLog(0, "SaveReportData: values of column " + columns[field].name + " of the table " + table +
                             " were cut to 255 characters");
    }
    return platform::Utf8Left(text, kCellLimit);
  };
  auto rs = platform::ado::Recordset::Create();
  rs->Open(temp, conn, platform::ado::adOpenForwardOnly, platform::ado::adLockBatchOptimistic);
  auto& fields = rs->Fields();
  auto& rows = *oRep.ReportRows();
  static constexpr const char* kRowTypes[] = {"", "TEXT", "DATA", "TOTAL", "SUBTOTAL"};
  for (const auto& row : rows) {
    rs->AddNew();
    if (row->RowType >= 1 && row->RowType <= 4) fields.Item(long(rowTypeField)).SetText(kRowTypes[row->RowType]);
    if (!row->RowDataValue.empty())
      fields.Item(long(rowTypeField + 2)).SetText(cell(columns.size() + 2, row->RowDataValue));
    if (!row->RowDataType.empty())
      fields.Item(long(rowTypeField + 1)).SetText(cell(columns.size() + 1, row->RowDataType));
    if (row->RowType == Pavimo60::qbRptRowTypeText) {
      fields.Item(0).SetText(cell(0, row->Text));
      continue;
    }
    if (!row->HasCells()) continue;
    for (const auto& c : row->Columns()) {
      if (c->ID < 1 || c->ID > headerCount) continue;
      int f = layout.fieldOfColumn[std::size_t(c->ID)];
      if (f < 0) continue;
      fields.Item(long(f)).SetText(cell(std::size_t(f), CleanCellText(c->Text)));
    }
  }
  rs->UpdateBatch();
  rs->Close();
}

// The complete table `temp` takes the place of `table`: in the transaction
// on the Access kind; on the servers, which commit DDL by themselves, after
// the rows' commit, by renames that leave one of the two under the name at
// every moment. `built` goes false once the new table has the name.
void ReplaceTable(Connection& conn, DatabaseKind kind, bool ddlInTransaction, const std::string& temp,
                  const std::string& table, bool& built) {
  const bool exists = conn.TableExists(table);
  if (ddlInTransaction) {
    if (exists) conn.Execute("DROP TABLE " + conn.QuoteIdentifier(table));
    {
      LegacyRename legacy(conn);
      RenameTable(conn, temp, table);
    }
    conn.CommitTrans();
    built = false;
  } else {
    conn.CommitTrans();
    if (!exists) {
      RenameTable(conn, temp, table);
      built = false;
    } else {
      const std::string old = FreeTableName(conn, "old");
      if (kind == DatabaseKind::MySQL) {
        // Both renames in one statement: the old table or the new one is
        // there under the name at every moment, never neither.
        conn.Execute("RENAME TABLE " + conn.QuoteIdentifier(table) + " TO " + conn.QuoteIdentifier(old) + ", " +
                      conn.QuoteIdentifier(temp) + " TO " + conn.QuoteIdentifier(table));
      } else {
        RenameTable(conn, table, old);
        try {
          RenameTable(conn, temp, table);
        } catch (...) {
          try {
            RenameTable(conn, old, table);
          } catch (...) {
            // the rename's own failure is the one the caller sees
          }
          throw;
        }
      }
      built = false;
      try {
        conn.Execute("DROP TABLE " + conn.QuoteIdentifier(old));
      } catch (const platform::ComponentError& e) {
        // The report is in place; the old rows stay under the aside name.
        WriteLibraryLog(e.Number, "SaveReportData: the old table " + table + " was kept as " + old + ": " +
                                      e.Description);
      }
    }
  }
}

}  // namespace

std::string PvDatabase::CheckReportTableName(const std::string& reportTableName,
                                             const std::shared_ptr<Connection>& connection) {
  if (platform::Trim(reportTableName).empty())
    platform::Raise(err::kReportTableNameBlank, src::kPavimoDB, msg::kReportTableNameBlank);
  const std::string cleaned = ReplaceSymbolsInName(reportTableName, true, false);
  if (cleaned.empty()) platform::Raise(err::kReportTableNameBlank, src::kPavimoDB, msg::kReportTableNameBlank);
  const std::string table = platform::ToLower(cleaned);
  // A sync table's name would replace that table with the report, whether the
  // table is there now or is made by the next creation.
  if (SyncTableNames().count(table))
    platform::Raise(err::kReportTableIsSyncTable, src::kPavimoDB, msg::kReportTableIsSyncTable + table);
  if (!connection) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  if (connection->State() != platform::ado::adStateOpen) connection->Open();
  // Of the tables the database holds, only one an export made is replaced:
  // a table of an older layout, or a user's own, is nobody's to drop here.
  for (const auto& t : connection->TableNames())
    if (platform::IEquals(t, table) && !IsReportTable(connection->Columns(t)))
      platform::Raise(err::kReportTableNotReport, src::kPavimoDB,
                      msg::kReportTableNotReport + table + msg::kReportTableNotReportTail);
  return table;
}

std::int32_t PvDatabase::SaveReportData(const std::string& reportTableName, Pavimo60::Report& oRep,
                                        const std::shared_ptr<Connection>& oDBConnection, bool fixFieldNames) {
  std::string cleaned;
  std::string table, temp;
  bool built = false;
  const std::shared_ptr<Connection>& conn = oDBConnection;
  try {
    if (!platform::Trim(reportTableName).empty()) cleaned = ReplaceSymbolsInName(reportTableName, true, fixFieldNames);
    table = CheckReportTableName(reportTableName, conn);
    const auto kind = conn->Kind();
    ReportLayout layout = LayoutOf(oRep, fixFieldNames);
    const auto& columns = layout.columns;

    temp = FreeTableName(*conn, "new");
    std::string create = "CREATE TABLE " + conn->QuoteIdentifier(temp) + " (";
    for (std::size_t c = 0; c < columns.size(); ++c)
      create += (c ? " , " : "") + conn->QuoteIdentifier(columns[c].name) + " VARCHAR(255)      NULL ";
    create += " , RowType VARCHAR(10) , RowDataType VARCHAR(255) , RowDataValue VARCHAR(255))";
    create += DialectFor(TypeForKind(kind)).tableOptions;

    // SQLite takes the whole replacement in one transaction; the servers
    // commit DDL by themselves, so there only the rows are one transaction.
    const bool ddlInTransaction = kind == DatabaseKind::Access;
    if (ddlInTransaction) conn->BeginTrans();
    conn->Execute(create);
    built = true;
    if (!ddlInTransaction) conn->BeginTrans();

    WriteRows(conn, temp, table, oRep, layout);
    ReplaceTable(*conn, kind, ddlInTransaction, temp, table, built);
    if (conn->State() == platform::ado::adStateOpen) conn->Close();
    return 0;
  } catch (const platform::ComponentError& e) {
    // What was there stays: the transaction is rolled back, and the table
    // this call made (and only that one) is dropped.
    if (conn && conn->State() == platform::ado::adStateOpen) {
      try {
        if (conn->InTransaction()) conn->RollbackTrans();
        if (built && conn->TableExists(temp)) conn->Execute("DROP TABLE " + conn->QuoteIdentifier(temp));
      } catch (...) {
        // the save's own failure, raised below, is the one the caller sees
      }
    }
    platform::Raise(e.Number, e.Source, e.Description + "(Module Name: SaveReportData - Report Name:" + cleaned + ")");
  }
}

}  // namespace PavimoDB60
