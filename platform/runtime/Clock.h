#pragma once
// The system's clock. Tests fix it and move it; then nothing waits for real:
// a wait on a fixed clock moves the clock to its deadline instead.
#include <chrono>

#include "platform/runtime/OleDate.h"

namespace platform {

class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;
  static time_point Now();
  // Local time of Now() as an OleDate, to the second.
  static OleDate NowDate();
  static bool IsFixed();
  static void Set(time_point t);
  static void SetDate(OleDate localTime);
  static void Advance(std::chrono::milliseconds d);
  // Back to the real clock.
  static void UseReal();
  // Sleeps for real on the real clock; on a fixed clock advances it at once.
  static void Sleep(std::chrono::milliseconds d);
};

}  // namespace platform
