#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// The creatable classes of the reports, light queries and subscriptions.
void RegisterReportClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
