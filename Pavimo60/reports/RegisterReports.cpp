#include "Pavimo60/reports/RegisterReports.h"

#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/reports/TxnEntries.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterReportClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.ListEntries", [] { return std::shared_ptr<platform::Object>(ListEntries::Create()); });
  factory.Register("Pavimo60.TxnEntries", [] { return std::shared_ptr<platform::Object>(TxnEntries::Create()); });
}

}  // namespace Pavimo60
