// The status file: statuses read back with their times, the reader's
// tolerance, two processes recording at once, and a writer killed part-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/CvTaskStatus.h"
#include "CvTestUtil.h"
#include "platform/runtime/Text.h"

namespace Corvalt {
namespace {

using testing::ReadFile;
using testing::WriteFile;

TEST(CvTaskStatuses, SaveThenLoadGivesTheSameStatusesAndTimes) {
  auto s = CvTaskStatuses::Create();
  // An absent file is not an error: Load returns 0 and the collection is empty.
  EXPECT_EQ(s->Load(), 0);  // no file yet
  EXPECT_EQ(s->Count(), 0u);
  auto a = s->Add("R&D");
  a->SetLastRunStatus("Failed: first\r\nsecond");
  a->SetLastRunTime(platform::OleDate::FromParts(2007, 3, 14, 2, 5, 9));
  // A date at midnight is written without a time, as "3/15/2007", while a time never set is
  // written as "12:00:00 AM" with no date.
  a->SetNextRunTime(platform::OleDate::FromParts(2007, 3, 15));
  s->Add("Never");
  EXPECT_EQ(s->Save(), 0);
  std::string text = ReadFile(Engine().statusPath);
  EXPECT_EQ(text,
            "<CorvaltStatus Version = \"1.0\"><TaskStatus Name = \"R&amp;D\"><LastRunStatus>Failed: first\r\n"
            "second</LastRunStatus><LastRunTime>3/14/2007 2:05:09 AM</LastRunTime><NextRunTime>3/15/2007"
            "</NextRunTime></TaskStatus><TaskStatus Name = \"Never\"><LastRunStatus></LastRunStatus><LastRunTime>"
            "12:00:00 AM</LastRunTime><NextRunTime>12:00:00 AM</NextRunTime></TaskStatus></CorvaltStatus>\r\n");

  auto back = CvTaskStatuses::Create();
  // Load replaces what the collection held, so this entry must be gone and the count is 2, not 3.
  back->Add("Dropped at load");
  EXPECT_EQ(back->Load(), 0);
  ASSERT_EQ(back->Count(), 2u);
  auto r = back->Item("r&d");
  ASSERT_TRUE(r);
  // The file holds CR LF, but an XML reader turns line ends into LF, so the text does not come
  // back byte for byte.
  EXPECT_EQ(r->LastRunStatus(), "Failed: first\nsecond");
  EXPECT_EQ(r->LastRunTime(), a->LastRunTime());
  EXPECT_EQ(r->NextRunTime(), a->NextRunTime());
  // "12:00:00 AM" in the file reads back as no time, which keeps "never ran" apart from a real
  // date.
  EXPECT_TRUE(back->Item("Never")->LastRunTime().IsNone());
  EXPECT_FALSE(back->Item("unknown"));
  // With two statuses position 3 is past the end, which gives an empty pointer and not an error.
  EXPECT_FALSE(back->Item(3));
  EXPECT_FALSE(back->ItemExists("unknown"));
}

TEST(CvTaskStatuses, TheReaderStopsWhereTheFileCannotBeRead) {
  // In order: a comment before the first status stops the reading; a name repeated in other case
  // ("A", "a") stops it, so B is not reached; element names do not matter and the name may stand
  // in Id or Name, but the unreadable time "soon" ends the reading after B is added, so C is lost;
  // an element left open gives nothing; an XML declaration gives nothing.
  struct Case {
    std::string file;
    std::vector<std::string> names;
  } cases[] = {
      {"<CorvaltStatus><!-- x --><TaskStatus Name=\"A\"/></CorvaltStatus>", {}},
      {"<CorvaltStatus><TaskStatus Name=\"A\"/><TaskStatus Name=\"a\"/><TaskStatus Name=\"B\"/></CorvaltStatus>", {"A"}},
      {"<S><X Id=\"A\"><LastRunTime>2007-03-14T02:05:09</LastRunTime></X><Y Name=\"B\"><NextRunTime>soon"
       "</NextRunTime></Y><Z Name=\"C\"/></S>",
       {"A", "B"}},
      {"<CorvaltStatus><TaskStatus Name=\"A\">", {}},
      {"<?xml version=\"1.0\"?><CorvaltStatus><TaskStatus Name=\"A\"/></CorvaltStatus>", {}},
  };
  for (auto& c : cases) {
    WriteFile(Engine().statusPath, c.file);
    auto s = CvTaskStatuses::Create();
    s->Add("Old");
    // Load returns 0 for these files too, so a caller cannot tell from the result that statuses
    // were left out. "Old" is dropped in each case.
    EXPECT_EQ(s->Load(), 0);
    std::vector<std::string> names;
    for (auto& st : *s) names.push_back(st->Name());
    EXPECT_EQ(names, c.names) << c.file;
  }
}

// Each process records 200 runs: a status of its own per run and one count
// both share. A lost change shows as a missing status or a short count.
void Record(const std::string& who, int runs) {
  for (int i = 0; i < runs; ++i) {
    // The count is read and written back within one Update. Loading and saving in separate steps
    // would let the other process's change fall in between and be overwritten.
    CvTaskStatuses::Create()->Update([&](CvTaskStatuses& s) {
      s.Add(who + "-" + platform::IntToText(i))->SetLastRunStatus("Success");
      auto count = s.Item("Count");
      if (!count) count = s.Add("Count");
      // The leading "0" makes the empty status of a new entry parse as 0, so the first run stores
      // 1; later "0" + "41" parses as 41 and stores 42.
      count->SetLastRunStatus(platform::IntToText(*platform::ParseInt("0" + count->LastRunStatus()) + 1));
    });
  }
}

TEST(CvTaskStatuses, TwoProcessesRecordingAtOnceLoseNothing) {
  Engine();
  constexpr int kRuns = 200;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int rc = 0;
    // An exception must not carry the child back into the test runner, so it becomes an exit code
    // that the parent checks.
    try {
      Record("child", kRuns);
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);
  }
  Record("parent", kRuns);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto s = CvTaskStatuses::Create();
  s->Load();
  // 200 statuses from each process and the shared "Count" make 401.
  EXPECT_EQ(s->Count(), 2u * kRuns + 1);
  EXPECT_EQ(s->Item("Count")->LastRunStatus(), platform::IntToText(2 * kRuns));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_TRUE(s->ItemExists("child-" + platform::IntToText(i)));
    EXPECT_TRUE(s->ItemExists("parent-" + platform::IntToText(i)));
  }
}

// A process that takes the lock again the moment it lets it go, for ever:
// another waits its turn and gets the lock every time, never refused.
TEST(CvTaskStatuses, AWriterTakingTheLockAgainAndAgainCannotStarveAnother) {
  Engine();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t hog = ::fork();
  ASSERT_GE(hog, 0);
  if (hog == 0) {
    for (bool first = true;; first = false) {
      try {
        FileLock held(Engine().statusPath);
        // The byte is sent while the lock is held, so the parent's first update already meets a
        // taken lock.
        if (first) (void)!::write(ready[1], "x", 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        // Keeps the lock for 300 microseconds without sleeping; `held` then goes out of scope and
        // the next turn of the loop takes the lock at once.
        while (std::chrono::steady_clock::now() < until) {
        }
      } catch (...) {
      }
    }
  }
  char c = 0;
  // Blocks until the child has the lock for the first time.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  int refused = 0;
  for (int i = 0; i < 100; ++i) {
    try {
      CvTaskStatuses::Create()->Update([&](CvTaskStatuses& st) { st.Add("run-" + platform::IntToText(i)); });
    } catch (const platform::ComponentError&) {
      // Update reports a lock it could not get as a ComponentError; counting these lets the loop
      // finish and the child be killed before the check.
      ++refused;
    }
  }
  ::kill(hog, SIGKILL);
  ::waitpid(hog, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(refused, 0);
  auto s = CvTaskStatuses::Create();
  s->Load();
  EXPECT_EQ(s->Count(), 100u);
}

TEST(CvTaskStatuses, AWriterKilledPartWayLeavesTheOldFileWhole) {
  auto s = CvTaskStatuses::Create();
  s->Add("Kept")->SetLastRunStatus("Success");
  s->Save();
  std::string before = ReadFile(Engine().statusPath);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The hook is set in the child's memory alone, so the parent's later Update runs without it.
    SetReplaceHookForTesting([] { ::raise(SIGKILL); });
    for (int i = 0; i < 500; ++i) s->Add("New" + platform::IntToText(i));
    s->Save();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Ending by a signal proves that the hook was reached; a save that ran through would have left
  // by _exit(0).
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(Engine().statusPath), before);
  // The next writer clears what the killed one left behind.
  auto dir = std::filesystem::path(Engine().statusPath).parent_path();
  auto temps = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string().find(".tmp") != std::string::npos;
    return n;
  };
  // The one temporary file shows that the child died after starting the new file and before it
  // took the old one's place.
  EXPECT_EQ(temps(), 1);
  CvTaskStatuses::Create()->Update([](CvTaskStatuses& st) { st.Item("Kept")->SetLastRunStatus("Running"); });
  EXPECT_EQ(temps(), 0);
}

}  // namespace
}  // namespace Corvalt
