#include "Corvalt/WorkerReport.h"

#include "Corvalt/CvErrors.h"
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

void ExportReportIntoTable(Pavimo60::QBConnection&, PavimoDB60::PvDatabase&, const ReportRequest&) {
  platform::Raise(kCvUnknownOperation, "BackWorker",
                  "Report export is not available in this build of the task engine");
}

}  // namespace Corvalt
