#pragma once
// Where the QuickBooks SDK log (qbsdklog.txt) lies: beside the QuickBooks
// program that the registry records under HKEY_LOCAL_MACHINE
// "SOFTWARE\Intuit\QuickBooks", else in the one "QuickBooks*" folder of the
// Intuit folder under the program-files folder, else in one of three fixed
// installation folders there.
#include <cstdint>
#include <string>
#include <string_view>

namespace Mistrel {

// The log's path; "Unable to locate qbsdklog.txt" when several
// installations are recorded or no folder holds it; "" when the one
// recorded installation has no log beside it. Never raises for a missing
// key or folder. Uses QBProductName of the thread's state.
std::string FindQBSdkLog();

// The predefined key of a hive name ("HKEY_LOCAL_MACHINE"), 0 for others.
std::uint32_t HiveFromName(std::string_view name);

}  // namespace Mistrel
