#pragma once
// Runner: runs one named task at once, on the caller's thread, whatever its
// schedule; passes the run's progress on and ends with exactly one of
// Complete and Error. LogEntry writes the host's own entries into the
// engine log.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"

namespace Corvalt {

class WorkTracker;

class Runner : public virtual platform::Object, public std::enable_shared_from_this<Runner> {
 public:
  static std::shared_ptr<Runner> Create();

  platform::Event<> Complete;
  platform::Event<std::string&> Error;
  platform::Event<std::string&, bool&> TablePopulate;
  platform::Event<std::int32_t&, std::int32_t&, bool&> RecordProcessed;
  platform::Event<std::string&, std::int32_t&, std::int32_t&, bool&> StatusUpdate;
  // What the scheduler tells once, for the host's own record (a
  // configuration file that does not read, a status file set aside, a task
  // that cannot be started).
  platform::Event<std::string&> Notice;
  // The task's start and its outcome ("Success", "Canceled", "Failed: ..."),
  // as the scheduled mode reports them; a task that could not be started
  // raises neither.
  platform::Event<std::string&> TaskStarted;
  platform::Event<std::string&, std::string&> TaskEnded;

  const std::string& TaskName() const { return taskName_; }
  void SetTaskName(std::string v) { taskName_ = std::move(v); }
  void LogEntry(std::int32_t Level, const std::string& Msg);
  void ExecuteBackground();

 private:
  Runner() = default;
  std::string taskName_;
  std::string lastError_;
};

}  // namespace Corvalt
