#include "dunmere_rt/cmdline/RefreshSchedule.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

using namespace dunmere_rt;
using platform::Clock;
using platform::OleDate;

namespace {

// The program around the schedule: it records when a run came and can be busy.
struct RecordingHost : ScheduleHost {
  std::vector<std::string> runs, messages;
  bool populating = false, refreshing = false;
  int prepareResult = 0;
  bool Populating() const override { return populating; }
  bool Refreshing() const override { return refreshing; }
  int PrepareScheduledDatabase(const std::string&) override { return prepareResult; }
  bool RunScheduledRefresh() override {
    runs.push_back(Clock::NowDate().ToIsoDateTime().substr(0, 16));
    return true;
  }
  void RunLogonRefresh() override { runs.push_back("logon"); }
  void ShowMessage(const std::string& text, int) override { messages.push_back(text); }
};

void Set(std::string_view name, const std::string& value) {
  modRegistry::SetRegValue(platform::Variant(value), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
}

// Moves the fixed clock one minute at a time, ticking the schedule, up to `until`.
void TickUntil(RefreshSchedule& s, OleDate until) {
  while (Clock::NowDate() < until) {
    Clock::Advance(std::chrono::minutes(1));
    if (s.ClockEnabled()) s.Tick();
  }
}

OleDate At(int day, int hour, int minute) { return OleDate::FromParts(2026, 3, day, hour, minute); }

std::string ErrorLog() {
  std::ifstream in(modMistrel::ErrorLogPath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(RefreshScheduleTest, IntervalRunsEveryIntervalAndOneTickFromTheStartTimeUntilMidnight) {
  Set("DoRefresh", "1");
  Set("RefreshRate", "2");
  Set("RefreshMultiplier", "5");
  Set("StartTime", "08:00:00");
  Set("FirstTimeRefreshed", "true");
  Clock::SetDate(At(2, 7, 0));
  RecordingHost host;
  RefreshSchedule s(host);
  ASSERT_TRUE(s.IsRefreshScheduled());
  s.Arm();
  ASSERT_TRUE(s.ClockEnabled());

  TickUntil(s, At(3, 8, 20));
  ASSERT_FALSE(host.runs.empty());
  EXPECT_EQ(host.runs[0], "2026-03-02T08:05");
  EXPECT_EQ(host.runs[1], "2026-03-02T08:11");
  EXPECT_EQ(host.runs[2], "2026-03-02T08:17");
  // The last run of the day, nothing before the start time the next day, and
  // the counter carries over the night.
  std::size_t lastOfDay = 0;
  for (std::size_t i = 0; i < host.runs.size(); ++i)
    if (host.runs[i].rfind("2026-03-02", 0) == 0) lastOfDay = i;
  EXPECT_EQ(host.runs[lastOfDay], "2026-03-02T23:59");
  ASSERT_GT(host.runs.size(), lastOfDay + 1);
  EXPECT_EQ(host.runs[lastOfDay + 1], "2026-03-03T08:05");
  EXPECT_EQ(lastOfDay + 1, std::size_t((16 * 60) / 6));

  // A refresh still running when the next run is due: logged, and the
  // schedule goes on.
  host.refreshing = true;
  std::size_t before = host.runs.size();
  TickUntil(s, At(3, 8, 30));
  EXPECT_EQ(host.runs.size(), before);
  EXPECT_NE(ErrorLog().find("Dunmere Real Time is busy performing database refresh.\r\n"), std::string::npos);
  host.refreshing = false;
  TickUntil(s, At(3, 8, 45));
  EXPECT_GT(host.runs.size(), before);
  EXPECT_TRUE(s.ClockEnabled());
}

TEST(RefreshScheduleTest, DailyRunsAtTheStartTimeOnceADayWhateverIntervalWasKept) {
  Set("DoRefresh", "1");
  Set("RefreshRate", "0");
  Set("RefreshMultiplier", "30");  // left from an interval chosen before
  Set("StartTime", "09:30:00");
  Set("StoredDate", "2026-03-01");
  Set("FirstTimeRefreshed", "true");
  Clock::SetDate(At(2, 6, 0));
  RecordingHost host;
  RefreshSchedule s(host);
  s.Arm();
  TickUntil(s, At(4, 12, 0));
  EXPECT_EQ(host.runs, (std::vector<std::string>{"2026-03-02T09:30", "2026-03-03T09:30", "2026-03-04T09:30"}));
  EXPECT_EQ(modRegistry::GetSetting("StoredDate"), "2026-03-04");
  EXPECT_EQ(s.ScheduleText(0, 0), "    Refreshing every day at : 09:30:00");
}

TEST(RefreshScheduleTest, FirstRunAfterABusyRefusalComesAtTheNextTick) {
  Set("DoRefresh", "1");
  Set("RefreshRate", "0");
  Set("StartTime", "09:00:00");
  Clock::SetDate(At(2, 8, 58));
  RecordingHost host;
  RefreshSchedule s(host);
  s.Arm();
  host.populating = true;
  TickUntil(s, At(2, 9, 0));
  EXPECT_TRUE(host.runs.empty());
  EXPECT_NE(ErrorLog().find("Dunmere Real Time is busy performing database population."), std::string::npos);
  EXPECT_TRUE(s.ClockEnabled());
  EXPECT_EQ(modRegistry::GetSetting("FirstTimeRefreshed"), "");
  host.populating = false;
  TickUntil(s, At(2, 11, 0));
  // Run once at 09:01, and the daily run is not made again on the same day.
  EXPECT_EQ(host.runs, (std::vector<std::string>{"2026-03-02T09:01"}));
  EXPECT_EQ(modRegistry::GetSetting("FirstTimeRefreshed"), "true");
}

TEST(RefreshScheduleTest, NoticesAndTheLogonRate) {
  Set("DoRefresh", "1");
  Set("RefreshRate", "2");
  Set("RefreshMultiplier", "5");
  Set("StartTime", "00:00:00");
  Set("FirstTimeRefreshed", "true");
  Clock::SetDate(At(2, 10, 0));
  RecordingHost host;
  RefreshSchedule s(host);
  s.Arm();
  // The database cannot be found: the host told the user once; the
  // schedule's own notice (rate gone) is shown once however many ticks meet it.
  host.prepareResult = 1;
  TickUntil(s, At(2, 10, 30));
  EXPECT_TRUE(host.runs.empty());
  Set("RefreshRate", "");
  TickUntil(s, At(2, 11, 0));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "Unexpected error. Could not retrieve the Refresh time.\r\nPossible reason: Refresh time as not been set.");
  EXPECT_TRUE(s.ClockEnabled());

  // Interval above an hour in the schedule window.
  Set("RefreshRate", "7");
  EXPECT_EQ(s.ScheduleText(30, 90), "      Time Remaining 30/90 (1.5 HR) ");
  EXPECT_EQ(s.ScheduleText(3, 5), "      Time Remaining 3/5");

  // The log-on rate runs once at start and arms no clock.
  Set("RefreshRate", "1");
  RecordingHost logon;
  RefreshSchedule l(logon);
  l.Arm();
  EXPECT_EQ(logon.runs, (std::vector<std::string>{"logon"}));
  EXPECT_FALSE(l.ClockEnabled());
}
