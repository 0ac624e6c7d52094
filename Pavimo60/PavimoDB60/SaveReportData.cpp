// PvDatabase.SaveReportData: a report that has been run, stored as a table.
//
// The table is built under a temporary name and filled in one transaction;
// only a complete table replaces the old one (inside that transaction where
// the database takes DDL in transactions, by one atomic rename on MySQL), so
// a failure at any point leaves the table that was there before. Names come
// from people and saved settings: they are cleaned, refused when they name a
// table of the sync database, and always written as quoted identifiers;
// values are bound.
#include <set>
#include <vector>

#include "Pavimo60/PavimoDB60/LibraryState.h"
#include "Pavimo60/PavimoDB60/PvDatabase.h"
#include "Pavimo60/PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptResults.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {

namespace {

using platform::ado::Connection;

constexpr std::size_t kCellLimit = 255;
// The tables of the sync database that are not record tables.
constexpr const char* kSystemTables[] = {"history", "entity", "items", "terms", "error_table", "userconfig"};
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

std::string MakeUniqueFieldName(const std::vector<std::string>& names, std::string name) {
  name = platform::ToUpper(name);
  for (bool clash = true; clash;) {
    clash = false;
    for (const auto& n : names)
      if (!n.empty() && platform::IEquals(n, name)) {
        name += "0";
        clash = true;
        break;
      }
  }
  return name;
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

bool IsSyncTableName(const std::string& cleaned) {
  for (const auto& t : Pavimo60::RecordTypes())
    if (t.tableName && platform::IEquals(t.tableName, cleaned)) return true;
  for (const auto& t : Pavimo60::DetailTables())
    if (t.tableName && platform::IEquals(t.tableName, cleaned)) return true;
  for (const char* t : kSystemTables)
    if (platform::IEquals(t, cleaned)) return true;
  return false;
}

// One column of the report table: the report column it holds and whether a
// value was cut already (logged once per column).
struct TableColumn {
  std::string name;
  bool cutLogged = false;
};

}  // namespace

std::int32_t PvDatabase::SaveReportData(const std::string& reportTableName, Pavimo60::Report& oRep,
                                        const std::shared_ptr<Connection>& oDBConnection, bool fixFieldNames) {
  std::string cleaned;
  std::string table, temp;
  bool built = false;
  const std::shared_ptr<Connection>& conn = oDBConnection;
  try {
    if (platform::Trim(reportTableName).empty())
      platform::Raise(err::kReportTableNameBlank, src::kPavimoDB, msg::kReportTableNameBlank);
    cleaned = ReplaceSymbolsInName(reportTableName, true, fixFieldNames);
    if (cleaned.empty()) platform::Raise(err::kReportTableNameBlank, src::kPavimoDB, msg::kReportTableNameBlank);
    // A sync table's name would replace that table with the report.
    if (IsSyncTableName(cleaned))
      platform::Raise(err::kReportTableIsSyncTable, src::kPavimoDB, msg::kReportTableIsSyncTable + platform::ToLower(cleaned));
    if (!conn) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
    if (conn->State() != platform::ado::adStateOpen) conn->Open();
    const auto kind = conn->Kind();
    table = platform::ToLower(cleaned);
    temp = table + "_kvnew";

    // The columns: header 1 by its title, the others by their title lines;
    // unique among themselves and against the fixed columns.
    auto& headers = *oRep.ColumnHeaders();
    const std::int32_t headerCount = headers.Count();
    std::vector<std::string> used(std::begin(kFixedColumns), std::end(kFixedColumns));
    std::vector<int> fieldOfColumn(std::size_t(headerCount) + 1, -1);  // report column -> field index
    std::vector<TableColumn> columns;
    {
      std::string first = headers.At(1)->Title;
      if (first.empty()) first = "Header";
      std::string name = MakeUniqueFieldName(used, ReplaceSymbolsInName(first, false, fixFieldNames));
      used.push_back(name);
      fieldOfColumn[1] = 0;
      columns.push_back({name});
    }
    for (std::int32_t i = 2; i <= headerCount; ++i) {
      auto& h = *headers.At(i);
      std::string joined;
      for (std::int32_t l = 1; l <= h.TitleLines(); ++l) joined += h.TitleText(l) + " ";
      std::string name = ReplaceSymbolsInName(joined, false, fixFieldNames);
      if (name.empty()) continue;
      name = MakeUniqueFieldName(used, name);
      used.push_back(name);
      fieldOfColumn[std::size_t(i)] = int(columns.size());
      columns.push_back({name});
    }
    const int rowTypeField = int(columns.size());

    std::string create = "CREATE TABLE " + conn->QuoteIdentifier(temp) + " (";
    for (std::size_t c = 0; c < columns.size(); ++c)
      create += (c ? " , " : "") + conn->QuoteIdentifier(columns[c].name) + " VARCHAR(255)      NULL ";
    create += " , RowType VARCHAR(10) , RowDataType VARCHAR(255) , RowDataValue VARCHAR(255))";

    // A temporary table a failed run left behind goes first.
    if (conn->TableExists(temp)) conn->Execute("DROP TABLE " + conn->QuoteIdentifier(temp));
    const bool ddlInTransaction = kind == platform::ado::DatabaseKind::Access;
    if (ddlInTransaction) conn->BeginTrans();
    conn->Execute(create);
    built = true;
    if (!ddlInTransaction) conn->BeginTrans();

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
        int f = fieldOfColumn[std::size_t(c->ID)];
        if (f < 0) continue;
        fields.Item(long(f)).SetText(cell(std::size_t(f), CleanCellText(c->Text)));
      }
    }
    rs->UpdateBatch();
    rs->Close();

    // The complete table replaces the old one.
    const std::string qTable = conn->QuoteIdentifier(table), qTemp = conn->QuoteIdentifier(temp);
    const bool exists = conn->TableExists(table);
    if (ddlInTransaction) {
      if (exists) conn->Execute("DROP TABLE " + qTable);
      conn->Execute("ALTER TABLE " + qTemp + " RENAME TO " + qTable);
      conn->CommitTrans();
    } else {
      conn->CommitTrans();
      if (kind == platform::ado::DatabaseKind::MySQL) {
        const std::string qOld = conn->QuoteIdentifier(table + "_kvold");
        if (conn->TableExists(table + "_kvold")) conn->Execute("DROP TABLE " + qOld);
        if (exists) {
          conn->Execute("RENAME TABLE " + qTable + " TO " + qOld + ", " + qTemp + " TO " + qTable);
          conn->Execute("DROP TABLE " + qOld);
        } else {
          conn->Execute("RENAME TABLE " + qTemp + " TO " + qTable);
        }
      } else if (kind == platform::ado::DatabaseKind::SqlServer) {
        if (exists) conn->Execute("DROP TABLE " + qTable);
        conn->Execute("EXEC sp_rename ?, ?", {platform::Variant(temp), platform::Variant(table)});
      } else {
        if (exists) conn->Execute("DROP TABLE " + qTable);
        conn->Execute("ALTER TABLE " + qTemp + " RENAME TO " + qTable);
      }
    }
    built = false;
    if (conn->State() == platform::ado::adStateOpen) conn->Close();
    return 0;
  } catch (const platform::ComponentError& e) {
    // The old table stays: the transaction is rolled back and the new table dropped.
    if (conn && conn->State() == platform::ado::adStateOpen) {
      try {
        if (conn->InTransaction()) conn->RollbackTrans();
        if (built && conn->TableExists(temp)) conn->Execute("DROP TABLE " + conn->QuoteIdentifier(temp));
      } catch (...) {
      }
    }
    platform::Raise(e.Number, e.Source, e.Description + "(Module Name: SaveReportData - Report Name:" + cleaned + ")");
  }
}

}  // namespace PavimoDB60
