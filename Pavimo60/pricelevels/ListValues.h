#pragma once
// Value texts of the price-level, currency and unit-of-measure records that
// the shared conversions do not cover.
#include <cstdint>
#include <string_view>

namespace Pavimo60::listvalues {

// The leading decimal number of a text ("2.5 places" reads 2.5) taken to the
// nearest whole number, halves to the even one; 0 when the text starts with
// none. Outside 16 bits raises 6 (Overflow).
std::int16_t LeadingWholeNumber(std::string_view text);

}  // namespace Pavimo60::listvalues
