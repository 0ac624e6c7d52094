// Ctrl-C and SIGTERM at many moments of a run (InterruptionCases.h), through
// the program on an SQLite sync database.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/InterruptionCases.h"

namespace dunmere_rt::testing {
namespace {

class InterruptionTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(InterruptionTest, ASignalAtAChosenMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtChosenMoments(company_, *this);
}

TEST_F(InterruptionTest, ASignalAfterTheLastTableEndsTheRunWithItsOwnStatus) {
  CheckInterruptsAfterTheLastTable(company_, *this);
}

TEST_F(InterruptionTest, ASignalAtARandomMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtRandomMoments(company_, *this, 6);
}

}  // namespace
}  // namespace dunmere_rt::testing
