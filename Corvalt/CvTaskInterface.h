#pragma once
// The contract between the engine and an extension: CvTaskInterface is what
// an extension's run component implements, CvRunTime the services the engine
// hands to its Run (which task, the task's database, progress with a cancel
// flag, the task log).
#include <cstdint>
#include <memory>
#include <string>

#include "Corvalt/CvLog.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"

namespace Corvalt {

class CvTask;
class CvExtension;
class CvDatabase;
class CvRunTime;

class CvTaskInterface : public virtual platform::Object {
 public:
  static std::shared_ptr<CvTaskInterface> Create();
  // 0 for success; any other value is a failure described by StatusRet. The
  // class's own Run does nothing and returns 0.
  virtual std::int32_t Run(CvRunTime& RunTime, std::string& Config, bool& Interactive, std::string& StatusRet);
  ~CvTaskInterface() override = default;

 protected:
  CvTaskInterface() = default;
};

class CvRunTime : public virtual platform::Object {
 public:
  static std::shared_ptr<CvRunTime> Create();

  // Message, RecordCount, TotalRecords, CancelRet.
  platform::Event<std::string&, std::int32_t&, std::int32_t&, bool&> StatusEvent;

  // The bound task's Name; raises 91 when nothing is bound.
  std::string TaskName() const;
  // The bound database's connection string; raises 91 when the task names
  // no database.
  std::string DBConnectionString() const;
  // Raises StatusEvent with the caller's message and flag and copies of the
  // counts; returns when every handler has returned.
  void RaiseStatusEvent(std::string& Message, std::int32_t RecordCount, std::int32_t TotalRecords, bool& CancelRet);
  // The task log chosen by the extension's LogFileUsage; without one the
  // first two do nothing and LogSaveAs raises 91.
  void LogEntry(cvLogEntryType Priority, std::int32_t StatusCode, const std::string& Message);
  void LogClear();
  std::string LogSaveAs(const std::string& NewPath);

  // The engine's binding, once, before Run: the task, its extension entry,
  // its database (none when the task names none) and the log by usage 1
  // (named after the extension) or 2 (after the task). An error making the
  // log file is raised.
  void InitRunTime(std::shared_ptr<CvTask> task, std::shared_ptr<CvExtension> extension,
                   std::shared_ptr<CvDatabase> database);
  const std::shared_ptr<CvLog>& Log() const { return log_; }

 private:
  CvRunTime() = default;
  std::shared_ptr<CvTask> task_;
  std::shared_ptr<CvExtension> extension_;
  std::shared_ptr<CvDatabase> database_;
  std::shared_ptr<CvLog> log_;
};

}  // namespace Corvalt
