// Ctrl-C and SIGTERM at many moments of a run (InterruptionCases.h), through
// the program on an SQLite sync database.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"

namespace dunmere_rt::testing {
namespace {

class InterruptionTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(InterruptionTest, ASignalAtAChosenMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtChosenMoments(company_, *this);
}

TEST_F(InterruptionTest, ASignalAfterTheLastTableEndsTheRunWithItsOwnStatus) {
  CheckInterruptsAfterTheLastTable(company_, *this);
}

// Before its first table, waiting for a database another program holds: the
// signal ends the wait and the run, which changed nothing.
TEST_F(InterruptionTest, ASignalWhileTheRunWaitsForTheDatabaseEndsItBeforeAnyTable) {
  platform::ado::testing::HeldByAnotherProgram other(db_, "BEGIN EXCLUSIVE");
  StartedProgram run = StartProgram({"/GETALL", db_}, "held");
  ASSERT_TRUE(run.Says(msg::DatabaseHeldWaiting(db_, 60), std::chrono::seconds(20))) << ReadWholeFile(run.errPath);
  run.Signal(SIGINT);
  ProcResult r = run.End(std::chrono::seconds(20));
  other.Release();
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("/GETALL was interrupted (SIGINT) before it began any table. Nothing was changed"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Count("history"), 0);
  EXPECT_EQ(Count("customer"), 0);
}

TEST_F(InterruptionTest, ASignalAtARandomMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtRandomMoments(company_, *this, 6);
}

}  // namespace
}  // namespace dunmere_rt::testing
