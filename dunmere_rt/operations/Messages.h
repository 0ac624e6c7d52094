#pragma once
// Every text the operations show or log, in one place, so the windows, the
// command line and the tests read the same words. Line breaks are CR LF, as
// the message boxes have always shown them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PavimoDB60/FailureAdvice.h"

namespace dunmere_rt::msg {

inline constexpr std::string_view kCrLf = "\r\n";

// Grid status words.
inline constexpr std::string_view kPopulated = "Populated";
inline constexpr std::string_view kRefreshed = "Refreshed";
inline constexpr std::string_view kSkipped = "SKIPPED";
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kCancelled = "Cancelled";

// Grid.
inline constexpr std::string_view kNever = "Never";
inline constexpr std::string_view kUnknown = "Unknown";
inline constexpr std::string_view kSelected = " Selected";
inline constexpr std::string_view kNotSelected = " Not Selected";
inline constexpr std::string_view kSelectAll = "Select &All";
inline constexpr std::string_view kClearAll = "Clear &All";
std::string NotRecognisedPanel();
std::string SkippedTableInfo(std::string_view appTitle, std::string_view table);

// Start-up and database opening.
inline constexpr std::string_view kConnecting = "Connecting...";
std::string NotCreatedByProgram();
// A column narrower than a text QuickBooks sent (the log line's source).
inline constexpr std::string_view kNarrowColumnSource = "Narrow column";
inline constexpr std::string_view kConfigureDatabase =
    "Cannot proceed. Please configure the database settings and then try again.";
using PavimoDB60::advice::kCheckServerLogin;

// Populate.
inline constexpr std::string_view kDatabaseNotSet = "Unexpected error. Database Not set.";
inline constexpr std::string_view kConnectionNotConfigured = "Database connection properties as not be configured.";
std::string DatabaseFileNotFound(std::string_view path);
// A file named as the sync database that is no database at all (a text
// file named .mdb, PavimoDB60::advice::SaysNotADatabase): the database
// layer's words `description`, then that it is no sync database and what to
// do, in the window and the command line alike.
std::string NotSyncDatabase(std::string_view path, std::string_view description);
// A run's database that another program holds: told at once, then at the
// end of the wait when it is still held, or once that the run goes on.
std::string DatabaseHeldWaiting(std::string_view database, int seconds);
std::string DatabaseHeldGoesOn(std::string_view database);
std::string DatabaseHeld(std::string_view database);
std::string DatabaseHeldCancelled(std::string_view database);
// A server that cannot show which of its sessions wait for a lock (one not
// MariaDB): its waits are bounded by the run's seconds but not told.
std::string DatabaseWaitsUnwatched(std::string_view database, int seconds);
std::string DatabaseReadOnly(std::string_view database);
std::string DatabaseNotWritable(std::string_view database, std::string_view description);
// What mends a database lacking a table, or a column, that the run needs:
// made again and loaded whole, in the commands of its kind (a file's path,
// or a server database's name with the run's /CONNECT= when it had one);
// no /QBWFILE when no company file is named.
struct RemadeDatabase {
  bool file = true;
  std::string database, company;
  bool connectGiven = false;
};
std::string MakeAgainAndLoad(const RemadeDatabase& d);
// "the database books on server 127.0.0.1, port 3306": where a server
// connection string goes, never its password.
using PavimoDB60::advice::ServerDatabase;
// What a command-line start says when another instance of the program runs
// for the user: a command-line run (one runs at a time), or the main window,
// whose sentence this is.
inline constexpr std::string_view kTheMainWindow = "the main window";
std::string AnotherInstanceRuns(std::string_view what, long pid);
// The process may hold `soft` files open at once (its hard limit `hard`, -1
// none), fewer than a run's `needed`.
std::string TooFewFileHandles(long soft, long hard, long needed);
// "server 127.0.0.1, port 3306": the server alone. What a server's driver
// said when the connection failed, and what to do about it: the database
// library's words, which the task engine gives too.
using PavimoDB60::advice::ServerOf;
using PavimoDB60::advice::ServerFailure;
using PavimoDB60::advice::ServerFailureOf;
using PavimoDB60::advice::ServerAdvice;
// A server that refused the connection: its driver's text, the advice that
// fits it, then the user and server that were tried and where the
// connection is set (never the password).
std::string LoginRefused(std::string_view driverText, std::string_view connectionString, bool fromCommandLine);
std::string LoaderErrorQuestion(std::string_view currentTable, std::string_view errorText);
std::string LoaderErrorLogText(std::string_view currentTable, std::string_view errorText);
// The same when the table's connection to the server was lost: the run stops there.
std::string LoaderLostConnectionLogText(std::string_view currentTable, std::string_view errorText);
inline constexpr std::string_view kLoaderErrorSource = "Error while populating table.";
inline constexpr std::int32_t kTableNotSupported = static_cast<std::int32_t>(0x80040400u);
std::string ProcessingRecord(std::int64_t current, std::int64_t total);
inline constexpr std::string_view kProcessingWait = "Processing Records. Please wait...";
inline constexpr std::string_view kShuttingDown = "Shutting down QuickBooks connection...";
inline constexpr std::string_view kPleaseWait = "Please wait...";
std::string Busy(std::string_view appTitle);
// The same while no Cancel is on screen (a create, the connection step).
std::string BusyWithoutCancel(std::string_view appTitle);
// The window asked to close while an operation runs: the operation goes on
// while it asks, and the program ends once it has ended, cancelled first
// when the user chooses so (`cancellable`: the run's Cancel is on screen).
std::string BusyClosing(std::string_view appTitle, bool cancellable);
inline constexpr std::string_view kCancelAndExit = "Cancel and Exit";
inline constexpr std::string_view kExitWhenDone = "Exit When Done";
inline constexpr std::string_view kKeepRunning = "Keep Running";
inline constexpr std::string_view kLoaderNotAnswering =
    "The background loader stopped answering; the table was not loaded.";

// Feature versions.
inline constexpr std::string_view kNeeds2003 = "This feature is only supported for QuickBooks 2003 or higher.";
inline constexpr std::string_view kNeeds2004 = "This feature is only supported for QuickBooks 2004 or higher.";

// Refresh.
inline constexpr std::string_view kNoTablesSelected = "Refresh: No tables selected.";
inline constexpr std::string_view kSampleCompany = "Refresh does not function with the sample companies.";
inline constexpr std::string_view kPathNotSet = "Database path not set or found.";
inline constexpr std::int32_t kPathNotSetNumber = -21899093;
inline constexpr std::string_view kPathNotSetSource = "Path not found : ModRefresh";
inline constexpr std::string_view kProcessingUpdates = "Processing updates ...";
inline constexpr std::string_view kNotRefreshed = "The database library did not refresh the table.";
std::string RefreshErrorQuestion(std::string_view table, std::string_view description);
std::string QuickBooksNotRunningRefresh(std::string_view appTitle);
std::string QuickBooksNotRunningScheduled(std::string_view appTitle);
std::string RefreshingCaption(std::string_view properName);
// A refreshed table whose history named another company file: it was loaded
// again in full from this one.
std::string ReloadedForOtherCompany(std::string_view historyFile, std::string_view companyFile);
// A refreshed table whose history was dated after this machine's clock: it
// was loaded again in full; `why` is the database library's account of it.
std::string ReloadedForHistoryAhead(std::string_view why);
bool IsReloadedForHistoryAhead(std::string_view note);
// Whether a done table's note begins with the words above.
bool SaysReloadedForOtherCompany(std::string_view note);
// A table's load emptied other tables (in the grid's spelling), their history
// rows with them, because they held another company file's records whose IDs
// this one's records carry too, or shared detail rows with them.
std::string EmptiedOfOtherCompany(const std::vector<std::string>& tables);

// Company copy.
inline constexpr std::string_view kCompanyCopySource = "Company table copy";
std::string CompanyCopyFailed(std::string_view description);

// Connection step.
std::string NeedsAnotherProduct(std::string_view appTitle);
std::string NotRunningPopulate(std::string_view appTitle);
std::string NotRunningRefresh(std::string_view appTitle);
// Unattended, what the two refusals of a session mean and what to do: no
// company file named or open, and a file QuickBooks cannot open as one
// (`exists`: the named file is there, so it is no company file).
std::string NoCompanyFile();
std::string CompanyFileUnreadable(std::string_view path, bool exists);
// The settings window's tick box and button that choose the company file
// (the button stays greyed until the box is ticked), and the way there the
// messages above give.
inline constexpr std::string_view kAutoConnectCaption = "Automatically connect to  this company file.";
inline constexpr std::string_view kSelectCompanyFileCaption = "Select company file";
std::string ChooseCompanyFileInSettings();
inline constexpr std::string_view kNotRunningTitle = "QuickBook not running.";
std::string OtherModeQuestion(std::string_view description, std::string_view companyPath);
inline constexpr std::string_view kQuickBooksMustBeOpen = "QuickBooks must be open in order to use this feature.";
inline constexpr std::string_view kNotInstalled =
    "Error connecting to QuickBooks.  Please make sure the full version of QuickBooks is installed on this machine.";
inline constexpr std::string_view kNotInstalledTitle = "Dunmere Real Time";
std::string UpgradeQuickBooks(std::string_view appTitle);
inline constexpr std::string_view kConnectErrorSource = "QB Connect Error";
std::string PermissionSteps(std::string_view description, std::int32_t number, std::string_view companyPath);
inline constexpr std::string_view kRetryUnable = "Unable to connect to quickBooks company file.";
inline constexpr std::string_view kRetryAfter = "Retrying connection after 30 seconds.";
inline constexpr std::string_view kRetryAttempt = "Connection Attempt - ";
std::string RetryExpired(int seconds);

// Data-file size alert.
inline constexpr std::string_view kAlertCaption = "Alert file size!";
std::string FileSizeAlert(std::string_view sizeText);
inline constexpr std::string_view kSetFilterInfo =
    "Once you have set the filter, click on continue to proceed with populating the data.";
inline constexpr std::string_view kDontShowAgain = "Do not display this message in the future";

// Create database.
inline constexpr std::string_view kSaveAsTitle = "Save Dunmere Database As...";
inline constexpr std::string_view kSaveAsFilter = "Data Files (*.mdb) |*.mdb|)";
std::string OverwriteQuestion(std::string_view path);
std::string OverwriteNeedsModifier(std::string_view path);
std::string CreatedAccess(std::string_view path);
inline constexpr std::string_view kCreatedServer = "Database Tables created sucessfully.";
std::string TablesAdded(std::string_view name);
inline constexpr std::string_view kCannotConnectQuickBooks = "Unable to connect to QuickBooks.";
std::string CreateFileInUse(std::string_view description);
std::string CreateFailed(std::string_view description, std::string_view path);
std::string CreateFolderMissing(std::string_view folder, std::string_view path);
inline constexpr std::string_view kCreateServerErrorTitle = "Create Database Error";
std::string CreateUnexpected(std::string_view description, std::int32_t number, std::string_view source);
inline constexpr std::string_view kCreateFailedSource = "Create database failed.";
std::string CloseToExport(std::string_view path, std::string_view appTitle);
std::string ReadOnlyFile(std::string_view path);
inline constexpr std::string_view kReadOnlyTitle = "Dunmere Real Time";

}  // namespace dunmere_rt::msg
