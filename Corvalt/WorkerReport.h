#pragma once
// The report export of a task: the report request (a memorized report by
// name, else the task's own request text) run through the worker's session
// and written into a table of the task's database.
#include <string>

namespace Pavimo60 {
class QBConnection;
}
namespace PavimoDB60 {
class PvDatabase;
}

namespace Corvalt {

struct ReportRequest {
  std::string memorizedName;     // used when not empty
  std::string xml;               // the request text otherwise
  std::string table;             // the target table
  std::string connectionString;  // the task's database
  std::string traceFile;         // the session's request log while the report runs; "" for none
};

// Raises what the report, the memorized reports and the database raise.
void ExportReportIntoTable(Pavimo60::QBConnection& session, PavimoDB60::PvDatabase& db, const ReportRequest& r);

}  // namespace Corvalt
