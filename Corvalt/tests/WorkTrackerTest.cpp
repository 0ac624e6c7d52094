// The scheduler on a set Clock: the due rule, the rotation, the next run
// time by each repeat unit, the refusals and their status texts, one task
// at a time, and a failure after the start that leaves it idle.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/WorkTracker.h"
#include "CvRunFixture.h"
#include "CvTestExtension.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ThreadContext.h"

namespace Corvalt {
namespace {

using platform::OleDate;

// Every test starts at this fixed noon, and the start and next run times are set as offsets from
// it, so what is due does not depend on the day or hour of the test run.
const OleDate kNow = OleDate::FromParts(2024, 6, 3, 12, 0, 0);

// A test fills config_ through Repeating or AddTask, calls Save, and only then makes a tracker
// with Tracker(). A test that swaps in a new configuration for a tracker it already has saves it
// and calls LoadConfig.
class WorkTrackerTest : public testing::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    platform::Clock::SetDate(kNow);
  }
  // A repeating extension task that starts at `start`.
  std::shared_ptr<CvTask> Repeating(const std::string& name, OleDate start, std::int32_t units = cvRptHours,
                                    std::int32_t interval = 1) {
    // Tests add several tasks to one configuration, so the extension is added by the first call
    // only. A test that replaces config_ gets it added again.
    if (!config_->Extensions()->ItemExists("Ext")) AddExtension("Ext", testing::kTestExtension);
    auto t = AddTask(name, cvOperExtension);
    t->SetExtensionName("Ext");
    t->SetStartTime(start);
    t->SetRepeatUnits(units);
    t->SetRepeatInterval(interval);
    return t;
  }
  // Writes an entry that holds nothing but a next run time, as if the task had been scheduled
  // before, so a due rule case needs no real run.
  void SetStatus(const std::string& name, OleDate next) {
    auto s = CvTaskStatuses::Create();
    s->Update([&](CvTaskStatuses& all) { all.Add(name)->SetNextRunTime(next); });
  }
  std::shared_ptr<WorkTracker> Tracker() {
    auto t = WorkTracker::Create();
    t->InitTracker();
    return t;
  }
};

// Without a status entry the start time decides, and it must lie strictly before now: a start of
// exactly 12:00:00 is not yet due. With an entry the next run time decides alone: a start at 12:01
// with a next run of 11:59 is due, the reverse is not.
TEST_F(WorkTrackerTest, TheDueRule) {
  const OleDate before = kNow.AddSeconds(-60), after = kNow.AddSeconds(60);
  struct Case {
    const char* what;
    std::int32_t units;
    bool disabled;
    OleDate start;
    // Empty means no entry at all. OleDate() means an entry whose time is zero, which makes the
    // task due although its start is still a minute away.
    std::optional<OleDate> next;  // the status entry's next run time
    bool due;
  } cases[] = {
      {"no repeat", cvRptNone, false, before, {}, false},
      {"disabled", cvRptHours, true, before, {}, false},
      {"no status, started", cvRptHours, false, before, {}, true},
      {"no status, starting now", cvRptHours, false, kNow, {}, false},
      {"no status, not started", cvRptMins, false, after, {}, false},
      {"zero next run", cvRptDaily, false, after, OleDate(), true},
      {"next run later", cvRptHours, false, before, after, false},
      {"next run passed", cvRptHours, false, after, before, true},
  };
  for (const auto& c : cases) {
    config_ = CvConfig::Create();
    auto t = Repeating("T", c.start, c.units);
    t->SetDisabled(c.disabled);
    Save();
    // All cases use the name T, so the file goes first and no case sees an entry written by
    // another, whatever their order.
    std::filesystem::remove(Engine().statusPath);
    if (c.next) SetStatus("T", *c.next);
    auto found = Tracker()->FindNextTask();
    EXPECT_EQ(bool(found), c.due) << c.what;
  }
}

TEST_F(WorkTrackerTest, DueTasksAreTakenInRotation) {
  const OleDate before = kNow.AddSeconds(-60);
  Repeating("A", before);
  Repeating("B", before);
  Repeating("D", before)->SetDisabled(true);
  Repeating("C", before);
  Save();
  auto tracker = Tracker();
  std::vector<std::string> picked;
  // FindNextTask runs nothing, so A, B and C all stay due and only the tracker's remembered place
  // moves on. The first pick is B, the one after the first task; D is passed over as disabled, and
  // after C the search wraps round to A.
  for (int i = 0; i < 4; ++i) picked.push_back(tracker->FindNextTask()->Name());
  EXPECT_EQ(picked, (std::vector<std::string>{"B", "C", "A", "B"}));
}

// Daily takes the date from the end and the time from the start, without its seconds: a run ending
// June 4 at 00:10 with a 23:30:45 start is next due June 5 at 23:30:00. Hours and minutes are
// added to the end itself: 10:07:20 plus 2 hours gives 12:07:20, whatever the start's 8:00.
TEST_F(WorkTrackerTest, TheNextRunIsCountedFromTheEndOfTheRun) {
  struct Case {
    std::int32_t units, interval;
    OleDate start, end, next;
  } cases[] = {
      {cvRptDaily, 1, OleDate::FromParts(2024, 6, 1, 23, 30, 45), OleDate::FromParts(2024, 6, 4, 0, 10, 0),
       OleDate::FromParts(2024, 6, 5, 23, 30, 0)},
      {cvRptHours, 2, OleDate::FromParts(2024, 6, 1, 8, 0, 0), OleDate::FromParts(2024, 6, 4, 10, 7, 20),
       OleDate::FromParts(2024, 6, 4, 12, 7, 20)},
      {cvRptMins, 15, OleDate::FromParts(2024, 6, 1, 8, 0, 0), OleDate::FromParts(2024, 6, 4, 10, 7, 20),
       OleDate::FromParts(2024, 6, 4, 10, 22, 20)},
  };
  for (const auto& c : cases) {
    config_ = CvConfig::Create();
    Repeating("T", c.start, c.units, c.interval);
    Save();
    // The clock is set to the end before the run, so the recorded last run time can be compared
    // exactly.
    platform::Clock::SetDate(c.end);
    EXPECT_EQ(Tracker()->RunTaskByName("T"), "");
    auto s = Status("T");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->LastRunStatus(), "Success");
    EXPECT_EQ(s->LastRunTime(), c.end);
    EXPECT_EQ(s->NextRunTime(), c.next) << s->NextRunTime().ToIsoDateTime();
    // Due again only after that time.
    platform::Clock::SetDate(c.next);
    EXPECT_FALSE(Tracker()->FindNextTask());
    platform::Clock::SetDate(c.next.AddSeconds(1));
    EXPECT_TRUE(Tracker()->FindNextTask());
  }
}

TEST_F(WorkTrackerTest, RefusedTasksAreRecordedAndTriedAgain) {
  const OleDate before = kNow.AddSeconds(-60);
  Repeating("NoDb", before)->SetDatabaseName("Missing");
  Save();
  auto tracker = Tracker();
  // The second round finds the task again because a refusal leaves its next run time unset, so it
  // is still due.
  for (int i = 0; i < 2; ++i) {
    // Preset to the opposite of the expected answer, so the check fails if RunNextTask leaves the
    // flag untouched.
    bool started = true;
    tracker->RunNextTask(started);
    EXPECT_FALSE(started);
    EXPECT_FALSE(tracker->Busy());
    // rfind from position 0 matches only at the start of the text, which lets the status go on
    // after the quoted name.
    EXPECT_EQ(Status("NoDb")->LastRunStatus().rfind("Database not configured: the task names the database \"Missing\"", 0), 0u)
        << Status("NoDb")->LastRunStatus();
    EXPECT_TRUE(Status("NoDb")->NextRunTime().IsNone());
  }
  // Told once while the reason stays the same.
  int tries = 0;
  for (auto& l : LogLines()) tries += l == "0\tWorkTracker\tRun Task NoDb";
  EXPECT_EQ(tries, 1);

  config_ = CvConfig::Create();
  Repeating("NoExt", before)->SetExtensionName("Elsewhere");
  Save();
  tracker->LoadConfig();
  bool started = true;
  tracker->RunNextTask(started);
  EXPECT_FALSE(started);
  EXPECT_EQ(Status("NoExt")->LastRunStatus(), "Extension: Elsewhere not loaded");

  // One task at a time: while one runs on its thread nothing else starts.
  config_ = CvConfig::Create();
  Repeating("Other", before);
  // The Hold parameter keeps this task running until ReleaseHeld, so the second RunNextTask is
  // sure to meet a busy tracker.
  Repeating("Busy", before)->SetParameters("<Parameters><Hold/><Progress>3</Progress></Parameters>");
  Save();
  tracker->LoadConfig();
  int completed = 0;
  auto link = tracker->TaskComplete.Connect([&] { ++completed; });
  tracker->RunNextTask(started);
  ASSERT_TRUE(started);
  EXPECT_TRUE(tracker->Busy());
  bool again = true;
  tracker->RunNextTask(again);
  EXPECT_FALSE(again);
  testing::ReleaseHeld();
  EXPECT_TRUE(tracker->WaitIdle(platform::Clock::Now() + std::chrono::minutes(1)));
  EXPECT_EQ(completed, 1);
  // Other was due too, but a call turned away because the tracker is busy writes no status, unlike
  // the refusals above.
  EXPECT_FALSE(Status("Other"));
  EXPECT_TRUE(Logged("WorkTracker", "Starting task: Busy"));
}

TEST_F(WorkTrackerTest, AFailureAfterTheStartLeavesTheTrackerIdleWithTaskError) {
  Repeating("T", kNow.AddSeconds(-60));
  Save();
  auto tracker = Tracker();
  std::vector<std::string> errors;
  auto link = tracker->TaskError.Connect([&](std::string& m) { errors.push_back(m); });
  // The count is taken beforehand and compared afterwards, to show that the extension was not
  // reached when the status could not be written.
  const int runs = testing::Seen().runs;
  {
    // Held for this block only, so that the second run below can write its status.
    FileLock held(Engine().statusPath);  // "Running" cannot be recorded
    // The empty result does not mean success here: the failure comes through TaskError, once.
    EXPECT_EQ(tracker->RunTaskByName("T"), "");
  }
  EXPECT_FALSE(tracker->Busy());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(testing::Seen().runs, runs);
  // The next run goes through.
  errors.clear();
  EXPECT_EQ(tracker->RunTaskByName("T"), "");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Status("T")->LastRunStatus(), "Success");
}

// A stop while the running task waits for a database another program holds
// ends the wait: the task is Canceled (its next run time kept) and its table
// rolled back, instead of the stop's bound passing and the task Interrupted.
TEST_F(WorkTrackerTest, AStopEndsTheRunningTasksWaitForAHeldDatabase) {
  Company();
  const std::string db = SyncDatabase();
  AddDatabase("Sync", db);
  auto t = AddTask("Pop", cvOperPopulate, "Sync");
  t->SetTables({"", "Customer"});
  t->SetStartTime(kNow.AddSeconds(-60));
  t->SetRepeatUnits(cvRptDaily);
  t->SetRepeatInterval(1);
  Save();
  auto tracker = Tracker();
  std::atomic<bool> waiting{false};
  // The receiver only notes that the wait has begun; the end must come from CancelRunningTask. The
  // flag is atomic because it may be set on the task's thread while this one polls it.
  platform::ado::ScopedLockWaitReceiver receiver([&](const platform::ado::LockWait&) {
    waiting = true;
    return false;
  });
  // Taken before the task starts, so the load is sure to meet it. BEGIN IMMEDIATE claims SQLite's
  // write lock at once instead of at the first write.
  platform::ado::testing::HeldByAnotherProgram other(db, "BEGIN IMMEDIATE");
  bool started = false;
  tracker->RunNextTask(started);
  ASSERT_TRUE(started) << (LogLines().empty() ? "" : LogLines().back());
  // The engine's thread runs the task's events meanwhile, as the poller does:
  // no progress is left for the stop to answer.
  for (int i = 0; i < 2000 && !waiting; ++i) {
    // Up to 2000 rounds of 10 ms give the task about 20 seconds to reach the lock before the
    // assertion below fails.
    platform::ThreadContext::Current().Queue()->RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Runs once more for events queued between the loop's last pass and the moment the flag was
  // seen.
  platform::ThreadContext::Current().Queue()->RunPending();
  ASSERT_TRUE(waiting) << "the task never met the lock";
  tracker->CancelRunningTask();
  ASSERT_TRUE(tracker->WaitIdle(platform::Clock::Now() + std::chrono::minutes(1)));
  EXPECT_EQ(Status("Pop")->LastRunStatus(), "Canceled");
  other.Release();
  EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM customer"), 0);
}

}  // namespace
}  // namespace Corvalt
