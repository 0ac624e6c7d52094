#pragma once
// uxFormat: the control library's number formatting.
#include <string>

#include "platform/runtime/Currency.h"

namespace Tamsin6::uxFormat {

// The amount as "#,##0.00": rounded to two places, halves away from zero,
// the integer part grouped in threes with the regional grouping symbol, the
// regional decimal symbol and two decimals, a minus sign in front of a
// negative amount (none when it rounds to zero). Never fails.
std::string FormatAmount(const platform::Currency& amount);

}  // namespace Tamsin6::uxFormat
