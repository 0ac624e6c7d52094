/*
 * Runs one named task to its end inside ExecuteBackground, with a WorkTracker made for that run.
 * The tracker's events are passed on to the host, while its errors are gathered in lastError_,
 * which decides between Complete and Error once the run has returned. The task name has to be set
 * beforehand.
 */
#include "Corvalt/Runner.h"

#include "Corvalt/CvEngine.h"
#include "Corvalt/WorkTracker.h"
#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

std::shared_ptr<Runner> Runner::Create() {
  // Called for its effect: the engine is set up before a Runner exists.
  Engine();
  return std::shared_ptr<Runner>(new Runner());
}

void Runner::LogEntry(std::int32_t Level, const std::string& Msg) {
  // The engine log is shared, so the source is set again before each entry.
  auto& log = Engine().engineLog;
  log->SetSource("Corvalt:Runner");
  log->LogEntry(Level, Msg);
}

void Runner::ExecuteBackground() {
  auto self = shared_from_this();
  try {
    // Each run reports its own outcome, never an earlier run's error.
    lastError_.clear();
    LogEntry(0, "Runner: Start task " + taskName_);
    auto tracker = WorkTracker::Create();
    // Declared after the tracker and so destroyed before it: no handler can be called while the
    // tracker is torn down.
    std::vector<platform::Connection> links;
    links.push_back(tracker->TaskComplete.Connect([this] { lastError_.clear(); }));
    links.push_back(tracker->TaskError.Connect([this](std::string& m) { lastError_ = m; }));
    links.push_back(tracker->TablePopulate.Connect([this](std::string& m, bool& c) { TablePopulate.Raise(m, c); }));
    links.push_back(tracker->RecordProcessed.Connect(
        [this](std::int32_t& c, std::int32_t& t, bool& cancel) { RecordProcessed.Raise(c, t, cancel); }));
    links.push_back(tracker->StatusUpdate.Connect([this](std::string& m, std::int32_t& c, std::int32_t& t,
                                                         bool& cancel) { StatusUpdate.Raise(m, c, t, cancel); }));
    links.push_back(tracker->Notice.Connect([this](std::string& text) { Notice.Raise(text); }));
    links.push_back(tracker->TaskStarted.Connect([this](std::string& name) { TaskStarted.Raise(name); }));
    links.push_back(tracker->TaskEnded.Connect(
        [this](std::string& name, std::string& outcome) { TaskEnded.Raise(name, outcome); }));
    // A configuration that does not read is no error yet at this point. RunTaskByName reads it
    // again and raises, which ends in the catch below.
    tracker->InitTracker();
    // A task that could not be started ends with Error carrying why.
    if (std::string refusal = tracker->RunTaskByName(taskName_); !refusal.empty()) lastError_ = refusal;
    // The worker ran on this thread, so its outcome is known by now. A failed run left its text
    // through TaskError, a refused one through the returned refusal.
    if (!lastError_.empty()) {
      LogEntry(0, "ErrorExit: " + lastError_);
      std::string message = lastError_;
      Error.Raise(message);
    } else {
      LogEntry(0, "Complete");
      Complete.Raise();
    }
  } catch (const platform::ComponentError& e) {
    std::string message = e.Description;
    Error.Raise(message);
  } catch (const std::exception& e) {
    std::string message = e.what();
    Error.Raise(message);
  }
}

}  // namespace Corvalt
