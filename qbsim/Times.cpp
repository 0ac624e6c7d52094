// The company file's times: the current second, and the date and date-time
// texts QuickBooks writes and reads, in the zone the file's host runs in.
#include <chrono>
#include <ctime>

#include "qbsim/CompanyFile.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"

namespace QbSim {

namespace {

void Pad2(std::string& out, int v) {
  // Keeps the last two digits: 7 gives "07".
  out.push_back(char('0' + (v / 10) % 10));
  out.push_back(char('0' + v % 10));
}

}  // namespace

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             platform::Clock::Now().time_since_epoch())
      .count();
}

std::string FormatDate(std::int64_t t) {
  std::time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  std::string out = platform::IntToText(tm.tm_year + 1900);
  out += '-';
  Pad2(out, tm.tm_mon + 1);
  out += '-';
  Pad2(out, tm.tm_mday);
  return out;
}

std::string FormatDateTime(std::int64_t t) {
  std::time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  std::string out = FormatDate(t);
  out += 'T';
  Pad2(out, tm.tm_hour);
  out += ':';
  Pad2(out, tm.tm_min);
  out += ':';
  Pad2(out, tm.tm_sec);
  // tm_gmtoff includes the summer hour, which is taken off again. In New York in July, -14400
  // becomes -18000 and is written "-05:00", while the hours before it stay summer clock time.
  // ParseDateTime undoes this pairing.
  long off = tm.tm_gmtoff - (tm.tm_isdst > 0 ? 3600 : 0);
  out += off < 0 ? '-' : '+';
  // The sign is already written, so the division works on a positive value: -12600 gives 3 and 30,
  // "-03:30".
  if (off < 0) off = -off;
  Pad2(out, int(off / 3600));
  out += ':';
  Pad2(out, int((off % 3600) / 60));
  return out;
}

// Reads by fixed positions: the date in characters 0 to 9, the time in 11 to 18, the zone from 19.
// Text that doesn't fit gives nullopt.
std::optional<std::int64_t> ParseDateTime(std::string_view s, bool endOfDay) {
  s = platform::Trim(s);
  auto num = [&](size_t pos, size_t len) -> int {
    // Returning -1 for short text lets the fields be read before the length is checked.
    if (pos + len > s.size()) return -1;
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (!platform::IsAsciiDigit(s[i])) return -1;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
  if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || s.size() < 10 || s[4] != '-' || s[7] != '-')
    return std::nullopt;
  int h = 0, mi = 0, se = 0;
  bool hasTime = s.size() > 10;
  if (hasTime) {
    if (s[10] != 'T' && s[10] != ' ') return std::nullopt;
    // A time needs its seconds: "2024-01-05T10:30" leaves `se` at -1 and is refused.
    h = num(11, 2), mi = num(14, 2), se = num(17, 2);
    if (h < 0 || mi < 0 || se < 0 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  } else if (endOfDay) {
    // Applies to a bare date only, so that an upper limit takes in the whole day.
    h = 23, mi = 59, se = 59;
  }
  if (s.size() > 19) {
    std::string_view z = s.substr(19);
    if (z == "Z") {
      return platform::DaysFromCivil(y, mo, d) * 86400 - 25569LL * 86400 + h * 3600 + mi * 60 + se;
    }
    if ((z[0] == '+' || z[0] == '-') && z.size() == 6) {
      int oh = num(20, 2), om = num(23, 2);
      if (oh < 0 || om < 0) return std::nullopt;
      std::int64_t utcWall =
          (platform::DaysFromCivil(y, mo, d) - 25569) * 86400 + h * 3600 + mi * 60 + se;
      std::int64_t off = (oh * 3600 + om * 60) * (z[0] == '-' ? -1 : 1);
      // QuickBooks writes local wall-clock time with the standard offset
      // even in summer: with this zone's standard offset the wall time is
      // the local time it says.
      std::tm tm{};
      tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
      tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = se, tm.tm_isdst = -1;
      // With tm_isdst at -1, mktime decides whether summer time applies and fills in tm_gmtoff.
      // For New York, "2024-07-01T12:00:00-05:00" is noon on the summer clock, 16:00 UTC, where
      // the plain offset would give 17:00.
      std::time_t local = mktime(&tm);
      long standard = tm.tm_gmtoff - (tm.tm_isdst > 0 ? 3600 : 0);
      if (standard == off) return std::int64_t(local);
      // Another zone's offset is taken literally: 12:00 at +02:00 is 10:00 UTC.
      return utcWall - off;
    }
    return std::nullopt;
  }
  // Without a zone the text is the host's local time.
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
  tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = se, tm.tm_isdst = -1;
  return std::int64_t(mktime(&tm));
}

}  // namespace QbSim
