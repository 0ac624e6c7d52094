#pragma once
// The operations of the main program: open and create a database, the
// QuickBooks connection step with its retry window, Populate (the company
// copy on this thread, every other table through the background loader),
// Refresh (table by table through the database library, in one
// dynamic-refresh batch), and the data-file size alert.
//
// They run on the user-interface thread against three seams: the table grid
// (TableGridModel), the settings (SettingsModel) and the user (OpsUi()). The
// main window and the command line each make one MainOperations and call the
// same members; nothing here knows about widgets.
//
// One operation at a time: while one runs, Busy() is true and the others
// refuse to start, whoever asks (a button, the tray, the schedule, the retry
// window).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dunmere_rt/operations/TableLoader.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "platform/shell/AppendFile.h"

namespace platform {
class ComponentError;
}
namespace platform::ado {
class Connection;
}
namespace Pavimo60 {
class QBConnection;
}
namespace PavimoDB60 {
class QBTable;
class PvDatabase;
class DatabaseLock;
}

namespace dunmere_rt {

class SettingsModel;
class TableGridModel;

struct TableStatus {
  std::string table;  // as the grid shows it
  std::string status;  // "Populated", "Refreshed", "SKIPPED", "ERROR", "Cancelled" or ""
  std::string lastModified;
  std::string reason;  // why it says "ERROR", or what else its run did, in one line
};

struct RunResult {
  // The run reached its table loop (a refused or failed start leaves it false).
  bool started = false;
  std::vector<TableStatus> rows;  // the rows that were asked for
  // Started, and every asked row ended "Populated", "Refreshed" or "SKIPPED".
  bool Succeeded() const;
};

// What the server dialog of a creation gave back.
struct NewServerDatabase {
  std::string name, connectionString;
  bool useExisting = false, overwrite = false;
};

class MainOperations {
 public:
  MainOperations(TableGridModel& grid, SettingsModel& settings);
  ~MainOperations();
  MainOperations(const MainOperations&) = delete;
  MainOperations& operator=(const MainOperations&) = delete;

  // ---- state the window shows and the command line sets
  std::string mConnection, mDatabaseKind, mDatabaseName, mNewConnection;
  bool mOverwrite = false;
  bool mConnectionFromCommandLine = false;
  bool mNewDatabase = false;
  bool mScheduledRun = false;
  bool gPopulateDisabled = false;
  bool gScheduleEnabled = false;
  std::string gCountryCode;         // "CN" (or "CA"): the Canadian templates
  bool gNewAccessDatabase = true;   // create Access files through CreateDataBase2
  // The main window's own check boxes.
  bool chkLineItems = true, chk2003 = true;
  // What the last connection step learnt; mCompanyRead: it connected, so the
  // thread's session holds the company record of mCompanyPath.
  std::string mQBXMLVersion, mCompanyPath;
  bool mCompanyRead = false;
  // Running flags.
  bool mLoaderBusy = false, mPopulating = false, mRefreshing = false, mCreating = false;
  bool mCancelLoader = false, mStopRequested = false, mOperationRunning = false;
  // The retry mechanism.
  int gConnectAttempts = 0;
  bool gLastOpIsRefresh = false;
  // Hooks the window fills: the proxy check and the server dialog of a creation.
  std::function<bool()> isProxyServerInstalled;
  std::function<NewServerDatabase(const std::string& kind)> showNewDatabase;

  // An operation runs (a load, Populate, Refresh or a creation).
  bool Busy() const { return running_ || mLoaderBusy || mPopulating || mRefreshing || mCreating; }
  // The trace file (data folder, "Logs", "DUNLOG2.TXT") and one line of it.
  std::string TracePath() const;
  void WriteTrace(const std::string& text);

  // ---- database
  void LoadSqlConn();
  // Opens the database of gDatabasePath (Access) or of the server settings,
  // checks it and fills the grid. True when opened and recognised.
  bool LoadDB(std::shared_ptr<platform::ado::Connection> opened = nullptr);
  // The command line's forms: open an Access file, or the configured server.
  bool OpenAccessDatabase(const std::string& path);
  // `opened` is a connection to it the caller has just opened and checked,
  // which the program then keeps instead of opening another.
  bool OpenServerDatabase(std::shared_ptr<platform::ado::Connection> opened = nullptr);
  // From here (the command line's first open of its database, else the
  // run's hold) to the run's end: a wait for a lock another program holds on
  // the database is told once (and once that the run goes on), and a wait on
  // this thread is given up on Cancel. Called again for the same database,
  // the watch goes on as it was.
  void WatchRunWaits(const std::string& database);
  // Create Database for a kind chosen in the selection window ("ACCESS", ...):
  // asks for the file (Access) or shows the server dialog, then creates and opens.
  void CreateDatabase(const std::string& kind);
  // 0 when the file and its tables were made. An existing file is replaced
  // only with `overwrite`; a read-only one never.
  std::int32_t CreateAccessDatabase(const std::string& path, bool overwrite = true);
  std::int32_t CreateServerDatabase(const std::string& name, const std::string& connectionString, bool overwrite,
                                    bool useExisting);
  // The templates a new database is made from: the format the user chose,
  // or on the command line, where nobody chose one, the edition of the
  // company QuickBooks has open (US when it cannot be asked).
  bool NewDatabaseIsCanadian();
  // The command line's create: an Access file (asking nothing; an existing
  // file needs `overwrite`), then opened. 0 when made and opened.
  std::int32_t CreateAndOpenAccess(const std::string& path, bool overwrite);

  // ---- QuickBooks
  // 0 connected, 1 failed (the user was told, or the error log was written).
  int ConnectQuickBooks(bool forPopulate);
  // What a failed connect tells the user (or, unattended, the error log);
  // 1. `again` comes back true when the user chose to retry on the file open in QuickBooks.
  int ConnectFailed(int number, const std::string& description, bool forPopulate, bool& again);
  // The retry window: its timer calls RetryTick every second; when 30 seconds
  // have passed since it was shown, the last operation runs again.
  bool RetryPending() const { return retryArmed_; }
  void RetryTick();
  void CancelRetry();
  bool CheckDataFileSize();
  // Replaces the company row and stamps its history row, in one transaction.
  // False when the copy failed (reported; the table is left as it was).
  bool CopyCompanyTable(std::shared_ptr<platform::ado::Connection>& connection);

  // ---- Populate and Refresh (the buttons)
  bool IsTableUnsupported(const std::string& table);
  void CheckFeatureVersion(const std::string& name);
  void ReadPopulateOptions();
  void Populate();
  void Refresh();
  void CancelPopulate();
  void CancelRefresh();
  // The command line's forms: tick the named rows (every row when empty),
  // run, and give the statuses of those rows.
  RunResult PopulateTables(const std::vector<std::string>& tables);
  RunResult RefreshTables(const std::vector<std::string>& tables);
  std::vector<TableStatus> StatusRows(const std::vector<std::string>& tables = {}) const;

  TableGridModel& Grid() { return grid_; }

 private:
  platform::shell::AppendFile trace_;  // the trace file, open from its first line on
  struct PopulateOptions {
    bool includeLineItems = true;
    std::int32_t dbOperation = 1;
    std::int32_t getByMethod = 1;
    platform::OleDate startDate, endDate;
    bool useCustomerRange = false;
    std::string customerFrom, customerTo;
    bool useItemRange = false;
    std::string itemFrom, itemTo;
    bool includeCustomFields = false;
  };
  // Columns the run found narrower than a text QuickBooks sent (a database
  // made before they were widened), each said once, on screen and in the log.
  void TellColumnNotes();
  // What a refused session means for the company file of this run and what
  // to do (none named or open, not a company file); "" for other refusals.
  std::string CompanyFileAdvice(int number) const;
  void LockWindow(bool lock);
  void ShowRetry();
  void EndConnectStep(bool connected, bool forPopulate);
  // `next`: the table the run loads after this one, a hint to the loader.
  void LoadTableInBackground(const std::string& table, const std::string& txnType, const std::string& next = {});
  // The table Populate loads after grid row r, as far as the grid tells.
  std::string TableAfterRow(int r) const;
  void StopLoader();
  void OnProgress(std::int32_t current, std::int32_t total, bool& cancel);
  void OnWorkDone();
  void OnWorkError(const std::string& errorText);
  // The steps of Populate; false when it must end without the clean-up.
  bool PopulateSteps();
  void PopulateRows();
  // The steps of Refresh after the lock; `local` is the run's own connection.
  void RefreshSteps(std::shared_ptr<platform::ado::Connection>& local);
  void RefreshRows(std::shared_ptr<platform::ado::Connection>& local);
  bool FailPassTables(const platform::ComponentError& e);
  // Returns false when the table failed.
  bool RefreshOneTable(std::int32_t number, std::string name);
  std::shared_ptr<PavimoDB60::PvDatabase> Database();
  void ConnectDatabaseLibrary();
  void CloseQBConnection();
  std::int32_t FindTable(const std::string& name);
  // The library catalogue's row of a table by its name (any case); null when none.
  std::shared_ptr<PavimoDB60::QBTable> CatalogueRow(const std::string& name);
  std::string NowText() const;
  // Takes the run's exclusive hold on its database and checks that the
  // database can be written; false (the user told once) when another run
  // holds it or it cannot be written, and the run then loads nothing.
  bool LockDatabaseForRun();
  // Ends the run's hold and its connection.
  void EndRunHold();
  // Tells what a wait on this thread is at: the notice, and the run's
  // progress panel shown with it, whose Cancel ends the wait (a wait at
  // the run's start comes before the panel would show).
  void TellRunWait(const std::string& text);
  bool TickRows(const std::vector<std::string>& tables);

  TableGridModel& grid_;
  SettingsModel& settings_;
  PopulateOptions opt_;
  std::string currentTable_;
  int currentRow_ = 0;
  bool loadError_ = false, itemsLoaded_ = false, populateStarted_ = false, running_ = false;
  bool stopAfterError_ = false, tableError_ = false, itemsRefreshed_ = false;
  // Why the table being loaded or refreshed failed, for its "ERROR" row.
  std::string tableFailure_;
  void NoteTableFailure(const std::string& why);
  // Every row the run was asked for (the ticked ones) says `status`, with
  // `reason` beside it: a run ended before its first table.
  void MarkAskedRows(std::string_view status, const std::string& reason = {});
  // How this run's database is made again and loaded (msg::MakeAgainAndLoad).
  std::string MakeAgainAndLoad() const;
  std::shared_ptr<Pavimo60::QBConnection> qbConn_;
  std::unique_ptr<TableLoader> loader_;
  platform::Clock::time_point lastLoaderReport_;
  // What the current table has reported: its counts never go backwards.
  struct TableProgress {
    std::int64_t last = 0, lastTotal = 0, offset = 0;
  } progress_;
  bool fileSizeAlertCancelled_ = false;
  // Retry window.
  bool retryArmed_ = false;
  platform::Clock::time_point retryShownAt_;
  // Held from the database's choice to the end of a populate or refresh.
  std::shared_ptr<PavimoDB60::DatabaseLock> runLock_;
  // The run's own connection to its database, opened fresh when the run
  // takes its hold and checks the database writable, then used by the
  // main thread's work of the run (the company copy, a refresh's writes)
  // instead of a connection of each; ended with the hold.
  std::shared_ptr<platform::ado::Connection> runConnection_;
  struct RunWaits;
  std::shared_ptr<RunWaits> runWaits_;
};

}  // namespace dunmere_rt
