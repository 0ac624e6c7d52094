/*
 * Writes dates and times as text by the process's regional settings, and reads such text back. The
 * settings sit in one slot behind a mutex; Regional hands out a copy, so formatting and parsing
 * run without the lock and a change made meanwhile does not touch a call's copy. ParseGeneralDate
 * picks the form from the shape of the text, then leaves the parts to ParseShortDate and
 * ParseTime, which get the same copy. Text that does not fit gives nullopt, not an error.
 */
#include "platform/runtime/Regional.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform {

namespace {
// Built on first use, so the settings can be read while other static objects are still being
// constructed.
std::mutex& SettingsMutex() {
  static std::mutex m;
  return m;
}
RegionalSettings& SettingsSlot() {
  static RegionalSettings s;
  return s;
}

std::string Padded(int v, std::size_t width) { return ZeroPadded(v, width); }

// Takes digits alone, with no sign or blank; the callers' limit of at most four keeps the value
// well inside an int.
std::optional<int> Digits(std::string_view s, std::size_t maxLen) {
  if (s.empty() || s.size() > maxLen) return std::nullopt;
  for (char c : s)
    if (!IsAsciiDigit(c)) return std::nullopt;
  return int(*ParseInt(s));
}

// Two-digit years: 00 to 29 are this century's, 30 to 99 the last one's.
int FullYear(int y, std::size_t digits) {
  // The count of digits typed decides, not the value: "07" becomes 2007, while "0007" stays 7 and
  // is then refused by FromParts as below year 100.
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<OleDate> DateFromParts(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  try {
    return OleDate::FromParts(y, m, d, h, mi, s);
  } catch (const ComponentError&) {
    return std::nullopt;
  }
}

// "3/14/2007" by the settings' order and separator (a '-' or '/' serves too).
std::optional<OleDate> ParseShortDate(std::string_view t, const RegionalSettings& rs) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : t) {
    if (c == rs.dateSeparator || c == '/' || c == '-' || c == '.') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no separator after it, so it is added here. Empty parts are kept, so
  // "3//2007" has three parts and fails in Digits.
  parts.push_back(cur);
  if (parts.size() != 3) return std::nullopt;
  int yi = 2, mi = 0, di = 1;
  if (rs.dateOrder == RegionalSettings::DateOrder::DayMonthYear) yi = 2, mi = 1, di = 0;
  if (rs.dateOrder == RegionalSettings::DateOrder::YearMonthDay) yi = 0, mi = 1, di = 2;
  auto y = Digits(parts[yi], 4), m = Digits(parts[mi], 2), d = Digits(parts[di], 2);
  if (!y || !m || !d) return std::nullopt;
  return DateFromParts(FullYear(*y, parts[yi].size()), *m, *d);
}

// "2:05:09 AM", "2:05 PM", "14:05:09": the fraction of a day.
std::optional<double> ParseTime(std::string_view t, const RegionalSettings& rs) {
  t = Trim(t);
  int half = 0;  // 1 morning, 2 afternoon
  auto stripSuffix = [&](std::string_view sym, int which) {
    // An empty symbol is skipped, because every text ends with it and the time would wrongly count
    // as marked.
    if (!sym.empty() && IEndsWith(t, sym)) {
      t = Trim(t.substr(0, t.size() - sym.size()));
      half = which;
      return true;
    }
    return false;
  };
  // The settings' own symbols go first, then plain AM and PM; the first match ends the search, so
  // only one suffix is taken off.
  if (!stripSuffix(rs.amSymbol, 1) && !stripSuffix(rs.pmSymbol, 2) && !stripSuffix("AM", 1))
    stripSuffix("PM", 2);
  auto parts = Split(t, ":");
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  int v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto n = Digits(parts[i], 2);
    if (!n || *n > (i == 0 ? 23 : 59)) return std::nullopt;
    v[i] = *n;
  }
  if (half) {
    // A marked time must have an hour of 1 to 12, so "14:05 PM" is refused. Twelve becomes 0
    // before the afternoon's 12 is added: 12 AM gives 0, 12 PM gives 12 and 2 PM gives 14.
    if (v[0] < 1 || v[0] > 12) return std::nullopt;
    if (v[0] == 12) v[0] = 0;
    if (half == 2) v[0] += 12;
  }
  return (v[0] * 3600.0 + v[1] * 60.0 + v[2]) / 86400.0;
}
}  // namespace

RegionalSettings Regional() {
  std::lock_guard lock(SettingsMutex());
  return SettingsSlot();
}

void SetRegional(const RegionalSettings& settings) {
  std::lock_guard lock(SettingsMutex());
  SettingsSlot() = settings;
}

std::string ShortDateText(OleDate d) {
  RegionalSettings rs = Regional();
  DateParts p = d.Parts();
  std::size_t w = rs.padDayAndMonth ? 2 : 1;
  std::string y = Padded(p.year, 4), m = Padded(p.month, w), day = Padded(p.day, w);
  std::string sep(1, rs.dateSeparator);
  switch (rs.dateOrder) {
    case RegionalSettings::DateOrder::DayMonthYear: return day + sep + m + sep + y;
    case RegionalSettings::DateOrder::YearMonthDay: return y + sep + m + sep + day;
    default: return m + sep + day + sep + y;
  }
}

std::string LongTimeText(OleDate d) {
  RegionalSettings rs = Regional();
  DateParts p = d.Parts();
  std::string tail = Concat({":", Padded(p.minute, 2), ":", Padded(p.second, 2)});
  if (!rs.twelveHour) return Padded(p.hour, 2) + tail;
  // Hours 0 and 12 both leave 0 and are written as 12; the symbol after the time tells them apart.
  int h = p.hour % 12;
  return IntToText(h == 0 ? 12 : h) + tail + " " + (p.hour < 12 ? rs.amSymbol : rs.pmSymbol);
}

std::string GeneralDateText(OleDate d) {
  // Both tests use the rounded parts: a value a fraction of a second short of midnight on 14 March
  // 2007 prints as that date alone.
  DateParts p = d.Parts();
  bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
  bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  if (dayZero) return LongTimeText(d);
  if (midnight) return ShortDateText(d);
  return ShortDateText(d) + " " + LongTimeText(d);
}

std::optional<OleDate> ParseGeneralDate(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty()) return std::nullopt;
  // ISO first: its dashes would otherwise read as a short date in another order.
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    // Text of this shape is settled here: when ParseIso refuses it, the short date form is not
    // tried.
    std::string iso(t);
    if (iso.size() > 10 && iso[10] == ' ') iso[10] = 'T';
    return OleDate::ParseIso(iso);
  }
  RegionalSettings rs = Regional();
  std::size_t blank = t.find(' ');
  std::string_view first = blank == std::string_view::npos ? t : t.substr(0, blank);
  // A colon in the first word means there is no date, so the whole text goes to ParseTime; the
  // first word alone would lose the "PM" of "2:05 PM".
  if (first.find(':') != std::string_view::npos) {
    auto frac = ParseTime(t, rs);
    return frac ? std::optional<OleDate>(OleDate(*frac)) : std::nullopt;
  }
  auto date = ParseShortDate(first, rs);
  if (!date) return std::nullopt;
  if (blank == std::string_view::npos) return date;
  auto frac = ParseTime(t.substr(blank + 1), rs);
  if (!frac) return std::nullopt;
  double days = date->Value();
  // Before the epoch the fraction still counts forward from midnight.
  return OleDate(days >= 0 ? days + *frac : days - *frac);
}

}  // namespace platform
