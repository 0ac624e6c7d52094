/*
 * Polls on the calling thread until a stop is asked for, turning the host's answers in KeepAlive
 * into flags and letting a WorkTracker start one due task per turn. The tracker's events come back
 * through this thread's queue while WaitFor runs it, so a worker can report its connection during
 * a wait. After a start the loop waits for that report, and a missing one sets off the watchdog.
 * ExecuteBackground builds the tracker, so TaskRunning, RunningTask and StopTask find no task
 * before it has run.
 */
#include "Corvalt/Poller.h"

#include "Corvalt/CvEngine.h"
#include "Corvalt/EngineProcesses.h"
#include "Corvalt/WorkTracker.h"
#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/ThreadContext.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "Corvalt:Poller";
constexpr auto kPollPause = std::chrono::milliseconds(500);
constexpr auto kConnectLimit = std::chrono::seconds(60);
constexpr auto kWatchdogPause = std::chrono::seconds(120);
constexpr const char* kQuickBooksProgram = "QBW32.EXE";
}  // namespace

std::shared_ptr<Poller> Poller::Create() { return std::shared_ptr<Poller>(new Poller()); }

Poller::Poller() {
  log_ = Pavimo60::LogFile::Create();
  log_->SetLogPath(Engine().engineLogPath);
  log_->SetSource(kSource);
}

// The links go first, so that a tracker being torn down can no longer call handlers that use this
// object. The log entry can still follow, because log_ is a member and outlives this body.
Poller::~Poller() {
  links_.clear();
  try {
    tracker_.reset();
  } catch (...) {
    // a destructor never throws
  }
  Log("Poller_Terminate", 0);
}

void Poller::Log(const std::string& text, std::int32_t status) { log_->LogEntry(status, text); }

template <class F>
bool Poller::WaitFor(platform::Clock::time_point deadline, std::chrono::milliseconds slice, F until) {
  // The condition is looked at before the stop flag and the deadline, so a condition that already
  // holds gives true even when a stop is asked for or the time is up.
  auto queue = platform::ThreadContext::Current().Queue();
  for (;;) {
    if (until()) return true;
    if (shutDown_) return false;
    auto now = platform::Clock::Now();
    if (now >= deadline) return false;
    queue->WaitAndRun(std::min(deadline, now + slice));
  }
}

// Outside a watchdog wait the deadline is the greatest time point, so a report that arrives while
// the task is still being started counts too. With a start at 12:00:00, a report handled at
// 12:01:01 is ignored.
void Poller::OnConnected() {
  if (platform::Clock::Now() <= watchdogDeadline_) connected_ = true;
}

void Poller::ExecuteBackground() {
  auto self = shared_from_this();
  try {
    Log("Startup", 0);
    links_.clear();
    tracker_ = WorkTracker::Create();
    links_.push_back(tracker_->QBConnectionOpened.Connect([this](bool&) { OnConnected(); }));
    links_.push_back(tracker_->TaskComplete.Connect([this] { OnConnected(); }));
    // An error counts as a sign of life as well: the task has ended, so there is no connection
    // left to wait for.
    links_.push_back(tracker_->TaskError.Connect([this](std::string& message) {
      Log("Worker_TaskError: " + message, 0);
      OnConnected();
    }));
    links_.push_back(tracker_->TaskStarted.Connect([this](std::string& name) { TaskStarted.Raise(name); }));
    links_.push_back(tracker_->TaskEnded.Connect(
        [this](std::string& name, std::string& outcome) { TaskEnded.Raise(name, outcome); }));
    links_.push_back(tracker_->Notice.Connect([this](std::string& text) { Notice.Raise(text); }));
    tracker_->InitTracker();
    shutDown_ = false;
    reload_ = false;
    while (!shutDown_) {
      // The condition is never true, so this wait ends at its deadline or at a stop.
      WaitFor(platform::Clock::Now() + kPollPause, kPollPause, [] { return false; });
      if (shutDown_) break;
      // Taken after the wait, so the events below tell a change made in KeepAlive, not one made by
      // SetPaused during the wait.
      const bool wasPaused = paused_;
      bool stop = shutDown_, pause = paused_, reload = reload_;
      KeepAlive.Raise(stop, pause, reload);
      shutDown_ = stop;
      paused_ = pause;
      reload_ = reload;
      // The flag is not cleared here: the host sees it set in the next KeepAlive, and the
      // configuration is read at each poll until the host clears it.
      if (reload_) tracker_->LoadConfig();
      if (paused_ != wasPaused) {
        if (paused_) PausedEvent.Raise();
        else Resumed.Raise();
      }
      // A poll that was asked to stop starts nothing.
      if (shutDown_ || paused_) continue;
      // Cleared before the start, as a report left from an earlier task would otherwise satisfy
      // this task's watchdog.
      connected_ = false;
      bool started = false;
      tracker_->RunNextTask(started);
      if (!started) continue;
      watchdogDeadline_ = platform::Clock::Now() + kConnectLimit;
      // In one-second steps, as the watchdog counts its waits: on a set Clock
      // each step is a short real wait, so a worker gets real time to connect.
      bool connected = WaitFor(watchdogDeadline_, std::chrono::seconds(1), [this] { return connected_; });
      watchdogDeadline_ = platform::Clock::time_point::max();
      if (connected || shutDown_) continue;
      if (HasStartedProcess(kQuickBooksProgram)) {
        Log("Timeout connecting to QuickBooks, killing QBW32.EXE", platform::kComponentErrorBase);
        EndStartedProcesses(kQuickBooksProgram);
      } else {
        Log("Timeout connecting to QuickBooks; no QuickBooks process of this engine to end",
            platform::kComponentErrorBase);
      }
      // The timed-out task is not released here. While it stays busy, RunNextTask starts nothing.
      WaitFor(platform::Clock::Now() + kWatchdogPause, kWatchdogPause, [] { return false; });
    }
    Log("Shutdown", 0);
    ShutDownEvent.Raise();
  } catch (const platform::ComponentError& e) {
    std::string message = e.Description;
    ErrorExit.Raise(message);
  } catch (const std::exception& e) {
    std::string message = e.what();
    ErrorExit.Raise(message);
  }
}

bool Poller::TaskRunning() const { return tracker_ && tracker_->Busy(); }

std::string Poller::RunningTask() const { return TaskRunning() ? tracker_->CurrentTaskName() : std::string(); }

// WaitIdle runs this thread's events, so the worker's final event can arrive within the bound.
// After a false the worker may still be running; just its status on file has changed.
bool Poller::StopTask(std::chrono::milliseconds bound) {
  if (!TaskRunning()) return true;
  tracker_->CancelRunningTask();
  if (tracker_->WaitIdle(platform::Clock::Now() + bound)) return true;
  tracker_->RecordInterrupted();
  return false;
}

}  // namespace Corvalt
