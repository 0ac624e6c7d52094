/*
 * Holds the rows of tick and path and applies the add, remove and click rules to them.
 * AddDatabaseFromDialog compares the picked file with the rows, opens it, tests its tables and
 * only then passes the path to EditDatabaseList. Positions count from 1 throughout, and activeRow
 * links an add or a click to a later removal.
 */
#include "dunmere_rt/settings/ScheduledDatabases.h"

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

bool ScheduledDatabaseList::IsDatabaseListed(std::string& path) const {
  path = platform::ToUpper(path);
  for (auto& r : rows_)
    if (!r.path.empty() && platform::ToUpper(r.path) == path) return true;
  return false;
}

void ScheduledDatabaseList::EditDatabaseList(std::string& path, const std::string& action) {
  if (action == "ADD") {
    // A blank or listed path returns here or below before anything changes, so the ticks and
    // activeRow stay as they were.
    if (platform::Trim(path).empty()) return;
    for (auto& r : rows_)
      if (!r.path.empty() && platform::ToUpper(r.path) == platform::ToUpper(path)) return;
    for (auto& r : rows_) r.ticked = false;
    rows_.push_back({true, path});
    activeRow = int(rows_.size());
    return;
  }
  if (activeRow < 1 || activeRow > int(rows_.size())) return;
  if (Ui().MsgBox("Are you sure you want to remove this database from the list?", mb::kYesNo | mb::kQuestion) !=
      MsgResult::Yes)
    return;
  rows_.erase(rows_.begin() + (activeRow - 1));
  // After removing the last row no row stands at the active position: the
  // active row moves up and nothing is toggled, so no tick is left without a path.
  if (activeRow > int(rows_.size())) {
    activeRow = int(rows_.size());
    return;
  }
  // The row after the removed one has slid into this position and gets toggled. With rows A, B, C
  // and B active, removing B ticks C if it was unticked and unticks it if it was ticked.
  ClickRow(activeRow);
}

void ScheduledDatabaseList::ClickRow(int row) {
  if (row < 1 || row > int(rows_.size())) return;
  // Read before the loop below, which clears this row as well. Clicking a ticked row therefore
  // leaves no row ticked.
  bool now = !rows_[std::size_t(row - 1)].ticked;
  for (auto& r : rows_) r.ticked = false;
  rows_[std::size_t(row - 1)].ticked = now;
  activeRow = row;
}

void ScheduledDatabaseList::AddDatabaseFromDialog() {
  try {
    std::string path = Ui().OpenFileDialog("Use Database...", "Data Files (*.mdb) |*.mdb|");
    if (path.empty()) return;
    // IsDatabaseListed upper-cases its argument in place, so it gets a copy: the connection below
    // still needs the path as picked.
    std::string upper = path;
    if (IsDatabaseListed(upper)) {
      Ui().MsgBox("The database file " + upper + " already exist in the list.", mb::kExclamation);
      return;
    }
    auto conn = platform::ado::Connection::Create();
    conn->SetConnectionString(modGeneralInfo::GetAccessConnectString(path));
    conn->SetCommandTimeout(G().gCommandTimeout);
    conn->Open();
    // The check rebuilds the list of the open database's tables: keep that one.
    auto openTables = G().gDatabaseTables;
    auto openMissing = G().gMissingTables;
    bool tooFew = modGeneralInfo::FindCatalogTablesInDB(conn);
    G().gDatabaseTables = std::move(openTables);
    G().gMissingTables = std::move(openMissing);
    if (!tooFew) {
      EditDatabaseList(upper, "ADD");
    } else {
      Ui().MsgBox(
          "The Database you have selected to populate is not the one created by \nDunmere Real Time or is "
          "corrupted. \n\nKelvaro strongly recommends you re-create the database file.\n\nCannot add this "
          "database to the list.",
          mb::kExclamation);
    }
  } catch (const platform::ComponentError& e) {
    if (e.Number == 32755) return;
    Ui().MsgBox(e.Description, mb::kCritical);
  }
}

}  // namespace dunmere_rt
