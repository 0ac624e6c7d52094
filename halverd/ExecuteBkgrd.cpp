// The loader's run: its frame of steps, the session it opens once, its log,
// the progress relay and the hand-over to the database library.
#include "halverd/ExecuteBkgrd.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QueryBlocks.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "halverd/LoaderState.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/threads/CallProgress.h"

namespace Halverd {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::IntToText;
using platform::Variant;

namespace {

constexpr int kMajor = 6, kMinor = 0, kRevision = 22;
constexpr const char* kAppName = "Dunmere Real Time";

ComponentError AsComponentError(const std::exception& e) {
  if (auto c = dynamic_cast<const ComponentError*>(&e)) return *c;
  return ComponentError(platform::kComponentErrorBase, "Halverd", e.what());
}

// The folder the loader library was loaded from; under KELVARO_ROOT (every
// test, a relocated installation) the "lib" folder there.
std::string LibraryFolder() {
  auto root = platform::shell::KelvaroRoot();
  if (!root.empty()) return platform::shell::JoinPath(root, "lib");
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
    return fs::path(info.dli_fname).parent_path().string();
  return fs::current_path().string();
}

}  // namespace

// ---------------------------------------------------------------- object

std::shared_ptr<ExecuteBkgrd> ExecuteBkgrd::Create() { return std::make_shared<ExecuteBkgrd>(); }

ExecuteBkgrd::ExecuteBkgrd() : thread_(std::this_thread::get_id()) {}

ExecuteBkgrd::~ExecuteBkgrd() { EndTrace(); }

std::string ExecuteBkgrd::Version() {
  return IntToText(kMajor) + "." + IntToText(kMinor) + "." + IntToText(kRevision);
}

void ExecuteBkgrd::SetQB2003(bool v) { LoaderThreadState::Current().QB2003 = v; }
void ExecuteBkgrd::SetQB2004(bool v) { LoaderThreadState::Current().QB2004 = v; }
void ExecuteBkgrd::SetIsCanadian(bool v) { LoaderThreadState::Current().IsCanadian = v; }

Pavimo60::QBConnection& ExecuteBkgrd::Session() const {
  if (!session_) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, "Halverd");
  return *session_;
}

// ---------------------------------------------------------------- the run

void ExecuteBkgrd::ExecuteBackground() {
  if (std::this_thread::get_id() != thread_)
    platform::Raise(platform::HResult(0x8001010Eu), "Halverd", "The object belongs to another thread.");
  cancel_ = false;
  shownCurrent_ = shownTotal_ = 0;
  try {
    logsFolder_ = LogsFolder();
    if (shutDown_) {
      ShutDownRun();
      return;
    }
    Run();
  } catch (const std::exception& ex) {
    auto e = AsComponentError(ex);
    TryWriteLog("Error: " + e.Description + " Number: " + IntToText(e.Number));
    // A failed run's trace must not take the next table's requests.
    EndTrace();
    RaiseWorkError(e);
  }
}

void ExecuteBkgrd::ShutDownRun() {
  std::optional<ComponentError> logError;
  try {
    WriteLog("QBShutDown");
  } catch (const std::exception& ex) {
    logError = AsComponentError(ex);
  }
  EndTrace();
  ahead_.reset();
  CloseLibraryDatabase();
  CloseQBConnection();
  if (logError) RaiseWorkError(*logError);
  WorkDone.Raise();
}

void ExecuteBkgrd::Run() {
  WriteLog("Populate Begin: " + databasePath_ + " Table: " + tableName_ +
           " CustomFields: " + (includeCustomFields_ ? "True" : "False"));
  blockTotal_ = 0;
  blockOffset_ = 0;
  queried_ = false;
  lastOfGroup_ = true;
  // What was read ahead for another table is of no use to this one.
  if (ahead_ && !platform::IEquals(ahead_->spec.key, tableName_)) ahead_.reset();
  if (OpenQBConnection() == 1) return;

  GetTableCollection();
  if (LoadsThroughDatabase() || (!collection_ && QueryNeedsCollection())) {
    DoDBPopulate();
    ShowTableEnd();
    WorkDone.Raise();
    return;
  }

  target_ = PrepareTarget();
  if (logEnabled_) {
    Session().SetDebugLogPath(logsFolder_ + tableName_ + ".xml");
    traceOpen_ = true;
  }
  SetIncludeLinkedTxns();
  Session().SetDatabaseMode(dbOperation_ == Append ? Pavimo60::voDatabaseModeAppend
                                                   : Pavimo60::voDatabaseModeOverwrite);
  RunQuery();
  if (!queried_)
    platform::Raise(kErrNothingQueried, "Halverd",
                    "Table " + tableName_ + " has no query for method " + IntToText(getByMethod_) +
                        " on this QuickBooks; nothing was loaded.");
  EndTrace();
  WriteLog("Complete");
  ShowTableEnd();
  WorkDone.Raise();
}

// The database the writer is given: an existing file by its path, the
// session's own connection for "ADOCON", and for a connection string the
// connection this loader opened for it. That connection is handed to the
// session at every run, so a later run loads into the database its caller
// named even when something else replaced the session's connection meanwhile.
std::string ExecuteBkgrd::PrepareTarget() {
  const std::string& p = databasePath_;
  if (p == "ADOCON") return p;
  std::error_code ec;
  if (!p.empty() && fs::is_regular_file(platform::shell::NativePath(p), ec)) return p;
  Session().SetAdoConnection(OwnConnection());
  return "ADOCON";
}

const std::shared_ptr<platform::ado::Connection>& ExecuteBkgrd::OwnConnection() {
  const std::string& p = databasePath_;
  if (!ownConnection_ || ownConnectionString_ != p || ownConnection_->State() != platform::ado::adStateOpen) {
    auto c = platform::ado::Connection::Create();
    c->SetConnectionString(p);
    c->Open();
    ownConnection_ = std::move(c);
    ownConnectionString_ = p;
  }
  return ownConnection_;
}

void ExecuteBkgrd::EndTrace() noexcept {
  if (!traceOpen_) return;
  traceOpen_ = false;
  try {
    if (session_) session_->SetDebugLogPath("");
  } catch (...) {
    // the trace ends with the session; EndTrace runs on every way out
  }
}

std::string ExecuteBkgrd::LogsFolder() const {
  auto lib = LibraryFolder();
  auto logs = platform::shell::JoinPath(lib, "Logs");
  std::error_code ec;
  fs::create_directories(platform::shell::NativePath(logs), ec);
  if (!fs::is_directory(platform::shell::NativePath(logs), ec)) logs = lib;
  return logs + "/";
}

// ---------------------------------------------------------------- session

std::int32_t ExecuteBkgrd::OpenQBConnection() {
  if (connected_) return 0;
  try {
    session_ = Pavimo60::PavimoGlobals::QBConnection();
    progressConnection_ = session_->RecordProcessed2.Connect(
        [this](std::int32_t& c, std::int32_t& t, bool& b) { OnRecordProcessed2(c, t, b); });
    session_->Connect("", kAppName, Pavimo60::qbEnumFileOpenMode::DontCare, companyPath_);
    WriteLog("Connection Opened");
    connected_ = true;
    return 0;
  } catch (const std::exception& ex) {
    auto e = AsComponentError(ex);
    TryWriteLog("Connection Error: " + e.Description + " Nmuber: " + IntToText(e.Number));
    RaiseWorkError(e);
    return 1;
  }
}

void ExecuteBkgrd::CloseQBConnection() {
  try {
    if (!session_) {
      WriteLog("==========ERROR: Close Connection ");
    } else {
      session_->CloseConnection();
      WriteLog("Close Connection");
    }
    progressConnection_.Disconnect();
    session_.reset();
  } catch (const std::exception& ex) {
    auto e = AsComponentError(ex);
    TryWriteLog("Close Connection Error: " + e.Description + " Nmuber: " + IntToText(e.Number));
    RaiseWorkError(e);
  }
}

void ExecuteBkgrd::OnRecordProcessed2(std::int32_t& current, std::int32_t& total, bool& cancel) {
  if (blockTotal_ == 0) {
    RecordProcessed.Raise(current, total, cancel);
    shownCurrent_ = current;
    shownTotal_ = total;
  } else {
    auto cur = std::int32_t(std::uint32_t(blockOffset_) + std::uint32_t(current));
    auto tot = blockTotal_;
    RecordProcessed.Raise(cur, tot, cancel);
    shownCurrent_ = cur;
    shownTotal_ = tot;
  }
  // A creator on another thread may have cancelled since the last report.
  if (platform::CallCancelled()) cancel = true;
  cancel_ = cancel;
  if (cancel) TryWriteLog("Canceled");
  // A creator on another thread hears of each block as it begins (the
  // writer's reports in between are held back, crossing threads costs), and
  // is woken for them at most once a pace (EventQueue::PostPaced).
  if (current % Pavimo60::kBlockRecords == 1) platform::SendProgress();
}

bool ExecuteBkgrd::Cancelled() {
  // The writer stopped between two reports for a cancel of the creator's.
  if (!cancel_ && platform::CallCancelled()) {
    cancel_ = true;
    TryWriteLog("Canceled");
  }
  return cancel_;
}

void ExecuteBkgrd::ShowTableEnd() {
  // The writer reports every tenth record: the count shown at the end of a
  // table loaded whole is its total all the same.
  if (Cancelled() || shownTotal_ <= 0 || shownCurrent_ == shownTotal_) return;
  std::int32_t cur = shownTotal_, tot = shownTotal_;
  bool cancel = false;
  RecordProcessed.Raise(cur, tot, cancel);
  shownCurrent_ = cur;
}

// ---------------------------------------------------------------- log and errors

// One line per entry, in one write on the file kept open for appending, so
// that the main program may append to the same file between entries. Passwords
// of any connection string in the text are masked first. A log that cannot be
// written (a full disk, a read-only folder) loses its lines, not the load: the
// first failure of this loader is told once on standard error.
void ExecuteBkgrd::WriteLog(std::string_view text) {
  if (logPath_.empty())
    platform::Raise(platform::vb::kPathFileAccessError, "Halverd", "The loader has no log file (LogPath is empty).");
  std::string line = platform::Clock::NowDate().ToTraceStamp() + " " + platform::ado::MaskPasswords(text) + "\r\n";
  int e = 0;
  if (log_.Append(platform::shell::NativePath(logPath_).string(), line, &e) >= 0 || logFailureTold_) return;
  logFailureTold_ = true;
  std::string told = std::string(kAppName) + ": the loader's trace " + logPath_ + " cannot be written (" +
                     std::strerror(e) + "); the load goes on without it.\n";
  std::fwrite(told.data(), 1, told.size(), stderr);
  std::fflush(stderr);
}

void ExecuteBkgrd::TryWriteLog(std::string_view text) noexcept {
  try {
    WriteLog(text);
  } catch (...) {
    // a log that cannot be written never stops the load
  }
}

void ExecuteBkgrd::RaiseWorkError(const ComponentError& e) {
  auto description = platform::ado::MaskPasswords(e.Description);
  std::string text = description + ":" + IntToText(e.Number) + ":" + tableName_;
  WorkError.Raise(text, e.Number, description);
}

// ---------------------------------------------------------------- database library

void ExecuteBkgrd::DoDBPopulate() {
  if (!database_ || databaseOpenPath_ != databasePath_ || databaseCompany_ != companyPath_) {
    CloseLibraryDatabase();
    auto db = PavimoDB60::PvDatabase::Create();
    db->Connect(kAppName, companyPath_);
    // A server's tables loaded here go over the loader's own connection too:
    // one connection a loader, whichever way a table loads.
    if (PavimoDB60::IsFileLocation(databasePath_))
      db->OpenDatabase(databasePath_);
    else
      db->OpenDatabase(databasePath_, OwnConnection());
    database_ = std::move(db);
    databaseOpenPath_ = databasePath_;
    databaseCompany_ = companyPath_;
  }
  const auto lower = platform::ToLower(tableName_);
  for (const auto& table : *database_->QBTables()) {
    if (platform::ToLower(table->TableName()) != lower) continue;
    if (!table->CanSelect()) {
      WriteLog(table->Name() + " is not supported by your version of QuickBooks.");
      return;
    }
    queried_ = true;
    try {
      database_->PopulateTable(table->EnumValue());
    } catch (...) {
      // A failed load starts the next one on a fresh connection.
      CloseLibraryDatabase();
      throw;
    }
    return;
  }
  platform::Raise(platform::kComponentErrorBase, "DoDBPopulate", "Unknown Table: " + tableName_);
}

void ExecuteBkgrd::CloseLibraryDatabase() noexcept {
  if (!database_) return;
  try {
    database_->CloseDatabase();
  } catch (...) {
    // the next load opens a fresh one whatever the close said
  }
  database_.reset();
  databaseOpenPath_.clear();
  databaseCompany_.clear();
}

// ---------------------------------------------------------------- by name

namespace {

const platform::DispatchTable<ExecuteBkgrd>& Table() {
  using A = const platform::DispatchArgs&;
  using E = ExecuteBkgrd;
  static const auto table = [] {
    platform::DispatchTable<E> t;
    auto text = [](A a) { return a.Get(0, "value").ToString(); };
    auto flag = [](A a) { return a.Get(0, "value").ToBool(); };
    auto num = [](A a) { return a.Get(0, "value").ToLong(); };
    auto date = [](A a) { return a.Get(0, "value").ToDate(); };
    t.Add("ExecuteBackground", [](E& e, A) { e.ExecuteBackground(); return Variant(); });
    t.Add("Version", [](E&, A) { return Variant(ExecuteBkgrd::Version()); });
    t.Add("TableName", [text](E& e, A a) { e.SetTableName(text(a)); return Variant(); });
    t.Add("TxnType", [text](E& e, A a) { e.SetTxnType(text(a)); return Variant(); });
    t.Add("GetByMethod", [num](E& e, A a) { e.SetGetByMethod(num(a)); return Variant(); });
    t.Add("startDate", [date](E& e, A a) { e.SetstartDate(date(a)); return Variant(); });
    t.Add("EndDate", [date](E& e, A a) { e.SetEndDate(date(a)); return Variant(); });
    t.Add("FromName", [text](E& e, A a) { e.SetFromName(text(a)); return Variant(); });
    t.Add("ToName", [text](E& e, A a) { e.SetToName(text(a)); return Variant(); });
    t.Add("UseModifiedDate", [flag](E& e, A a) { e.SetUseModifiedDate(flag(a)); return Variant(); });
    t.Add("IncludeLineItems", [flag](E& e, A a) { e.SetIncludeLineItems(flag(a)); return Variant(); });
    t.Add("IncludeCustomFields", [flag](E& e, A a) { e.SetIncludeCustomFields(flag(a)); return Variant(); });
    t.Add("DBOperation", [num](E& e, A a) { e.SetDBOperation(num(a)); return Variant(); });
    t.Add("DatabasePath", [text](E& e, A a) { e.SetDatabasePath(text(a)); return Variant(); });
    t.Add("CompanyPath", [text](E& e, A a) { e.SetCompanyPath(text(a)); return Variant(); });
    t.Add("LogPath", [text](E& e, A a) { e.SetLogPath(text(a)); return Variant(); });
    t.Add("LogEnabled", [flag](E& e, A a) { e.SetLogEnabled(flag(a)); return Variant(); });
    t.Add("ShutDown", [flag](E& e, A a) { e.SetShutDown(flag(a)); return Variant(); });
    t.Add("NextTableName", [text](E& e, A a) { e.SetNextTableName(text(a)); return Variant(); });
    t.Add("QB2003", [flag](E& e, A a) { e.SetQB2003(flag(a)); return Variant(); });
    t.Add("QB2004", [flag](E& e, A a) { e.SetQB2004(flag(a)); return Variant(); });
    t.Add("IsCanadian", [flag](E& e, A a) { e.SetIsCanadian(flag(a)); return Variant(); });
    t.Add("Table", [](E& e, A a) {
      auto v = a.Get(0, "value");
      e.SetTable(v.IsObject() ? v.ToObject() : nullptr);
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace

Variant ExecuteBkgrd::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

void RegisterClasses(platform::ClassFactory& factory) {
  factory.Register("Halverd.ExecuteBkgrd", [] { return std::shared_ptr<platform::Object>(ExecuteBkgrd::Create()); });
  factory.Register("Halverd.EnumBckgrd", [] { return std::make_shared<EnumBckgrd>(); });
}

}  // namespace Halverd
