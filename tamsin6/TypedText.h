#pragma once
// The rules of the typed text box, apart from its window: which texts are
// numbers, and what leaving a box of each data type makes of its text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/Currency.h"

namespace Tamsin6 {

// A number as the user's regional settings write one: blanks around, a sign
// in front of or after it, the currency symbol, digits grouped with the
// grouping symbol, the decimal symbol, an exponent. `numeric` says whether
// the text is one; `value` is its amount, absent when it does not fit a
// Currency (or is no number). The check and the value come from one reading,
// so a text judged numeric is never valued as something else.
struct NumberReading {
  bool numeric = false;
  std::optional<platform::Currency> value;
};
NumberReading ReadNumber(std::string_view text);

// What leaving a box of `dataType` does with `text`: the text to write back
// (absent when the box keeps its text) and whether it is valid. An integer or
// quantity box is trimmed; an amount box is re-written as a formatted amount
// (a trailing "%" kept, grouping symbols dropped); an amount that does not
// fit a Currency is invalid; any other type keeps its text and is valid.
struct TextCheck {
  bool valid = true;
  std::optional<std::string> rewritten;
};
TextCheck CheckTypedText(std::int32_t dataType, std::string_view text);

}  // namespace Tamsin6
