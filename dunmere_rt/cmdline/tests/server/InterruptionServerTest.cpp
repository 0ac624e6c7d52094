// Ctrl-C, SIGTERM and SIGHUP at many moments of a run (InterruptionCases.h), through
// the program on the live MariaDB.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/OtherServerSession.h"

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

// The refresh's pass writes the history rows that waited for it once its
// fetches are written, after every table's own transaction. Another
// program's locks on the history's rows hold the first of those writes (the
// pass's fetches go to other tables), and a signal comes while it waits: the
// tables whose rows waited are told as the database holds them, while the
// other program holds its locks and again once it has let go and the run's
// sessions are gone from the server. A row counted stored before it was
// written was told done with its history unchanged, and the server, which
// ran the dead run's statement once the locks came free, stored it after the
// run had ended.
TEST_F(InterruptionServer, ASignalWhileThePassWaitsToWriteAHistoryRowIsToldAsTheDatabaseHoldsIt) {
  ASSERT_EQ(RunProgram(Args("/GETALL")).status, 0);
  const auto args = Args("/REFRESHDATABASE");
  auto db = Open();
  SetBack(*db);
  const int at = FirstPassRequest(CountedRequests(company_, args));
  ASSERT_GT(at, 0);
  SetBack(*db);  // the counting run refreshed every table
  const HeldTables before = Held(*db);
  QbSim::Fault pause;
  pause.atRequest = at;
  pause.kind = QbSim::Fault::Kind::Delay;
  pause.delayMs = 3000;
  QbSim::SetFaultPlan(company_, {pause});
  const int bound = 30;
  StartedProgram run = StartProgram(
      args, "pass-history", {std::string(platform::ado::kLockWaitBoundVariable) + "=" + platform::IntToText(bound)});
  AwaitRequest(company_, at, [&] { return run.Ended(); });
  auto other = std::make_unique<platform::ado::testing::OtherServerSession>(Stored());
  other->Run("START TRANSACTION");
  other->Run("SELECT * FROM history FOR UPDATE");
  ASSERT_TRUE(run.Says(msg::DatabaseHeldWaiting(name_, bound), std::chrono::seconds(20)))
      << ReadWholeFile(run.errPath);
  run.Signal(SIGTERM);
  const ProcResult r = run.End();
  QbSim::ClearFaultPlan(company_);
  {
    SCOPED_TRACE("the other program still holding its locks");
    const auto lines = ExpectReportIsTheDatabase(company_, *db, before, r, true, SIGTERM);
    EXPECT_EQ(dunmere_rt::testing::Count(lines, "not run"), 0) << r.out;
    EXPECT_GE(dunmere_rt::testing::Count(lines, "interrupted"), 1)
        << "the tables whose history rows waited for the pass\n" << r.out;
  }
  other.reset();
  // Until the server has ended the run's sessions, whatever they still ran.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND ID <> CONNECTION_ID()",
             db->shared_from_this(), platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1,
             {platform::Variant(name_)});
    if (rs->Fields().Item(0L).Value().ToLong() == 0) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run's sessions are still on the server";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SCOPED_TRACE("the other program gone");
  ExpectReportIsTheDatabase(company_, *db, before, r, true, SIGTERM);
}

TEST_F(InterruptionServer, ASignalAtARandomMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtRandomMoments(company_, *this, 4);
}

}  // namespace
}  // namespace dunmere_rt::testing
