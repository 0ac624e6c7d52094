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

}  // namespace Corvalt
