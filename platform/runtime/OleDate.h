#pragma once
// OleDate: days since 1899-12-30 00:00 as a double, the fraction the time of
// day; 0 stands for "no date" everywhere in the system.
#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

struct DateParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday, as the platform counts them
};

class OleDate {
 public:
  constexpr OleDate() = default;
  constexpr explicit OleDate(double days) : v_(days) {}
  // Raises 5 for a date outside year 100..9999 or a time outside a day.
  static OleDate FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0);
  // Whole-second local time of a time_t (localtime_r) and back (mktime).
  static OleDate FromTimeT(std::time_t t);
  std::time_t ToTimeT() const;

  constexpr double Value() const { return v_; }
  constexpr bool IsNone() const { return v_ == 0; }
  // Broken down, rounded to the nearest second.
  DateParts Parts() const;
  // The date alone (time of day dropped) and the time alone.
  OleDate DatePart() const;
  OleDate TimePart() const;
  OleDate AddDays(double d) const { return OleDate(v_ + d); }
  OleDate AddSeconds(double s) const;
  // Whole seconds from this date to another (other - this).
  std::int64_t SecondsUntil(OleDate other) const;
  // "yyyy-mm-dd" and "yyyy-mm-ddThh:mm:ss" (a log line's stamp has a blank
  // for the T).
  std::string ToIsoDate() const;
  std::string ToIsoDateTime(char beforeTime = 'T') const;
  // "mm-dd-yyyy hh-mm-ss": the stamp of a trace line.
  std::string ToTraceStamp() const;
  // Reads "yyyy-mm-dd" or "yyyy-mm-ddThh:mm:ss" (anything after the seconds is ignored).
  static std::optional<OleDate> ParseIso(std::string_view text);
  // Reads a time of day "h:mm" or "h:mm:ss" (blanks around the parts allowed)
  // as the fraction of a day; nullopt for anything else.
  static std::optional<OleDate> ParseTimeOfDay(std::string_view text);

  constexpr auto operator<=>(const OleDate&) const = default;

 private:
  double v_ = 0;
};

// Days from 1899-12-30 of a civil date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace platform
