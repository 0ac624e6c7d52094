/*
 * Converts between the texts of qbXML, the database and the display and the typed values: amounts,
 * floating-point numbers, dates and flags. The readers take empty text as zero or no date and
 * raise on text they cannot read. The writers build fixed-point texts, some zero-padded to seven
 * integer digits, through the shared helpers at the top. Only the date-time writer depends on the
 * session, through its qbXML version.
 */
#include "Pavimo60/session/ModConvertDtypes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60::ModConvertDtypes {

namespace {

// Removes one trailing sign and does not scale: "7.5%" reads as 7.5, not 0.075.
std::string_view DropPercent(std::string_view s) {
  if (!s.empty() && s.back() == '%') s.remove_suffix(1);
  return s;
}

Currency ParseCurrencyOrRaise(std::string_view s) {
  auto c = Currency::Parse(s);  // raises 6 itself on overflow
  if (!c) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return *c;
}

// Pads the integer part of a fixed text ("-12.50") to `width` digits.
std::string PadInteger(std::string s, std::size_t width) {
  // Zeros go in after the sign: "-12.50" at width 7 has two integer digits, gains five zeros and
  // becomes "-0000012.50". Longer numbers are never cut.
  std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t point = s.find('.');
  if (point == std::string::npos) point = s.size();
  std::size_t digits = point - start;
  if (digits < width) s.insert(start, width - digits, '0');
  return s;
}

// A Single as its shortest decimal text says it (the shortest text that reads
// back as the same Single), so 1234.567f is written 1234.56700 and not with
// the binary tail its double value has.
std::string SingleFixed(float v, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  // If either step fails, the plain double value is used.
  if (r.ec == std::errc())
    if (auto p = platform::ParseDouble(std::string_view(buf, std::size_t(r.ptr - buf)))) d = *p;
  return platform::FormatFixed(d, decimals);
}

// Rounds raw ten-thousandths to `decimals`, a half away from zero, as the
// display formats do.
std::string CurrencyFixedHalfAway(Currency c, int decimals) {
  // For two decimals the step is 100 raw units: 1.2350 is raw 12350, giving q 123 and r 50; twice
  // 50 reaches the step, so q becomes 124 and the text "1.24". A negative raw has a negative
  // remainder and moves down instead, to "-1.24".
  std::int64_t step = 1;
  for (int i = decimals; i < 4; ++i) step *= 10;
  std::int64_t raw = c.Raw();
  std::int64_t q = raw / step, r = raw % step;
  if (std::llabs(r) * 2 >= step) q += raw < 0 ? -1 : 1;
  return Currency::FromRaw(q * step).ToFixed(decimals);
}

}  // namespace

Currency TextToCurrency(std::string_view text) {
  if (text.empty()) return Currency();
  return ParseCurrencyOrRaise(DropPercent(text));
}

float TextToSingle(std::string_view text) {
  if (text.empty()) return 0;
  auto d = platform::ParseDouble(DropPercent(text));
  if (!d) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  // Checked before the cast, since narrowing a double beyond the range of float is undefined
  // behaviour.
  if (*d > 3.402823466e38 || *d < -3.402823466e38) platform::vb::RaiseVb(platform::vb::kOverflow);
  return static_cast<float>(*d);
}

double TextToDouble(std::string_view text) {
  if (text.empty()) return 0;
  auto d = platform::ParseDouble(DropPercent(text));
  if (!d) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return *d;
}

// Goes through Currency, so the result has at most four decimals and Currency's overflow error
// applies. A percent sign is not stripped here, unlike in the other readers.
float TextToSingleViaCurrency(std::string_view text) {
  if (text.empty()) return 0;
  return static_cast<float>(ParseCurrencyOrRaise(text).ToDouble());
}

OleDate TextToDate(std::string_view text) {
  if (text == "None") return OleDate();
  // The two qbXML forms, read by character positions.
  // (Digits only: a writer reads several dates a record.)
  auto num = [&](std::size_t pos, std::size_t len) -> std::optional<int> {
    // Short text yields no value instead of reading past its end.
    if (pos + len > text.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
      if (!platform::IsAsciiDigit(text[i])) return std::nullopt;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  // In "2024-03-05T14:30:09" the year starts at 0, month at 5, day at 8, hour at 11, minute at 14
  // and second at 17. The separators are not checked, and whatever follows the seconds is ignored.
  auto y = num(0, 4), m = num(5, 2), d = num(8, 2);
  if (y && m && d) {
    std::optional<int> hh = 0, mi = 0, ss = 0;
    // Ten characters mean a date at midnight; longer text must have all three time parts, or the
    // general reading below takes over.
    if (text.size() > 10) hh = num(11, 2), mi = num(14, 2), ss = num(17, 2);
    if (hh && mi && ss) {
      try {
        return OleDate::FromParts(*y, *m, *d, *hh, *mi, *ss);
      } catch (const platform::ComponentError&) {
        // Not a calendar date: fall through to the general reading.
      }
    }
  }
  if (text.empty()) return OleDate();
  return platform::Variant(text).ToDate();
}

std::string DateToQBDate(OleDate date) {
  if (date.IsNone()) return "None";
  return date.ToIsoDate();
}

std::string DateToQBDateTime(OleDate date) {
  if (date.IsNone()) return "None";
  // Sessions below qbXML 2 get the date alone, without the time.
  if (SessionState::Current().SessionQBXMLVersionNumber < Currency::FromInt(2))
    return date.ToIsoDate();
  return date.ToIsoDateTime();
}

std::string AmountToQBText(Currency amount) {
  // Ten raw units are 0.0010, enough to lift an exact half: 12.3450 becomes 12.3460 and is written
  // "12.35".
  return (amount + Currency::FromRaw(10)).Rounded(2).ToFixed(2);
}

std::string CurrencyToFixed4(Currency value) { return PadInteger(value.ToFixed(4), 7); }

std::string CurrencyToFixed5(Currency c) {
  std::int64_t raw = c.Raw();
  std::string sign = raw < 0 ? "-" : "";
  // Negating the lowest 64-bit value directly would overflow; adding 1 first and restoring it
  // after the unsigned cast avoids that.
  std::uint64_t mag = raw < 0 ? std::uint64_t(-(raw + 1)) + 1 : std::uint64_t(raw);
  std::string whole = std::to_string(mag / 10000);
  std::string frac = std::to_string(mag % 10000);
  // Keeps the leading zeros of the fraction: raw 50 leaves "50", which must read "0050". The fifth
  // decimal is always 0, as Currency holds four.
  frac.insert(0, 4 - frac.size(), '0');
  if (whole.size() < 7) whole.insert(0, 7 - whole.size(), '0');
  return sign + whole + "." + frac + "0";
}

std::string SingleToFixed5(float value) { return PadInteger(SingleFixed(value, 5), 7); }

std::string SingleToFixed5b(float value) { return SingleToFixed5(value); }

std::string DoubleToFixed5(double value) { return PadInteger(platform::FormatFixed(value, 5), 7); }

std::string SingleToFixed6(float value) { return SingleFixed(value, 6); }

std::string CurrencyToGrouped(Currency value) { return GroupThousands(CurrencyFixedHalfAway(value, 2)); }

std::string GroupThousands(std::string_view s) {
  std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t point = std::min(s.find('.'), s.size());
  std::string out(s.substr(0, start));
  for (std::size_t i = start; i < point; ++i) {
    // Counts digits left to the point: in "1234567.89" commas fall where 6 and 3 remain, giving
    // "1,234,567.89". The first test stops "-123456" from becoming "-,123,456".
    if (i > start && (point - i) % 3 == 0) out += ',';
    out += s[i];
  }
  out += s.substr(point);
  return out;
}

std::string BoolToQBText(bool value) { return value ? "1" : "0"; }

}  // namespace Pavimo60::ModConvertDtypes
