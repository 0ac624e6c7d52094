/*
 * Picks the next due task, runs it in a BackWorker, records each stage in the status file and
 * passes the worker's events on. RunNextTask puts the worker on a thread of its own and returns at
 * once, while RunTaskByName runs it on the caller's thread to its end; both go through RunTask.
 * One task runs at a time: busy_ is set there and cleared by ReleaseWorker, which each way of
 * ending passes through. An outcome is written to the status file before listeners hear of it. The
 * thread that owns the tracker has to run its queue, or a remote worker's final event is not
 * handled.
 */
#include "Corvalt/WorkTracker.h"

#include "Corvalt/BackWorker.h"
#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvTaskStatus.h"
#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Heap.h"
#include "platform/runtime/Text.h"
#include "platform/threads/ThreadLauncher.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "WorkTracker";
constexpr const char* kWorkerClass = "Corvalt.BackWorker";

// Turns a caught exception into one that has a number and a source. A ComponentError keeps its
// own; another standard exception gets the base number and this class as its source.
platform::ComponentError Described(const std::exception_ptr& p) {
  try {
    std::rethrow_exception(p);
  } catch (const platform::ComponentError& e) {
    return e;
  } catch (const std::exception& e) {
    return platform::ComponentError(platform::kComponentErrorBase, kSource, e.what());
  }
}

// A task is due when it repeats, is not disabled, and now is strictly later
// than its reference time: the next run time on file, else its start time.
bool IsDue(const CvTask& task, const CvTaskStatuses& statuses, platform::OleDate now) {
  if (task.RepeatUnits() == cvRptNone || task.Disabled()) return false;
  auto status = statuses.Item(std::string_view(task.Name()));
  // An entry on file replaces the start time altogether, so a start time changed later has no
  // effect here until the next run time is worked out from it. With a reference of 10:00:00 the
  // task is not due at exactly that time, but just after it.
  platform::OleDate reference = status ? status->NextRunTime() : task.StartTime();
  return now > reference;
}
}  // namespace

struct WorkTracker::Links {
  std::vector<platform::Connection> connections;
};

struct WorkTracker::Running {
  platform::PendingCall<void> call;
};

// Everything the worker is given, taken on the tracker's thread.
struct WorkTracker::Settings {
  // Plain copies, not pointers into the configuration, so a reload during a run cannot change what
  // the worker was given.
  std::string connectionString, logPath, logFolder, qbFile, memorized, reportTable, reportXML, taskName;
  std::int32_t operation = 0;
  std::vector<std::string> tables;
  bool traceRefresh = false, traceQEV = false, traceReports = false;
  TaskPlaces places;

  // Runs on the worker's side: through the remote call for a threaded run, directly for one in
  // process. It has to be finished before ExecuteBackground begins.
  void Apply(BackWorker& w) const {
    w.SetDBConnectString(connectionString);
    w.SetLogPath(logPath);
    w.SetLogFolder(logFolder);
    w.SetOperation(operation);
    w.SetQBFile(qbFile);
    w.SetReportMemorizedName(memorized);
    w.SetReportTable(reportTable);
    w.SetReportXML(reportXML);
    w.SetTables(tables);
    w.SetUseRQPE(false);
    w.SetTaskName(taskName);
    w.SetTraceRefresh(traceRefresh);
    w.SetTraceQEV(traceQEV);
    w.SetTraceReports(traceReports);
    w.SetPlaces(places);
  }
};

std::shared_ptr<WorkTracker> WorkTracker::Create() { return std::shared_ptr<WorkTracker>(new WorkTracker()); }

WorkTracker::WorkTracker() : running_(std::make_unique<Running>()), links_(std::make_unique<Links>()) {
  auto& engine = Engine();
  log_ = Pavimo60::LogFile::Create();
  log_->SetLogPath(engine.engineLogPath);
  log_->SetSource(kSource);
}

WorkTracker::~WorkTracker() {
  try {
    ReleaseWorker();
  } catch (...) {
    // a destructor never throws
  }
}

void WorkTracker::Log(const std::string& text, std::int32_t status) { log_->LogEntry(status, text); }

// A component error is logged and goes no further, so a poller with an unreadable configuration
// still starts and can reload it later.
void WorkTracker::InitTracker() {
  try {
    Log("Init", 0);
    LoadConfig();
  } catch (const platform::ComponentError& e) {
    Log("Init Error: " + e.Description, e.Number);
  }
}

void WorkTracker::LoadConfig() { ReadConfig(); }

// Reads the shared configuration and returns 0 or the error number. configError_ and noTasksTold_
// remember what has been told, so a state that lasts through many reloads is logged and raised
// once, when it begins.
std::int32_t WorkTracker::ReadConfig() {
  auto config = SharedConfig();
  const std::int32_t err = config->LoadWhole();
  if (err == 0) {
    // A remembered error means the last read failed, so this one is told as a recovery; an
    // ordinary good read stays silent.
    if (!configError_.empty()) {
      std::string told = "The configuration file " + config->ConfigPath() + " reads whole again.";
      Log(told, 0);
      Notice.Raise(told);
    }
    configError_.clear();
    configRead_ = true;
    // An engine with nothing to do looks like one that works: say so once.
    const bool none = config->Tasks()->Count() == 0;
    if (none && !noTasksTold_) {
      std::string told = "The configuration file " + config->ConfigPath() +
                         " holds no task: nothing runs until tasks are added to it and it is read again.";
      Log(told, 0);
      Notice.Raise(told);
    }
    // Set back once tasks exist, so that a configuration emptied again later is told again.
    noTasksTold_ = none;
    return 0;
  }
  // Told once, not at every poll that reloads it.
  if (config->LoadError() != configError_) {
    configError_ = config->LoadError();
    Log("LoadConfig Error: " + configError_, err);
    std::string told = configError_ + (configRead_ ? " The configuration read before stays in use."
                                                   : " No task runs until the file is mended and read again.");
    Notice.Raise(told);
  }
  return err;
}

// Searches in rotation, so that a task which is due at every poll cannot keep the others from
// running. The statuses are loaded afresh at each call. A component error gives no task for this
// poll, and the next poll tries again.
std::shared_ptr<CvTask> WorkTracker::FindNextTask() {
  try {
    auto tasks = SharedConfig()->Tasks();
    auto statuses = CvTaskStatuses::Create();
    statuses->Load();
    const auto now = platform::Clock::NowDate();
    const std::size_t n = tasks->Count();
    if (n == 0) return nullptr;
    if (n == 1) {
      auto only = tasks->Item(std::size_t(1));
      return IsDue(*only, *statuses, now) ? only : nullptr;
    }
    for (std::size_t i = 1; i <= n; ++i) {
      // Positions count from 1. With three tasks and a base of 0 the order is 2, 3, 1; if task 2
      // is taken the base becomes 1 and the next search goes 3, 1, 2. The task taken last is thus
      // looked at last, and the remainder keeps the position in range when the list has become
      // shorter.
      std::size_t position = (std::size_t(rotationBase_) + i) % n + 1;
      auto task = tasks->Item(position);
      if (IsDue(*task, *statuses, now)) {
        rotationBase_ = std::int16_t(position - 1);
        return task;
      }
    }
    return nullptr;
  } catch (const platform::ComponentError& e) {
    Log("FindNextTask Error: " + e.Description, e.Number);
    return nullptr;
  }
}

// Writes the current task's status through Update, adding an entry for a task that has none. With
// advance false just the text changes; with true the run counts as done, and its last and next run
// times move on.
void WorkTracker::UpdateTaskStatus(const std::string& status, bool advance) {
  // Holds the task for the whole update, whatever becomes of current_ meanwhile.
  const auto task = current_;
  auto statuses = CvTaskStatuses::Create();
  std::string told = statuses->Update([&](CvTaskStatuses& all) {
    auto entry = all.Item(std::string_view(task->Name()));
    if (!entry) entry = all.Add(task->Name());
    entry->SetLastRunStatus(status);
    // Intermediate, refused, canceled and interrupted states stop here: the next run time stays,
    // so the task remains due.
    if (!advance) return;
    const auto now = platform::Clock::NowDate();
    entry->SetLastRunTime(now);
    const double interval = task->RepeatInterval();
    switch (task->RepeatUnits()) {
      case cvRptDaily: {
        auto start = task->StartTime().Parts();
        // The day comes from now and the time of day from the start time, so a late run does not
        // shift the schedule. With an interval of 1, a start time of 02:30 and a run that ends on
        // the 10th at 14:00, the next run is on the 11th at 150 / 1440 of a day, which is 02:30.
        // Seconds of the start time are dropped.
        entry->SetNextRunTime(
            platform::OleDate(now.AddDays(interval).DatePart().Value() + (start.hour * 60.0 + start.minute) / 1440.0));
        break;
      }
      case cvRptHours:
        // Counted from the end of this run, not from the time it was due: with an interval of 2, a
        // run that ends at 10:07 is next due at 12:07. Minutes work the same way.
        entry->SetNextRunTime(now.AddSeconds(interval * 3600));
        break;
      case cvRptMins:
        entry->SetNextRunTime(now.AddSeconds(interval * 60));
        break;
      default:
        break;  // the next run time stays
    }
  });
  // The update can succeed and still have something to tell, which goes to the log and to the
  // host.
  if (!told.empty()) {
    Log(told, platform::vb::kTypeMismatch);
    Notice.Raise(told);
  }
}

// Needs current_ to be set and Refusal to have passed, since the named database is looked up here
// without another check. A task that names no database leaves the connection string empty.
WorkTracker::Settings WorkTracker::TakeSettings() const {
  auto& engine = Engine();
  Settings s;
  auto config = SharedConfig();
  if (!current_->DatabaseName().empty()) {
    auto database = config->Databases()->Item(std::string_view(current_->DatabaseName()));
    s.connectionString = database->ConnectionString();
    s.places.database = database->Name();
    s.places.overrideString = !database->OverrideConnectionString().empty();
  }
  s.places.configPath = config->ConfigPath();
  s.places.task = current_->Name();
  // Disabled counts as well: the advice must not promise a next scheduled run that IsDue would not
  // allow.
  s.places.repeats = current_->RepeatUnits() != cvRptNone && !current_->Disabled();
  s.places.populates = current_->Operation() == cvOperPopulate;
  s.logPath = engine.engineLogPath;
  s.logFolder = engine.logFolder;
  s.operation = current_->Operation();
  s.qbFile = current_->QBFile();
  s.memorized = current_->ReportMemorizedName();
  s.reportTable = current_->ReportTable();
  s.reportXML = current_->ReportXML();
  s.tables = current_->Tables();
  s.taskName = current_->Name();
  s.traceRefresh = engine.traceRefresh;
  s.traceQEV = engine.traceQEV;
  s.traceReports = engine.traceReports;
  return s;
}

// Returns why the task cannot start, or an empty string when it can. It changes nothing, so
// RunNextTask can call it at each poll to see whether the reason still holds.
std::string WorkTracker::Refusal(const CvTask& task) const {
  auto config = SharedConfig();
  // The status word first, then what a person needs to mend it: which
  // database the task names and where the databases are kept.
  if (!task.DatabaseName().empty() && !config->Databases()->ItemExists(std::string_view(task.DatabaseName())))
    return "Database not configured: the task names the database \"" + task.DatabaseName() +
           "\", which is not among the Databases of " + config->ConfigPath() +
           " (add it there, or with CvBrowser's File menu, or name one that is)";
  if (task.Operation() == cvOperExtension && !config->Extensions()->ItemExists(std::string_view(task.ExtensionName())))
    return "Extension: " + task.ExtensionName() + " not loaded";
  return {};
}

std::string WorkTracker::CurrentTaskName() const { return current_ ? current_->Name() : std::string(); }

// Starts current_, on a thread of its own or in process. A refusal comes back as text; a failure
// during the start comes back as not started with no text, because Fail has already raised it as
// TaskError. For a run in process the call returns after the task has ended.
WorkTracker::Outcome WorkTracker::RunTask(bool inProcess) {
  // In upper case, so that the refusal is found again whatever letter case the name has.
  const std::string key = platform::ToUpper(current_->Name());
  if (std::string refusal = Refusal(*current_); !refusal.empty()) {
    // Returns before busy_ is set, so a refused task raises neither TaskStarted nor TaskEnded, and
    // its next run time stays for the moment the reason is gone.
    UpdateTaskStatus(refusal, false);
    refused_[key] = refusal;
    std::string told = "task " + current_->Name() + ": not started: " + refusal;
    Log(told, 0);
    Notice.Raise(told);
    return {false, refusal};
  }
  refused_.erase(key);
  // From here on the tracker is busy; whatever fails returns it to idle with
  // a TaskError, so it never stays busy for ever.
  canceled_ = false;
  // A stop asked for during an earlier task must not cancel this one.
  cancelRequested_ = false;
  busy_ = true;
  try {
    Settings settings = TakeSettings();
    if (inProcess) {
      worker_ = platform::ClassFactory::Instance().CreateAs<BackWorker>(kWorkerClass);
    } else {
      launcher_ = std::make_unique<platform::ThreadLauncher>();
      remote_ = launcher_->Launch(kWorkerClass);
    }
    auto& links = links_->connections;
    // Connects one handler to either kind of worker: remote_ is set for a threaded run and empty
    // for one in process. The links are kept together so that ReleaseWorker can cut them all at
    // once.
    auto link = [&](auto event, auto handler) {
      if (remote_) links.push_back(remote_->Connect(event, std::move(handler)));
      else links.push_back(((*worker_).*event).Connect(std::move(handler)));
    };
    link(&BackWorker::WorkDone, std::function<void()>([this] { OnWorkDone(); }));
    link(&BackWorker::WorkError, std::function<void(std::string&)>([this](std::string& t) { OnWorkError(t); }));
    link(&BackWorker::RecordProcessed,
         std::function<void(std::int32_t&, std::int32_t&, bool&)>([this](std::int32_t& c, std::int32_t& t, bool& cancel) {
           // The host answers first; OnProgress then adds a pending stop and records either one,
           // so the host's answer cannot undo a stop.
           RecordProcessed.Raise(c, t, cancel);
           OnProgress(cancel);
         }));
    link(&BackWorker::TablePopulate,
         std::function<void(std::string&, bool&)>([this](std::string& m, bool& cancel) { OnTableBegun(m, cancel); }));
    link(&BackWorker::StatusUpdate, std::function<void(std::string&, std::int32_t&, std::int32_t&, bool&)>(
                                        [this](std::string& m, std::int32_t& c, std::int32_t& t, bool& cancel) {
                                          StatusUpdate.Raise(m, c, t, cancel);
                                        }));
    link(&BackWorker::QBConnectionOpened,
         std::function<void(bool&)>([this](bool& cancel) { QBConnectionOpened.Raise(cancel); }));
    Log("Starting task: " + current_->Name(), 0);
    // Written before the worker begins, as the outcome of a run in process is already on file when
    // ExecuteBackground returns and would be overwritten.
    UpdateTaskStatus("Running", false);
    if (inProcess) {
      settings.Apply(*worker_);
      // The final event releases worker_ while its method is still running; this copy keeps the
      // object alive until the method returns.
      auto worker = worker_;
      std::string name = current_->Name();
      // Raised before the work, because a run in process raises its TaskEnded inside the next
      // call.
      TaskStarted.Raise(name);
      worker->ExecuteBackground();
    } else {
      // The settings travel as a copy inside the function, so they stay valid on the other thread.
      remote_->Run<BackWorker>([settings](BackWorker& w) { settings.Apply(w); });
      running_->call = remote_->Start<BackWorker>([](BackWorker& w) { w.ExecuteBackground(); });
      std::string name = current_->Name();
      TaskStarted.Raise(name);
    }
  } catch (...) {
    Fail("RunTask Error: ", std::current_exception());
    return {false, {}};
  }
  return {true, {}};
}

// CurrentTaskName still answers after the release, as ReleaseWorker leaves current_ in place.
void WorkTracker::Ended(const std::string& outcome) {
  std::string name = CurrentTaskName(), text = outcome;
  TaskEnded.Raise(name, text);
}

void WorkTracker::Fail(const std::string& prefix, const std::exception_ptr& p) {
  auto e = Described(p);
  Log(prefix + e.Description, e.Number);
  // Remembered before the release clears it. If the tracker was idle already, the error is logged
  // but no outcome is raised, so one run does not end twice.
  const bool wasBusy = busy_;
  ReleaseWorker();
  if (!wasBusy) return;
  std::string text = e.Description;
  Ended("Failed: " + text);
  TaskError.Raise(text);
}

// Starts at most one task; started stays false when a task is still running, none is due, the
// start was refused or it failed. A worker that died without a final event is cleared first, as it
// would otherwise hold the tracker busy.
void WorkTracker::RunNextTask(bool& started) {
  started = false;
  try {
    CheckLostWorker();
    if (busy_) return;
    auto task = FindNextTask();
    if (!task) return;
    // A refusal already told is passed over quietly until its reason
    // changes: the task is found due at every poll meanwhile.
    auto told = refused_.find(platform::ToUpper(task->Name()));
    // The reason is worked out anew and compared as text. Once the database has been added it is
    // empty, so it differs from the stored one and RunTask goes ahead.
    if (told != refused_.end() && Refusal(*task) == told->second) return;
    Log("Run Task " + task->Name(), 0);
    current_ = task;
    started = RunTask(false).started;
  } catch (const platform::ComponentError& e) {
    Log("CheckForWorkError: " + e.Description, e.Number);
  }
}

// Ignores the schedule and the disabled flag. A configuration that does not read raises here
// instead of falling back on the earlier one, and an unknown name raises with the name and the
// file added to the message.
std::string WorkTracker::RunTaskByName(const std::string& TaskName) {
  if (std::int32_t err = ReadConfig()) platform::Raise(err, kSource, configError_);
  auto config = SharedConfig();
  try {
    current_ = config->Tasks()->Item(std::string_view(TaskName));
  } catch (const platform::ComponentError& e) {
    throw platform::ComponentError(e.Number, e.Source,
                                   e.Description + ": no task named " + TaskName + " in " + config->ConfigPath());
  }
  return RunTask(true).refusal;
}

// Ends a run whose call has finished while the tracker still counts as busy. It does nothing for a
// run in process, which has no remote worker.
void WorkTracker::CheckLostWorker() {
  if (!busy_ || !remote_ || !running_->call.Done()) return;
  // Every event the call raised runs here first.
  running_->call.Wait(platform::Clock::Now());
  // The events just run may have included the normal end, which has released the worker and leaves
  // nothing to do.
  if (!busy_) return;
  try {
    // An exception from the worker comes out here. If the call returned normally, the next line
    // makes the missing report an error itself, so either way Fail brings the tracker back to
    // idle.
    running_->call.Get();
    platform::Raise(platform::kComponentErrorBase, kSource, "The worker ended without reporting its outcome");
  } catch (...) {
    Fail("WorkError: ", std::current_exception());
  }
}

// Waits until no task runs, running this thread's events meanwhile, since the worker's final event
// is what clears busy_. False means the deadline passed with the task still running.
bool WorkTracker::WaitIdle(platform::Clock::time_point deadline) {
  auto queue = platform::ThreadContext::Current().Queue();
  while (busy_) {
    CheckLostWorker();
    if (!busy_) break;
    auto now = platform::Clock::Now();
    if (now >= deadline) return false;
    // Wakes at least once a second, so a worker that ended without an event is noticed before the
    // deadline.
    queue->WaitAndRun(std::min(deadline, now + std::chrono::seconds(1)));
  }
  return true;
}

// Changes just the status on file. The worker stays attached and the tracker busy, and the next
// run time is kept so that the task is due again.
void WorkTracker::RecordInterrupted() {
  if (!busy_ || !current_) return;
  Log("Interrupted: " + current_->Name() + " did not end in the time a stop allows", -1);
  try {
    UpdateTaskStatus("Interrupted", false);
  } catch (const platform::ComponentError& e) {
    // "Running" stays on file, which the next start also runs again.
    Log("Interrupted: " + e.Description, e.Number);
  }
}

// The flag comes first: it answers the worker's next progress event, and it makes OnWorkError
// treat an error caused by the stop as a cancellation. A run in process has the flag alone.
void WorkTracker::CancelRunningTask() {
  cancelRequested_ = true;
  if (remote_) remote_->CancelCall();
}

void WorkTracker::OnProgress(bool& cancel) {
  if (cancelRequested_) cancel = true;
  // Stays set for the rest of the run, so one cancel answer decides the outcome even if later
  // events carry none.
  if (cancel) canceled_ = true;
}

void WorkTracker::OnTableBegun(std::string& message, bool& cancel) {
  TablePopulate.Raise(message, cancel);
  OnProgress(cancel);
  // Other operations keep "Running" as their status until they end.
  if (!current_ || current_->Operation() != cvOperPopulate) return;
  try {
    UpdateTaskStatus("Populating table " + message, false);
  } catch (const platform::ComponentError& e) {
    // A busy status file costs this intermediate status only.
    Log("Populating table " + message + ": " + e.Description, e.Number);
  }
}

void WorkTracker::OnWorkDone() {
  // A handler of the events below may drop the last outside reference to the tracker; this one
  // keeps it alive until the method returns.
  auto self = shared_from_this();
  std::string outcome;
  try {
    Log("WorkDone", 0);
    // A canceled run keeps its next run time, so it runs again at the next
    // poll: a daily task stopped by a shutdown is not put off for a day.
    outcome = canceled_ ? "Canceled" : "Success";
    UpdateTaskStatus(outcome, !canceled_);
    // Released before the events are raised, so a listener finds the tracker idle. If the release
    // or the status update fails, the run is reported as failed instead of successful.
    ReleaseWorker();
  } catch (...) {
    Fail("WorkDone Error: ", std::current_exception());
    return;
  }
  Ended(outcome);
  TaskComplete.Raise();
}

void WorkTracker::OnWorkError(std::string& text) {
  auto self = shared_from_this();
  if (cancelRequested_) {
    // The stop ended the run: a wait it gave up, a table rolled back.
    Log(text, -1);
    canceled_ = true;
    // Takes the normal end with canceled_ set, so listeners get "Canceled" and TaskComplete, not
    // TaskError.
    OnWorkDone();
    return;
  }
  try {
    Log(text, -1);
    // A failed run moves its next run time on as a successful one does; a repeating task then
    // waits for its next turn instead of failing again at each poll.
    UpdateTaskStatus("Failed: " + text, true);
    ReleaseWorker();
  } catch (...) {
    Fail("WorkError Error: ", std::current_exception());
    return;
  }
  Ended("Failed: " + text);
  TaskError.Raise(text);
}

// Brings the tracker back to idle after each run and can be called when nothing runs, as the
// destructor does. The order counts: the links are cut first so that no event arrives from a
// worker being released, and the remote worker goes before the launcher that owns its thread.
void WorkTracker::ReleaseWorker() {
  links_->connections.clear();
  worker_.reset();
  running_->call = {};
  // The worker's thread ends after its last call; the launcher joins it.
  remote_.reset();
  launcher_.reset();
  busy_ = false;
  // The task's memory is all free now; the host may wait hours for the next.
  platform::GiveBackFreedMemory();
}

}  // namespace Corvalt
