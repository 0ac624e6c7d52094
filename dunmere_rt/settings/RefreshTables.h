#pragma once
// The tables chosen for the scheduled refresh, kept in RefreshTable.xml in the
// program's data folder:
//   <?xml version="1.0" standalone="yes"?>
//   <!--Please do not delete this file -->
//   <!--Tables selected for refresh -->
//   <DUNRT>
//   <Tables>
//   <TableName>invoice</TableName>      one line per ticked table
//   </Tables>
//   </DUNRT>
// in the single-byte code page, every line ended by CR LF. The file is
// replaced whole (never left half-written) and readable by its owner only; a
// file that another user could have changed is refused.
#include <filesystem>
#include <string>
#include <vector>

namespace dunmere_rt {

// The file's path: the data folder followed by "RefreshTable.xml".
std::string RefreshTableFilePath();
// The file's text for these names, byte for byte.
std::string RefreshTableFileText(const std::vector<std::string>& names);
void WriteRefreshTableFile(const std::filesystem::path& file, const std::vector<std::string>& names);
// The text of every child node of every element under the root, in document
// order, as the file lists them. Raises when the file does not parse (the
// parser's reason, " File Read: " and the path; source "Dunmere Real Time")
// and when another user could have changed it. A missing file lists nothing.
std::vector<std::string> ReadRefreshTableFile(const std::filesystem::path& file);
// The main window's reading of a listed name: every name whose first 11
// characters, upper-cased, are "BILLPAYMENT" stands for "BILLPAYMENT".
std::string ScheduledRefreshName(const std::string& listed);

// The table-selection window's state: one row per catalogue table (sorted),
// ticked as the file says.
class RefreshTableSelection {
 public:
  struct Row {
    std::string name;
    bool ticked = false;
  };
  // Fills the rows from gTableNames (sorted ascending) and ticks the ones the
  // file lists; raises as ReadRefreshTableFile does (rows ticked before stay).
  void Load();
  const std::vector<Row>& Rows() const { return rows_; }
  bool AnyTableTicked() const;
  // Ticks the first row whose upper-cased name equals `upperName`.
  void TickTable(const std::string& upperName);
  void ToggleRow(int row);  // 1-based
  void LoadRefreshTables();
  // Writes the file from the ticked rows; a write error is shown, and the old file stays.
  void SaveRefreshTables();
  // "Ok": saves and returns true when a row is ticked; otherwise warns and returns false.
  bool Ok();

 private:
  std::vector<Row> rows_;
};

}  // namespace dunmere_rt
