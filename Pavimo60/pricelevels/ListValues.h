#pragma once
// Value texts of the price-level, currency and unit-of-measure records that
// the shared conversions do not cover.
#include <cstdint>
#include <string>
#include <string_view>

namespace Pavimo60::listvalues {

// The leading decimal number of a text ("2.5 places" reads 2.5) taken to the
// nearest whole number, halves to the even one; 0 when the text starts with
// none. Outside 16 bits raises 6 (Overflow).
std::int16_t LeadingWholeNumber(std::string_view text);
// A double-precision number with every decimal kept: empty text is 0, one
// trailing "%" is dropped; a text that is no number raises 13.
double TextToDouble(std::string_view text);
// "0000012.50000": five decimals, at least seven integer digits.
std::string DoubleToFixed5(double value);

}  // namespace Pavimo60::listvalues
