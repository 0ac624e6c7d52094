/*
 * Gives the class factory a name and a creator for each report, query and subscription class, so
 * that objects can be made from a name at run time. Nothing is created during registration: a
 * creator calls its class's own Create when it runs and returns the result as a shared
 * platform::Object.
 */
#include "Pavimo60/reports/RegisterReports.h"

#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/reports/Subscriptions.h"
#include "Pavimo60/reports/TxnEntries.h"
#include "Pavimo60/reports/qbEvent.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterReportClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.ListEntries", [] { return std::shared_ptr<platform::Object>(ListEntries::Create()); });
  factory.Register("Pavimo60.TxnEntries", [] { return std::shared_ptr<platform::Object>(TxnEntries::Create()); });
  // The string is what callers ask for, so its spelling has to stay as it is.
  factory.Register("Pavimo60.DataEventSubcriptions",
                   [] { return std::shared_ptr<platform::Object>(DataEventSubcriptions::Create()); });
  factory.Register("Pavimo60.UISubscriptions", [] { return std::shared_ptr<platform::Object>(UISubscriptions::Create()); });
  factory.Register("Pavimo60.UIExtensionSubscriptions",
                   [] { return std::shared_ptr<platform::Object>(UIExtensionSubscriptions::Create()); });
  factory.Register("Pavimo60.qbEvent", [] { return std::shared_ptr<platform::Object>(qbEvent::Create()); });
}

}  // namespace Pavimo60
