#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "Pavimo60/session/LogFile.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/testing/TestEnv.h"

using namespace Pavimo60;
namespace fs = std::filesystem;

namespace {
std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Fill(const fs::path& p, std::size_t bytes) {
  std::ofstream(p, std::ios::binary) << std::string(bytes, 'f');
}

// A line of status 0 and no source takes 25 bytes plus its description.
std::string DescriptionForLine(std::size_t lineBytes) { return std::string(lineBytes - 25, 'd'); }

std::shared_ptr<LogFile> LogAt(const fs::path& p, std::int16_t maxKB) {
  auto log = LogFile::Create();
  log->SetMaxKB(maxKB);
  log->SetLogPath(p.string());
  return log;
}

platform::ErrNum RaisedBy(auto fn) {
  try {
    fn();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}
}  // namespace

TEST(LogFile, LineFormat) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2006, 3, 7, 14, 5, 9));
  auto file = platform::testing::TestDir() / "PavimoDB.Log";
  auto log = LogFile::Create();
  EXPECT_EQ(log->MaxKB(), 100);
  log->SetSource("ModAccess");
  log->SetLogPath(file.string());
  log->LogEntry(-2147220504, "x");
  log->SetSource("");
  log->LogEntry(91, "ERROR: two\tparts\r\nsecond line");
  EXPECT_EQ(Contents(file),
            "2006-03-07 14:05:09\t-2147220504\tModAccess\tx\r\n"
            "2006-03-07 14:05:09\t91\t\tERROR: two\tparts\r\nsecond line\r\n");
  EXPECT_TRUE(log->Clear().IsEmpty());
  EXPECT_EQ(Contents(file), "");
}

TEST(LogFile, SettingThePathMakesFoldersAndAnOwnerOnlyFile) {
  auto root = platform::testing::TestDir();
  // Stored paths may use backslashes.
  std::string path = root.string() + "\\A\\B\\C\\x.log";
  auto log = LogFile::Create();
  log->SetLogPath(path);
  EXPECT_EQ(log->LogPath(), path);
  auto file = root / "A" / "B" / "C" / "x.log";
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  log->LogEntry(0, "kept");
  auto again = LogFile::Create();
  again->SetLogPath(path);
  EXPECT_NE(Contents(file).find("kept"), std::string::npos);

  // Refusals leave the old path in place.
  EXPECT_EQ(RaisedBy([&] { log->SetLogPath(""); }), platform::vb::kSubscriptOutOfRange);
  EXPECT_EQ(RaisedBy([&] { log->SetLogPath("x.log"); }), platform::vb::kSubscriptOutOfRange);
  std::ofstream(root / "blocker") << "a file, not a folder";
  EXPECT_EQ(RaisedBy([&] { log->SetLogPath((root / "blocker" / "x.log").string()); }),
            platform::vb::kPathNotFound);
  EXPECT_EQ(log->LogPath(), path);
}

TEST(LogFile, WithoutAPathNothingHappens) {
  // Made first: the first library object of a thread starts the library,
  // which makes the thread's database log in the data folder.
  auto log = LogFile::Create();
  auto before = fs::directory_iterator(platform::testing::TestDir());
  std::size_t entries = std::distance(before, fs::directory_iterator());
  EXPECT_NO_THROW(log->LogEntry(0, "nowhere"));
  EXPECT_NO_THROW(log->Clear());
  auto after = fs::directory_iterator(platform::testing::TestDir());
  EXPECT_EQ(std::size_t(std::distance(after, fs::directory_iterator())), entries);
}

TEST(LogFile, RollsOverPastTheLimitIntoTheOldCopy) {
  auto file = platform::testing::TestDir() / "x.log";
  fs::path old = file.string() + "-old";
  struct Case {
    std::int16_t maxKB;
    std::size_t before, entry;
    bool rolls;
  } cases[] = {
      {1, 990, 30, true},   // 1020 bytes: past 1000
      {1, 970, 30, false},  // exactly 1000 bytes: not past
      {0, 0, 30, true},     // no limit left: every entry rolls
      {-5, 0, 30, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxKB) + "/" + std::to_string(c.before));
    fs::remove(old);
    Fill(old, 7);  // an older copy, replaced by a roll-over
    Fill(file, c.before);
    auto log = LogAt(file, c.maxKB);
    log->LogEntry(0, DescriptionForLine(c.entry));
    if (c.rolls) {
      EXPECT_FALSE(fs::exists(file));
      EXPECT_EQ(fs::file_size(old), c.before + c.entry);
      // The next entry starts a new file that holds only itself.
      log->SetMaxKB(1);
      log->LogEntry(0, "next");
      EXPECT_EQ(fs::file_size(file), 29u);
    } else {
      EXPECT_EQ(fs::file_size(file), c.before + c.entry);
      EXPECT_EQ(fs::file_size(old), 7u);
    }
  }
}

namespace {
// Writes `count` entries through a log object of its own.
void WriteEntries(const fs::path& file, std::int16_t maxKB, const std::string& who, int count) {
  auto log = LogAt(file, maxKB);
  log->SetSource(who);
  for (int i = 0; i < count; ++i) log->LogEntry(i, "entry " + std::to_string(i) + " of " + who);
}

// Every line of both files, each checked to be one whole entry.
int CountWholeLines(const fs::path& file) {
  int lines = 0;
  for (auto p : {file, fs::path(file.string() + "-old")}) {
    std::string text = Contents(p);
    auto parts = platform::Split(text, "\r\n");
    for (auto& line : parts) {
      if (line.empty()) continue;
      auto fields = platform::Split(line, "\t");
      EXPECT_EQ(fields.size(), 4u) << line;
      if (fields.size() == 4) {
        EXPECT_EQ(fields[3], "entry " + fields[1] + " of " + fields[2]) << line;
      }
      ++lines;
    }
  }
  return lines;
}
}  // namespace

TEST(LogFile, ConcurrentWritersLoseNoLineAndRollOverOnce) {
  auto file = platform::testing::TestDir() / "shared.log";
  constexpr int kProcesses = 2, kThreads = 4, kEntries = 300;
  // About 54 bytes a line, 1800 lines: about 97000 bytes, so the 60 KB limit is
  // crossed once. A second roll-over would replace the copy and lose lines.
  constexpr std::int16_t kMaxKB = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t c = ::fork();
    ASSERT_GE(c, 0);
    if (c == 0) {
      WriteEntries(file, kMaxKB, "process" + std::to_string(p), kEntries);
      ::_exit(0);
    }
    children.push_back(c);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&file, t] {
      WriteEntries(file, kMaxKB, "thread" + std::to_string(t), kEntries);
      platform::ThreadContext::EndCurrent();
    });
  for (auto& t : threads) t.join();
  for (pid_t c : children) {
    int wstatus = 0;
    ASSERT_EQ(::waitpid(c, &wstatus, 0), c);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  }
  EXPECT_TRUE(fs::exists(fs::path(file.string() + "-old")));
  EXPECT_EQ(CountWholeLines(file), (kProcesses + kThreads) * kEntries);
}
