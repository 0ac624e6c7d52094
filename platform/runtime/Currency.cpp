#include "platform/runtime/Currency.h"

#include <cmath>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform {

namespace {
std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Divides by d, rounding half to even.
std::int64_t DivRoundEven(std::int64_t v, std::int64_t d) {
  std::int64_t q = v / d, r = v % d;
  std::int64_t twice = (r < 0 ? -r : r) * 2;
  if (twice > d || (twice == d && (q % 2 != 0))) q += (v < 0) ? -1 : 1;
  return q;
}
}  // namespace

Currency Currency::FromDouble(double v) {
  double scaled = v * kScale;
  if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled <= -9.2233720368547758e18)
    vb::RaiseVb(vb::kOverflow);
  // Round the decimal value the double stands for (15 significant digits, as
  // it is shown), so 2.00005 goes to the even 2.0000 and not by its binary noise.
  if (auto p = Parse(DoubleToText(v, 15))) return *p;
  return FromRaw(static_cast<std::int64_t>(std::nearbyint(scaled)));
}

namespace {

constexpr unsigned long long kMaxRaw = 9223372036854775807ULL;

// The form amounts come in ("120.00"): up to 14 whole digits and up to 4
// decimals fit the scale exactly, with no rounding and no overflow, so they
// are read at once (a load converts tens of thousands of them). The raw
// value without its sign; none for any other form.
std::optional<std::int64_t> PlainAmount(std::string_view s) {
  std::size_t k = 0;
  std::int64_t whole = 0;
  while (k < s.size() && k < 15 && IsAsciiDigit(s[k])) whole = whole * 10 + (s[k++] - '0');
  const std::size_t wholeDigits = k;
  if (wholeDigits > 14) return std::nullopt;
  std::int64_t fraction = 0;
  std::size_t fractionDigits = 0;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && IsAsciiDigit(s[k]) && fractionDigits <= 4) {
      fraction = fraction * 10 + (s[k++] - '0');
      ++fractionDigits;
    }
  }
  if (k != s.size() || fractionDigits > 4 || wholeDigits + fractionDigits == 0) return std::nullopt;
  for (std::size_t d = fractionDigits; d < 4; ++d) fraction *= 10;
  return whole * Currency::kScale + fraction;
}

// A decimal text with an optional point and exponent as its digits and
// the power of ten that makes them ten-thousandths: value * 10^4 = digits *
// 10^shift. None when the text is no such number.
struct ScaledDigits {
  std::string digits;
  int shift;
};
std::optional<ScaledDigits> ReadDecimal(std::string_view s) {
  ScaledDigits out;
  int pointPos = -1;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsAsciiDigit(c)) out.digits.push_back(c);
    else if (c == '.' && pointPos < 0) pointPos = int(out.digits.size());
    else break;
  }
  if (out.digits.empty()) return std::nullopt;
  int exp10 = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    auto e = ParseInt(s.substr(i + 1));
    if (!e || *e > 40 || *e < -40) return std::nullopt;
    exp10 = int(*e);
    i = s.size();
  }
  if (i != s.size()) return std::nullopt;
  if (pointPos < 0) pointPos = int(out.digits.size());
  out.shift = exp10 - (int(out.digits.size()) - pointPos) + 4;
  return out;
}

// digits * 10^shift (digits without leading zeros), the extra decimals
// rounded half to even looking at every cut digit; overflow raises 6.
unsigned long long RawOf(const std::string& digits, int shift) {
  if (shift >= 0) {
    if (digits.size() + std::size_t(shift) > 19) vb::RaiseVb(vb::kOverflow);
    unsigned long long u = 0;
    for (char c : digits + std::string(std::size_t(shift), '0')) {
      if (u > (kMaxRaw - (c - '0')) / 10) vb::RaiseVb(vb::kOverflow);
      u = u * 10 + (c - '0');
    }
    return u;
  }
  std::size_t keep = digits.size() > std::size_t(-shift) ? digits.size() - std::size_t(-shift) : 0;
  std::string head = digits.substr(0, keep), tail = digits.substr(keep);
  if (tail.size() < std::size_t(-shift)) tail.insert(0, std::size_t(-shift) - tail.size(), '0');
  if (head.size() > 19) vb::RaiseVb(vb::kOverflow);
  unsigned long long u = 0;
  for (char c : head) u = u * 10 + (c - '0');
  int cmp;  // tail against one half
  if (tail[0] > '5') cmp = 1;
  else if (tail[0] < '5') cmp = -1;
  else cmp = tail.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
  if (cmp > 0 || (cmp == 0 && (u % 2 == 1))) ++u;
  if (u > kMaxRaw) vb::RaiseVb(vb::kOverflow);
  return u;
}

}  // namespace

std::optional<Currency> Currency::Parse(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.empty()) return std::nullopt;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (auto raw = PlainAmount(s)) return FromRaw(neg ? -*raw : *raw);
  auto read = ReadDecimal(s);
  if (!read) return std::nullopt;
  // Leading zeros stripped, so a long text of them does not overflow.
  std::size_t nz = read->digits.find_first_not_of('0');
  if (nz == std::string::npos) return FromRaw(0);
  read->digits.erase(0, nz);
  const auto u = RawOf(read->digits, read->shift);
  return FromRaw(neg ? -std::int64_t(u) : std::int64_t(u));
}

Currency Currency::Rounded(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals < 0) decimals = 0;
  std::int64_t p = Pow10(4 - decimals);
  return FromRaw(DivRoundEven(raw_, p) * p);
}

std::string Currency::ToFixed(int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::int64_t v = Rounded(decimals).raw_;
  bool neg = v < 0;
  unsigned long long u = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
  unsigned long long whole = u / kScale, frac = u % kScale;
  // The sign goes first rather than being inserted afterwards: GCC 12 at -O2
  // warns (wrongly, -Wrestrict) about inserting at the front.
  std::string s = neg && u != 0 ? "-" : "";
  s += std::to_string(whole);
  if (decimals > 0) {
    std::string f = std::to_string(frac + 10000).substr(1, decimals);
    s += "." + f;
  }
  return s;
}

std::string Currency::ToText() const {
  std::string s = ToFixed(4);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace platform
