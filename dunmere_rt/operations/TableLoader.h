#pragma once
// The background table loader as Populate sees it: one object serves every
// table of a run; each Start runs one load with the values given, and every
// load ends with exactly one Done or Error report. Reports are delivered on
// the thread that started the load, while it waits (Wait) or yields.
//
// MakeTableLoader gives the loader of this build: the loader library on a
// worker thread when its class is registered, otherwise the database
// library's own populate run on the calling thread. Both report alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"

namespace dunmere_rt {

struct LoadRequest {
  std::string logPath;
  std::string databasePath;  // Access file, or the server connection string
  bool logEnabled = false;
  std::string tableName;  // "ITEMS": every item table in one run
  std::string txnType;
  bool includeCustomFields = false, includeLineItems = true;
  std::int32_t dbOperation = 1;  // 1 overwrite, 2 append
  bool qb2003 = false, qb2004 = false, isCanadian = false;
  std::string companyPath;
  std::int32_t getByMethod = 1;  // 1 all, 2 date span, 3 name range
  platform::OleDate startDate, endDate;
  std::string fromName, toName;
  // The table the run loads after this one, when there is one: the loader
  // may read its first answer ahead.
  std::string nextTableName;
};

class TableLoader {
 public:
  virtual ~TableLoader() = default;
  // Starts one load; returns at once or, for a loader on this thread, after it ran.
  virtual void Start(const LoadRequest& request) = 0;
  // Runs the thread's events until the running load has reported or the
  // Clock reaches the deadline; true when it reported (or none runs).
  virtual bool Wait(platform::Clock::time_point deadline) = 0;
  // Stops the running load at its next record, without waiting for its next
  // progress report (a loader on this thread is stopped by the report's flag).
  virtual void Cancel() {}
  // Ends the loader's QuickBooks session; waits for a running load to stop first.
  virtual void ShutDown() = 0;

  // Progress: records written and the table's total; setting the flag stops the load.
  std::function<void(std::int32_t current, std::int32_t total, bool& cancel)> onProgress;
  std::function<void()> onDone;
  // "table:number:description".
  std::function<void(const std::string& errorText)> onError;
};

using TableLoaderFactory = std::function<std::unique_ptr<TableLoader>()>;
// Replaces the way loaders are made (the loader library installs its own);
// an empty factory restores the default.
void SetTableLoaderFactory(TableLoaderFactory factory);
std::unique_ptr<TableLoader> MakeTableLoader();

// The three-part error text of a failed load, and what a user reads of it:
// the description (which may hold colons of its own) with the number
// (QuickBooks' status for a refused request) when the description lacks it.
std::string LoadErrorText(const std::string& table, std::int32_t number, const std::string& description);
std::string LoadErrorReason(const std::string& errorText);

}  // namespace dunmere_rt
