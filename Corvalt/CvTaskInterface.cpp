/*
 * Gives a running extension its view of the task, and supplies the do-nothing base Run.
 * InitRunTime binds the task, extension and database and opens the log that the extension's usage
 * asks for; the other methods then work on what was bound. They differ when something is missing:
 * TaskName, DBConnectionString and LogSaveAs raise, while LogEntry and LogClear pass silently.
 */
#include "Corvalt/CvTaskInterface.h"

#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvTask.h"
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "Corvalt:CvRunTime";
[[noreturn]] void RaiseMissing() { platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kSource); }
}  // namespace

std::shared_ptr<CvTaskInterface> CvTaskInterface::Create() {
  return std::shared_ptr<CvTaskInterface>(new CvTaskInterface());
}

std::int32_t CvTaskInterface::Run(CvRunTime&, std::string&, bool&, std::string&) { return 0; }

std::shared_ptr<CvRunTime> CvRunTime::Create() { return std::shared_ptr<CvRunTime>(new CvRunTime()); }

std::string CvRunTime::TaskName() const {
  if (!task_) RaiseMissing();
  return task_->Name();
}

std::string CvRunTime::DBConnectionString() const {
  if (!database_) RaiseMissing();
  return database_->ConnectionString();
}

void CvRunTime::RaiseStatusEvent(std::string& Message, std::int32_t RecordCount, std::int32_t TotalRecords,
                                 bool& CancelRet) {
  StatusEvent.Raise(Message, RecordCount, TotalRecords, CancelRet);
}

void CvRunTime::LogEntry(cvLogEntryType Priority, std::int32_t StatusCode, const std::string& Message) {
  // The task's name goes in as the source of the entry; with no task bound the source is an empty
  // text.
  if (log_) log_->LogEntry(Priority, StatusCode, Message, task_ ? task_->Name() : std::string());
}

void CvRunTime::LogClear() {
  if (log_) log_->Clear();
}

std::string CvRunTime::LogSaveAs(const std::string& NewPath) {
  if (!log_) RaiseMissing();
  return log_->SaveAs(NewPath);
}

void CvRunTime::InitRunTime(std::shared_ptr<CvTask> task, std::shared_ptr<CvExtension> extension,
                            std::shared_ptr<CvDatabase> database) {
  task_ = std::move(task);
  extension_ = std::move(extension);
  database_ = std::move(database);
  // Dropped first because the early returns below would otherwise leave the log of an earlier
  // binding in place.
  log_.reset();
  if (!extension_) return;
  std::string name;
  if (extension_->LogFileUsage() == cvLogFileUsageGlobal) name = extension_->Name();
  else if (extension_->LogFileUsage() == cvLogFileUsagePerTask && task_) name = task_->Name();
  else return;
  auto log = CvLog::Create();
  log->SetName(name);
  // Kept only after SetName has succeeded: if making the file raises, log_ stays null and later
  // LogEntry calls do nothing.
  log_ = std::move(log);
}

}  // namespace Corvalt
