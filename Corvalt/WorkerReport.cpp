#include "Corvalt/WorkerReport.h"

#include "Corvalt/CvErrors.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/session/QBConnection.h"
#include "fennick6/MemorizedReports.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

namespace {
constexpr const char* kMemorizedReportsClass = "Fennick6.Memorizedreports";

// The stored request of a memorized report, from the one file the report
// picker writes (its own file-name constant, so the engine finds the file
// on a file system where letter case counts).
std::string MemorizedRequest(const std::string& name) {
  auto store = platform::ClassFactory::Instance().CreateAs<Fennick6::MemorizedReports>(kMemorizedReportsClass);
  const std::string path = Fennick6::SharedMemorizedReportsPath();
  store->LoadDefinitions(path);
  try {
    return store->Item(platform::Variant(name))->XML;
  } catch (const platform::ComponentError& e) {
    platform::Raise(e.Number, "BackWorker", "The memorized report \"" + name + "\" is not in " + path);
  }
}
}  // namespace

void ExportReportIntoTable(Pavimo60::QBConnection& session, PavimoDB60::PvDatabase& db, const ReportRequest& r) {
  auto connection = platform::ado::Connection::Create();
  connection->Open(r.connectionString, "", "", -1);
  // A table the export may not replace is refused before QuickBooks is asked.
  PavimoDB60::PvDatabase::CheckReportTableName(r.table, connection);
  auto report = Pavimo60::Report::Create();
  report->LoadFromXml(r.memorizedName.empty() ? r.xml : MemorizedRequest(r.memorizedName));
  if (!r.traceFile.empty()) session.SetDebugLogPath(r.traceFile);
  try {
    report->Refresh();
  } catch (...) {
    if (!r.traceFile.empty()) session.SetDebugLogPath("");
    throw;
  }
  if (!r.traceFile.empty()) session.SetDebugLogPath("");
  db.SaveReportData(r.table, *report, connection, true);
}

}  // namespace Corvalt
