/*
 * Reads the number at the start of a text by scanning its sign and digits, then parsing and
 * rounding just that part.
 */
#include "Pavimo60/pricelevels/ListValues.h"

#include <cmath>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::listvalues {

std::int16_t LeadingWholeNumber(std::string_view text) {
  text = platform::Trim(text);
  std::size_t end = 0;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  std::size_t digits = 0;
  while (end < text.size() && platform::IsAsciiDigit(text[end])) ++end, ++digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && platform::IsAsciiDigit(text[end])) ++end, ++digits;
  }
  // Digits on either side of the point count: ".5" is parsed, while "-" or "." gives 0.
  if (digits == 0) return 0;
  auto d = platform::ParseDouble(text.substr(0, end));
  if (!d) return 0;
  // rint rounds halves to the even whole number (the default rounding mode).
  double whole = std::rint(*d);
  // Tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and raises.
  if (whole > 32767 || whole < -32768) platform::vb::RaiseVb(platform::vb::kOverflow);
  return std::int16_t(whole);
}

}  // namespace Pavimo60::listvalues
