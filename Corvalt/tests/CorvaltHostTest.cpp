// The host program as a process against a generated company: the exit
// statuses of "task NAME"; "run" refreshing a due task on its schedule and
// ending cleanly on SIGTERM; a broken configuration told once with the last
// good one kept; an unreadable status file set aside and written anew; a
// stop during a run and a stop that outlives its wait, each run again at the
// next start; pause and resume; a refusal told once.
//
// The host is another process with a clock of its own, so these tests wait
// for what it writes (its journal, its status file) in real time, a few
// polls at most.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Corvalt/CvEngine.h"
#include "CvRunFixture.h"
#include "CvTestUtil.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"

extern char** environ;

#ifdef CORVALT_HOST_PROGRAM

namespace Corvalt {
namespace {

class CorvaltHostTest : public testing::RunFixture {
 protected:
  // `folder`: the working folder of the host, when not the test's own.
  pid_t Start(const std::vector<std::string>& args, const std::string& program = CORVALT_HOST_PROGRAM,
              const std::string& folder = {}) {
    auto dir = platform::testing::TestDir();
    errPath_ = (dir / ("stderr-" + std::to_string(++runs_) + ".txt")).string();
    const pid_t pid = platform::testing::StartProcess(program, args, "/dev/null", "/dev/null", errPath_, folder);
    EXPECT_NE(pid, 0);
    return pid;
  }
  int Wait(pid_t pid) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  int Run(const std::vector<std::string>& args) { return Wait(Start(args)); }
  std::string Err() { return testing::ReadFile(errPath_); }
  bool Said(const std::string& text) { return Err().find(text) != std::string::npos; }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Entries of the engine log whose text begins with `prefix`.
  std::size_t LogCount(const std::string& prefix) {
    std::size_t n = 0;
    for (auto& l : LogLines())
      if (auto tab = l.find('\t', l.find('\t') + 1); tab != std::string::npos && l.compare(tab + 1, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  // Waits, in real time, until `done` holds; false after `limit`.
  template <class F>
  bool WaitUntil(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  std::string StatusText(const std::string& task) {
    auto s = Status(task);
    return s ? s->LastRunStatus() : std::string();
  }
  // Ends a host with SIGTERM and gives its exit status.
  int Stop(pid_t host) {
    ::kill(host, SIGTERM);
    return Wait(host);
  }
  // An hourly task over the sync database, due now.
  std::shared_ptr<CvTask> Hourly(const std::string& name, std::int32_t operation, std::vector<std::string> tables) {
    auto t = AddTask(name, operation, "Sync");
    t->SetTables(std::move(tables));
    t->SetStartTime(platform::Clock::NowDate().AddDays(-1));
    t->SetRepeatUnits(cvRptHours);
    t->SetRepeatInterval(1);
    return t;
  }
  void Due(const std::string& task, const std::string& status) {
    CvTaskStatuses::Create()->Update([&](CvTaskStatuses& all) {
      auto s = all.Item(std::string_view(task));
      if (!s) s = all.Add(task);
      s->SetLastRunStatus(status);
      s->SetNextRunTime(platform::Clock::NowDate().AddSeconds(-60));
    });
  }

  std::string errPath_;
  int runs_ = 0;
};

#if defined(CORVALT_SAMPLE_CONFIG) && defined(CORVALT_SAMPLE_EXTENSION)
// The README's sample configuration, laid out by hand over several lines,
// put in place as the README does it (samples/install-config), as a user
// sets the engine up: every task of it runs through the host from another
// working folder (a systemd unit starts it in the home folder), the
// extension loaded from the folder beside the program.
TEST_F(CorvaltHostTest, TheSampleConfigurationRunsEveryTask) {
  namespace fs = std::filesystem;
  Company();
  const fs::path files = platform::testing::MakeTempDir("generated");
  fs::create_symlink(company_, files / "sample.qbw");
  fs::create_symlink(SyncDatabase(), files / "sync.mdb");
  const std::string db = (files / "sync.mdb").string();
  fs::remove(Config()->ConfigPath());
  auto installed = platform::testing::RunProcess(
      "/bin/bash", {(platform::testing::SourceDir() / "samples/install-config").string(), files.string()},
      platform::testing::RunOptions{});
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, Config()->ConfigPath() + "\n");
  EXPECT_EQ(testing::ReadFile(Config()->ConfigPath()).find(">samples/"), std::string::npos) << "no relative path";
  auto read = CvConfig::Create();
  read->Load();
  ASSERT_EQ(read->Tasks()->Count(), 4) << "the file reads whole";
  EXPECT_EQ(read->Extensions()->Count(), 1);
  EXPECT_EQ(read->Tasks()->Item("Hourly refresh")->RepeatUnits(), cvRptHours);

  const fs::path bin = platform::testing::TestDir() / "bin";
  fs::create_directories(bin / "extensions");
  fs::permissions(bin / "extensions", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  fs::copy_file(CORVALT_HOST_PROGRAM, bin / "CorvaltHost");
  const std::string host = (bin / "CorvaltHost").string();
  // The extension's library not installed yet: its task fails saying where the engine looks.
  EXPECT_EQ(Wait(Start({"task", "Row counts"}, host, "/")), 1) << Err();
  EXPECT_TRUE(Said("CorvaltHost: task Row counts: Failed: Could not create object: Kelvaro.RowCount: no extension "
                   "library loaded registers it; the engine loads extension libraries from " +
                   (bin / "extensions").string()))
      << Err();
  fs::copy_file(CORVALT_SAMPLE_EXTENSION, bin / "extensions" / fs::path(CORVALT_SAMPLE_EXTENSION).filename());
  for (const char* task : {"Nightly load", "Hourly refresh", "Profit and loss", "Row counts"}) {
    SCOPED_TRACE(task);
    EXPECT_EQ(Wait(Start({"task", task}, host, "/")), 0) << Err();
    EXPECT_TRUE(Said(std::string("CorvaltHost: task ") + task + ": Success\n")) << Err();
    EXPECT_EQ(StatusText(task), "Success");
  }
  const long customers = Rows(db, "SELECT COUNT(*) FROM customer");
  EXPECT_GT(customers, 0);
  EXPECT_GT(Rows(db, "SELECT COUNT(*) FROM invoice"), 0);
  EXPECT_GT(Rows(db, "SELECT COUNT(*) FROM profitandloss"), 3);
  const std::string counted = testing::ReadFile(Engine().logFolder + "/Row counts.Log");
  EXPECT_NE(counted.find("customer: " + platform::IntToText(customers) + " rows"), std::string::npos) << counted;
}
#endif

// A second host on a configuration another host runs would run every due
// task twice: it is refused, naming the first; one on a configuration of its
// own starts. A configuration with no task is told once, not at every poll.
TEST_F(CorvaltHostTest, OneHostRunsAConfigurationAndAnEmptyOneIsTold) {
  pid_t first = Start({"run"});
  const std::string firstErr = errPath_;
  ASSERT_TRUE(WaitUntil([&] { return testing::ReadFile(firstErr).find("Startup") != std::string::npos; }));
  EXPECT_EQ(Run({"run"}), 1);
  EXPECT_TRUE(Said("CorvaltHost: another CorvaltHost (process " + std::to_string(first) + ") runs the configuration " +
                   Config()->ConfigPath() + "; this one does not start."))
      << Err();
  EXPECT_FALSE(Said("Startup")) << Err();

  // Another configuration is another engine's.
  const std::string other = platform::testing::MakeTempDir("other-root").string();
  const char* root = std::getenv("KELVARO_ROOT");
  const std::string mine = root ? root : "";
  ::setenv("KELVARO_ROOT", other.c_str(), 1);
  pid_t second = Start({"run"});
  ::setenv("KELVARO_ROOT", mine.c_str(), 1);
  ASSERT_TRUE(WaitUntil([&] { return Said("Startup"); })) << Err();
  EXPECT_EQ(Stop(second), 0) << Err();

  // The first one's configuration holds no task: told once over its polls.
  const std::string empty = "holds no task: nothing runs until tasks are added to it and it is read again.";
  ASSERT_TRUE(WaitUntil([&] { return testing::ReadFile(firstErr).find(empty) != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a few more polls
  EXPECT_EQ(Stop(first), 0);
  EXPECT_EQ(Count(testing::ReadFile(firstErr), empty), 1u) << testing::ReadFile(firstErr);
}

TEST_F(CorvaltHostTest, TaskRunsOneTaskAndRunKeepsTheSchedule) {
  Company();
  AddDatabase("Sync", SyncDatabase());
  AddTask("Now", cvOperRefresh, "Sync")->SetTables({"", "Customer"});
  AddTask("Nothing", 0)->SetQBFile("");
  AddTask("Elsewhere", cvOperRefresh, "Missing");
  auto scheduled = AddTask("Scheduled", cvOperRefresh, "Sync");
  scheduled->SetTables({"", "Invoice"});
  scheduled->SetStartTime(platform::Clock::NowDate().AddDays(-1));
  scheduled->SetRepeatUnits(cvRptHours);
  scheduled->SetRepeatInterval(1);
  Save();

  EXPECT_EQ(Run({"task", "Now"}), 0) << Err();
  // The outcome in the journal's words, as the scheduled mode gives it.
  EXPECT_TRUE(Said("CorvaltHost: task Now: started\n")) << Err();
  EXPECT_TRUE(Said("CorvaltHost: task Now: Success\n")) << Err();
  EXPECT_EQ(Status("Now")->LastRunStatus(), "Success");
  EXPECT_EQ(Run({"task", "Nothing"}), 1);
  EXPECT_TRUE(Said("CorvaltHost: task Nothing: Failed: Unknown Operation")) << Err();
  EXPECT_FALSE(Said("CorvaltHost: Error: ")) << "told once";
  EXPECT_EQ(Run({"task", "Elsewhere"}), 1);
  EXPECT_TRUE(Said("CorvaltHost: task Elsewhere: not started: Database not configured: the task names the database "
                   "\"Missing\", which is not among the Databases of " + Config()->ConfigPath()))
      << Err();
  EXPECT_EQ(Run({"task", "Nobody"}), 1);
  EXPECT_TRUE(Said("Error: Invalid procedure call or argument: no task named Nobody in " + Config()->ConfigPath()))
      << Err();
  EXPECT_EQ(Run({"task"}), 2);
  EXPECT_EQ(Run({"walk"}), 2);
  EXPECT_EQ(Run({"run", "--stop-wait", "soon"}), 2);

  pid_t host = Start({"run"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::shared_ptr<CvTaskStatus> status;
  while (std::chrono::steady_clock::now() < deadline) {
    status = Status("Scheduled");
    if (status && status->LastRunStatus() != "Running") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(status) << Err();
  EXPECT_EQ(status->LastRunStatus(), "Success") << Err();
  ::kill(host, SIGTERM);
  EXPECT_EQ(Wait(host), 0) << Err();
  EXPECT_TRUE(Said("CorvaltHost: task Scheduled: started\n")) << Err();
  EXPECT_TRUE(Said("CorvaltHost: task Scheduled: Success\n")) << Err();
  EXPECT_TRUE(Said("CorvaltHost: ShutDown")) << Err();
}

TEST_F(CorvaltHostTest, ABrokenConfigurationIsToldOnceAndTheLastGoodOneKept) {
  Company();
  AddDatabase("Sync", SyncDatabase());
  Hourly("Hourly", cvOperRefresh, {"", "Customer"});
  Save();
  const std::string path = Config()->ConfigPath();
  const std::string good = testing::ReadFile(path);
  std::string broken = good;
  const std::string op = "<Operation>2</Operation>";
  ASSERT_NE(broken.find(op), std::string::npos);
  broken.replace(broken.find(op), op.size(), "<Operation>two</Operation>");
  testing::WriteFile(path, broken);
  const std::string fault =
      "The configuration file " + path + " was read only in part: in Tasks: Task \"Hourly\": element Operation (\"two\"): Type mismatch";

  // One task at once: the fault is the error, and the task does not run.
  EXPECT_EQ(Run({"task", "Hourly"}), 1);
  EXPECT_TRUE(Said("Error: " + fault)) << Err();
  EXPECT_EQ(StatusText("Hourly"), "");

  // At start-up: told once, on the journal and in the log, also when a
  // SIGHUP reads the same file again; nothing runs.
  pid_t host = Start({"run"});
  ASSERT_TRUE(WaitUntil([&] { return Said(fault + " No task runs until the file is mended and read again."); })) << Err();
  ::kill(host, SIGHUP);
  ASSERT_TRUE(WaitUntil([&] { return Said("SIGHUP"); })) << Err();
  // Mended, and read again at the next SIGHUP: the task runs.
  testing::WriteFile(path, good);
  ::kill(host, SIGHUP);
  ASSERT_TRUE(WaitUntil([&] { return StatusText("Hourly") == "Success"; })) << Err();
  EXPECT_EQ(Count(Err(), fault), 1u) << Err();
  EXPECT_TRUE(Said("The configuration file " + path + " reads whole again.")) << Err();

  // Broken again on a SIGHUP: the configuration read before stays in use,
  // so the task runs again when it falls due.
  testing::WriteFile(path, broken);
  ::kill(host, SIGHUP);
  ASSERT_TRUE(WaitUntil([&] { return Said(fault + " The configuration read before stays in use."); })) << Err();
  Due("Hourly", "Made due");
  ASSERT_TRUE(WaitUntil([&] { return StatusText("Hourly") == "Success"; })) << Err();
  EXPECT_EQ(Stop(host), 0) << Err();
  EXPECT_EQ(Count(Err(), "CorvaltHost: task Hourly: Success"), 2u) << Err();
  EXPECT_EQ(LogCount("LoadConfig Error: " + fault), 3u);  // the task run, the start, the second break
}

TEST_F(CorvaltHostTest, AnUnreadableStatusFileIsSetAsideAndWrittenAnew) {
  Company();
  AddDatabase("Sync", SyncDatabase());
  Hourly("Hourly", cvOperRefresh, {"", "Customer"});
  Save();
  const std::string path = Engine().statusPath;
  const std::string bad =
      "<CorvaltStatus Version = \"1.0\"><TaskStatus Name = \"Kept\"><LastRunStatus>Success</LastRunStatus>"
      "</TaskStatus><TaskStatus Name = \"Hourly\"><NextRunTime>soon</NextRunTime></TaskStatus></CorvaltStatus>\r\n";
  testing::WriteFile(path, bad);
  pid_t host = Start({"run"});
  ASSERT_TRUE(WaitUntil([&] { return StatusText("Hourly") == "Success"; })) << Err();
  EXPECT_EQ(Stop(host), 0) << Err();
  EXPECT_EQ(testing::ReadFile(path + ".bad"), bad);
  EXPECT_EQ(StatusText("Kept"), "Success");  // what was read before the fault
  const std::string told = "The status file " + path + " could not be read (TaskStatus \"Hourly\": element NextRunTime";
  EXPECT_EQ(Count(Err(), told), 1u) << Err();
  EXPECT_EQ(LogCount(told), 1u);
  EXPECT_EQ(LogCount("Run Task Hourly"), 1u);
}

TEST_F(CorvaltHostTest, AStoppedRunRunsAgainAtTheNextStart) {
  Company();
  AddDatabase("Sync", SyncDatabase());
  Hourly("Load", cvOperPopulate, {"", "Account", "Customer", "Vendor", "Employee", "ItemService", "Invoice", "Bill"});
  Save();
  auto slowFirstRequest = [&](int ms) {
    QbSim::Fault slow;
    slow.atRequest = 1;
    slow.kind = QbSim::Fault::Kind::Delay;
    slow.delayMs = ms;
    QbSim::SetFaultPlan(company_, {slow});
  };
  auto running = [&] { return StatusText("Load") == "Running"; };

  // A stop while the run waits for QuickBooks: canceled at its next table,
  // and its next run time stays, so it is due again at once.
  slowFirstRequest(1500);
  pid_t host = Start({"run"});
  ASSERT_TRUE(WaitUntil(running)) << Err();
  EXPECT_EQ(Stop(host), 0) << Err();
  EXPECT_EQ(StatusText("Load"), "Canceled") << Err();
  EXPECT_TRUE(Status("Load")->NextRunTime().IsNone());
  EXPECT_TRUE(Said("CorvaltHost: task Load: Canceled\n")) << Err();

  // A run that does not end within the stop's wait: recorded as
  // interrupted, and the host fails.
  slowFirstRequest(60'000);
  host = Start({"run", "--stop-wait", "1"});
  ASSERT_TRUE(WaitUntil(running)) << Err();
  EXPECT_EQ(Stop(host), 1) << Err();
  EXPECT_EQ(StatusText("Load"), "Interrupted") << Err();
  EXPECT_TRUE(Status("Load")->NextRunTime().IsNone());
  EXPECT_TRUE(Said("CorvaltHost: task Load: Interrupted: it did not end within 1 s of the stop")) << Err();

  // The next start runs it again, to the end.
  QbSim::ClearFaultPlan(company_);
  host = Start({"run"});
  ASSERT_TRUE(WaitUntil([&] { return StatusText("Load") == "Success"; })) << Err();
  EXPECT_EQ(Stop(host), 0) << Err();
}

TEST_F(CorvaltHostTest, PauseAndResumeAndARefusalToldOnce) {
  Company();
  AddDatabase("Sync", SyncDatabase());
  Hourly("Elsewhere", cvOperRefresh, {"", "Customer"})->SetDatabaseName("Missing");
  Hourly("Later", cvOperRefresh, {"", "Customer"})->SetStartTime(platform::Clock::NowDate().AddDays(1));
  Save();
  pid_t host = Start({"run"});
  const std::string refusal = "CorvaltHost: task Elsewhere: not started: Database not configured";
  ASSERT_TRUE(WaitUntil([&] { return Said(refusal); })) << Err();
  // The refused task is due at every poll; a few polls later it is still
  // told once, and tried once.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Count(Err(), refusal), 1u) << Err();
  EXPECT_EQ(LogCount("Run Task Elsewhere"), 1u);

  ::kill(host, SIGUSR1);
  ASSERT_TRUE(WaitUntil([&] { return Said("CorvaltHost: Paused"); })) << Err();
  Due("Later", "");
  // Paused: a few polls pass, and the due task waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(StatusText("Later"), "");
  ::kill(host, SIGUSR2);
  ASSERT_TRUE(WaitUntil([&] { return StatusText("Later") == "Success"; })) << Err();
  EXPECT_EQ(Stop(host), 0) << Err();
  std::string err = Err();
  EXPECT_LT(err.find("CorvaltHost: Resumed"), err.find("CorvaltHost: task Later: started")) << err;
  EXPECT_EQ(Count(err, refusal), 1u) << err;
}

// The unit file shipped beside the host, as systemd reads it, with the host
// where the unit expects it.
TEST_F(CorvaltHostTest, TheUnitFileVerifies) {
  const char* tool = "/usr/bin/systemd-analyze";
  if (::access(tool, X_OK) != 0) GTEST_SKIP() << "systemd-analyze is not installed";
  auto dir = platform::testing::MakeTempDir("unit");
  std::filesystem::create_directories(dir / "home/.local/bin");
  std::filesystem::create_directories(dir / "run");
  std::filesystem::create_symlink(CORVALT_HOST_PROGRAM, dir / "home/.local/bin/CorvaltHost");
  std::filesystem::copy_file(platform::testing::SourceDir() / "Corvalt/host/corvalt.service", dir / "corvalt.service");
  std::vector<std::string> env{"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
                               "PATH=/usr/bin:/bin"};
  std::vector<std::string> args{tool, "--user", "verify", (dir / "corvalt.service").string()};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  errPath_ = (dir / "verify.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, tool, &fa, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
  EXPECT_EQ(Wait(pid), 0) << Err();
  EXPECT_EQ(Err(), "");
}

}  // namespace
}  // namespace Corvalt

#endif
