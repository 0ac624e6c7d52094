/*
 * Runs a single task on the calling thread, from opening its log to raising the final event.
 * ExecuteBackground drives the other private methods in a fixed order: session, operation, close,
 * event. A step reports trouble either by throwing or by returning a text in which empty means
 * success, and both end up in one failure value there. Progress events are passed on to the
 * worker's own receivers. A cancel coming back from the session or the database library is also
 * kept in canceled_, which the populate and refresh loops test before each table.
 */
#include "Corvalt/BackWorker.h"

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvTaskInterface.h"
#include "Corvalt/UpdateComponent.h"
#include "Corvalt/WorkerReport.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "BackWorker";

// Each CR and each LF becomes its own colon, so the length stays the same: "a\r\nb" gives "a::b".
std::string Cleaned(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ':';
  return out;
}

std::string Num(platform::ErrNum n) { return platform::IntToText(n); }

// A driver may echo the password it was given: no line, status or log
// entry shows it.
std::string Masked(std::string_view text, const std::string& connectionString) {
  // The password to hide is taken from the connection string passed in, so callers must give the
  // string of the connection that failed; another one would hide the wrong word.
  return platform::ado::MaskSecret(text, platform::ado::ParseTarget(connectionString).password);
}

// Any exception as a component error (a library's own or the standard ones).
platform::ComponentError AsComponentError(std::exception_ptr p) {
  // Rethrowing is the way to sort an exception_ptr by type. A component error keeps its own number
  // and description, while the other two cases get kCvError. The pointer must not be null, so call
  // this from inside a catch block.
  try {
    std::rethrow_exception(p);
  } catch (const platform::ComponentError& e) {
    return e;
  } catch (const std::exception& e) {
    return platform::ComponentError(kCvError, kSource, e.what());
  } catch (...) {
    return platform::ComponentError(kCvError, kSource, "Unexpected failure");
  }
}
}  // namespace

// The constructor is private, so make_shared cannot be used here. Shared ownership matters:
// ExecuteBackground calls shared_from_this, which throws on an object that no shared_ptr owns.
std::shared_ptr<BackWorker> BackWorker::Create() {
  Engine();
  return std::shared_ptr<BackWorker>(new BackWorker());
}

BackWorker::BackWorker() = default;

// The connected handlers capture a bare this. Cutting them first keeps a session, database or
// run-time object that someone else still holds from calling into a destroyed worker.
BackWorker::~BackWorker() {
  sessionProgress_.Disconnect();
  tableBegun_.Disconnect();
  extensionStatus_.Disconnect();
}

void BackWorker::Log(const std::string& text, std::int32_t status) {
  if (log_) log_->LogEntry(status, text);
}

std::string BackWorker::Folder() const { return logFolder_.empty() ? Engine().logFolder : logFolder_; }

// The advice is worked out from the raw description and connection string. Masking comes after the
// two texts are joined, so it covers the advice as well, and before Cleaned, so the password is
// searched for in the text as it was written.
std::string BackWorker::FailureText(const platform::ComponentError& e, const std::string& connectionString) const {
  const std::string advice = TaskFailureAdvice(e.Number, e.Description, connectionString, qbFile_, places_);
  return Cleaned(Masked(Advised(e.Description, advice), connectionString));
}

void BackWorker::ExecuteBackground() {
  // Holds the worker alive for the whole run, even if a receiver drops the last outside reference
  // while handling an event.
  auto self = shared_from_this();
  if (appName_.empty()) appName_ = "Corvalt";
  log_.reset();
  if (!logPath_.empty()) {
    try {
      // The log goes into log_ only once its path and source are set. If a step throws, log_ stays
      // null and Log does nothing.
      auto log = Pavimo60::LogFile::Create();
      log->SetLogPath(logPath_);
      log->SetSource(kSource);
      log_ = std::move(log);
    } catch (const platform::ComponentError&) {
      // A log that cannot be made costs the entries, never the run's outcome.
    }
  }
  Log("ExecuteBackground Begin");
  // Cleared before OpenSession connects the handlers that can set it, so a cancel from an earlier
  // run does not stop this one.
  canceled_ = false;
  // With no company file the run goes on without a session, and operations that need one stop in
  // RequireSession. A failed OpenSession has already raised WorkError, so returning here avoids a
  // second final event.
  if (!qbFile_.empty() && !OpenSession()) return;

  std::optional<std::string> failure;
  bool handled = false;  // ended through the error handling
  try {
    switch (operation_) {
      case cvOperPopulate:
        Populate();
        break;
      case cvOperRefresh:
        // The database is opened here and not in Refresh, because RunUpdate also calls Refresh
        // after opening it itself. The check must come first, as db_ is null without a session.
        RequireSession();
        db_->OpenDatabase(dbConnectString_);
        Refresh();
        break;
      case cvOperUpdateQB:
      case cvOperFullSync:
        if (std::string text = RunUpdate(operation_ == cvOperUpdateQB); !text.empty()) failure = text;
        break;
      case cvOperReport:
        ExportReport();
        break;
      case cvOperExtension:
        if (std::string text = RunExtension(); !text.empty()) failure = text;
        break;
      default:
        // An operation this engine does not know has done nothing: a
        // failure, never a success.
        Log("Unknown Operation", -1);
        failure = "Unknown Operation";
        break;
    }
  } catch (...) {
    auto e = AsComponentError(std::current_exception());
    Log("ExecuteBackground Error: " + Cleaned(Masked(e.Description, dbConnectString_)), e.Number);
    // The number follows the text after a colon: a text of "Timeout" with number 5 reaches the
    // receiver as "Timeout:5".
    failure = FailureText(e, dbConnectString_) + ":" + Num(e.Number);
    handled = true;
  }
  // The session is closed before the one final event, so a failed close
  // turns the outcome into a failure instead of following a success.
  std::string closeError = CloseSession();
  // The first failure wins. A close error that comes after one is found only in the log.
  if (!failure && !closeError.empty()) failure = closeError;
  // Only a thrown error leaves this entry out; a failure returned as text still logs it.
  if (!handled) Log("ExecuteBackground Complete");
  if (failure) {
    std::string text = *failure;
    WorkError.Raise(text);
  } else {
    WorkDone.Raise();
  }
}

// Returns true with the session and database library connected, or false after raising WorkError
// itself. The handlers are connected before the Connect calls, so progress raised during those
// calls is relayed too.
bool BackWorker::OpenSession() {
  try {
    session_ = Pavimo60::PavimoGlobals::QBConnection();
    sessionProgress_ = session_->RecordProcessed2.Connect([this](std::int32_t& current, std::int32_t& total,
                                                                 bool& cancel) {
      // Receivers get copies of the counts, so changing them does not disturb the session. The
      // cancel flag is passed through by reference and does go back to it.
      std::int32_t c = current, t = total;
      RecordProcessed.Raise(c, t, cancel);
      if (cancel) {
        canceled_ = true;
        Log("Shutdown detected");
      }
    });
    // The request processor has to be chosen before session_->Connect below makes the connection.
    if (useRQPE_) session_->SetRequestProcessorProgId("QbXMLRP2e.RequestProcessor");
    db_ = PavimoDB60::PvDatabase::Create();
    tableBegun_ = db_->TablePopulate.Connect([this](std::string& message, bool& cancel) {
      Log("Processing table: " + message);
      TablePopulate.Raise(message, cancel);
      if (cancel) {
        canceled_ = true;
        Log("Shutdown detected");
      }
    });
    db_->Connect(appName_, qbFile_);
    session_->Connect("", appName_, platform::qbxmlrp::FileOpenMode::DontCare, qbFile_);
    Log("MakeQbConnection: Connection Opened");
    bool cancel = false;
    QBConnectionOpened.Raise(cancel);
    return true;
  } catch (...) {
    auto e = AsComponentError(std::current_exception());
    Log("MakeQbConnection Error: " + e.Description, e.Number);
    std::string text = FailureText(e, dbConnectString_) + ": " + Num(e.Number);
    WorkError.Raise(text);
    return false;
  }
}

// Runs outside the try block of ExecuteBackground, so errors are returned and not thrown; an
// exception from here would end the run with no final event.
std::string BackWorker::CloseSession() {
  std::string failure;
  try {
    if (session_ && !session_->CompanyPath().empty()) {
      session_->CloseConnection();
      Log("CloseQbConnection: Close Connection");
    }
  } catch (...) {
    auto e = AsComponentError(std::current_exception());
    Log("CloseQbConnection: Close Connection Error: " + e.Description, e.Number);
    failure = e.Description + ": " + Num(e.Number);
  }
  // Reached after a failed close as well, so the handler and this worker's hold on the session go
  // either way.
  sessionProgress_.Disconnect();
  session_.reset();
  return failure;
}

// OpenSession is the one place that sets db_, so a null db_ means no company file was opened.
void BackWorker::RequireSession() const {
  if (!db_)
    platform::Raise(kCvNoCompanyFile, kSource,
                    "The task names no company file; populate, refresh and report tasks need one");
}

std::int32_t BackWorker::TableCode(const std::string& name) const {
  return Pavimo60::PavimoGlobals::eVal(name, Pavimo60::voeDataBaseTableName);
}

void BackWorker::Populate() {
  Log("PopulateAll");
  RequireSession();
  db_->OpenDatabase(dbConnectString_);
  // Slot 0 is unused, so a size of 0 or 1 means no table was named and everything is loaded. A
  // size of 3 loads slots 1 and 2.
  if (tables_.size() > 1) {
    // A cancel stops the run, not only the table it came in.
    for (std::size_t i = 1; i < tables_.size() && !canceled_; ++i) db_->PopulateTable(TableCode(tables_[i]));
  } else {
    db_->PopulateAll();
  }
}

void BackWorker::Refresh() {
  // Set on each refresh, with an empty path when the switch is off, so a path from an earlier call
  // does not linger.
  db_->SetTracePath(traceRefresh_ ? Folder() : std::string());
  // A table whose history was dated after this machine's clock is loaded
  // whole; the task's log says so, also when a later table fails.
  auto tellAhead = [this] {
    for (const auto& a : db_->TakeHistoriesAhead())
      Log("Table " + a.table + " loaded again in full: " + PavimoDB60::HistoryAheadWords(a));
  };
  try {
    if (tables_.size() <= 1) {
      Log("Refresh All");
      db_->RefreshAll();
    } else {
      for (std::size_t i = 1; i < tables_.size() && !canceled_; ++i) {
        Log("Refresh table " + tables_[i]);
        db_->RefreshTable(TableCode(tables_[i]));
        // Called after each table so that its notice stands next to that table's own entry in the
        // log.
        tellAhead();
      }
    }
  } catch (...) {
    tellAhead();
    throw;
  }
  tellAhead();
}

// Sends changes to QuickBooks and, when update is false, refreshes the database afterwards.
// Counted errors do not stop the run: their text is returned at the end, after the refresh. If the
// refresh throws, its error is what gets reported instead.
std::string BackWorker::RunUpdate(bool update) {
  Log(update ? "Update" : "FullSynch");
  auto component = CreateUpdateComponent();
  component->SetAppName(appName_);
  component->SetDBConnectString(dbConnectString_);
  component->SetQBConnection(session_);
  bool ok = false;
  component->Initialise(ok);
  auto work = component->Work();
  work->Open();
  bool mode = update;
  component->SetMode(mode);
  component->SetTracePath(traceQEV_ ? Folder() : std::string());
  UpdateTables(*component);
  work->Close();
  // The count is read after the work is closed and before Finish. With 3 errors the text begins
  // "Update detected 3 errors."
  std::int32_t errors = work->ErrorCount();
  std::string failure;
  if (errors > 0)
    failure = "Update detected " + platform::IntToText(errors) + " errors.  Check error table for details.";
  platform::Variant result;
  component->Finish(result);
  if (update) {
    Log("End Update");
    return failure;
  }
  // The refresh follows the update so that it reads the company file with the changes just sent.
  RequireSession();
  db_->OpenDatabase(dbConnectString_);
  Refresh();
  return failure;
}

// No named tables means all of them, by the same slot rule as Populate. An unknown name is logged
// with status -1 and skipped, and the tables after it are still updated.
void BackWorker::UpdateTables(UpdateComponent& component) {
  if (tables_.size() <= 1) {
    Log("Update All");
    std::int32_t flags = 0;
    component.UpdateAll(flags);
    return;
  }
  for (std::size_t i = 1; i < tables_.size(); ++i) {
    Log("Update table " + tables_[i]);
    // The check and the update both use the upper-case name, so "customer" is looked up as
    // "CUSTOMER"; the log keeps the spelling given.
    std::string upper = platform::ToUpper(tables_[i]);
    if (!IsUpdateTableName(upper)) {
      Log("ERROR: Unknown Table: " + tables_[i], -1);
      continue;
    }
    std::int32_t flags = 0;
    component.UpdateTable(upper, flags);
  }
}

void BackWorker::ExportReport() {
  Log("GetReport");
  // Must precede the dereferences of session_ and db_ below; OpenSession sets the two together.
  RequireSession();
  ReportRequest request;
  request.memorizedName = reportMemorizedName_;
  request.xml = reportXML_;
  request.table = reportTable_;
  request.connectionString = dbConnectString_;
  request.traceFile = traceReports_ ? Folder() + "/Report.xml" : std::string();
  ExportReportIntoTable(*session_, *db_, request);
}

// Returns an empty string on success and otherwise a text for WorkError. Failures to create or run
// the extension are caught here and returned, while errors from looking up the configuration pass
// on to ExecuteBackground.
std::string BackWorker::RunExtension() {
  // The configuration on disk now, read on this thread into an object of
  // the run's own.
  auto config = CvConfig::Create();
  config->Load();
  auto task = config->Tasks()->Item(std::string_view(taskName_));
  auto entry = config->Extensions()->Item(std::string_view(task->ExtensionName()));
  std::shared_ptr<CvDatabase> database;
  // A task may name no database; the pointer then stays null and the connection string used for
  // errors below is empty.
  if (!task->DatabaseName().empty()) database = config->Databases()->Item(std::string_view(task->DatabaseName()));
  runTime_ = CvRunTime::Create();
  // Connected before InitRunTime so that status raised during it is relayed. The status text is
  // not passed on, only the counts and the cancel flag, all by reference.
  extensionStatus_ = runTime_->StatusEvent.Connect(
      [this](std::string&, std::int32_t& count, std::int32_t& total, bool& cancel) {
        RecordProcessed.Raise(count, total, cancel);
      });
  runTime_->InitRunTime(task, entry, database);
  std::shared_ptr<CvTaskInterface> extension;
  try {
    // Only a class registered as an engine extension, whatever the file says.
    extension = ExtensionRegistry::Instance().Create(entry->RunProgId());
  } catch (const platform::ComponentError& e) {
    // Most often the library that registers the class is not installed
    // where the engine looks for it: the reason says where that is.
    const std::string where = "; the engine loads extension libraries from " + HostExtensionsFolder() +
                              " (each owned by this user and writable by no other)";
    Log("Could not create object: " + entry->RunProgId() + ": " + e.Description + where, e.Number);
    return "Could not create object: " + entry->RunProgId() + ": no extension library loaded registers it" + where;
  }
  // Kept in a member, like runTime_, so both outlive this call.
  extension_ = extension;
  // Copies, so that the extension works on values of this run and not on the task record or the
  // worker's setting.
  std::string parameters = task->Parameters();
  bool interactive = interactive_;
  std::string status;
  std::int32_t result = 0;
  try {
    result = extension->Run(*runTime_, parameters, interactive, status);
  } catch (...) {
    auto e = AsComponentError(std::current_exception());
    // Masking uses the task's own database here, since that is the connection the extension works
    // with, not dbConnectString_.
    const std::string connection = database ? database->ConnectionString() : std::string();
    Log("Error running object: " + entry->RunProgId() + ": " + Cleaned(Masked(e.Description, connection)), e.Number);
    // An extension that could not reach the task's database gets the advice
    // a populate would; its other failures (a table it names that is not
    // there among them) are its own to tell.
    if (connection.empty() || e.Number != platform::ado::err::kUnspecified ||
        TaskFailureAdvice(e.Number, e.Description, connection, qbFile_, places_).empty())
      return "Error running object: " + entry->RunProgId();
    return "Error running object: " + entry->RunProgId() + ": " + FailureText(e, connection) + ":" + Num(e.Number);
  }
  // Zero is success whatever the status says. A result of 2 with an empty status gives a text
  // ending "failed with result 2", since an empty return would count as success.
  if (result == 0) return {};
  // A failure stays a failure when the extension gave no reason.
  if (status.empty()) return entry->RunProgId() + " failed with result " + platform::IntToText(result);
  return Cleaned(status);
}

}  // namespace Corvalt
