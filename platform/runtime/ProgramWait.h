#pragma once
// A wait the program makes of its own accord, for a user's sake (time for
// QuickBooks to open a file). It goes through the Clock: on a fixed clock it
// moves the clock at once; on the real clock it sleeps, except in a program
// that a test runs as a separate process. That process's clock cannot be
// fixed (its loaders wait on real events), so the test sets
// KELVARO_TEST_SKIP_PROGRAM_WAITS=1 for it, and there the wait returns at
// once and the clock does not move. Without that exact setting every wait is
// kept. A delay a test asks of the simulated QuickBooks is a Clock::Sleep
// and stays real.
#include <chrono>

namespace platform {

inline constexpr const char* kSkipProgramWaitsVariable = "KELVARO_TEST_SKIP_PROGRAM_WAITS";

void ProgramWait(std::chrono::milliseconds d);

}  // namespace platform
