#pragma once
// Poller: the engine's scheduled mode. The host creates it on a thread with
// an event queue and calls ExecuteBackground, which polls about twice a
// second until the host asks it to stop: each poll asks the host, through
// KeepAlive, whether to stop, pause or reload the configuration, and when
// not paused lets the scheduler start the next due task on a worker thread.
// A started task that reports neither an open QuickBooks connection nor its
// end within 60 seconds trips the watchdog, which logs the time-out, ends
// the QuickBooks processes this engine started (never any other), and
// pauses the searching for 120 seconds.
//
// Every wait is a wait on this thread's queue with a deadline taken from
// the Clock, so calls and events for this thread run meanwhile and nothing
// sleeps; a stop asked for (ShutDown, or the host's answer in KeepAlive)
// ends the current wait and starts no further task.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class LogFile;
}

namespace Corvalt {

class WorkTracker;

class Poller : public virtual platform::Object, public std::enable_shared_from_this<Poller> {
 public:
  static std::shared_ptr<Poller> Create();
  ~Poller() override;
  Poller(const Poller&) = delete;
  Poller& operator=(const Poller&) = delete;

  // The events ShutDown (a normal end), ErrorExit, KeepAlive, Paused and
  // Resumed; the first and the fourth carry "Event" in their C++ names,
  // beside the method ShutDown and the property Paused.
  platform::Event<> ShutDownEvent;
  platform::Event<std::string&> ErrorExit;
  // ShutDown, Pause, ReadConfig: the host answers by setting them.
  platform::Event<bool&, bool&, bool&> KeepAlive;
  platform::Event<> PausedEvent;
  platform::Event<> Resumed;
  // For the host's own record (its journal), as the scheduler tells them:
  // a task started (its name), a run ended (the task's name and the status
  // recorded), and what the engine tells once (a configuration file that
  // does not read, a status file set aside, a task that cannot be started).
  platform::Event<std::string&> TaskStarted;
  platform::Event<std::string&, std::string&> TaskEnded;
  platform::Event<std::string&> Notice;

  bool Paused() const { return paused_; }
  void SetPaused(bool v) { paused_ = v; }
  void ShutDown() { shutDown_ = true; }
  // Runs the loop; returns after a stop (ShutDown event) or an error
  // (ErrorExit event).
  void ExecuteBackground();

  // The host's stop: answers the running task's progress with the cancel
  // flag and waits for its final event up to the bound; true when no task
  // runs any more. A task still running at the bound is recorded as
  // "Interrupted", so the next start runs it again.
  bool StopTask(std::chrono::milliseconds bound);
  bool TaskRunning() const;
  // The name of the running task, "" when none runs.
  std::string RunningTask() const;

 private:
  Poller();
  void Log(const std::string& text, std::int32_t status);
  // Runs this thread's events until `until` holds, a stop is asked for, or
  // the Clock passes the deadline, looking again at least every `slice`;
  // true when `until` held.
  template <class F>
  bool WaitFor(platform::Clock::time_point deadline, std::chrono::milliseconds slice, F until);
  void OnConnected();

  std::shared_ptr<Pavimo60::LogFile> log_;
  std::shared_ptr<WorkTracker> tracker_;
  std::vector<platform::Connection> links_;
  bool shutDown_ = false;
  bool paused_ = false;
  bool connected_ = false;
  bool reload_ = false;
  // While the watchdog waits: its deadline. A connection reported after it
  // (by the Clock) is late, however soon it is handled.
  platform::Clock::time_point watchdogDeadline_ = platform::Clock::time_point::max();
};

}  // namespace Corvalt
