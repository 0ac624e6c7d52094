/*
 * Turns civil dates and times into signed day counts and back, with text and time_t forms on top.
 * Parts is the centre: the writers, the date and time splitters and the second arithmetic work
 * from its rounded fields, not from the raw double. FromParts is the checked way in, and ParseIso
 * turns its error into nullopt. Below zero the whole part counts back while the fraction still
 * counts forward from midnight, so -1.25 is 06:00 on 29 December 1899.
 */
#include "platform/runtime/OleDate.h"

#include <cmath>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform {

namespace {
// Howard Hinnant's civil calendar algorithms, days relative to 1970-01-01.
std::int64_t DaysFrom1970(int y, int m, int d) {
  // Years run from 1 March here, so a leap day falls last in its year and needs no case of its
  // own. 14 March 2007 gives era 5, yoe 7, doy 13 and doe 2569: 13586 days from 1970, 39155 from
  // the OLE epoch.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
constexpr std::int64_t kOleEpochFrom1970 = -25569;  // 1899-12-30
}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
  return DaysFrom1970(year, month, day) - kOleEpochFrom1970;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  std::int64_t z = days + kOleEpochFrom1970 + 719468;
  // Integer division truncates toward zero; the shift for a negative z makes it a floor, which
  // keeps doe within 0..146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections keep the last day of a 4-year, 100-year or 400-year run in its own year: doe
  // 1460 gives yoe 3, where a plain division by 365 would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(y + (month <= 2));
}

OleDate OleDate::FromParts(int year, int month, int day, int hour, int minute, int second) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    vb::RaiseVb(vb::kInvalidProcedureCall);
  // Day 31 passes the range check in every month, so the date goes to a day count and back: 31
  // February 2007 returns as 3 March, and the month no longer matches.
  int y2, m2, d2;
  std::int64_t days = DaysFromCivil(year, month, day);
  CivilFromDays(days, y2, m2, d2);
  if (m2 != month) vb::RaiseVb(vb::kInvalidProcedureCall);  // 31 February and the like
  double t = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before the epoch the fraction still counts forward from midnight.
  return OleDate(days >= 0 ? double(days) + t : double(days) - t);
}

DateParts OleDate::Parts() const {
  double whole = std::trunc(v_);
  double frac = std::fabs(v_ - whole);
  std::int64_t secs = std::llround(frac * 86400.0);
  std::int64_t days = std::int64_t(whole);
  if (secs >= 86400) {
    secs -= 86400;
    days += v_ < 0 ? -1 : 1;
  }
  DateParts p;
  CivilFromDays(days, p.year, p.month, p.day);
  p.hour = int(secs / 3600);
  p.minute = int(secs / 60 % 60);
  p.second = int(secs % 60);
  // Day 0 gives 6, hence weekday 7. The remainder is negative for early dates, so it is lifted
  // back into 0..6 before the 1 is added.
  std::int64_t w = (days + 6) % 7;  // 1899-12-30 was a Saturday
  if (w < 0) w += 7;
  p.weekday = int(w) + 1;
  return p;
}

OleDate OleDate::DatePart() const {
  DateParts p = Parts();
  return OleDate(double(DaysFromCivil(p.year, p.month, p.day)));
}

OleDate OleDate::TimePart() const {
  DateParts p = Parts();
  return OleDate((p.hour * 3600 + p.minute * 60 + p.second) / 86400.0);
}

OleDate OleDate::AddSeconds(double s) const {
  DateParts p = Parts();
  std::int64_t days = DaysFromCivil(p.year, p.month, p.day);
  // The sum is made on a continuous count of seconds, because the stored double does not run
  // evenly below zero. Twelve hours after -2.25 (06:00 on 28 December 1899) is -2.75, not the
  // -1.75 that adding 0.5 would give.
  double total = double(days) * 86400.0 + p.hour * 3600 + p.minute * 60 + p.second + s;
  double d = std::floor(total / 86400.0);
  double rest = total - d * 86400.0;
  return OleDate(d >= 0 ? d + rest / 86400.0 : d - rest / 86400.0 + 0.0);
}

std::int64_t OleDate::SecondsUntil(OleDate other) const {
  auto abs = [](OleDate x) {
    DateParts p = x.Parts();
    return DaysFromCivil(p.year, p.month, p.day) * 86400 + p.hour * 3600 + p.minute * 60 + p.second;
  };
  return abs(other) - abs(*this);
}

static std::string Two(int v) { return ZeroPadded(v, 2); }
static std::string Four(int v) { return ZeroPadded(v, 4); }

std::string OleDate::ToIsoDate() const {
  DateParts p = Parts();
  return Four(p.year) + "-" + Two(p.month) + "-" + Two(p.day);
}

std::string OleDate::ToIsoDateTime(char beforeTime) const {
  DateParts p = Parts();
  return ToIsoDate() + beforeTime + Two(p.hour) + ":" + Two(p.minute) + ":" + Two(p.second);
}

std::string OleDate::ToTraceStamp() const {
  DateParts p = Parts();
  return Two(p.month) + "-" + Two(p.day) + "-" + Four(p.year) + " " + Two(p.hour) + "-" + Two(p.minute) + "-" +
         Two(p.second);
}

std::optional<OleDate> OleDate::ParseIso(std::string_view t) {
  auto num = [&](std::size_t pos, std::size_t len) -> std::optional<int> {
    if (pos + len > t.size()) return std::nullopt;
    for (std::size_t i = pos; i < pos + len; ++i)
      if (!IsAsciiDigit(t[i])) return std::nullopt;
    return int(*ParseInt(t.substr(pos, len)));
  };
  auto y = num(0, 4), m = num(5, 2), d = num(8, 2);
  // The three reads succeed only when ten characters are there, so t[4] and t[7] are in range; the
  // seconds read does the same for t[13] and t[16] below. The character at index 10 is not looked
  // at.
  if (!y || !m || !d || t[4] != '-' || t[7] != '-') return std::nullopt;
  int h = 0, mi = 0, s = 0;
  if (t.size() > 10) {
    auto hh = num(11, 2), mm = num(14, 2), ss = num(17, 2);
    if (!hh || !mm || !ss || t[13] != ':' || t[16] != ':') return std::nullopt;
    h = *hh, mi = *mm, s = *ss;
  }
  try {
    return FromParts(*y, *m, *d, h, mi, s);
  } catch (const ComponentError&) {
    return std::nullopt;
  }
}

std::optional<OleDate> OleDate::ParseTimeOfDay(std::string_view text) {
  auto parts = Split(Trim(text), ":");
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  int v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto n = ParseInt(Trim(parts[i]));
    if (!n || *n < 0 || *n > (i == 0 ? 23 : 59)) return std::nullopt;
    v[i] = int(*n);
  }
  // Midnight comes out as 0, for which IsNone is true; callers tell it from a failed read by the
  // optional.
  return OleDate((v[0] * 3600.0 + v[1] * 60.0 + v[2]) / 86400.0);
}

OleDate OleDate::FromTimeT(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0. A leap second (60) is held at 59, since FromParts
  // would raise on it.
  return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

std::time_t OleDate::ToTimeT() const {
  DateParts p = Parts();
  std::tm tm{};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  // A negative value lets mktime work out whether daylight saving applies on that date; 0 would
  // read a summer time as standard time.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace platform
