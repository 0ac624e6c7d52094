#pragma once
// The main program's shared state, one instance for the whole run of its
// user-interface thread. It lives in that thread's context, so every test
// starts from a fresh one and nothing survives a test in a static.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform::ado {
class Connection;
}
namespace PavimoDB60 {
class QBTables;
}

namespace dunmere_rt {

class UiPort;

struct AppGlobals {
  std::string gAppTitle = "Dunmere Real Time";
  int gCommandTimeout = 60;
  bool gCommandLineMode = false;
  // Kind of the configured or open database.
  bool gIsAccess = true, gIsMySQL = false, gIsOracle = false;
  // The open Access file or server database; empty when none is open.
  std::string gDatabasePath;
  std::string gNewDatabaseKind;
  // The database selection window was left with Cancel.
  bool gSelectionCancelled = false;
  // The connection string the user typed in the server dialog since the
  // program started (holds the password: never shown or logged in clear).
  std::string gNewConnection;
  std::shared_ptr<platform::ado::Connection> gConnection;
  // The catalogue table names the program offers, and those the open database holds.
  std::vector<std::string> gTableNames;
  std::vector<std::string> gDatabaseTables;
  // The catalogue tables the open database's layout has and the database
  // lacks (dropped or renamed by another program, or never made): listed
  // with the others, so that a run asked for every table fails them.
  std::vector<std::string> gMissingTables;
  std::shared_ptr<platform::Object> gPvDatabase;
  std::shared_ptr<PavimoDB60::QBTables> gQBTables;
  // The company file; empty: the one open in QuickBooks.
  std::string gCompanyPath;
  bool gQBXML2Supported = false, gQBXML3Supported = false, gNonUSQuickBooks = false;
  bool gItemsSelected = false;
  // Error reporting.
  bool gReportErrors = false;
  std::string gLogFolder;
  std::shared_ptr<platform::Object> gMistrel;
  // The parts of the last path split by SplitFilePath.
  std::string gFileName, gFolderPath;
  // Database naming.
  std::string gReportTableName;
  bool gTableNameExisted = false;
  // The name last typed in the report export's table-name prompt.
  std::string gTypedTableName;
  // Settings kept outside the settings window.
  platform::OleDate gStartTime;
  std::int16_t gRefreshMinutes = 0;
  bool gPrivateUserReports = false;
  bool gDiagnostics = false;
  bool gInternetAllowed = false;

  // Where messages go; HeadlessUi until a window or the command line installs its own.
  std::shared_ptr<UiPort> ui;
};

// The calling thread's state, made on first use.
AppGlobals& G();
// The installed user seam (a HeadlessUi made on first use).
UiPort& Ui();

}  // namespace dunmere_rt
