#pragma once
// WorkTracker: the task scheduler. It finds the next due task of the
// thread's shared configuration (in rotation), starts it in a BackWorker on
// a new thread of its own (scheduled mode) or on this thread (one task at
// once), records each run's status and next run time in the status file,
// relays the worker's events to its owner, and runs one task at a time.
//
// The tracker and its state live on its owner's thread; the events of a
// worker on another thread are handled here while this thread waits on its
// queue.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"
#include <vector>

namespace Pavimo60 {
class LogFile;
}
namespace platform {
class ThreadLauncher;
class ThreadObject;
}  // namespace platform

namespace Corvalt {

class BackWorker;
class CvTask;

class WorkTracker : public virtual platform::Object, public std::enable_shared_from_this<WorkTracker> {
 public:
  static std::shared_ptr<WorkTracker> Create();
  ~WorkTracker() override;
  WorkTracker(const WorkTracker&) = delete;
  WorkTracker& operator=(const WorkTracker&) = delete;

  platform::Event<> TaskComplete;
  platform::Event<std::string&> TaskError;
  platform::Event<std::string&, bool&> TablePopulate;
  platform::Event<std::int32_t&, std::int32_t&, bool&> RecordProcessed;
  platform::Event<std::string&, std::int32_t&, std::int32_t&, bool&> StatusUpdate;
  platform::Event<bool&> QBConnectionOpened;
  // For the host's own record (its journal), beside the events above: a
  // task was started (its name); a run ended (the task's name and the status
  // recorded: "Success", "Canceled", "Failed: " and why); and what the
  // engine tells once rather than at every poll: a configuration file that
  // does not read, a status file set aside, a task that cannot be started.
  platform::Event<std::string&> TaskStarted;
  platform::Event<std::string&, std::string&> TaskEnded;
  platform::Event<std::string&> Notice;

  // The next due task in rotation, or none; re-reads the status file, not
  // the configuration. Errors are logged and give none.
  std::shared_ptr<CvTask> FindNextTask();
  // Reads the configuration file into the shared configuration when the
  // whole file reads; otherwise the configuration read before stays, and the
  // file's fault is logged and told (Notice) once until it changes.
  void LoadConfig();

  // For the engine's own classes.
  void InitTracker();
  // When idle: finds the due task and starts it on a worker thread; started
  // is true only when a worker was started. Errors are logged.
  void RunNextTask(bool& started);
  // Loads the configuration and runs the named task on this thread; returns
  // when its final event has been raised. A configuration file that does not
  // read whole raises its fault; a name that is not configured raises the
  // collection's error, saying which file has no such task. Returns the
  // refusal text when the task could not be started (its database or
  // extension not configured), else "".
  std::string RunTaskByName(const std::string& TaskName);

  bool Busy() const { return busy_; }
  // Answers every later progress event of the running task with its cancel
  // flag, so the run stops at its next record or table, and cancels the
  // worker thread's call at once, which also ends a wait for a database
  // another program holds; what the run then fails with is its cancel's.
  void CancelRunningTask();
  // Runs this thread's events until the tracker is idle or the Clock passes
  // the deadline; true when idle.
  bool WaitIdle(platform::Clock::time_point deadline);
  // The running task did not end in the time a stop allows it: records it as
  // "Interrupted" without moving its next run time, so the next start runs
  // it again.
  void RecordInterrupted();
  // The name of the task last started or refused ("" before the first).
  std::string CurrentTaskName() const;

 private:
  WorkTracker();
  void Log(const std::string& text, std::int32_t status);
  void UpdateTaskStatus(const std::string& status, bool advance);
  // 0, or the number of the fault that kept the file from reading whole.
  std::int32_t ReadConfig();
  // Why the task cannot be started, or "".
  std::string Refusal(const CvTask& task) const;
  void Ended(const std::string& outcome);
  struct Outcome {
    bool started = false;
    std::string refusal;  // the status of a task that could not be started
  };
  Outcome RunTask(bool inProcess);
  void ReleaseWorker();
  struct Settings;
  Settings TakeSettings() const;
  // A worker whose call ended without its final event: the run failed.
  void CheckLostWorker();
  void OnWorkDone();
  void OnWorkError(std::string& text);
  void OnProgress(bool& cancel);
  void OnTableBegun(std::string& message, bool& cancel);
  void Fail(const std::string& prefix, const std::exception_ptr& e);

  std::shared_ptr<Pavimo60::LogFile> log_;
  std::shared_ptr<BackWorker> worker_;
  std::unique_ptr<platform::ThreadLauncher> launcher_;
  std::shared_ptr<platform::ThreadObject> remote_;
  struct Running;
  std::unique_ptr<Running> running_;
  struct Links;
  std::unique_ptr<Links> links_;
  bool busy_ = false;
  bool canceled_ = false;
  bool cancelRequested_ = false;
  std::shared_ptr<CvTask> current_;
  std::int16_t rotationBase_ = 0;
  // The configuration file's fault last told ("" while it reads whole), and
  // whether a whole configuration was ever read.
  std::string configError_;
  bool configRead_ = false;
  // A configuration without a task was told (once, until it has one again).
  bool noTasksTold_ = false;
  // Tasks refused a start, by upper-cased name, with the refusal told.
  std::map<std::string, std::string> refused_;
};

}  // namespace Corvalt
