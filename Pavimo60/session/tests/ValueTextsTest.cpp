/*
 * Pins the exact texts exchanged for amounts, numbers, flags, dates and XML content. The
 * conversions are checked in both directions, but they are not strict inverses: rounding, dropped
 * zone offsets and repeated unescaping lose information. DateToQBDateTime also depends on the
 * version held in SessionState, so its test sets that before each check. Unreadable input is
 * expected to raise an error number, while an empty text reads as zero or the empty date.
 */
#include <gtest/gtest.h>

#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/XmlEscape.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "platform/runtime/ComponentError.h"

using namespace Pavimo60;
using namespace Pavimo60::modQBObjLib;
using namespace Pavimo60::ModConvertDtypes;
using platform::Currency;
using platform::OleDate;

namespace {
// The parse result is dereferenced unchecked, so pass only literals that are readable amounts.
Currency Cur(const char* s) { return *Currency::Parse(s); }

// ADD_FAILURE records the missing error without leaving the test, so the checks after it still
// run. An exception of another type is not caught here and fails the test by itself.
void ExpectRaises(platform::ErrNum number, auto fn) {
  try {
    fn();
    ADD_FAILURE() << "no error raised";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, number);
  }
}
}  // namespace

// 0.001 is added first and an exact half then goes to the even cent: 0.004 becomes 0.005 and gives
// 0.00, while 0.014 becomes 0.015 and gives 0.02. The addition is not mirrored for negatives, so
// -2.345 becomes -2.344 and gives -2.34. A result of zero carries no minus sign.
TEST(ValueTexts, AmountsRoundAfterAddingATenthOfACent) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"0", "0.00"},          {"12.345", "12.35"}, {"1.005", "1.01"},  {"0.004", "0.00"},
      {"0.014", "0.02"},      {"-2.345", "-2.34"}, {"1234567890.12", "1234567890.12"},
      {"-0.0011", "0.00"},    {"7", "7.00"},       {"-15.5", "-15.50"},
  };
  for (auto& c : cases) EXPECT_EQ(AmountToQBText(Cur(c.in)), c.out) << c.in;
}

TEST(ValueTexts, FixedAndGroupedForms) {
  // The whole part is padded with zeros to seven digits, the sign standing outside that width.
  // Longer numbers are not cut, as the nine digits of 123456789.1234 show.
  EXPECT_EQ(CurrencyToFixed4(Cur("12.5")), "0000012.5000");
  EXPECT_EQ(CurrencyToFixed4(Cur("-3")), "-0000003.0000");
  EXPECT_EQ(CurrencyToFixed4(Cur("123456789.1234")), "123456789.1234");
  EXPECT_EQ(SingleToFixed5(3.25f), "0000003.25000");
  EXPECT_EQ(SingleToFixed5(-1.5f), "-0000001.50000");
  // A Single is written as its decimal text says, not with its binary tail.
  EXPECT_EQ(SingleToFixed5b(1234.567f), "0001234.56700");
  EXPECT_EQ(SingleToFixed5(0.1f), "0000000.10000");
  EXPECT_EQ(SingleToFixed5(16777216.0f), "16777216.00000");  // more than seven digits stay whole
  // Unlike the five-decimal forms, this one does not pad the whole part.
  EXPECT_EQ(SingleToFixed6(1.25f), "1.250000");
  EXPECT_EQ(SingleToFixed6(0.000001f), "0.000001");
  EXPECT_EQ(CurrencyToGrouped(Cur("1234.5")), "1,234.50");
  // Here an exact half goes away from zero: .125 becomes .13, where rounding to the even cent
  // would give .12.
  EXPECT_EQ(CurrencyToGrouped(Cur("-1234567.125")), "-1,234,567.13");
  EXPECT_EQ(CurrencyToGrouped(Cur("999.994")), "999.99");
  EXPECT_EQ(CurrencyToGrouped(Cur("0")), "0.00");
  EXPECT_EQ(BoolToQBText(true), "1");
  // Any nonzero number counts as true, not just 1 or -1.
  EXPECT_EQ(BoolToQBText(-7), "1");
  EXPECT_EQ(BoolToQBText(false), "0");
}

TEST(ValueTexts, NumbersFromText) {
  EXPECT_EQ(TextToCurrency(""), Currency());
  // The percent sign is dropped and the number is not divided by 100.
  EXPECT_EQ(TextToCurrency("7.5%"), Cur("7.5"));
  // Currency holds four decimals, so .56789 is rounded to .5679 on the way in.
  EXPECT_EQ(TextToCurrency("-1234.56789"), Cur("-1234.5679"));
  EXPECT_FLOAT_EQ(TextToSingle("12.75"), 12.75f);
  EXPECT_FLOAT_EQ(TextToSingle("5%"), 5.0f);
  EXPECT_FLOAT_EQ(TextToSingle(""), 0.0f);
  // Held to four decimals before it becomes a Single; no percent handling.
  EXPECT_FLOAT_EQ(TextToSingleViaCurrency("1.234567"), 1.2346f);
  ExpectRaises(platform::vb::kTypeMismatch, [] { TextToCurrency("abc"); });
  ExpectRaises(platform::vb::kTypeMismatch, [] { TextToSingle("1.2.3"); });
  ExpectRaises(platform::vb::kTypeMismatch, [] { TextToSingleViaCurrency("5%"); });
  // Well-formed digits beyond the Currency range are an overflow, kept apart from the type
  // mismatch that unreadable text raises.
  ExpectRaises(platform::vb::kOverflow, [] { TextToCurrency("99999999999999999999"); });
}

TEST(ValueTexts, DatesFromText) {
  EXPECT_EQ(TextToDate("None"), OleDate());
  EXPECT_EQ(TextToDate(""), OleDate());
  EXPECT_EQ(TextToDate("2009-03-05"), OleDate::FromParts(2009, 3, 5));
  EXPECT_EQ(TextToDate("2009-03-05T14:07:09"), OleDate::FromParts(2009, 3, 5, 14, 7, 9));
  // The zone offset is dropped and the time taken as written.
  EXPECT_EQ(TextToDate("2009-03-05T14:07:09-08:00"), OleDate::FromParts(2009, 3, 5, 14, 7, 9));
  EXPECT_EQ(TextToDate("2009-03-05T23:59:59+05:30"), OleDate::FromParts(2009, 3, 5, 23, 59, 59));
  // Neither qbXML form: the general date reading takes it or fails.
  EXPECT_EQ(TextToDate("2009-03-05 14:07:09"), OleDate::FromParts(2009, 3, 5, 14, 7, 9));
  // The word for an empty date is matched with its capital; in small letters it is ordinary text
  // that is no date.
  ExpectRaises(platform::vb::kTypeMismatch, [] { TextToDate("none"); });
  // The text has the right shape, but February has no 30th day; it must fail and not roll over
  // into March.
  ExpectRaises(platform::vb::kTypeMismatch, [] { TextToDate("2009-02-30"); });
}

TEST(ValueTexts, DatesToTextFollowTheSessionVersion) {
  OleDate d = OleDate::FromParts(2009, 3, 5, 14, 7, 9);
  EXPECT_EQ(DateToQBDate(OleDate()), "None");
  // 1899-12-30 is day zero of the OLE date scale and so equals a default OleDate.
  EXPECT_EQ(DateToQBDate(OleDate::FromParts(1899, 12, 30)), "None");
  EXPECT_EQ(DateToQBDate(d), "2009-03-05");
  EXPECT_EQ(DateToQBDateTime(OleDate()), "None");

  auto& session = SessionState::Current();
  // At version 1.1 the time is left out; from 2.0 on it is written, even when it is midnight.
  session.SessionQBXMLVersionNumber = Cur("1.1");
  EXPECT_EQ(DateToQBDateTime(d), "2009-03-05");
  session.SessionQBXMLVersionNumber = Cur("2.0");
  EXPECT_EQ(DateToQBDateTime(d), "2009-03-05T14:07:09");
  session.SessionQBXMLVersionNumber = Cur("6.0");
  EXPECT_EQ(DateToQBDateTime(OleDate::FromParts(2010, 12, 31)), "2010-12-31T00:00:00");
}

// Characters that Windows-1252 holds above ASCII are written with their number in that code page,
// not their Unicode one: the euro sign is U+20AC but byte 0x80, hence &#128;. An ampersand is
// escaped even where it already begins an entity, so escaping twice changes the text twice. Where
// a hex escape is followed by a digit, the literal is split so that the digit is not read as part
// of the escape.
TEST(XmlEscaping, SixEntitiesAndTheUpperHalfOfWindows1252) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"", ""},
      {"Smith & Sons", "Smith &amp; Sons"},
      {"a<b>c", "a&lt;b&gt;c"},
      {"say \"hi\" it's", "say &quot;hi&quot; it&apos;s"},
      {"me@example.com", "me&#64;example.com"},
      {"&amp;", "&amp;amp;"},
      {"\xE2\x82\xAC 5", "&#128; 5"},             // euro sign
      {"Joe\xE2\x80\x99s", "Joe&#146;s"},          // right single quotation mark
      {"1\xE2\x80\x93" "2", "1&#150;2"},           // en dash
      {"Acme\xE2\x84\xA2", "Acme&#153;"},          // trade mark sign
      {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "&#129;&#141;&#143;&#144;&#157;"},
      {"\xC2\xA0", "&#160;"},                      // no-break space
      {"Caf\xC3\xA9", "Caf&#233;"},
      {"\xC3\xBF", "&#255;"},
      {"\xCE\xA9 \xE4\xB8\xAD", "\xCE\xA9 \xE4\xB8\xAD"},  // outside Windows-1252: unchanged
      {"tab\there\n", "tab\there\n"},
      {"bad \xFF byte", "bad \xFF byte"},          // not UTF-8: kept as it stands
  };
  for (auto& c : cases) EXPECT_EQ(EscapeXml(c.in), c.out) << c.in;
}

TEST(XmlEscaping, UnescapeRestoresRepeatedEscapesOnly) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"plain", "plain"},
      {"Smith &amp; Sons", "Smith & Sons"},
      {"&lt;&gt;&quot;&apos;&#64;", "<>\"'@"},
      {"&amp;amp;", "&"},           // escaped twice, back in two passes
      {"&amp;lt;", "<"},            // the ampersand comes back before &lt; is replaced
      {"&ltd &nbsp; &#128;", "&ltd &nbsp; &#128;"},  // nothing else is decoded
      {"&", "&"},
  };
  for (auto& c : cases) EXPECT_EQ(UnescapeXml(c.in), c.out) << c.in;

  // The round trip holds because this text contains nothing that looks like an entity. A text such
  // as "&lt;" would be escaped to "&amp;lt;" and come back as "<".
  const std::string text = "O'Brien & \"Co\" <x@y>";
  EXPECT_EQ(UnescapeXml(EscapeXml(text)), text);

  std::vector<std::string> pieces = {"<AccountAddRs requestID=", "1&amp;2", " statusMessage=",
                                     "Name &quot;X&quot; in use"};
  // The pieces are decoded in place, each on its own.
  UnescapeXmlArray(pieces);
  EXPECT_EQ(pieces[1], "1&2");
  EXPECT_EQ(pieces[3], "Name \"X\" in use");
}
