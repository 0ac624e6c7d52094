// Ctrl-C, SIGTERM and SIGHUP at many moments of a run (InterruptionCases.h), through
// the program on the live MariaDB.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class InterruptionServer : public ScenarioTest<ServerProgramTest> {
 protected:
  InterruptionServer() : ScenarioTest("kelvaro_interrupt_") {}
};

TEST_F(InterruptionServer, ASignalAtAChosenMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtChosenMoments(company_, *this);
}

TEST_F(InterruptionServer, ASignalAtTheStartsFirstMomentIsAnsweredAsOneBeforeAnyTable) {
  CheckSignalsAtTheStartsFirstMoment(*this);
}

TEST_F(InterruptionServer, ASignalAfterTheLastTableEndsTheRunWithItsOwnStatus) {
  CheckInterruptsAfterTheLastTable(company_, *this);
}

TEST_F(InterruptionServer, ASignalAtARandomMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtRandomMoments(company_, *this, 4);
}

}  // namespace
}  // namespace dunmere_rt::testing
