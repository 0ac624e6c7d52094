#pragma once
// BackWorker: runs one task on the thread that calls ExecuteBackground (its
// own thread when the scheduler launched it there). It opens the QuickBooks
// session on the task's company file, carries out the operation (populate,
// refresh, QuickBooks update, full synchronisation, report export or an
// extension), relays the progress of the database library, the writer and
// the extension, closes the session, and then raises exactly one final
// event: WorkDone or WorkError.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvalt/TaskAdvice.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class LogFile;
class QBConnection;
}  // namespace Pavimo60
namespace PavimoDB60 {
class PvDatabase;
}

namespace Corvalt {

class CvRunTime;

class BackWorker : public virtual platform::Object, public std::enable_shared_from_this<BackWorker> {
 public:
  static std::shared_ptr<BackWorker> Create();
  ~BackWorker() override;
  BackWorker(const BackWorker&) = delete;
  BackWorker& operator=(const BackWorker&) = delete;

  // Events (arguments by reference; a cancel flag set by a receiver reaches
  // the code that raised the progress).
  platform::Event<> WorkDone;
  platform::Event<std::int32_t&, std::int32_t&, bool&> RecordProcessed;
  platform::Event<std::string&, bool&> TablePopulate;
  platform::Event<std::string&> WorkError;
  // Declared for receivers; never raised.
  platform::Event<std::string&, std::int32_t&, std::int32_t&, bool&> StatusUpdate;
  platform::Event<bool&> QBConnectionOpened;

  // Properties: plain fields.
  const std::string& AppName() const { return appName_; }
  void SetAppName(std::string v) { appName_ = std::move(v); }
  bool Interactive() const { return interactive_; }
  void SetInteractive(bool v) { interactive_ = v; }
  const std::string& LogPath() const { return logPath_; }
  void SetLogPath(std::string v) { logPath_ = std::move(v); }
  const std::string& QBFile() const { return qbFile_; }
  void SetQBFile(std::string v) { qbFile_ = std::move(v); }
  const std::string& DBConnectString() const { return dbConnectString_; }
  void SetDBConnectString(std::string v) { dbConnectString_ = std::move(v); }
  std::int32_t Operation() const { return operation_; }
  void SetOperation(std::int32_t v) { operation_ = v; }
  bool UseRQPE() const { return useRQPE_; }
  void SetUseRQPE(bool v) { useRQPE_ = v; }
  const std::string& TaskName() const { return taskName_; }
  void SetTaskName(std::string v) { taskName_ = std::move(v); }
  const std::string& ReportMemorizedName() const { return reportMemorizedName_; }
  void SetReportMemorizedName(std::string v) { reportMemorizedName_ = std::move(v); }
  const std::string& ReportXML() const { return reportXML_; }
  void SetReportXML(std::string v) { reportXML_ = std::move(v); }
  const std::string& ReportTable() const { return reportTable_; }
  void SetReportTable(std::string v) { reportTable_ = std::move(v); }
  // Slot 0 unused; the names in slots 1 to n. The worker keeps a copy.
  void SetTables(std::vector<std::string> v) { tables_ = std::move(v); }
  // The trace switches of the thread that loaded the configuration, handed
  // over with the other settings (a worker on its own thread loads none).
  void SetTraceRefresh(bool v) { traceRefresh_ = v; }
  void SetTraceQEV(bool v) { traceQEV_ = v; }
  void SetTraceReports(bool v) { traceReports_ = v; }
  // The engine's log folder for the traces (the thread's own when empty).
  void SetLogFolder(std::string v) { logFolder_ = std::move(v); }
  // Where the task's settings stand in the configuration, which a failure's
  // advice names.
  void SetPlaces(TaskPlaces v) { places_ = std::move(v); }

  // Runs the task; the final event comes last, after the session is closed.
  void ExecuteBackground();

 private:
  BackWorker();
  void Log(const std::string& text, std::int32_t status = 0);
  bool OpenSession();
  std::string CloseSession();
  void RequireSession() const;
  std::int32_t TableCode(const std::string& name) const;
  void Populate();
  void Refresh();
  std::string RunUpdate(bool update);
  void UpdateTables(class UpdateComponent& component);
  void ExportReport();
  std::string RunExtension();
  std::string Folder() const;
  // A failure's text: the error's words with the advice that fits them, on
  // one line, never a password.
  std::string FailureText(const platform::ComponentError& e, const std::string& connectionString) const;

  std::string appName_, logPath_, qbFile_, dbConnectString_, taskName_;
  std::string reportMemorizedName_, reportXML_, reportTable_;
  std::string logFolder_;
  std::int32_t operation_ = 0;
  bool interactive_ = false, useRQPE_ = false;
  bool traceRefresh_ = false, traceQEV_ = false, traceReports_ = false;
  std::vector<std::string> tables_;
  TaskPlaces places_;
  // A receiver answered a progress event with its cancel flag.
  bool canceled_ = false;

  std::shared_ptr<Pavimo60::LogFile> log_;
  std::shared_ptr<Pavimo60::QBConnection> session_;
  std::shared_ptr<PavimoDB60::PvDatabase> db_;
  std::shared_ptr<CvRunTime> runTime_;
  std::shared_ptr<platform::Object> extension_;
  platform::Connection sessionProgress_, tableBegun_, extensionStatus_;
};

}  // namespace Corvalt
