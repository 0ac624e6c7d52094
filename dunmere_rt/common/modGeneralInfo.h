#pragma once
// The main program's small shared services: start-up and tray flags, the
// shell, path splitting, the recently-used database list, the question asked
// when no table is ticked, the Access connection string, the check of which
// catalogue tables a database holds, folders and file attributes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ado {
class Connection;
}

namespace dunmere_rt {

// The table grid as the services see it: rows 1..RowCount with the table
// name (column 1) and the tick (column 4). The main window's grid model
// implements it.
class TickGrid {
 public:
  virtual ~TickGrid() = default;
  virtual int RowCount() const = 0;
  virtual std::string TableName(int row) const = 0;
  virtual bool Ticked(int row) const = 0;
  // The select-all box ticked: every row ticked.
  virtual void SelectAll() = 0;
};

namespace modGeneralInfo {

// The fewest catalogue tables a database must hold to count as one the
// program made. The table check and the table grid both use this one number.
constexpr std::size_t kMinCatalogTables = 17;
// A database holding `found` catalogue tables is recognised.
constexpr bool IsRecognisedTableCount(std::size_t found) { return found >= kMinCatalogTables; }

bool IsShowInSysTray();
// Opens the file with the program the desktop associates with it (the verb
// "Open"); true when that program could be started. Nothing passes through a shell.
bool ShellExecuteFile(std::string_view file, std::string_view verb, std::string_view folder, int showMode);
// Sets gFileName and gFolderPath (the folder with its trailing separator;
// either separator counts).
void SplitFilePath(std::string_view path);
// Adds the database to the MRUDB list under a free entry name (in: the base
// name; out: the name used, "" when the database is listed already).
void AddToMRUList(std::string_view database, std::string& name);
std::string GetFreeMRUName(std::string& name, std::string_view database);
bool ConfirmTableSelection(TickGrid& grid, std::string_view operation);
std::string GetAccessConnectString(std::string_view path);
// Rebuilds gDatabaseTables from the tables the database holds, and
// gMissingTables from those of its layout it lacks; true when it holds too
// few catalogue tables (or cannot be read).
bool FindCatalogTablesInDB(const std::shared_ptr<platform::ado::Connection>& connection);
bool IsFirstRun();
bool CreateFolderPath(std::string_view path);
bool IsAutoConnect();
bool IsInternetConnected();
// Opens an http or https address in the user's browser after the permission
// and connection checks; any other address is refused.
void OpenWebPage(std::string_view address);
// Sets the file's permissions to read and write for its owner only (the
// read-only, hidden and system attributes cleared); non-zero on success.
int ResetFileAttributes(std::string_view path);

}  // namespace modGeneralInfo
}  // namespace dunmere_rt
