// The command line's report export: a memorized report run against
// QuickBooks and stored as a table of the sync database, without a window.
// Every failure ends the run with exit status 1 after a message or a log
// entry; every run logs "Refresh Report:" with the report's name.
#include <filesystem>
#include <system_error>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "fennick6/MemorizedReports.h"
#include "fennick6/ReportPicker.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace {
// Exports one memorized report in a fixed order: find its definition, connect to QuickBooks,
// settle the target database and table, fetch the report, store its rows. The target travels
// through the shared globals: gIsAccess, gDatabasePath, gConnection and gReportTableName are set
// along the way and read by later steps. The cheap checks on parameters, database and table name
// come ahead of the report's own query, so a bad command line fails early.
constexpr platform::ErrNum kReportNotFound = platform::HResult(0x8004016Bu);
// The only error number that earns another attempt in the refresh loop; a ComponentError with
// another number ends the run at once.
constexpr platform::ErrNum kQuickBooksConnectionLost = platform::HResult(0x8004040Cu);
// A lost connection is tried again this many times before the run fails.
constexpr int kReconnects = 3;
}  // namespace

// The folder depends on gPrivateUserReports, so the same report name can resolve to a different
// definition when that setting changes.
std::string MemorizedReportsPath() {
  const std::string folder = G().gPrivateUserReports ? modRegistry::GetUserMakerFolder() : modRegistry::GetCommonMakerFolder();
  return folder + "/" + Fennick6::kMemorizedReportsFile;
}

// Reads "name,database[,table]" for an Access target and "name[,table]" otherwise. Pieces are
// trimmed before their quotes are stripped, so blanks around a comma do no harm.
int Program::RunMemorizedReport(const std::string& parameters) {
  auto& g = G();
  if (platform::Trim(parameters).empty()) {
    Ui().MsgBox("You need to specify the Memorized Report Name for the command to be executed.", mb::kExclamation);
    return kExitFailed;
  }
  auto params = platform::Split(parameters, ",");
  for (auto& p : params) p = std::string(platform::Trim(p));
  const std::string name = cmdline::StripQuotes(params[0]);
  auto reports = Fennick6::MemorizedReports::Create();
  std::shared_ptr<Fennick6::MemorizedReport> memorized;
  // A ComponentError from loading or lookup is swallowed here and leaves the pointer null, so an
  // unreadable definitions file ends in the same "not found" failure as an unknown name.
  try {
    reports->LoadDefinitions(MemorizedReportsPath());
    modMistrel::WriteErrorLog("Refresh Report:  " + name, 0, "Status");
    memorized = reports->Item(platform::Variant(name));
  } catch (const platform::ComponentError&) {
  }
  if (!memorized) {
    LogFailure("Memorized Report " + name + " not found.", kReportNotFound, "Memorized Report Not Found.");
    return kExitFailed;
  }
  try {
    if (ops_->ConnectQuickBooks(false) == 1) return kExitFailed;
    std::string table;
    // A second piece that names an Access file selects Access whatever the setting says. Otherwise
    // the stored setting decides, and outside Access that second piece is taken as the table name.
    const bool access = params.size() > 1 && cmdline::IsAccessFile(params[1]) ? true : g.gIsAccess;
    g.gIsAccess = access;
    std::string connection;
    if (access) {
      if (params.size() < 2 || params.size() > 3) {
        Ui().MsgBox("You need to specify the Memorized report name and the database name for the command to be "
                    "executed. Please refer to the help manual for more details.",
                    mb::kExclamation);
        return kExitFailed;
      }
      const std::string database = cmdline::StripQuotes(params[1]);
      std::error_code ec;
      // The error_code overload keeps a file system error from throwing: the handler below catches
      // ComponentError only, and such an error simply counts as file not found.
      if (!std::filesystem::is_regular_file(platform::shell::NativePath(database), ec)) {
        Ui().MsgBox("The specified database file " + database + " was not found", mb::kCritical);
        return kExitFailed;
      }
      g.gDatabasePath = database;
      connection = modGeneralInfo::GetAccessConnectString(database);
      // The rebuilt command line quotes a piece with blanks: the quotes are
      // the line's, not the name's.
      if (params.size() > 2) table = cmdline::StripQuotes(params[2]);
    } else {
      if (params.size() > 2) {
        Ui().MsgBox("Too many parameter specified.", mb::kExclamation);
        return kExitFailed;
      }
      ops_->LoadSqlConn();
      if (ops_->mDatabaseName.empty() || ops_->mConnection.empty()) {
        Ui().MsgBox("Please configure your database and then try again.", mb::kCritical);
        return kExitFailed;
      }
      connection = ops_->mConnection;
      if (params.size() > 1) table = cmdline::StripQuotes(params[1]);
    }
    g.gConnection = platform::ado::Connection::Create();
    g.gConnection->SetConnectionString(connection);
    g.gConnection->SetCommandTimeout(g.gCommandTimeout);

    auto report = Pavimo60::Report::Create();
    report->LoadFromXml(memorized->XML);
    if (g.gConnection->State() != platform::ado::adStateOpen) g.gConnection->Open();
    // Without a table name, one is derived from the report's base type. No return value is taken
    // here; the steps below read the name from g.gReportTableName.
    if (table.empty()) {
      std::string base = Pavimo60::PavimoGlobals::EStr(report->BaseReport(), Pavimo60::voeReport);
      modDB::GetUniqueTableName(modDB::RemoveSpecialChars(base));
    } else {
      g.gReportTableName = modDB::RemoveSpecialChars(table);
    }
    // A table the export may not replace is refused before QuickBooks is asked.
    PavimoDB60::PvDatabase::CheckReportTableName(g.gReportTableName, g.gConnection);

    const std::string trace = Fennick6::ReportLogPath();
    // Attempts count from 0, so with kReconnects at 3 the report is asked for at most four times:
    // losses at attempts 0, 1 and 2 reconnect, and one at attempt 3 is rethrown to the outer
    // handler.
    for (int attempt = 0;; ++attempt) {
      try {
        Pavimo60::PavimoGlobals::QBConnection()->SetDebugLogPath(trace);
        report->Refresh();
        Pavimo60::PavimoGlobals::QBConnection()->SetDebugLogPath("");
        break;
      } catch (const platform::ComponentError& e) {
        // Cleared before the rethrow or the reconnect, so the trace path does not stay set on the
        // shared QuickBooks connection after a failure.
        Pavimo60::PavimoGlobals::QBConnection()->SetDebugLogPath("");
        if (e.Number != kQuickBooksConnectionLost || attempt >= kReconnects) throw;
        if (ops_->ConnectQuickBooks(false) == 1) return kExitFailed;
      }
    }
    // The state is tested again because the calls since the first open may have closed the
    // connection, and opening one that is already open is an error in ADO.
    if (g.gConnection->State() != platform::ado::adStateOpen) g.gConnection->Open();
    // An existing database object is reused; when the global is empty or holds another type, the
    // cast gives null and a new object replaces it for later users too.
    auto db = std::dynamic_pointer_cast<PavimoDB60::PvDatabase>(g.gPvDatabase);
    if (!db) {
      db = PavimoDB60::PvDatabase::Create();
      g.gPvDatabase = db;
    }
    db->SaveReportData(g.gReportTableName, *report, g.gConnection, true);
    Ui().MsgBox(memorized->Name + " has been exported into the table " + platform::ToLower(g.gReportTableName) + " (" +
                    platform::IntToText(report->ReportRows()->Count()) + " rows).",
                mb::kInformation);
    return kExitOk;
  } catch (const platform::ComponentError& e) {
    LogFailure(e.Description + "   -- from -- " + e.Source, e.Number, "Error");
    return kExitFailed;
  }
}

}  // namespace dunmere_rt
