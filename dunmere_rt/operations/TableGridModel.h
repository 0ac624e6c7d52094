#pragma once
// The main window's table grid as data: one row per catalogue table with its
// last-modified text and colour, the status of the last operation and its
// colour, and the tick that selects it. The operations read and write it; the
// window binds a view to it and listens to Changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dunmere_rt/common/modGeneralInfo.h"
#include "platform/runtime/Event.h"

namespace platform::ado {
class Connection;
}

namespace dunmere_rt {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }
inline constexpr std::uint32_t kBlack = 0;
inline constexpr std::uint32_t kStatusColour = Rgb(171, 63, 0);
// Fewest grid rows of a database the program made.
inline constexpr int kMinGridRows = 18;

struct GridRow {
  std::string tableName;  // proper case
  std::string lastModified;
  std::uint32_t lastModifiedColour = kBlack;
  std::string status;
  std::uint32_t statusColour = kBlack;
  // Why the row says "ERROR", or what else its run did (loaded again in full,
  // other tables emptied), in one line.
  std::string statusReason;
  bool ticked = false;
};

// "iteminventory" -> "Iteminventory", "sales order" -> "Sales Order".
std::string ProperCase(std::string_view name);
// Column 2 of a table with a history row: its stored date (as text) followed by "...".
std::string StoredDateCell(const std::string& storedDate);
// Column 2 of a table: its history row's date followed by "...", or "Never".
// `databaseKind` is the server kind ("MYSQL" quotes check with back quotes).
std::string GetLastRefreshed(const std::shared_ptr<platform::ado::Connection>& connection, std::string_view table,
                             std::string_view databaseKind);
// GetLastRefreshed for many tables from one read of the history table.
std::function<std::string(std::string_view)> LastRefreshedReader(
    const std::shared_ptr<platform::ado::Connection>& connection, std::string_view databaseKind);
// The company file each table's history row names ("" for none), from one read.
std::function<std::string(std::string_view)> HistoryCompanyFileReader(
    const std::shared_ptr<platform::ado::Connection>& connection, std::string_view databaseKind);

class TableGridModel : public TickGrid {
 public:
  // Raised with the row that changed, 0 when the whole grid did.
  platform::Event<int> Changed;

  // Empties the grid.
  void SetupGrid();
  // One row per name (the bill-payment sub-tables left out); column 2 from
  // `lastRefreshed`, or "Never" for a new database. Returns whether the
  // database counts as recognised (at least 18 rows); recognised grids are
  // sorted by name, others read "Unknown" in column 2 (all rows but the last).
  bool FillTableGrid(const std::vector<std::string>& names, bool newDatabase,
                     const std::function<std::string(const std::string&)>& lastRefreshed);
  bool Recognised() const { return recognised_; }

  // TickGrid.
  int RowCount() const override { return int(rows_.size()); }
  std::string TableName(int row) const override { return Row(row).tableName; }
  bool Ticked(int row) const override { return Row(row).ticked; }
  void SelectAll() override;

  const GridRow& Row(int row) const;  // 1-based; raises 9 outside
  const std::vector<GridRow>& Rows() const { return rows_; }
  // The first row of that table name (case ignored); 0 when none.
  int FindRow(std::string_view tableName) const;

  int CurrentRow() const { return currentRow_; }
  void SetCurrentRow(int row);
  // A status without a reason clears the row's old one.
  void SetStatus(int row, std::string_view word, std::uint32_t colour, std::string_view reason = {});
  // Keeps the cell's colour.
  void SetStatusText(int row, std::string_view word);
  void SetLastModified(int row, std::string_view text);
  void SetTicked(int row, bool ticked);
  std::string_view TickLabel(int row) const;
  void ClearTicks();

  // The window's handlers. Clicking a row toggles its tick; the header row (0) is ignored.
  void ClickRow(int row);
  // The select-all box: ticks or clears every row; returns the box's new caption.
  std::string_view ToggleSelectAll();
  std::string_view SelectAllCaption() const { return selectAllCaption_; }
  // Sorts by table name, ascending.
  void Sort();

  bool Locked() const { return locked_; }
  void SetLocked(bool locked);

 private:
  GridRow& MutableRow(int row);
  std::vector<GridRow> rows_;
  int currentRow_ = 0;
  bool recognised_ = false;
  bool locked_ = false;
  std::string_view selectAllCaption_ = "Select &All";
};

}  // namespace dunmere_rt
