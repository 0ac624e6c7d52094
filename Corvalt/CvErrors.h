#pragma once
// Error sources and numbers of the task engine.
#include "platform/runtime/ComponentError.h"

namespace Corvalt {

constexpr platform::ErrNum kCvError = platform::kComponentErrorBase;  // "Invalid task handle", "Invalid DBType", ...
// A configuration that cannot be saved as it stands (a partial load, a value
// that would break the file); the description says which and why.
constexpr platform::ErrNum kCvConfigRefused = platform::kComponentErrorBase + 0x101;
// A protected value of the configuration that does not open here.
constexpr platform::ErrNum kCvSecretUnreadable = platform::kComponentErrorBase + 0x102;

// A RunProgId that is not registered as an engine extension.
constexpr platform::ErrNum kCvExtensionNotRegistered = platform::kComponentErrorBase + 0x103;
// The QuickBooks-update component is not installed on this machine.
constexpr platform::ErrNum kCvUpdaterNotInstalled = platform::kComponentErrorBase + 0x104;
// A populate, refresh or report task that names no company file.
constexpr platform::ErrNum kCvNoCompanyFile = platform::kComponentErrorBase + 0x105;
// An operation this engine does not know or cannot run here.
constexpr platform::ErrNum kCvUnknownOperation = platform::kComponentErrorBase + 0x106;

}  // namespace Corvalt
