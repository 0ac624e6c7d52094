#include "platform/shell/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/runtime/ThreadContext.h"

using platform::shell::SingleInstance;

namespace {

// Waits (bounded) until the running instance's handler has run.
void RunQueueUntil(const std::function<bool()>& done) {
  auto queue = platform::ThreadContext::Current().Queue();
  for (int i = 0; i < 200 && !done(); ++i)
    queue->WaitAndRun(platform::Clock::Now() + std::chrono::milliseconds(20));
}

}  // namespace

TEST(SingleInstanceTest, SecondStartHandsItsRequestToTheRunningOne) {
  std::vector<std::string> received;
  SingleInstance first("DunmereRT");
  ASSERT_TRUE(first.TryAcquire([&](const std::string& r) { received.push_back(r); }));
  EXPECT_TRUE(first.IsRunningInstance());

  SingleInstance second("DunmereRT");
  EXPECT_FALSE(second.TryAcquire());
  // A line break in the request cannot split it into two.
  EXPECT_TRUE(second.SendToRunning("ACTIVATE /GETALL\nx"));
  RunQueueUntil([&] { return !received.empty(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "ACTIVATE /GETALL x");

  // Another program's name is another instance.
  SingleInstance other("CvBrowser");
  EXPECT_TRUE(other.TryAcquire());

  first.Release();
  EXPECT_FALSE(second.SendToRunning("ACTIVATE", std::chrono::milliseconds(200)));
  EXPECT_TRUE(second.TryAcquire());
}

TEST(SingleInstanceTest, FilesLeftByAnInstanceThatDiedDoNotBlockTheNextStart) {
  std::filesystem::create_directories(SingleInstance::RuntimeFolder());
  SingleInstance probe("DunmereRT");
  // A dead instance leaves its socket file; nobody listens and nobody holds the lock.
  { std::ofstream(probe.SocketPath()) << "stale"; }
  { std::ofstream(probe.LockPath()) << ""; }
  EXPECT_FALSE(probe.SendToRunning("ACTIVATE", std::chrono::milliseconds(200)));
  ASSERT_TRUE(probe.TryAcquire());
  SingleInstance later("DunmereRT");
  EXPECT_TRUE(later.SendToRunning("ACTIVATE"));

  // The folder is closed to other users.
  struct stat st {};
  ASSERT_EQ(::stat(SingleInstance::RuntimeFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}
