#include "tamsin6/DateText.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"

namespace Tamsin6 {
namespace {

using platform::OleDate;

std::optional<OleDate> Make(int y, int m, int d) {
  try {
    return OleDate::FromParts(y, m, d);
  } catch (const platform::ComponentError&) {
    return std::nullopt;
  }
}

int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[std::size_t(m - 1)];
}

// 1 to 12 for a month's English name or its first three letters or more.
int MonthOfWord(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "january", "february", "march", "april", "may", "june", "july",
      "august", "september", "october", "november", "december"};
  std::string w = platform::ToLower(word);
  if (w.size() < 3) return 0;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i].substr(0, w.size()) == w) return int(i + 1);
  return 0;
}

// A date with its month as a word: the word and one or two numbers (day,
// year), in any of the usual orders; a missing year is this year.
std::optional<OleDate> ReadWordMonth(std::string_view text) {
  std::vector<std::string> tokens;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '-' || c == '/' || c == '.') {
      if (!cur.empty()) tokens.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) tokens.push_back(cur);
  if (tokens.size() < 2 || tokens.size() > 3) return std::nullopt;
  int month = 0;
  std::vector<std::string> numbers;
  for (auto& t : tokens) {
    bool digits = true;
    for (char c : t) digits = digits && platform::IsAsciiDigit(c);
    if (digits && t.size() <= 4) {
      numbers.push_back(t);
    } else if (!month && (month = MonthOfWord(t)) != 0) {
    } else {
      return std::nullopt;
    }
  }
  if (!month) return std::nullopt;
  std::string day, year;
  if (numbers.size() == 1) {
    day = numbers[0];
    year = platform::IntToText(platform::Clock::NowDate().Parts().year);
  } else {
    // A number of three or more digits, or above 31, is the year.
    std::size_t yi = numbers[0].size() > 2 || *platform::ParseInt(numbers[0]) > 31 ? 0 : 1;
    day = numbers[1 - yi];
    year = numbers[yi];
  }
  if (day.size() > 2) return std::nullopt;
  // Read as the short date it names, so a year of two digits is read as
  // every short date's is.
  std::string m = platform::IntToText(month), sep = "/";
  std::string shortDate;
  switch (platform::Regional().dateOrder) {
    case platform::RegionalSettings::DateOrder::DayMonthYear: shortDate = day + sep + m + sep + year; break;
    case platform::RegionalSettings::DateOrder::YearMonthDay: shortDate = year + sep + m + sep + day; break;
    default: shortDate = m + sep + day + sep + year; break;
  }
  return platform::ParseGeneralDate(shortDate);
}

}  // namespace

std::optional<OleDate> ReadDateText(std::string_view text) {
  std::string_view t = platform::Trim(text);
  if (t.empty()) return std::nullopt;
  if (auto d = platform::ParseGeneralDate(t)) {
    // A time alone is no date for the date box.
    if (std::fabs(d->Value()) < 1.0 && d->TimePart().Value() != 0) return std::nullopt;
    return d->DatePart();
  }
  return ReadWordMonth(t);
}

std::optional<OleDate> WithMonth(OleDate date, int month) {
  if (month < 1 || month > 12) return std::nullopt;
  auto p = date.Parts();
  return Make(p.year, month, std::min(p.day, DaysInMonth(p.year, month)));
}

std::optional<OleDate> DateKey(char key, OleDate date) {
  auto p = date.DatePart().Parts();
  // The day's place in its week (1 to 7), the week starting where the
  // drop-down calendar starts it.
  const int first = platform::Regional().firstWeekday;
  const int inWeek = (p.weekday - first + 7) % 7 + 1;
  switch (key) {
    case '+': case '=': return date.DatePart().AddDays(1);
    case '-': case '_': return date.DatePart().AddDays(-1);
    case 't': case 'T': return platform::Clock::NowDate().DatePart();
    case 'w': case 'W': return date.DatePart().AddDays(1 - inWeek);
    case 'k': case 'K': return date.DatePart().AddDays(7 - inWeek);
    case 'm': case 'M': return Make(p.year, p.month, 1);
    // The last day is named outright: stepping a month on from the 31st
    // would overflow into the month after.
    case 'h': case 'H': return Make(p.year, p.month, DaysInMonth(p.year, p.month));
    case 'y': case 'Y': return Make(p.year, 1, 1);
    case 'r': case 'R': return Make(p.year, 12, 31);
    default: return std::nullopt;
  }
}

std::string ToYyyymmdd(OleDate date) {
  auto p = date.Parts();
  auto pad = [](int v, std::size_t w) {
    std::string s = platform::IntToText(v);
    return s.size() < w ? std::string(w - s.size(), '0') + s : s;
  };
  return pad(p.year, 4) + pad(p.month, 2) + pad(p.day, 2);
}

std::optional<OleDate> FromYyyymmdd(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!platform::IsAsciiDigit(c)) return std::nullopt;
  return Make(int(*platform::ParseInt(text.substr(0, 4))), int(*platform::ParseInt(text.substr(4, 2))),
              int(*platform::ParseInt(text.substr(6, 2))));
}

}  // namespace Tamsin6
