/*
 * Turns an amount into text by integer arithmetic alone, going from ten-thousandths to cents to
 * digits, so no floating-point error can enter.
 */
#include "tamsin6/uxFormat.h"

#include <cstdint>

#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"

namespace Tamsin6::uxFormat {

std::string FormatAmount(const platform::Currency& amount) {
  const platform::RegionalSettings rs = platform::Regional();
  std::int64_t raw = amount.Raw();
  bool negative = raw < 0;
  // Magnitude in ten-thousandths, without overflowing at the lowest value.
  std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
  // Adding 50 rounds halves up: raw 12345678 gives 123457 cents, shown as 1,234.57 with comma and
  // point.
  std::uint64_t cents = (magnitude + 50) / 100;
  std::string digits = platform::IntToText(std::int64_t(cents / 100));
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += rs.groupingSymbol;
    grouped += digits[i];
  }
  unsigned frac = unsigned(cents % 100);
  // Raw -49 rounds to 0 cents and shows no minus; -50 shows -0.01.
  std::string out = (negative && cents != 0) ? "-" : "";
  out += grouped;
  out += rs.decimalSymbol;
  out += char('0' + frac / 10);
  out += char('0' + frac % 10);
  return out;
}

}  // namespace Tamsin6::uxFormat
