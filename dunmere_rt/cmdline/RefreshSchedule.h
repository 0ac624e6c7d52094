#pragma once
// The refresh schedule of the main program: daily at the start time, once at
// every log-on (program start), or every N minutes from the start time of day
// until midnight. It reads its settings from the settings key each time it
// needs them, so a change saved by the settings window takes effect at the
// next tick.
//
// A state machine driven by Tick(), which the schedule clock calls once a
// minute (RunClock does so on the Clock; a test moves a fixed Clock and calls
// Tick itself). What a run does with the database is the host's.
//
// Behaviour users rely on:
// - a daily run comes at the first tick at or after the start time, once a
//   day, whatever interval the settings kept from an earlier choice;
// - a run refused because the program is busy is tried again at the next
//   tick, and the schedule never stops over it;
// - a tick never runs inside another (a message shown or a run in progress),
//   and the same notice is shown once until the situation changes, so an
//   unattended machine does not collect a pile of message boxes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"

namespace dunmere_rt {

class ScheduleHost {
 public:
  virtual ~ScheduleHost() = default;
  virtual bool Populating() const = 0;
  virtual bool Refreshing() const = 0;
  // Finds the database to refresh: 0 ready, 1 not possible (told already).
  virtual int PrepareScheduledDatabase(const std::string& rate) = 0;
  // Opens the database, ticks the tables, refreshes and logs the outcome.
  // False when an error cut the run short (it was logged).
  virtual bool RunScheduledRefresh() = 0;
  virtual void RunLogonRefresh() = 0;
  // A message the Parts show in a box (critical icon unless said).
  virtual void ShowMessage(const std::string& text, int style) = 0;
  virtual void SetTrayTip(bool /*refreshing*/) {}
  virtual void SetIndicator(bool /*visible*/) {}
  virtual void SetScheduleStatus(const std::string& /*panel5*/) {}
};

class RefreshSchedule {
 public:
  explicit RefreshSchedule(ScheduleHost& host);

  // DoRefresh: "1" on, "" or "0" off, anything else leaves the last answer.
  bool IsRefreshScheduled();
  // At start-up when the schedule is on: arms the clock (daily, interval) or
  // runs the log-on refresh.
  void Arm();
  // Saving the settings: with the schedule on (a rate other than the log-on
  // one) the clock and the indicator run again with the times just saved;
  // off, both stop. The minute counter keeps its count.
  void ApplySavedSettings(bool on);
  // One minute of the schedule clock.
  void Tick();
  // Calls Tick every minute on the Clock until `stop` answers true or the
  // clock rests (nothing but a new start can arm it again). Posted events of
  // the thread run meanwhile.
  void RunClock(const std::function<bool()>& stop);

  // A notice of the schedule: shown once while it stays the same.
  void Notify(const std::string& text, int style);

  bool ClockEnabled() const { return clockEnabled_; }
  bool IndicatorEnabled() const { return indicatorEnabled_; }
  bool Armed() const { return armed_; }
  bool ScheduleEnabled() const { return scheduleEnabled_; }
  bool DailyRefreshDone() const { return dailyDone_; }
  std::int16_t MinuteCounter() const { return counter_; }
  std::int16_t RefreshMinutes() const { return minutes_; }
  platform::OleDate StoredDate() const { return storedDate_; }
  // The schedule window's line for these counts.
  std::string ScheduleText(std::int16_t elapsed, std::int16_t total) const;

  // "hh:mm:ss" as a time of day; none when unreadable.
  static std::optional<platform::OleDate> ParseTimeOfDay(const std::string& text);

 private:
  void RunAndRecord(const std::string& rate);
  void SetClock(bool on);
  void SetIndicatorOn(bool on);
  bool BusyRefusal(bool firstTime);
  bool ReadStartTime();

  ScheduleHost& host_;
  bool clockEnabled_ = false, indicatorEnabled_ = false, armed_ = false;
  bool scheduleEnabled_ = false, dailyDone_ = false;
  bool inTick_ = false;
  std::int16_t counter_ = 0, minutes_ = 0;
  platform::OleDate startTime_, storedDate_;
  std::string lastNotice_;
};

}  // namespace dunmere_rt
