/*
 * Holds the grid's rows and the rules for changing them, and looks up in the history table when
 * each database table was last written. A reader made by LastRefreshedReader or
 * HistoryCompanyFileReader queries the history once, then answers from that copy. FillTableGrid
 * takes such a function, calls it per name and decides whether the database is recognised. Callers
 * number rows from 1, and Row does the range check for the setters. Listeners learn of changes
 * through Changed, raised after the data is updated.
 */
#include "dunmere_rt/operations/TableGridModel.h"

#include <algorithm>
#include <map>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

// Only the start of the text or a space makes the next letter a capital. Any other non-letter ends
// that state, so "1099 misc" gives "1099 Misc" and "bill-payment" gives "Bill-payment". Bytes
// outside ASCII letters are copied as they are.
std::string ProperCase(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool start = true;
  for (char c : name) {
    if (platform::IsAsciiAlpha(c)) {
      out += start ? char(c >= 'a' && c <= 'z' ? c - 32 : c) : char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      start = false;
    } else {
      out += c;
      start = c == ' ';
    }
  }
  return out;
}

namespace {
// The tables loaded as their group's (the two kinds of bill payment): the
// grid shows the group.
bool IsBillPaymentSubTable(std::string_view name) {
  // A name the catalogue does not know gives null, so it counts as an ordinary table and keeps its
  // row.
  const Pavimo60::RecordType* r = Pavimo60::FindRecordType(name);
  return r && r->Has(Pavimo60::kLoadThroughGroup);
}

// The history table's name as the database kind writes it.
std::string HistoryTable(std::string_view kind) {
  // Oracle folds unquoted names to upper case; the quotes make it look for the lower-case name.
  return platform::IEquals(kind, "ORACLE") ? "\"history\"" : "history";
}
}  // namespace

std::string StoredDateCell(const std::string& storedDate) { return storedDate + "..."; }

namespace {
// A table's history row: when it was last written and from which company file.
struct HistoryRow {
  std::string date, companyFile;
};
using HistoryRows = std::map<std::string, HistoryRow>;

// Every table's row at once: a grid of a hundred tables is one round trip to
// a server, not a hundred. Names compare without regard to case, as the
// servers' own comparison of the column does. Null when the history table
// cannot be read.
std::shared_ptr<HistoryRows> ReadHistoryRows(const std::shared_ptr<platform::ado::Connection>& connection,
                                             std::string_view databaseKind) {
  if (!connection) return nullptr;
  // Null cells become empty text, so a row without a date still counts as a row and later shows
  // "..." instead of "Never".
  auto text = [](const platform::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); };
  // A history table without the company file's column still has its dates.
  for (const char* columns : {"TableName, ModifiedDate, QBWFile", "TableName, ModifiedDate"}) {
    // Each attempt starts with an empty map, so rows gathered before a failed read do not mix with
    // those of the second query.
    auto rows = std::make_shared<HistoryRows>();
    try {
      auto rs = dbaccess::OpenForReading(std::string("select ") + columns + " from " + HistoryTable(databaseKind),
                                         connection);
      // Three fields mean the first query succeeded; the second returns two, and asking for
      // Item(2) there would be out of range.
      const bool withFile = rs->Fields().Count() > 2;
      for (; !rs->Eof(); rs->MoveNext()) {
        platform::Variant name = rs->Fields().Item(0L).Value();
        if (name.IsNull() || name.IsEmpty()) continue;
        // The key is lower-cased to match the lookup in FindHistoryRow. emplace keeps the first
        // row when a name occurs twice.
        rows->emplace(platform::ToLower(name.ToString()),
                      HistoryRow{text(rs->Fields().Item(1L).Value()),
                                 withFile ? text(rs->Fields().Item(2L).Value()) : std::string()});
      }
      return rows;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

// The row a grid table's history is kept under: its own name, else the
// name its load writes (the item types', a quoted check, the bill payments').
const HistoryRow* FindHistoryRow(const HistoryRows& rows, std::string_view table, bool mysql) {
  // The table's own row wins; the shared name is tried only when there is none.
  const std::string name = platform::ToLower(table);
  auto found = rows.find(name);
  if (found == rows.end()) {
    std::string other = name;
    // This is a prefix test: "iteminventory" without a row of its own falls back to "items". For
    // "items" itself the fallback equals the name, and the second lookup is skipped.
    if (name.rfind("item", 0) == 0)
      other = "items";
    else if (name == "check")
      other = mysql ? "`check`" : "[check]";
    else if (name == "billpayment")
      other = "billpaymentcheck";
    if (other != name) found = rows.find(other);
  }
  // The pointer leads into the map, so it is valid only while the caller keeps that map alive.
  return found == rows.end() ? nullptr : &found->second;
}
}  // namespace

std::function<std::string(std::string_view)> LastRefreshedReader(
    const std::shared_ptr<platform::ado::Connection>& connection, std::string_view databaseKind) {
  auto rows = ReadHistoryRows(connection, databaseKind);
  const bool mysql = platform::IEquals(databaseKind, "MYSQL");
  // The captured shared_ptr keeps the rows alive as long as the function exists. The database kind
  // is reduced to a bool beforehand because the string_view may not outlive this call. History
  // written later is seen only by a new reader.
  return [rows, mysql](std::string_view table) -> std::string {
    // A history table that cannot be read leaves "Never".
    const HistoryRow* row = table.empty() || !rows ? nullptr : FindHistoryRow(*rows, table, mysql);
    return row ? StoredDateCell(row->date) : std::string(msg::kNever);
  };
}

std::function<std::string(std::string_view)> HistoryCompanyFileReader(
    const std::shared_ptr<platform::ado::Connection>& connection, std::string_view databaseKind) {
  auto rows = ReadHistoryRows(connection, databaseKind);
  const bool mysql = platform::IEquals(databaseKind, "MYSQL");
  // An empty result covers three cases: the history could not be read, the table has no row, or
  // its row names no file.
  return [rows, mysql](std::string_view table) -> std::string {
    const HistoryRow* row = table.empty() || !rows ? nullptr : FindHistoryRow(*rows, table, mysql);
    return row ? row->companyFile : std::string();
  };
}

std::string GetLastRefreshed(const std::shared_ptr<platform::ado::Connection>& connection, std::string_view table,
                             std::string_view databaseKind) {
  // Reads the whole history for one answer; use one reader when asking about several tables.
  return LastRefreshedReader(connection, databaseKind)(table);
}

void TableGridModel::SetupGrid() {
  // The lock is not reset here, so a locked grid stays locked when emptied.
  rows_.clear();
  currentRow_ = 0;
  recognised_ = false;
  selectAllCaption_ = msg::kSelectAll;
  Changed.Raise(0);
}

bool TableGridModel::FillTableGrid(const std::vector<std::string>& names, bool newDatabase,
                                   const std::function<std::string(const std::string&)>& lastRefreshed) {
  rows_.clear();
  for (const auto& n : names) {
    if (IsBillPaymentSubTable(n)) continue;
    GridRow r;
    r.tableName = ProperCase(n);
    // The lookup gets the name as passed in, not its proper-case form.
    r.lastModified = newDatabase || !lastRefreshed ? std::string(msg::kNever) : lastRefreshed(n);
    r.lastModifiedColour = r.lastModified == msg::kNever ? kStatusColour : kBlack;
    rows_.push_back(std::move(r));
  }
  // This is a position, not a particular table: after the sort below, row 1 is whichever name
  // comes first.
  currentRow_ = rows_.empty() ? 0 : 1;
  selectAllCaption_ = msg::kSelectAll;
  // Counts rows after the sub-tables are left out: 19 names with two of them skipped leave 17
  // rows, below 18, so the grid is not recognised.
  recognised_ = int(rows_.size()) >= kMinGridRows;
  if (recognised_) {
    Sort();
  } else {
    // Writing the bound as i + 1 avoids unsigned wrap-around on an empty grid. With 17 rows,
    // indexes 0 to 15 are overwritten and index 16 keeps its text.
    for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
      rows_[i].lastModified = msg::kUnknown;
      rows_[i].lastModifiedColour = kBlack;
    }
  }
  Changed.Raise(0);
  return recognised_;
}

void TableGridModel::SelectAll() {
  for (auto& r : rows_) r.ticked = true;
  selectAllCaption_ = msg::kClearAll;
  Changed.Raise(0);
}

const GridRow& TableGridModel::Row(int row) const {
  if (row < 1 || row > int(rows_.size())) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange, "TableGrid");
  return rows_[std::size_t(row - 1)];
}
// The cast only removes the const that Row adds; the rows themselves are not const, and the range
// check is shared.
GridRow& TableGridModel::MutableRow(int row) { return const_cast<GridRow&>(Row(row)); }

int TableGridModel::FindRow(std::string_view tableName) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (platform::IEquals(rows_[i].tableName, tableName)) return int(i + 1);
  return 0;
}

void TableGridModel::SetCurrentRow(int row) {
  // Called only for its range check, which raises before the current row is changed.
  Row(row);
  if (currentRow_ == row) return;
  currentRow_ = row;
  Changed.Raise(row);
}

void TableGridModel::SetStatus(int row, std::string_view word, std::uint32_t colour, std::string_view reason) {
  auto& r = MutableRow(row);
  r.status = std::string(word);
  r.statusColour = colour;
  r.statusReason = std::string(reason);
  Changed.Raise(row);
}

void TableGridModel::SetStatusText(int row, std::string_view word) {
  auto& r = MutableRow(row);
  r.status = std::string(word);
  // The old reason explained the previous word, so it must not stay beside the new one.
  r.statusReason.clear();
  Changed.Raise(row);
}

void TableGridModel::SetLastModified(int row, std::string_view text) {
  auto& r = MutableRow(row);
  r.lastModified = std::string(text);
  // Black whatever the text, unlike FillTableGrid, which colours "Never" differently.
  r.lastModifiedColour = kBlack;
  Changed.Raise(row);
}

void TableGridModel::SetTicked(int row, bool ticked) {
  MutableRow(row).ticked = ticked;
  Changed.Raise(row);
}

std::string_view TableGridModel::TickLabel(int row) const {
  return Row(row).ticked ? msg::kSelected : msg::kNotSelected;
}

void TableGridModel::ClearTicks() {
  for (auto& r : rows_) r.ticked = false;
  selectAllCaption_ = msg::kSelectAll;
  Changed.Raise(0);
}

void TableGridModel::ClickRow(int row) {
  // Clicks outside the rows are ignored here, whereas SetTicked would raise an error for them.
  if (row < 1 || row > int(rows_.size()) || locked_) return;
  currentRow_ = row;
  SetTicked(row, !Row(row).ticked);
}

std::string_view TableGridModel::ToggleSelectAll() {
  // The caption, not the ticks, decides: after SelectAll, unticking one row by hand still leaves
  // the next toggle clearing all.
  if (selectAllCaption_ == msg::kSelectAll)
    SelectAll();
  else
    ClearTicks();
  return selectAllCaption_;
}

void TableGridModel::Sort() {
  // Rows whose names differ only in case keep their order. Row numbers obtained before a sort,
  // including currentRow_, may afterwards point to another table.
  std::stable_sort(rows_.begin(), rows_.end(), [](const GridRow& a, const GridRow& b) {
    return platform::ILess{}(a.tableName, b.tableName);
  });
  Changed.Raise(0);
}

void TableGridModel::SetLocked(bool locked) {
  // Only ClickRow obeys the lock; the setters and the select-all toggle still work, so an
  // operation can update a locked grid.
  locked_ = locked;
  Changed.Raise(0);
}

}  // namespace dunmere_rt
