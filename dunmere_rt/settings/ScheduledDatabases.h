#pragma once
// The list of Access databases for the scheduled refresh: rows of a tick and
// a path, at most one ticked after any user action. Stored in the Databases
// subkey by the settings (the ticked one as "Active").
#include <string>
#include <vector>

namespace dunmere_rt {

struct ScheduledDatabase {
  bool ticked = false;
  std::string path;
};

class ScheduledDatabaseList {
 public:
  const std::vector<ScheduledDatabase>& Rows() const { return rows_; }
  std::vector<ScheduledDatabase>& Rows() { return rows_; }
  int RowCount() const { return int(rows_.size()); }
  void Clear() { rows_.clear(); }
  // Appends a row as the loader does (path kept as given).
  void Append(std::string path, bool ticked) { rows_.push_back({ticked, std::move(path)}); }

  // Upper-cases `path` in place and tells whether a row holds it (case ignored).
  bool IsDatabaseListed(std::string& path) const;
  // "ADD": appends the path (nothing when blank or listed) and makes it the
  // only ticked row. Any other action removes the active row after the user
  // confirms, then applies the row-click rule at the active position.
  void EditDatabaseList(std::string& path, const std::string& action);
  // Toggles the tick of a row (1-based) and unticks every other row.
  void ClickRow(int row);
  // The row "Remove database" works on (1-based; 0 none).
  int activeRow = 0;

  // "Add database": the user picks an Access file; a listed one or one that
  // does not hold the catalogue tables is refused with a warning, and the
  // chosen path is added in upper case. Cancelling is silent.
  void AddDatabaseFromDialog();

 private:
  std::vector<ScheduledDatabase> rows_;
};

}  // namespace dunmere_rt
