// The host program as a process against a generated company: the exit
// statuses of "task NAME", and "run" refreshing a due task on its schedule
// and ending cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "CvRunFixture.h"
#include "CvTestUtil.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"

extern char** environ;

#ifdef CORVALT_HOST_PROGRAM

namespace Corvalt {
namespace {

class CorvaltHostTest : public testing::RunFixture {
 protected:
  pid_t Start(const std::vector<std::string>& args) {
    auto dir = platform::testing::TestDir();
    errPath_ = (dir / ("stderr-" + std::to_string(++runs_) + ".txt")).string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{CORVALT_HOST_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, CORVALT_HOST_PROGRAM, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }
  int Wait(pid_t pid) {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  int Run(const std::vector<std::string>& args) { return Wait(Start(args)); }
  std::string Err() { return testing::ReadFile(errPath_); }

  std::string errPath_;
  int runs_ = 0;
};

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
  EXPECT_NE(Err().find("CorvaltHost: Complete"), std::string::npos) << Err();
  EXPECT_EQ(Status("Now")->LastRunStatus(), "Success");
  EXPECT_EQ(Run({"task", "Nothing"}), 1);
  EXPECT_NE(Err().find("CorvaltHost: Error: Unknown Operation"), std::string::npos) << Err();
  EXPECT_EQ(Run({"task", "Elsewhere"}), 1);
  EXPECT_NE(Err().find("Database not configured"), std::string::npos) << Err();
  EXPECT_EQ(Run({"task", "Nobody"}), 1);
  EXPECT_EQ(Run({"task"}), 2);
  EXPECT_EQ(Run({"walk"}), 2);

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
  EXPECT_NE(Err().find("CorvaltHost: TaskComplete"), std::string::npos) << Err();
  EXPECT_NE(Err().find("CorvaltHost: ShutDown"), std::string::npos) << Err();
}

}  // namespace
}  // namespace Corvalt

#endif
