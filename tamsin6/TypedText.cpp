/*
 * Turns what a user typed into a number or an amount by the regional settings, and decides what a
 * box keeps when it is left. CheckTypedText picks the rule by data type and passes numeric text to
 * ReadNumber, which rebuilds it in plain form for Currency::Parse. Being a number and fitting a
 * Currency are answered apart: integer and quantity boxes ask only the first, amount boxes need
 * both.
 */
#include "tamsin6/TypedText.h"

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"
#include "tamsin6/uxFormat.h"
#include "tamsin6/voEnumDataType.h"

namespace Tamsin6 {
namespace {

// The United States currency symbol; the regional settings carry none of
// their own.
constexpr std::string_view kCurrencySymbol = "$";

// Eats `token` only when all of it stands at the front. An empty token is refused because the
// loops below repeat while something is taken: an empty grouping symbol would otherwise match
// forever.
bool Take(std::string_view& s, std::string_view token) {
  if (token.empty() || s.substr(0, token.size()) != token) return false;
  s.remove_prefix(token.size());
  return true;
}

}  // namespace

NumberReading ReadNumber(std::string_view text) {
  const platform::RegionalSettings rs = platform::Regional();
  std::string_view s = platform::Trim(text);
  bool negative = false, signSeen = false, currencySeen = false;
  // One sign in all, in front or behind: in "-5-" the second is refused, stays in `s`, and the
  // text is no number.
  auto sign = [&] {
    if (signSeen) return false;
    if (Take(s, "-")) negative = true;
    else if (!Take(s, "+")) return false;
    signSeen = true;
    s = platform::Trim(s);
    return true;
  };
  auto currency = [&] {
    if (currencySeen || !Take(s, kCurrencySymbol)) return false;
    currencySeen = true;
    s = platform::Trim(s);
    return true;
  };
  // Sign and currency symbol in either order in front.
  while (sign() || currency()) {
  }
  std::string normal;  // the number as Currency::Parse reads it
  bool digit = false, point = false;
  // Under United States settings "1,234.5" becomes "1234.5". Grouping symbols count only after a
  // digit and before the decimal symbol.
  while (!s.empty()) {
    if (platform::IsAsciiDigit(s[0])) {
      normal += s[0];
      s.remove_prefix(1);
      digit = true;
    } else if (!point && Take(s, rs.decimalSymbol)) {
      normal += '.';
      point = true;
    } else if (!point && digit && Take(s, rs.groupingSymbol)) {
      // grouping symbols are passed over
    } else {
      break;
    }
  }
  if (!digit) return {};
  if (!s.empty() && (s[0] == 'e' || s[0] == 'E')) {
    std::string exponent = "e";
    std::string_view rest = s.substr(1);
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
      exponent += rest[0];
      rest.remove_prefix(1);
    }
    std::size_t n = 0;
    while (n < rest.size() && platform::IsAsciiDigit(rest[n])) exponent += rest[n++];
    // An "e" needs digits after it: "5e" and "5e+" are no numbers.
    if (n == 0) return {};
    normal += exponent;
    s = rest.substr(n);
  }
  s = platform::Trim(s);
  // A sign or the currency symbol may also follow.
  while (sign() || currency()) {
  }
  if (!s.empty()) return {};
  // `numeric` is set before the amount is parsed, so a number too large for a Currency returns as
  // numeric without a value.
  NumberReading r;
  r.numeric = true;
  try {
    if (auto v = platform::Currency::Parse(normal)) r.value = negative ? -*v : *v;
  } catch (const platform::ComponentError&) {
    // too large for an amount
  }
  return r;
}

TextCheck CheckTypedText(std::int32_t dataType, std::string_view text) {
  TextCheck out;
  std::string t(platform::Trim(text));
  switch (dataType) {
    case vodtInteger:
    case vodtQuantity:
      if (t.empty() || ReadNumber(t).numeric) out.rewritten = t;
      else out.valid = false;
      return out;
    case vodtCurrency: {
      bool percent = !t.empty() && t.back() == '%';
      if (percent) t.pop_back();
      t = platform::ReplaceAll(t, ",", "");
      platform::Currency amount;
      // A blank box, or "%" alone, skips the reading and is written as the default amount.
      if (!t.empty()) {
        NumberReading r = ReadNumber(t);
        if (!r.numeric || !r.value) {
          out.valid = false;
          return out;
        }
        amount = *r.value;
      }
      out.rewritten = uxFormat::FormatAmount(amount) + (percent ? "%" : "");
      return out;
    }
    default: return out;
  }
}

}  // namespace Tamsin6
