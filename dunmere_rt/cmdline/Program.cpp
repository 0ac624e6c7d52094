#include "dunmere_rt/cmdline/Program.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "dunmere_rt/cmdline/Interruption.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/FileSafety.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/FileHandles.h"
#include "PavimoDB60/FailureAdvice.h"
#include "Pavimo60/session/QBConnection.h"
#include "platform/ado/Ado.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Variant.h"
#include "platform/shell/Display.h"
#include "platform/shell/Folders.h"
#include "platform/shell/SingleInstance.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using cmdline::Command;
using cmdline::CommandPlan;
using platform::ComponentError;
using platform::HResult;

namespace {

std::atomic<bool> gStopRequested{false};
extern "C" void OnStopSignal(int) { gStopRequested = true; }

void Out(const std::string& line) {
  std::string l = line + "\n";
  std::fwrite(l.data(), 1, l.size(), stdout);
  std::fflush(stdout);
}
void Err(const std::string& line) {
  std::string l = line + "\n";
  std::fwrite(l.data(), 1, l.size(), stderr);
  std::fflush(stderr);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(platform::shell::NativePath(path), ec);
}

std::string NowText() { return platform::Variant(platform::Clock::NowDate()).ToString(); }

// A command that has no database to write: the words it always had, then
// how to name one.
const std::string kConfigureDatabase =
    "Please configure your database and then try again. " + std::string(cmdline::text::kNameADatabase);

// What a new database holds: every table it has, and how many of them are
// the record tables a populate and refresh fill (the grid's rows); the rest
// keep their lines, details, custom fields and history.
std::string TablesMade(const std::shared_ptr<platform::ado::Connection>& c, int filled) {
  const std::size_t all = c ? c->TableNames().size() : 0;
  return "with " + platform::IntToText(std::int64_t(all)) + " tables: " + platform::IntToText(std::int64_t(filled)) +
         " record tables that /GETALL and /REFRESHDATABASE fill, and their line, detail and history tables";
}

}  // namespace

Program::Program()
    : settings_(std::make_unique<SettingsModel>()),
      grid_(std::make_unique<TableGridModel>()),
      ops_(std::make_unique<MainOperations>(*grid_, *settings_)),
      ui_(std::make_shared<CommandLineUi>()),
      schedule_(*this) {}

Program::~Program() = default;

void Program::ShowMessage(const std::string& text, int style) { Ui().MsgBox(text, style); }

void Program::LogFailure(const std::string& text, std::int32_t number, const std::string& source) {
  modMistrel::WriteErrorLog(text, number, source);
  const std::string oneLine = platform::ReplaceAll(text, "\r\n", " ");
  // The run's last line says why, as for a failure the window would show.
  ui_->lastFailure = oneLine;
  Err(G().gAppTitle + ": " + oneLine);
}

void Program::Refuse(const cmdline::Refusal& r) {
  if (r.logEntry)
    LogFailure(r.text, r.number, r.source);
  else
    Ui().MsgBox(r.text, r.style);
}

bool Program::ExitProgram() {
  if (ops_->Busy()) {
    Ui().MsgBox(msg::Busy(G().gAppTitle), mb::kExclamation);
    return false;
  }
  return true;
}

namespace {

// The first command word of the arguments ("/GETALL"), in capitals.
std::string CommandWordOf(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    const std::string word = platform::ToUpper(a.substr(0, a.find_first_of(", ;\"")));
    const Command c = cmdline::CommandOfWord(word);
    if (c != Command::None) return word;
  }
  return "(none)";
}

}  // namespace

int Program::Run(const std::vector<std::string>& args) {
  auto& g = G();
  g.gAppTitle = std::string(kProgramTitle);
  g.gCommandTimeout = 60;
  g.ui = ui_;
  // The platform's way of asking, answered as /HELP is, before anything of
  // the machine is touched.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Out(CommandLineHelp());
    return kExitOk;
  }
  std::string line = cmdline::BuildCommandLine(args);
  g.gCommandLineMode = !line.empty();
  // A file-size limit (ulimit -f) would end the program in the middle of a
  // write by SIGXFSZ, without a word and with the database half written;
  // ignored, the write fails (EFBIG) and the run reports it like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  const platform::FileHandleLimit handles = platform::RaiseFileHandleLimit(kFileHandlesWanted);
  fileHandles_.soft = handles.soft;
  fileHandles_.hard = handles.hard;

  // Each failing step of the start-up is passed over; the next one runs.
  try {
    fs::path trace = platform::shell::NativePath(ops_->TracePath());
    fs::create_directories(trace.parent_path());
    AppendToOwnerOnlyFile(trace, {}, true);
  } catch (const std::exception&) {
  }

  platform::shell::SingleInstance instance("DunmereRT");
  bool running = true;
  try {
    running = instance.TryAcquire([this](const std::string&) {
      if (onActivateRequest) onActivateRequest();
    });
  } catch (const std::exception& e) {
    Err(std::string("Single-instance check skipped: ") + e.what());
  }
  if (!running) {
    if (g.gCommandLineMode) {
      const auto other = instance.RunningInstance();
      Ui().MsgBox(msg::AnotherInstanceRuns(other.what, other.pid), mb::kExclamation);
    }
    instance.SendToRunning("ACTIVATE");
    return g.gCommandLineMode ? kExitFailed : kExitOk;
  }
  // What a later start tells its user this one is doing: a command's word
  // (never the rest of its line, which may hold a connection string).
  instance.Describe(g.gCommandLineMode ? "the command " + CommandWordOf(args) : std::string(msg::kTheMainWindow));

  try {
    if (modGeneralInfo::IsFirstRun()) {
      firstRun = true;
      std::error_code ec;
      fs::remove(platform::shell::NativePath(modRegistry::GetAppDataPath() + "/Logs/dunlog.txt"), ec);
    }
  } catch (const std::exception&) {
  }
  try {
    // The tray options are only for a start with windows.
    settings_->LoadConfig(!g.gCommandLineMode);
  } catch (const std::exception&) {
  }
  try {
    g.gReportErrors = settings_->ckMistrel;
    if (g.gReportErrors) modMistrel::InitMistrel();
  } catch (const std::exception&) {
  }
  g.gIsAccess = settings_->optAccess;
  try {
    modDB::LoadTableCatalog();
  } catch (const std::exception&) {
  }

  CommandPlan plan = cmdline::ParseCommandLine(line, g.gIsAccess, &std::cin,
                                               g.gIsAccess ? std::string() : modRegistry::GetSetting("Connection"));
  if (plan.RunsCommand()) return RunCommandLine(plan);

  // The interactive start: what the line chose is kept for the window.
  g.gCommandLineMode = false;
  if (plan.companyPath) g.gCompanyPath = *plan.companyPath;
  if (plan.connectionFromCommandLine) {
    UseCommandLineConnection(plan);
    g.gIsAccess = false;
  }
  ops_->gPopulateDisabled = plan.command == Command::DisablePopulate;
  if (plan.command == Command::OpenDatabase) {
    // A file named on the command line is an Access database for this run,
    // whatever kind the settings hold; the settings keep theirs.
    g.gIsAccess = true;
    g.gDatabasePath = plan.databasePath;
    skipDatabasePrompt = true;
  }
  if (runWindows) return runWindows(*this);

  if (schedule_.IsRefreshScheduled()) {
    ops_->gScheduleEnabled = true;
    schedule_.Arm();
    if (schedule_.ClockEnabled()) {
      std::signal(SIGINT, OnStopSignal);
      std::signal(SIGTERM, OnStopSignal);
      Out(g.gAppTitle + ": the refresh schedule runs; stop it with Ctrl+C.");
      // A run in progress ends before a stop request is looked at.
      schedule_.RunClock([] { return gStopRequested.load(); });
    }
    return kExitOk;
  }
  // Asked for the window and none can be shown: a failure, not a quiet success.
  platform::shell::SayNoDisplay(g.gAppTitle, kNoDisplayWhat, "", kNoDisplayInstead);
  return kExitRefused;
}

// ---------------------------------------------------------------- commands

int Program::RunCommandLine(const CommandPlan& plan) {
  auto& g = G();
  g.gCommandLineMode = true;
  if (plan.refusal) {
    Refuse(*plan.refusal);
    return plan.refusal->fileMissing ? kExitFailed : kExitRefused;
  }
  if (plan.companyPath) g.gCompanyPath = *plan.companyPath;
  if (plan.connectionFromCommandLine) UseCommandLineConnection(plan);
  // The command's sessions (the connection step's, the loaders') wait for
  // the company file once.
  Pavimo60::QuickBooksRun run;
  int status = kExitFailed;
  if (plan.command == Command::GetAll || plan.command == Command::GetByDate ||
      plan.command == Command::RefreshDatabase)
    watch_.emplace(*grid_, plan.commandWord, plan.command == Command::RefreshDatabase);
  try {
    switch (plan.command) {
      case Command::GetAll:
      case Command::GetByDate:
        status = LoadTables(plan);
        break;
      case Command::RefreshDatabase:
        status = RefreshDatabase(plan);
        break;
      case Command::CreateDatabase:
        status = CreateDatabase(plan);
        break;
      case Command::Help:
        Out(CommandLineHelp());
        status = kExitOk;
        break;
      case Command::ViewLog:
        status = ViewLog();
        break;
      case Command::RefreshReport:
      case Command::RefreshUserReport:
        if (plan.command == Command::RefreshUserReport) g.gPrivateUserReports = true;
        status = RunMemorizedReport(plan.reportName);
        break;
      default:
        status = kExitFailed;
        break;
    }
  } catch (const ComponentError& e) {
    LogFailure(e.Description, e.Number, "COMMAND LINE : Error.");
    status = kExitFailed;
  } catch (const std::exception& e) {
    LogFailure(e.what(), 0, "COMMAND LINE : Error.");
    status = kExitFailed;
  }
  if (watch_) {
    watch_->Finish(status);
    watch_.reset();
  }
  ExitProgram();
  return status;
}

// The connection named on the command line, with the kind of database it
// names, so creation and loads use that kind's dialect whatever is stored.
void Program::UseCommandLineConnection(const CommandPlan& plan) {
  auto& g = G();
  ops_->mConnection = plan.connection;
  ops_->mDatabaseName = plan.databaseName;
  ops_->mConnectionFromCommandLine = true;
  if (!plan.databaseKind.empty()) ops_->mDatabaseKind = plan.databaseKind;
  g.gIsOracle = plan.isOracle || plan.databaseKind == "ORACLE";
  g.gIsMySQL = plan.databaseKind == "MYSQL";
}

bool Program::TablesCheck(const std::string& connectionString, std::int32_t number, const std::string& source,
                          std::shared_ptr<platform::ado::Connection>* keep) {
  auto c = dbaccess::NewConnection(connectionString);
  bool missing = false;
  try {
    try {
      dbaccess::EnsureOpen(c);
    } catch (const ComponentError& e) {
      // A file that is no database at all: that it is no sync database, and
      // what to name or make instead.
      if (G().gIsAccess && PavimoDB60::advice::SaysNotADatabase(e.Description)) {
        LogFailure(msg::NotSyncDatabase(G().gDatabasePath, e.Description), e.Number, source);
        return false;
      }
      // A server that refuses the login or cannot be reached: what was tried
      // and where to mend it, after the driver's own words.
      if (G().gIsAccess || e.Number != platform::ado::err::kUnspecified) throw;
      LogFailure(msg::LoginRefused(e.Description, connectionString, ops_->mConnectionFromCommandLine), e.Number,
                 source);
      return false;
    }
    missing = modGeneralInfo::FindCatalogTablesInDB(c);
  } catch (const ComponentError& e) {
    // Another program held the database for the whole of the wait: what to
    // do, in the words a run that meets the lock later uses.
    if (e.Number != platform::ado::err::kTimeout) throw;
    LogFailure(msg::DatabaseHeld(G().gIsAccess ? G().gDatabasePath : ops_->mDatabaseName), e.Number, source);
    return false;
  }
  if (keep && !missing)
    *keep = std::move(c);
  else
    c->Close();
  if (missing) LogFailure(msg::NotCreatedByProgram(), number, source);
  return !missing;
}

bool Program::EnoughFileHandles() {
  if (fileHandles_.soft < 0 || fileHandles_.soft >= kFileHandlesNeeded) return true;
  Ui().MsgBox(msg::TooFewFileHandles(fileHandles_.soft, fileHandles_.hard, kFileHandlesNeeded), mb::kCritical);
  return false;
}

bool Program::OpenCommandDatabase(const CommandPlan& plan, DbUse use) {
  auto& g = G();
  const bool dated = use == DbUse::GetByDate;
  const std::int32_t number = dated ? HResult(0x800407D1u) : HResult(0x80040063u);
  const std::string source = dated ? "Database format not supported" : "Error";
  g.gIsAccess = plan.isAccess;
  const bool refresh = use == DbUse::Refresh;
  auto sayFirstLine = [&] {
    Err(std::string(refresh ? "Refreshing " : "Populating ") + RunDatabaseText(plan) + " from " +
        RunCompanyText(plan) + ".");
  };
  if (plan.isAccess) {
    if (!FileExists(plan.databasePath)) {
      Ui().MsgBox(cmdline::text::DatabaseFileNotFound(plan.databaseParameter), mb::kCritical);
      return false;
    }
    g.gDatabasePath = plan.databasePath;
    sayFirstLine();
    if (!EnoughFileHandles()) return false;
    // The run's waits are told from its first open: a file held before the
    // first load (a new database just made) waits there.
    ops_->WatchRunWaits(plan.databasePath);
    if (!TablesCheck(modGeneralInfo::GetAccessConnectString(plan.databasePath), number, source)) return false;
    return ops_->OpenAccessDatabase(plan.databasePath);
  }
  if (use != DbUse::GetAll || ops_->mConnection.empty()) ops_->LoadSqlConn();
  bool missing = ops_->mConnection.empty();
  if (use == DbUse::GetAll) missing = missing || (ops_->mDatabaseName.empty() && !g.gIsOracle);
  if (use == DbUse::GetByDate) missing = missing || ops_->mDatabaseName.empty();
  if (missing) {
    if (dated)
      LogFailure(kConfigureDatabase, HResult(0xFEB8130Bu), "Configure database option");
    else
      Ui().MsgBox(kConfigureDatabase, mb::kCritical);
    return false;
  }
  sayFirstLine();
  if (!EnoughFileHandles()) return false;
  // The checked connection becomes the program's own.
  std::shared_ptr<platform::ado::Connection> checked;
  ops_->WatchRunWaits(ops_->mDatabaseName);
  if (!TablesCheck(ops_->mConnection, number, source, &checked)) return false;
  return ops_->OpenServerDatabase(std::move(checked));
}

int Program::EndRun(const CommandPlan& plan, const RunResult& result) {
  const int status = result.Succeeded() ? kExitOk : kExitFailed;
  auto tell = [&] {
    PrintRows(result.rows);
    PrintRunEnd(plan, result);
  };
  // A signal from here on leaves these lines as the run's word.
  if (watch_)
    watch_->Finish(status, tell);
  else
    tell();
  return status;
}

// One line a table; a failed table's line ends with why it failed, so the
// terminal says what the error log says.
void Program::PrintRows(const std::vector<TableStatus>& rows) {
  for (const auto& r : rows)
    Out(r.table + "\t" + (r.status.empty() ? "not run" : r.status) + (r.reason.empty() ? "" : "\t" + r.reason));
}

std::string Program::RunDatabaseText(const CommandPlan& plan) const {
  if (plan.isAccess) return "the database file " + plan.databasePath;
  return msg::ServerDatabase(ops_->mConnection) +
         (plan.connectionFromCommandLine ? "" : " (the database the settings hold: no /CONNECT= was given)");
}

std::string Program::RunCompanyText(const CommandPlan& plan) const {
  const std::string& path = G().gCompanyPath;
  if (path.empty()) return "the company file open in QuickBooks";
  return "the company file " + path + (plan.companyPath ? "" : " (the one the settings hold)");
}

void Program::PrintRunEnd(const CommandPlan& plan, const RunResult& result) {
  const bool refresh = plan.command == Command::RefreshDatabase;
  const std::string database = RunDatabaseText(plan);
  // The file the session read, once it is known.
  const std::string company =
      ops_->mCompanyPath.empty() ? RunCompanyText(plan) : "the company file " + ops_->mCompanyPath;
  if (!result.started) {
    // A run that found no company file names none; one that failed before
    // it asked QuickBooks names the one it would have read.
    const std::string& why = ui_->lastFailure;
    const bool companyKnown = why.find(msg::NoCompanyFile()) == std::string::npos;
    Err(std::string("Nothing was ") + (refresh ? "refreshed in " : "populated in ") + database +
        (companyKnown ? " from " + company : std::string()) + (why.empty() ? "." : ": " + why));
    return;
  }
  std::size_t done = 0, reloaded = 0, ahead = 0, skipped = 0, cancelled = 0, notRun = 0;
  std::vector<const TableStatus*> failed;
  for (const auto& r : result.rows) {
    if (r.status == msg::kPopulated || r.status == msg::kRefreshed) {
      ++done;
      // A done table's note: loaded again in full, from this company file or
      // because its history was dated after the clock.
      if (msg::IsReloadedForHistoryAhead(r.reason))
        ++ahead;
      else
        reloaded += msg::SaysReloadedForOtherCompany(r.reason) ? 1 : 0;
    }
    else if (r.status == msg::kSkipped) ++skipped;
    else if (r.status == msg::kCancelled) ++cancelled;
    else if (r.status.empty()) ++notRun;
    else failed.push_back(&r);
  }
  auto count = [](std::size_t n) { return platform::IntToText(std::int64_t(n)); };
  std::string line = std::string(refresh ? "Refreshed " : "Populated ") + count(done) + " of " +
                     count(result.rows.size()) + (result.rows.size() == 1 ? " table" : " tables") + " of " +
                     database + " from " + company;
  if (reloaded || ahead) {
    const std::string fromOther = "as they were last loaded from another company file",
                      dated = "as their last refresh was dated after this machine's clock";
    line += " (" + count(reloaded ? reloaded : ahead) + " of them loaded again in full, " +
            (reloaded ? fromOther : dated) + (reloaded && ahead ? "; " + count(ahead) + ", " + dated : "") + ")";
  }
  if (skipped) line += "; " + count(skipped) + " skipped (not kept by this QuickBooks)";
  if (!failed.empty()) {
    line += "; " + count(failed.size()) + " failed (";
    for (std::size_t i = 0; i < failed.size(); ++i) line += (i ? ", " : "") + failed[i]->table;
    line += ")";
  }
  if (cancelled) line += "; " + count(cancelled) + " cancelled";
  if (notRun) line += "; " + count(notRun) + " not run";
  line += ".";
  if (!failed.empty()) {
    const TableStatus& first = *failed.front();
    line += " " + first.table + " failed: " + (first.reason.empty() ? std::string("see the error log") : first.reason) +
            (first.reason.empty() || first.reason.back() == '.' ? "" : ".") +
            " Each table's line above says why it failed; the error log (DunmereRT /VIEWLOG) keeps the details.";
  }
  Err(line);
}

int Program::LoadTables(const CommandPlan& plan) {
  const bool dated = plan.command == Command::GetByDate;
  // A run that fails before its first table ends with the line that names
  // what it was to work on and why it did not.
  if (!OpenCommandDatabase(plan, dated ? DbUse::GetByDate : DbUse::GetAll)) return EndRun(plan, RunResult{});
  // This run's options; nothing of them is saved.
  auto& s = *settings_;
  s.optAppend = plan.append;
  s.optOverwrite = !plan.append;
  s.optGetall = !dated;
  s.optUseDateFilter = dated;
  if (dated) {
    s.DTPsdate = plan.startDate;
    s.DTPedate = plan.endDate;
  }
  s.chkUseNamefilter = s.chkUseItemNameFilter = false;
  ops_->chkLineItems = true;
  ops_->chk2003 = true;
  std::vector<std::string> tables;
  if (!plan.table.empty()) tables.push_back(plan.table);
  return EndRun(plan, ops_->PopulateTables(tables));
}

Program::ScheduledList Program::ReadScheduledList() {
  ScheduledList list;
  auto path = platform::shell::NativePath(RefreshTableFilePath());
  std::error_code ec;
  list.fileExists = fs::exists(path, ec);
  std::vector<std::string> file;
  try {
    file = ReadRefreshTableFile(path);
  } catch (const ComponentError& e) {
    list.unreadable = true;
    list.error = e.Description;
    list.errorNumber = e.Number;
    list.errorSource = e.Source;
    return list;
  }
  for (const auto& entry : file) {
    std::string wanted = ScheduledRefreshName(platform::ToUpper(entry));
    bool known = false;
    for (const auto& row : grid_->Rows())
      if (platform::ToUpper(row.tableName) == wanted) {
        known = true;
        bool seen = false;
        for (const auto& n : list.tables) seen = seen || n == row.tableName;
        if (!seen) list.tables.push_back(row.tableName);
      }
    if (!known) list.unknown.push_back(entry);
  }
  return list;
}

std::vector<std::string> Program::ScheduledTables(bool& listed) {
  ScheduledList list = ReadScheduledList();
  if (list.unreadable) modMistrel::WriteErrorLog(list.error, list.errorNumber, list.errorSource);
  listed = !list.tables.empty() || !list.unknown.empty();
  return list.tables;
}

int Program::RefreshDatabase(const CommandPlan& plan) {
  if (!OpenCommandDatabase(plan, DbUse::Refresh)) return EndRun(plan, RunResult{});
  std::vector<std::string> tables;
  if (!plan.table.empty()) {
    tables.push_back(plan.table);
  } else {
    // No list at all: every table. A list that cannot be read, or that names
    // no table of this database, is no licence to refresh all of them.
    ScheduledList list = ReadScheduledList();
    const std::string file = platform::shell::NativePath(RefreshTableFilePath()).string();
    const std::string remedy =
        " Nothing was refreshed; choose the tables again on the Scheduler tab of the settings window, or name one "
        "on the command line (/REFRESHDATABASE path.mdb,Customer).";
    if (list.unreadable) {
      LogFailure("The table list " + file + " cannot be read: " + list.error + "." + remedy, list.errorNumber,
                 list.errorSource);
      return kExitFailed;
    }
    if (list.fileExists) {
      std::string unknown;
      for (const auto& u : list.unknown) unknown += (unknown.empty() ? "" : ", ") + u;
      if (list.tables.empty()) {
        LogFailure("The table list " + file + " names no table of the open database" +
                       (unknown.empty() ? std::string(" (it lists none).") : " (it lists " + unknown + ").") + remedy,
                   0, "Refresh table list");
        return kExitFailed;
      }
      if (!unknown.empty())
        LogFailure("The table list " + file + " names " + unknown +
                       ", which the open database does not hold; the other tables it lists are refreshed.",
                   0, "Refresh table list");
      tables = list.tables;
    }
  }
  return EndRun(plan, ops_->RefreshTables(tables));
}

int Program::CreateDatabase(const CommandPlan& plan) {
  if (plan.isAccess) {
    ops_->gNewAccessDatabase = true;
    std::int32_t r = ops_->CreateAndOpenAccess(plan.databasePath, plan.overwrite);
    if (r == 0) Out("Created " + plan.databasePath + " " + TablesMade(G().gConnection, grid_->RowCount()) + ".");
    return r == 0 ? kExitOk : kExitFailed;
  }
  ops_->LoadSqlConn();
  std::string conn = ops_->mNewConnection.empty() ? ops_->mConnection : ops_->mNewConnection;
  if (conn.empty()) {
    Ui().MsgBox(kConfigureDatabase, mb::kCritical);
    return kExitFailed;
  }
  std::int32_t r = ops_->CreateServerDatabase(plan.databasePath, conn, ops_->mOverwrite || plan.overwrite, false);
  if (r == 0) {
    // Opened as a run opens it, which counts its tables.
    std::string made;
    try {
      if (ops_->OpenServerDatabase()) made = " " + TablesMade(G().gConnection, grid_->RowCount());
    } catch (const ComponentError&) {
      // made, but not to be counted now: the next run opens it
    }
    Out("Created the server database " + plan.databasePath + made + ".");
  }
  return r == 0 ? kExitOk : kExitFailed;
}

int Program::ViewLog() {
  std::string path = modMistrel::ErrorLogPath();
  std::ifstream in(platform::shell::NativePath(path), std::ios::binary);
  if (!in) {
    Err(G().gAppTitle + ": No log file exist.");
    return kExitFailed;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = platform::Cp1252ToUtf8(ss.str());
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitOk;
}

// ---------------------------------------------------------------- the scheduled run

bool Program::Populating() const { return ops_->mPopulating || ops_->mLoaderBusy; }
bool Program::Refreshing() const { return ops_->mRefreshing; }

int Program::PrepareScheduledDatabase(const std::string& rate) {
  auto& g = G();
  std::string kind = modRegistry::GetSetting("Database");
  if (kind.empty()) {
    schedule_.Notify("Unexpected error. Refresh cannot be performed at this time.", mb::kCritical);
    return 1;
  }
  g.gIsAccess = platform::ToUpper(kind) == "ACCESS";
  if (!g.gIsAccess) {
    ops_->LoadSqlConn();
    return 0;
  }
  auto notFound = [&] {
    schedule_.Notify("The Access database file " + g.gDatabasePath + " was not found. Cannot proceed.", mb::kCritical);
    return 1;
  };
  auto n = platform::ParseInt(rate);
  if (n && *n > 1) {
    if (!g.gDatabasePath.empty()) {
      if (!FileExists(g.gDatabasePath)) return notFound();
      scheduleDatabaseReady_ = true;
      return 0;
    }
    scheduleDatabaseReady_ = false;
  }
  std::vector<platform::registry::NamedValue> values;
  if (platform::registry::EnumValues(platform::registry::Root::LocalMachine, SettingsModel::DatabasesKey(), values) ==
      platform::registry::status::kSuccess) {
    for (const auto& v : values) {
      std::string data = v.value.data.substr(0, v.value.data.find('\0'));
      if (!data.empty() && v.name == "Active") {
        g.gDatabasePath = data;
        return 0;
      }
    }
  }
  if (!g.gDatabasePath.empty()) return FileExists(g.gDatabasePath) ? 0 : notFound();
  schedule_.Notify("The database file cannot be located or as not been specified.", mb::kCritical);
  return 1;
}

bool Program::RunScheduledRefresh() {
  auto& g = G();
  ops_->mScheduledRun = true;
  try {
    // An interval run reuses the database open in the program; one that is
    // not open here yet (a start straight into the schedule) is opened.
    if (!scheduleDatabaseReady_ || grid_->RowCount() == 0) {
      std::string connection;
      if (g.gIsAccess) {
        connection = modGeneralInfo::GetAccessConnectString(g.gDatabasePath);
      } else {
        if (ops_->mDatabaseName.empty()) {
          ops_->WriteTrace("Refresh Error: Database connection properties have not been configured.");
          ops_->mScheduledRun = false;
          return false;
        }
        connection = ops_->mConnection;
        g.gDatabasePath = ops_->mDatabaseName;
      }
      // The database must open; what it raises is the run's error.
      auto c = dbaccess::NewConnection(connection);
      dbaccess::EnsureOpen(c);
      c->Close();
      if (g.gIsAccess ? !ops_->OpenAccessDatabase(g.gDatabasePath) : !ops_->OpenServerDatabase())
        platform::Raise(HResult(0x80040063u), "Refresh failed", "The database could not be opened.");
    }
    std::vector<std::string> tables;
    std::string all = modRegistry::GetSetting("RefreshAllTable");
    bool refreshAll = all.empty() || platform::IEquals(all, "True");
    bool ran = false;
    RunResult result;
    if (!refreshAll) {
      bool listed = false;
      tables = ScheduledTables(listed);
    }
    if (refreshAll || !tables.empty()) {
      result = ops_->RefreshTables(tables);
      ran = true;
    }
    // A run counts as performed only when every asked table was refreshed: a
    // sample company, a table left "ERROR" or a failed connection is a failure.
    bool ok = ran && ops_->mScheduledRun && result.Succeeded();
    std::string stamp = "[Refresh Time:" + NowText() + "]";
    if (ok)
      modMistrel::WriteErrorLog("Refresh was successfully performed on database:" + g.gDatabasePath + stamp, 0,
                                "Refresh performed successfully.");
    else
      modMistrel::WriteErrorLog("Refresh failed on database:" + g.gDatabasePath + stamp, 0, "Refresh Failed.");
    ops_->mScheduledRun = false;
    return true;
  } catch (const ComponentError& e) {
    modMistrel::WriteErrorLog(
        "Refresh Error: " + e.Description + " " + g.gDatabasePath + "[Refresh Time:" + NowText() + "]", e.Number,
        "Refresh failed");
    ops_->mScheduledRun = false;
    return false;
  }
}

void Program::RunLogonRefresh() {
  auto& g = G();
  std::string connection;
  if (g.gIsAccess) {
    connection = modGeneralInfo::GetAccessConnectString(g.gDatabasePath);
    if (!FileExists(g.gDatabasePath)) {
      Ui().MsgBox(g.gDatabasePath + " could not be located. Scheduled Refresh cannot be performed.", mb::kCritical);
      g.gDatabasePath.clear();
      return;
    }
  } else {
    if (ops_->mDatabaseName.empty()) {
      Ui().MsgBox(std::string(msg::kConnectionNotConfigured), mb::kCritical);
      return;
    }
    ops_->WriteTrace("Connection String: " + platform::ado::MaskPasswords(ops_->mConnection));
    connection = ops_->mConnection;
    g.gDatabasePath = ops_->mDatabaseName;
  }
  // A server database names no file: opening it is the test that it is there.
  try {
    auto c = dbaccess::NewConnection(connection);
    dbaccess::EnsureOpen(c);
    bool missing = modGeneralInfo::FindCatalogTablesInDB(c);
    c->Close();
    if (missing) return;
  } catch (const ComponentError& e) {
    Ui().MsgBox(g.gDatabasePath + " could not be located. Scheduled Refresh cannot be performed.\r\n\r\n" +
                    e.Description,
                mb::kCritical);
    return;
  }
  if (g.gIsAccess ? !ops_->OpenAccessDatabase(g.gDatabasePath) : !ops_->OpenServerDatabase()) return;
  std::vector<std::string> tables;
  if (!settings_->optAllTable) {
    bool listed = false;
    tables = ScheduledTables(listed);
    if (tables.empty()) return;
  }
  ops_->RefreshTables(tables);
  ops_->gScheduleEnabled = false;
}

}  // namespace dunmere_rt
