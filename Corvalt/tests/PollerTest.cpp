// The poller on a set Clock: pause and resume from KeepAlive, a reload kept
// on, a poll asked to stop that starts nothing, and the watchdog over a
// connection that takes 90 seconds, which ends no process it did not start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "Corvalt/BackWorker.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/EngineProcesses.h"
#include "Corvalt/Poller.h"
#include "CvRunFixture.h"
#include "CvTestExtension.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"

extern char** environ;

namespace Corvalt {
namespace {

using platform::OleDate;

const OleDate kNow = OleDate::FromParts(2024, 6, 3, 12, 0, 0);

// A process of this user whose program is named QBW32.EXE, which the engine
// did not start.
class FakeQuickBooks {
 public:
  FakeQuickBooks() {
    auto program = platform::testing::TestDir() / "QBW32.EXE";
    std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::skip_existing);
    std::string path = program.string(), seconds = "60";
    char* argv[] = {path.data(), seconds.data(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  ~FakeQuickBooks() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

class PollerTest : public testing::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    platform::Clock::SetDate(kNow);
    testing::Seen() = {};
  }
  void AddDueExtensionTask(const std::string& name) {
    if (!config_->Extensions()->ItemExists("Ext")) AddExtension("Ext", testing::kTestExtension);
    auto t = AddTask(name, cvOperExtension);
    t->SetExtensionName("Ext");
    t->SetStartTime(kNow.AddDays(-1));
    t->SetRepeatUnits(cvRptDaily);
    t->SetRepeatInterval(1);
  }
  struct Heard {
    int polls = 0, paused = 0, resumed = 0, shutDown = 0, complete = 0;
    std::vector<std::string> errorExits;
    std::vector<platform::Clock::time_point> pollTimes;
  };
  // Runs the poller; `answer(poll, shutDown, pause, readConfig)` is the host.
  Heard Run(std::function<void(int, bool&, bool&, bool&)> answer) {
    Heard h;
    auto p = Poller::Create();
    poller_ = p;
    std::vector<platform::Connection> links;
    links.push_back(p->KeepAlive.Connect([&](bool& s, bool& pause, bool& r) {
      ++h.polls;
      h.pollTimes.push_back(platform::Clock::Now());
      answer(h.polls, s, pause, r);
      if (h.polls > 400) s = true;  // a test that went wrong still ends
    }));
    links.push_back(p->PausedEvent.Connect([&] { ++h.paused; }));
    links.push_back(p->Resumed.Connect([&] { ++h.resumed; }));
    links.push_back(p->ShutDownEvent.Connect([&] { ++h.shutDown; }));
    links.push_back(p->TaskEnded.Connect([&](std::string&, std::string& outcome) { h.complete += outcome == "Success"; }));
    links.push_back(p->ErrorExit.Connect([&](std::string& m) { h.errorExits.push_back(m); }));
    p->ExecuteBackground();
    return h;
  }
  std::shared_ptr<Poller> poller_;
};

TEST_F(PollerTest, PauseResumeAndAReloadKeptOn) {
  Save();  // nothing configured yet
  bool ranWhilePaused = false;
  Heard h = Run([&](int poll, bool& stop, bool& pause, bool& reload) {
    if (poll == 1) pause = true;
    if (poll == 2) reload = true;  // and never taken back
    if (poll == 3) {
      // Another program adds a due task while the engine is paused.
      AddDueExtensionTask("New");
      Save();
    }
    if (poll == 5) {
      ranWhilePaused = testing::Seen().runs > 0;
      pause = false;
    }
    if (poll > 5 && Status("New") && Status("New")->LastRunStatus() == "Success") stop = true;
  });
  EXPECT_EQ(h.paused, 1);
  EXPECT_EQ(h.resumed, 1);
  EXPECT_FALSE(ranWhilePaused);
  EXPECT_EQ(h.complete, 1);
  EXPECT_EQ(h.shutDown, 1);
  EXPECT_TRUE(h.errorExits.empty());
  EXPECT_EQ(testing::Seen().taskName, "New");
  EXPECT_TRUE(Logged("Corvalt:Poller", "Startup"));
  EXPECT_TRUE(Logged("Corvalt:Poller", "Shutdown"));
  // About twice a second, by the Clock.
  ASSERT_GE(h.pollTimes.size(), 2u);
  EXPECT_EQ(h.pollTimes[1] - h.pollTimes[0], std::chrono::milliseconds(500));
}

TEST_F(PollerTest, APollAskedToStopStartsNothing) {
  AddDueExtensionTask("Due");
  Save();
  Heard h = Run([](int, bool& stop, bool&, bool&) { stop = true; });
  EXPECT_EQ(h.polls, 1);
  EXPECT_EQ(h.shutDown, 1);
  EXPECT_FALSE(Status("Due"));
  EXPECT_FALSE(Logged("WorkTracker", "Run Task Due"));
  EXPECT_FALSE(poller_->TaskRunning());
}

TEST_F(PollerTest, TheWatchdogLogsASlowConnectionAndEndsNoProcessItDidNotStart) {
  Company();
  const std::string db = SyncDatabase();
  AddDatabase("Sync", db);
  {
    // Loaded once, so that the scheduled run is a refresh by the history.
    auto first = BackWorker::Create();
    first->SetQBFile(company_);
    first->SetDBConnectString(config_->Databases()->Item("Sync")->ConnectionString());
    first->SetOperation(cvOperPopulate);
    first->SetTables({"", "Customer"});
    int done = 0;
    auto link = first->WorkDone.Connect([&] { ++done; });
    first->ExecuteBackground();
    ASSERT_EQ(done, 1);
    platform::Clock::Advance(std::chrono::minutes(5));
  }
  auto t = AddTask("Refresh", cvOperRefresh, "Sync");
  t->SetTables({"", "Customer"});
  t->SetStartTime(kNow.AddDays(-1));
  t->SetRepeatUnits(cvRptDaily);
  t->SetRepeatInterval(1);
  config_->SetTraceRefresh(true);
  Save();
  QbSim::Fault slow;
  slow.atRequest = 1;
  slow.kind = QbSim::Fault::Kind::Delay;
  slow.delayMs = 90'000;
  QbSim::SetFaultPlan(company_, {slow});
  FakeQuickBooks other;

  Heard h = Run([](int poll, bool& stop, bool&, bool&) { stop = poll >= 2; });
  ASSERT_EQ(h.polls, 2);
  EXPECT_TRUE(Logged("Corvalt:Poller", "Timeout connecting to QuickBooks; no QuickBooks process of this engine to end",
                     platform::kComponentErrorBase));
  // The start, 60 seconds of waiting for the connection, 120 of pause.
  EXPECT_GE(h.pollTimes[1] - h.pollTimes[0], std::chrono::seconds(180));
  EXPECT_TRUE(other.Running());
  // The slow run itself still ends; its worker, on a thread of its own,
  // traced the refresh by the switch of the configuration this thread read.
  EXPECT_TRUE(poller_->StopTask(std::chrono::minutes(5)));
  EXPECT_TRUE(std::filesystem::exists(Engine().logFolder + "/RefreshCustomer.xml"));
}

TEST(EngineProcesses, OnlyRecordedProcessesAreEnded) {
  FakeQuickBooks recorded, notRecorded;
  RecordStartedProcess(recorded.Pid(), "QBW32.EXE");
  EXPECT_TRUE(HasStartedProcess("qbw32.exe"));
  EXPECT_EQ(EndStartedProcesses("qbw32.exe"), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(recorded.Pid(), &status, 0), recorded.Pid());
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(notRecorded.Running());
  EXPECT_FALSE(HasStartedProcess("qbw32.exe"));
  EXPECT_EQ(EndStartedProcesses("qbw32.exe"), 0);
}

}  // namespace
}  // namespace Corvalt
