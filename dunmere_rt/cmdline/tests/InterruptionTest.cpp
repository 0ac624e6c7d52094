// Ctrl-C, SIGTERM and SIGHUP at many moments of a run (InterruptionCases.h), through
// the program on an SQLite sync database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"

namespace dunmere_rt::testing {
namespace {

class InterruptionTest : public ScenarioTest<AccessProgramTest> {};

// The program started with its standard output and errors on `terminal`, in
// a session of its own whose controlling terminal it becomes, as a login's
// shell runs it; or, without one, on the pipe end `pipeEnd`.
pid_t StartWritingTo(const std::vector<std::string>& args, const std::string& terminal, int pipeEnd) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (!terminal.empty()) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&fa, 1, terminal.c_str(), O_RDWR, 0);
  } else {
    posix_spawn_file_actions_adddup2(&fa, pipeEnd, 1);
  }
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<std::string> all{DUNMERE_RT_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = platform::testing::ProgramEnvironment({});
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, DUNMERE_RT_PROGRAM, &fa, &attr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return pid;
}

TEST_F(InterruptionTest, ASignalAtAChosenMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtChosenMoments(company_, *this);
}

TEST_F(InterruptionTest, ASignalAtTheStartsFirstMomentIsAnsweredAsOneBeforeAnyTable) {
  CheckSignalsAtTheStartsFirstMoment(*this);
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

// The terminal a run writes to closes in the middle of a table (the ssh
// session ended): the run gets SIGHUP and answers it as SIGTERM, exiting 129
// although its report cannot reach a terminal that is gone (EIO) or a pipe
// whose reader ended with it (EPIPE, where SIGPIPE would end the process);
// the database holds what the report told: the table it was in as before,
// each table whose history moved whole.
TEST_F(InterruptionTest, ARunWhoseTerminalClosesEndsAsOnSIGTERM) {
  ASSERT_EQ(RunProgram(Args("/GETALL")).status, 0);
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "a terminal that closed" : "a pipe whose reader ended");
    const auto args = Args("/GETALL");
    auto db = Open();
    SetBack(*db);
    const auto names = CountedRequests(company_, args);
    SetBack(*db);
    const HeldTables before = Held(*db);
    const int at = NthTableRequest(names, 10, 2);
    ASSERT_GT(at, 0);
    const std::string held = platform::ToLower(TableOfRequest(names[std::size_t(at) - 1]));
    QbSim::Fault hold;
    hold.atRequest = at;
    hold.kind = QbSim::Fault::Kind::Delay;
    hold.delayMs = 120000;
    QbSim::SetFaultPlan(company_, {hold});

    int ours = -1;  // the terminal's master, or the pipe's reading end
    StartedProgram p;
    if (terminal) {
      ours = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(ours, 0);
      ASSERT_EQ(::grantpt(ours), 0);
      ASSERT_EQ(::unlockpt(ours), 0);
      p.pid = StartWritingTo(args, ::ptsname(ours), -1);
    } else {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ours = ends[0];
      p.pid = StartWritingTo(args, "", ends[1]);
      ::close(ends[1]);
    }
    ASSERT_NE(p.pid, 0);
    AwaitRequest(company_, at, [&] { return p.Ended(); });
    EXPECT_FALSE(p.Ended()) << "the run ended before it was held";
    // The terminal closed: the system hangs it up and sends its session
    // SIGHUP. The pipe's reader ended: the shell's SIGHUP follows.
    ::close(ours);
    if (!terminal) p.Signal(SIGHUP);
    const ProcResult r = p.End();
    QbSim::ClearFaultPlan(company_);
    EXPECT_EQ(r.signal, 0) << "ended by a signal's default action";
    EXPECT_EQ(r.status, 129);

    const HeldTables after = Held(*db);
    EXPECT_EQ(after.at(held).history, before.at(held).history) << held;
    EXPECT_EQ(after.at(held).rows, before.at(held).rows) << held;
    std::set<std::string> moved;
    for (const auto& [name, was] : before)
      if (after.at(name).history != was.history) moved.insert(name);
    EXPECT_FALSE(moved.empty()) << "no table before " << held << " was stored";
    roworacle::Options o;
    o.loaded = moved;
    o.skip = {"companyactivity", "preferences"};
    EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *db, o)), "");
  }
}

// A run started under nohup keeps SIGHUP ignored: a closed terminal does not
// end it, and a later SIGTERM is the one it answers.
TEST_F(InterruptionTest, ARunThatIgnoresSIGHUPGoesOnWhenItComes) {
  ASSERT_EQ(RunProgram(Args("/GETALL")).status, 0);
  const auto args = Args("/GETALL");
  const int at = PlanPauseAt(company_, args, "InvoiceQueryRq", 1, 120000);
  ASSERT_GT(at, 0);
  struct sigaction ignore {}, was {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGHUP, &ignore, &was);
  StartedProgram p = StartProgram(args, "nohup");
  ::sigaction(SIGHUP, &was, nullptr);
  AwaitRequest(company_, at, [&] { return p.Ended(); });
  ASSERT_FALSE(p.Ended());
  // Sent first, a SIGHUP the run caught would be the signal it answers.
  p.Signal(SIGHUP);
  p.Signal(SIGTERM);
  const ProcResult r = p.End();
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_NE(r.err.find("/GETALL was interrupted (SIGTERM)"), std::string::npos) << r.err;
}

// SIGQUIT keeps its default action, the core dump its user asks for: the run
// answers it with no report, and what it had not committed is rolled back
// as after any end, so the next run converges.
TEST_F(InterruptionTest, SIGQUITEndsARunByItsDefaultAction) {
  const auto args = Args("/GETALL");
  const int at = PlanPauseAt(company_, args, "InvoiceQueryRq", 1, 120000);
  ASSERT_GT(at, 0);
  StartedProgram p = StartProgram(args, "quit");
  AwaitRequest(company_, at, [&] { return p.Ended(); });
  ASSERT_FALSE(p.Ended());
  p.Signal(SIGQUIT);
  const ProcResult r = p.End();
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.signal, SIGQUIT) << r.status << r.err;
  EXPECT_EQ(r.err.find("was interrupted"), std::string::npos) << r.err;
  ASSERT_EQ(RunProgram(Args("/REFRESHDATABASE")).status, 0);
  auto db = Open();
  roworacle::Options o;
  o.skip = {"companyactivity", "preferences"};
  EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *db, o)), "");
}

TEST_F(InterruptionTest, ASignalAtARandomMomentIsToldAsTheDatabaseHoldsIt) {
  CheckInterruptsAtRandomMoments(company_, *this, 6);
}

}  // namespace
}  // namespace dunmere_rt::testing
