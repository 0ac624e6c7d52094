#pragma once
// The processes this engine started, recorded when it started them: the
// only processes the engine ever ends. Nothing is ever ended by its name
// alone, so no process of another user, or one this engine did not start,
// is touched. (With the in-process simulated QuickBooks the engine starts
// none, and a stuck connection ends nothing.)
#include <sys/types.h>

#include <string>
#include <string_view>

namespace Corvalt {

// Records a process this engine started, with its executable name.
void RecordStartedProcess(pid_t pid, std::string name);
// Ends every recorded process whose name ends with `name` (letter case
// ignored) and that is still the process recorded (same start time);
// forgets those that have ended. Returns how many were ended.
int EndStartedProcesses(std::string_view name);
// Whether a recorded process of that name is running.
bool HasStartedProcess(std::string_view name);

}  // namespace Corvalt
