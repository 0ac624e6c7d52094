#pragma once
// The texts in which qbXML carries values, both ways. Stateless; only
// DateToQBDateTime looks at the calling thread's session (its qbXML version).
#include <string>
#include <string_view>

#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60::ModConvertDtypes {

using platform::Currency;
using platform::OleDate;

// Text to value. An empty text gives 0. TextToCurrency and TextToSingle drop
// one trailing "%". A text that is not a number raises 13 (Type mismatch), a
// number out of range 6 (Overflow).
Currency TextToCurrency(std::string_view text);
float TextToSingle(std::string_view text);
// A price or cost: the same reading in double precision, so the five
// decimals qbXML carries survive.
double TextToDouble(std::string_view text);
// Read as Currency first (held to four decimals), then made Single; no "%".
float TextToSingleViaCurrency(std::string_view text);
// "None" gives 0; "yyyy-mm-dd" and "yyyy-mm-ddThh:mm:ss" (anything after the
// seconds, such as a zone offset, ignored; the time is taken as written); other
// texts go to the general date reading, which raises 13 when it cannot read them.
OleDate TextToDate(std::string_view text);

// Value to text.
// "None" for the date 0, else "yyyy-mm-dd".
std::string DateToQBDate(OleDate date);
// "None" for 0; the date alone below qbXML 2.0, "yyyy-mm-ddThh:mm:ss" from 2.0 on.
std::string DateToQBDateTime(OleDate date);
// Two decimals after adding 0.001, half to the even cent; no grouping.
std::string AmountToQBText(Currency amount);
// At least seven integer digits: "0000012.5000", "-0000001.50000".
std::string CurrencyToFixed4(Currency value);
// The same pattern for an exact amount: the fifth decimal is always 0.
std::string CurrencyToFixed5(Currency value);
std::string SingleToFixed5(float value);
std::string SingleToFixed5b(float value);
// A price or cost in the same "0000000.00000" pattern.
std::string DoubleToFixed5(double value);
// At least one integer digit, six decimals: "1.250000".
std::string SingleToFixed6(float value);
// Display only: "1,234.50".
std::string CurrencyToGrouped(Currency value);
// The integer digits of a number text ("-1234567.5") grouped in threes
// ("-1,234,567.5"), for display.
std::string GroupThousands(std::string_view text);
// "1" or "0".
std::string BoolToQBText(bool value);

}  // namespace Pavimo60::ModConvertDtypes
