/*
 * Decides when a database refresh is due and has the ScheduleHost carry it out. Arm reads the
 * saved settings and either runs the logon refresh at once or turns the clock on. RunClock then
 * calls Tick once a minute while the clock stays on, and Tick reads the rate again, checks that a
 * run is due, has the host prepare the database and passes control to RunAndRecord. Progress is
 * kept partly in members and partly in saved settings (StoredDate, FirstTimeRefreshed), so a
 * restarted program picks up where it was.
 */
#include "dunmere_rt/cmdline/RefreshSchedule.h"

#include <algorithm>

#include "dunmere_rt/cmdline/CommandLine.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace dunmere_rt {

using platform::Clock;
using platform::IntToText;
using platform::OleDate;

namespace {

constexpr auto kMinute = std::chrono::minutes(1);
constexpr std::string_view kRateDaily = "0";
// Any other non-empty rate is handled as an interval, whose length in minutes comes from
// RefreshMultiplier.
constexpr std::string_view kRateLogon = "1";

std::string NoRefreshTime() {
  return "Unexpected error. Could not retrieve the Refresh time.\r\nPossible reason: Refresh time as not been set.";
}
std::string NoStartTime() {
  return "Unexpected error. Could not retrieve the Refresh Start time.\r\n"
         "Possible reason: Refresh start time as not been set.";
}

std::string Setting(std::string_view name) { return modRegistry::GetSetting(name); }
void Store(std::string_view name, const std::string& value) {
  modRegistry::SetRegValue(platform::Variant(value), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
}

// The padding makes text order equal time order: "09:05" sorts before "10:00", while "9:05" would
// sort after it.
std::string TwoDigits(int v) { return platform::ZeroPadded(v, 2); }
// "hh:mm" of a time, 24-hour: the schedule compares these texts.
std::string HourMinute(OleDate t) {
  auto p = t.Parts();
  return TwoDigits(p.hour) + ":" + TwoDigits(p.minute);
}

// ISO is tried first because RunAndRecord stores the date that way; other text is read as a
// command-line date.
std::optional<OleDate> ParseStoredDate(const std::string& text) {
  if (auto d = OleDate::ParseIso(text)) return d->DatePart();
  return cmdline::ParseCommandDate(text);
}

}  // namespace

RefreshSchedule::RefreshSchedule(ScheduleHost& host) : host_(host) {}

std::optional<OleDate> RefreshSchedule::ParseTimeOfDay(const std::string& text) {
  return OleDate::ParseTimeOfDay(text);
}

// A value other than empty, "0" or "1" leaves the previous answer standing. RunAndRecord clears
// that answer, so after a run such a value counts as not scheduled.
bool RefreshSchedule::IsRefreshScheduled() {
  std::string v = Setting("DoRefresh");
  if (v.empty() || v == "0") scheduleEnabled_ = false;
  else if (v == "1") scheduleEnabled_ = true;
  return scheduleEnabled_;
}

// Ticks come every minute, so a lasting problem would otherwise show the same message each time.
// Tick clears lastNotice_ once the database is prepared, which lets a later recurrence be shown
// again.
void RefreshSchedule::Notify(const std::string& text, int style) {
  if (text == lastNotice_) return;
  lastNotice_ = text;
  host_.ShowMessage(text, style);
}

void RefreshSchedule::SetClock(bool on) {
  clockEnabled_ = on;
  armed_ = on;
}

void RefreshSchedule::SetIndicatorOn(bool on) {
  indicatorEnabled_ = on;
  host_.SetIndicator(on);
}

bool RefreshSchedule::ReadStartTime() {
  auto t = ParseTimeOfDay(Setting("StartTime"));
  if (!t) return false;
  startTime_ = *t;
  G().gStartTime = *t;
  return true;
}

void RefreshSchedule::ApplySavedSettings(bool on) {
  if (!on) {
    SetClock(false);
    SetIndicatorOn(false);
    host_.SetScheduleStatus("dunmere RT");
    return;
  }
  // The interval and the start time are read again: a clock run on the
  // values of an earlier start would count towards the wrong interval.
  if (Setting("RefreshRate") != kRateDaily) {
    // A multiplier that is not a number from 0 to 32767 keeps the earlier minutes_, whereas Arm
    // gives up on it. The limit is what the 16-bit field can hold.
    if (auto n = platform::ParseInt(platform::Trim(Setting("RefreshMultiplier"))); n && *n >= 0 && *n <= 32767) {
      minutes_ = std::int16_t(*n);
      G().gRefreshMinutes = minutes_;
    }
  }
  ReadStartTime();
  SetClock(true);
  SetIndicatorOn(true);
  host_.SetScheduleStatus("Refresh Scheduled");
}

void RefreshSchedule::Arm() {
  std::string rate = Setting("RefreshRate");
  if (rate.empty()) {
    Notify(NoRefreshTime(), mb::kCritical);
    return;
  }
  // A logon refresh needs no clock: it runs here, once, if the host reports 0 for the database.
  if (rate == kRateLogon) {
    if (host_.PrepareScheduledDatabase(rate) == 0) host_.RunLogonRefresh();
    return;
  }
  if (rate == kRateDaily) {
    if (!ReadStartTime()) {
      Notify(NoStartTime(), mb::kCritical);
      return;
    }
    std::string stored = Setting("StoredDate");
    auto d = stored.empty() ? std::nullopt : ParseStoredDate(stored);
    // With no readable stored date, today stands in for it; Tick therefore also checks dailyDone_
    // before it treats today's run as done.
    storedDate_ = d ? *d : Clock::NowDate().DatePart();
  } else {
    std::string multiplier = Setting("RefreshMultiplier");
    if (multiplier.empty()) return;
    auto n = platform::ParseInt(platform::Trim(multiplier));
    if (!n || *n < 0 || *n > 32767) return;
    minutes_ = std::int16_t(*n);
    G().gRefreshMinutes = minutes_;
    if (!ReadStartTime()) {
      Notify(NoStartTime(), mb::kCritical);
      return;
    }
  }
  host_.SetScheduleStatus("Refresh Scheduled");
  clockEnabled_ = true;
  SetIndicatorOn(true);
}

bool RefreshSchedule::BusyRefusal(bool firstTime) {
  const std::string& title = G().gAppTitle;
  if (host_.Populating()) {
    modMistrel::WriteErrorLog(title + " is busy performing database population.", 0, "Refresh failed.");
    return true;
  }
  if (host_.Refreshing()) {
    modMistrel::WriteErrorLog(
        title + (firstTime ? " is already busy performing database refresh." : " is busy performing database refresh."),
        0, "Refresh failed.");
    return true;
  }
  return false;
}

void RefreshSchedule::RunAndRecord(const std::string& rate) {
  SetIndicatorOn(false);
  bool completed = host_.RunScheduledRefresh();
  // Cleared even when the run failed.
  scheduleEnabled_ = false;  // read again at the next run
  if (rate == kRateDaily) {
    dailyDone_ = true;
    if (completed) {
      // Only a completed run moves the date on. After a failure an older storedDate_ stays, so the
      // next tick finds the daily run still due.
      storedDate_ = Clock::NowDate().DatePart();
      Store("StoredDate", storedDate_.ToIsoDate());
    }
  }
  if (completed && rate != kRateLogon) SetIndicatorOn(true);
}

void RefreshSchedule::Tick() {
  // A Tick entered while another is still running returns at once; Reset lowers the flag on every
  // way out, early returns included.
  if (inTick_) return;
  inTick_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{inTick_};

  SetIndicatorOn(true);
  armed_ = true;
  std::string rate = Setting("RefreshRate");
  if (rate.empty()) {
    Notify(NoRefreshTime(), mb::kCritical);
    SetIndicatorOn(false);
    return;
  }
  OleDate now = Clock::NowDate();
  bool daily = rate == kRateDaily;
  if (daily && now.DatePart() == storedDate_ && dailyDone_) return;
  // Seconds are ignored and equality passes: a start of 08:30 lets a tick at 08:30:10 through. The
  // test applies to intervals too, so after midnight they wait for the start time again.
  if (HourMinute(startTime_) > HourMinute(now)) return;

  bool firstTimeRefreshed = platform::IEquals(Setting("FirstTimeRefreshed"), "true");
  // The first run skips the minute count. Returning early on an unprepared database or a busy host
  // leaves FirstTimeRefreshed unset, so the next tick comes back here; with refreshing switched
  // off the flag is stored without a run.
  if (!firstTimeRefreshed) {
    counter_ = 0;
    if (rate == kRateLogon) {
      SetClock(false);
    } else if (IsRefreshScheduled()) {
      if (host_.PrepareScheduledDatabase(rate) != 0) return;  // tried again at the next tick
      lastNotice_.clear();
      if (BusyRefusal(true)) return;  // the clock keeps going: the next tick tries again
      // The clock is off during the refresh and must be turned on again afterwards, or RunClock
      // would end its loop.
      SetClock(false);
      host_.SetTrayTip(true);
      RunAndRecord(rate);
      if (rate != kRateLogon) SetClock(true);
      host_.SetTrayTip(false);
    }
    Store("FirstTimeRefreshed", "true");
    return;
  }

  // A daily run is due at the start time; only an interval counts minutes.
  if (!daily) {
    // With minutes_ at 5, five ticks raise counter_ to 5 and the sixth resets it and goes on to
    // the refresh.
    if (counter_ < minutes_) {
      ++counter_;
      return;
    }
    counter_ = 0;
  }
  if (rate == kRateLogon) {
    SetClock(false);
    return;
  }
  if (!IsRefreshScheduled()) return;
  // The counter is already back at 0, so an interval run given up here or as busy waits a full
  // count, while a daily one is tried at the next tick.
  if (host_.PrepareScheduledDatabase(rate) != 0) return;
  lastNotice_.clear();
  if (BusyRefusal(false)) {
    SetIndicatorOn(false);
    return;
  }
  RunAndRecord(rate);
  if (daily) armed_ = false;
}

void RefreshSchedule::RunClock(const std::function<bool()>& stop) {
  auto queue = platform::ThreadContext::Current().Queue();
  auto next = Clock::Now() + kMinute;
  while (clockEnabled_ && !stop()) {
    if (Clock::Now() >= next) {
      // Adding to next, not to the current time, keeps ticks from drifting. Minutes that pass
      // during a long refresh are made up by ticks in quick succession, with stop checked between
      // them.
      next += kMinute;
      Tick();
      continue;
    }
    // Short waits, so that a stop request is seen within a second.
    queue->WaitAndRun(std::min(next, Clock::Now() + std::chrono::seconds(1)));
  }
}

std::string RefreshSchedule::ScheduleText(std::int16_t elapsed, std::int16_t total) const {
  std::string rate = Setting("RefreshRate");
  if (rate == kRateDaily) {
    auto p = startTime_.Parts();
    return "    Refreshing every day at : " + TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" +
           TwoDigits(p.second);
  }
  if (rate == kRateLogon) return "    Refresh scheduled to run when you log on to windows.";
  std::string text = "      Time Remaining " + IntToText(elapsed) + "/" + IntToText(total);
  // Hours are added only above 60 minutes: a total of 90 gives 1.5.
  if (total > 60) text += " (" + platform::DoubleToText(total / 60.0) + " HR) ";
  return text;
}

}  // namespace dunmere_rt
