/*
 * Gives the time either from the system clock or, once Set has run, from a stored millisecond
 * count. Two atomics shared by all threads hold that state; Advance and Sleep move the count, and
 * UseReal drops back to the system clock.
 */
#include "platform/runtime/Clock.h"
#include "platform/runtime/ProgramWait.h"

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace platform {

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::int64_t> g_fixedMs{0};
}  // namespace

Clock::time_point Clock::Now() {
  if (g_fixed.load()) return time_point(std::chrono::milliseconds(g_fixedMs.load()));
  return std::chrono::system_clock::now();
}

OleDate Clock::NowDate() {
  return OleDate::FromTimeT(std::chrono::system_clock::to_time_t(Now()));
}

bool Clock::IsFixed() { return g_fixed.load(); }

void Clock::Set(time_point t) {
  // Stored before the flag, so a thread that finds the clock fixed does not read the count from
  // before this call.
  g_fixedMs.store(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
  g_fixed.store(true);
}

void Clock::SetDate(OleDate local) {
  Set(std::chrono::system_clock::from_time_t(local.ToTimeT()));
}

void Clock::Advance(std::chrono::milliseconds d) {
  // A running clock is first fixed at the present moment, so advancing it also stops it.
  if (!g_fixed.load()) Set(std::chrono::system_clock::now());
  g_fixedMs.fetch_add(d.count());
}

void Clock::UseReal() { g_fixed.store(false); }

void Clock::Sleep(std::chrono::milliseconds d) {
  if (g_fixed.load()) {
    g_fixedMs.fetch_add(d.count());
    return;
  }
  std::this_thread::sleep_for(d);
}

void ProgramWait(std::chrono::milliseconds d) {
  if (!g_fixed.load()) {
    // Read at every wait, not once: a test may set or clear it between runs.
    const char* skip = std::getenv(kSkipProgramWaitsVariable);
    // Just the exact text "1" skips the wait. A fixed clock never gets here, so its time still
    // moves by d.
    if (skip && std::string_view(skip) == "1") return;
  }
  Clock::Sleep(d);
}

}  // namespace platform
