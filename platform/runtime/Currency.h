#pragma once
// Currency: a signed 64-bit count of ten-thousandths, so exactly four decimals.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Currency {
 public:
  static constexpr std::int64_t kScale = 10000;
  constexpr Currency() = default;
  static constexpr Currency FromRaw(std::int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  static constexpr Currency FromInt(std::int64_t whole) { return FromRaw(whole * kScale); }
  // Rounds to four decimals, a value halfway going to the even one; raises 6
  // (Overflow) outside the range.
  static Currency FromDouble(double v);
  // Reads a decimal text ("-12.3456", "1e3", " 7 "); more than four decimals
  // round half to even. Empty or malformed text gives nullopt.
  static std::optional<Currency> Parse(std::string_view text);

  constexpr std::int64_t Raw() const { return raw_; }
  double ToDouble() const { return double(raw_) / kScale; }
  // The shortest decimal text: "12.5", "-0.25", "0".
  std::string ToText() const;
  // Exactly `decimals` (0 to 4) decimals, rounded half to even.
  std::string ToFixed(int decimals) const;
  // Rounded to `decimals` (0 to 4) places, half to even.
  Currency Rounded(int decimals) const;

  constexpr auto operator<=>(const Currency&) const = default;
  constexpr Currency operator-() const { return FromRaw(-raw_); }
  constexpr Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
  Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
  Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
  Currency operator*(double f) const { return FromDouble(ToDouble() * f); }

 private:
  std::int64_t raw_ = 0;
};

}  // namespace platform
