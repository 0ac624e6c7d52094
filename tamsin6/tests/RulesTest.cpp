// The controls' text rules apart from their windows: amounts, typed numbers,
// typed dates and the date keys, and the address text both ways.
#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Currency.h"
#include "tamsin6/AddressText.h"
#include "tamsin6/DateText.h"
#include "tamsin6/TypedText.h"
#include "tamsin6/uxFormat.h"
#include "tamsin6/voEnumDataType.h"

namespace Tamsin6 {
namespace {

using platform::Currency;
using platform::OleDate;

// Raw values count ten-thousandths, so 12345678910 is 1,234,567.8910 and prints as 1,234,567.89.
// Raw 50 is 0.005 and goes up to 0.01, while -49 becomes 0.00 without a minus sign. INT64_MIN has
// no positive counterpart in 64 bits, so it cannot simply be negated before its digits are
// written.
TEST(FormatAmount, WritesHashCommaZeroPointZeroZeroRoundingHalvesAwayFromZero) {
  struct Case {
    std::int64_t raw;
    const char* text;
  } cases[] = {
      {0, "0.00"},           {50000, "5.00"},          {12345000, "1,234.50"}, {12345678910, "1,234,567.89"},
      {-12345000, "-1,234.50"}, {700, "0.07"},         {50, "0.01"},           {-50, "-0.01"},
      {-49, "0.00"},         {INT64_MIN, "-922,337,203,685,477.58"},
  };
  for (auto& c : cases) EXPECT_EQ(uxFormat::FormatAmount(Currency::FromRaw(c.raw)), c.text) << c.raw;
}

// Currency text is normalised, and a percent sign stays as a suffix without any division: 12.5%
// becomes 12.50%. Integer and quantity text is only trimmed, so 12.5 passes as an integer and
// keeps its fraction. Strings, dates and the unknown type 42 pass unchecked and unchanged.
TEST(TypedText, EachDataTypeChecksAndRewritesAsLeavingTheBoxDoes) {
  struct Case {
    std::int32_t type;
    const char* typed;
    bool valid;
    const char* rewritten;  // nullptr: the box keeps its text
  } cases[] = {
      {vodtCurrency, "  1,234.5  ", true, "1,234.50"},
      {vodtCurrency, "12.5%", true, "12.50%"},
      {vodtCurrency, "%", true, "0.00%"},
      {vodtCurrency, "", true, "0.00"},
      {vodtCurrency, "-3", true, "-3.00"},
      {vodtCurrency, "1e3", true, "1,000.00"},
      // Valued by the same reading that judged it numeric, not as 0.
      {vodtCurrency, "$12", true, "12.00"},
      {vodtCurrency, "12-", true, "-12.00"},
      // Numeric, but beyond what an amount holds.
      {vodtCurrency, "99999999999999999999", false, nullptr},
      {vodtCurrency, "12a", false, nullptr},
      {vodtInteger, "12.5", true, "12.5"},
      {vodtInteger, "  42 ", true, "42"},
      {vodtInteger, "", true, ""},
      {vodtQuantity, " 7 ", true, "7"},
      {vodtInteger, "12a", false, nullptr},
      {vodtInteger, "1.2.3", false, nullptr},
      {vodtString, "  as typed ", true, nullptr},
      {vodtDate, "12a", true, nullptr},
      {42, "12a", true, nullptr},
  };
  for (auto& c : cases) {
    TextCheck r = CheckTypedText(c.type, c.typed);
    EXPECT_EQ(r.valid, c.valid) << c.typed;
    // The placeholder makes a missing rewrite fail as a text mismatch instead of reading an empty
    // optional.
    if (c.rewritten) EXPECT_EQ(r.rewritten.value_or("<kept>"), c.rewritten) << c.typed;
    else EXPECT_FALSE(r.rewritten) << c.typed;
  }
}

// Two-digit years can fall in either century: 03 is read as 2003 and 45 as 1945. A day the month
// lacks is refused, not carried over, so 2/30/2004 does not become 1 March.
TEST(ReadDateText, ReadsShortDatesMonthNamesAndTwoDigitYearsAndRefusesTheRest) {
  struct Case {
    const char* typed;
    int y, m, d;  // y 0: not a date
  } cases[] = {
      {"12/15/03", 2003, 12, 15},     {"12/15/2003", 2003, 12, 15},     {"1/2/45", 1945, 1, 2},
      {"December 15, 2003", 2003, 12, 15}, {"15 Dec 2003", 2003, 12, 15}, {"Dec-15-03", 2003, 12, 15},
      {"2003-12-15", 2003, 12, 15},   {"2/30/2004", 0, 0, 0},           {"121503", 0, 0, 0},
      {"12152003", 0, 0, 0},          {"x", 0, 0, 0},                   {"2:05 PM", 0, 0, 0},
      {"15 December 45", 1945, 12, 15}, {"Smarch 3 2004", 0, 0, 0},
  };
  for (auto& c : cases) {
    auto d = ReadDateText(c.typed);
    if (c.y == 0) {
      EXPECT_FALSE(d) << c.typed;
    } else {
      // Ends the test on failure, because the next line dereferences the optional.
      ASSERT_TRUE(d) << c.typed;
      EXPECT_EQ(*d, OleDate::FromParts(c.y, c.m, c.d)) << c.typed;
    }
  }
}

TEST(DateKeys, MoveTheDateAndNeverOverflowAMonth) {
  // The clock stands at 9:30, yet the t and T rows expect the bare day, so the key has to drop the
  // time.
  platform::Clock::SetDate(OleDate::FromParts(2006, 7, 4, 9, 30));
  struct Case {
    char key;
    int y, m, d;     // from
    int ty, tm, td;  // to
  } cases[] = {
      {'+', 2004, 1, 31, 2004, 2, 1},   {'=', 2004, 2, 28, 2004, 2, 29}, {'-', 2004, 3, 1, 2004, 2, 29},
      {'_', 2004, 1, 1, 2003, 12, 31},  {'h', 2004, 2, 10, 2004, 2, 29}, {'H', 2004, 1, 31, 2004, 1, 31},
      {'m', 2004, 2, 10, 2004, 2, 1},   {'y', 2004, 5, 6, 2004, 1, 1},   {'Y', 2004, 5, 6, 2004, 1, 1},
      // 31 December of the date's year, also from a month of 30 days.
      {'r', 2004, 4, 15, 2004, 12, 31}, {'R', 2004, 1, 15, 2004, 12, 31},
      {'w', 2004, 2, 11, 2004, 2, 8},   {'k', 2004, 2, 11, 2004, 2, 14},
      {'t', 2004, 2, 11, 2006, 7, 4},   {'T', 1999, 1, 1, 2006, 7, 4},
  };
  // 11 February 2004 is a Wednesday, so w goes back to Sunday the 8th and k on to Saturday the
  // 14th. Both rows count on a week that starts on Sunday.
  for (auto& c : cases) {
    auto to = DateKey(c.key, OleDate::FromParts(c.y, c.m, c.d));
    ASSERT_TRUE(to) << c.key;
    EXPECT_EQ(*to, OleDate::FromParts(c.ty, c.tm, c.td)) << c.key << " " << c.m << "/" << c.d;
  }
  // An empty result leaves the key to the box: uxDate swallows a key only when it moves the date,
  // so digits and slashes must give nothing here to remain typeable.
  for (char k : {'Q', '5', '/', 'x'}) EXPECT_FALSE(DateKey(k, OleDate::FromParts(2004, 1, 1))) << k;
  // The clock is set through static calls, so the fixed day would otherwise carry over into later
  // tests.
  platform::Clock::UseReal();
}

// The year is kept and the day is cut to the length of the new month: 31 March 2004 with month 4
// gives 30 April. Month 0 gives no date, which is how uxDate comes to reject a lone 0.
TEST(DateKeys, ASingleDigitSetsTheMonthAndAShortMonthTakesItsLastDay) {
  EXPECT_EQ(*WithMonth(OleDate::FromParts(2004, 3, 31), 4), OleDate::FromParts(2004, 4, 30));
  EXPECT_EQ(*WithMonth(OleDate::FromParts(2004, 3, 31), 2), OleDate::FromParts(2004, 2, 29));
  EXPECT_EQ(*WithMonth(OleDate::FromParts(2004, 2, 9), 5), OleDate::FromParts(2004, 5, 9));
  EXPECT_FALSE(WithMonth(OleDate::FromParts(2004, 2, 9), 0));
  EXPECT_EQ(ToYyyymmdd(OleDate::FromParts(2004, 2, 9)), "20040209");
  EXPECT_EQ(*FromYyyymmdd("20031215"), OleDate::FromParts(2003, 12, 15));
  EXPECT_FALSE(FromYyyymmdd("20030231"));
}

TEST(AddressText, RendersTheCountryOnItsOwnLine) {
  AddressFields a;
  a.line1 = "12 Main St";
  a.city = "Springfield";
  a.state = "IL";
  a.postalCode = "62701";
  EXPECT_EQ(RenderAddress(a), "12 Main St\r\nSpringfield, IL 62701");
  a.country = "USA";
  EXPECT_EQ(RenderAddress(a), "12 Main St\r\nSpringfield, IL 62701\r\nUSA");
  // An empty line before a filled one is kept, so the suite stays on the second line. The empty
  // fields after it add no breaks.
  AddressFields only2;
  only2.line2 = "Suite 4";
  EXPECT_EQ(RenderAddress(only2), "\r\nSuite 4");
}

TEST(AddressText, ARenderedAddressWithACountryParsesBackToTheSameFields) {
  AddressFields a{"Acme Ltd", "5 Elm Rd", "", "", "Halifax", "NS", "B3H 1A1", "Canada"};
  AddressEdit e = ParseAddressText(RenderAddress(a));
  EXPECT_TRUE(e.stateFound);
  EXPECT_EQ(e.lines[0].value_or(""), "Acme Ltd");
  EXPECT_EQ(e.lines[1].value_or(""), "5 Elm Rd");
  // A line absent from the text comes back as no value, not as an empty string.
  EXPECT_FALSE(e.lines[2]);
  EXPECT_EQ(e.city.value_or(""), "Halifax");
  EXPECT_EQ(e.state.value_or(""), "NS");
  EXPECT_EQ(e.postalCode.value_or(""), "B3H 1A1");
  EXPECT_EQ(e.country.value_or(""), "Canada");
}

// The state word splits its line: the city stands before it and the postal code after it. "Leave
// in lobby" therefore gives city Leave, state IN and postal code lobby.
TEST(AddressText, ParsesTheStateLineFromTheEnd) {
  struct Case {
    const char* text;
    bool found;
    const char *line1, *city, *state, *postal, *country;  // nullptr: left as it was
  } cases[] = {
      {"Acme Ltd\r\n5 Elm Rd\r\nAustin, Texas 78701-1234\r\nUSA", true, "Acme Ltd", "Austin", "TX", "78701-1234", "USA"},
      {"1 Wellington St\r\nOttawa ON K1A 0B1", true, "1 Wellington St", "Ottawa", "ON", "K1A 0B1", nullptr},
      {"1 Main St\r\nSpringfield IL", true, "1 Main St", "Springfield", "IL", nullptr, nullptr},
      {"Somewhere", false, "Somewhere", nullptr, nullptr, nullptr, nullptr},
      {"1 Main St\r\nLeave in lobby", true, "1 Main St", "Leave", "IN", "lobby", nullptr},
      {"2 Bay St\r\nHalifax, ns B3H\r\nCanada", true, "2 Bay St", "Halifax", "NS", "B3H", "Canada"},
  };
  for (auto& c : cases) {
    AddressEdit e = ParseAddressText(c.text);
    EXPECT_EQ(e.stateFound, c.found) << c.text;
    // Every row names a first line, so this column needs no null check.
    EXPECT_EQ(e.lines[0].value_or("<kept>"), c.line1) << c.text;
    EXPECT_EQ(e.city.value_or("<kept>"), c.city ? c.city : "<kept>") << c.text;
    EXPECT_EQ(e.state.value_or("<kept>"), c.state ? c.state : "<kept>") << c.text;
    EXPECT_EQ(e.postalCode.value_or("<kept>"), c.postal ? c.postal : "<kept>") << c.text;
    EXPECT_EQ(e.country.value_or("<kept>"), c.country ? c.country : "<kept>") << c.text;
  }
  // The address's own country on the last line is no state, also when it
  // is a state's name; another last line still is.
  AddressEdit georgia = ParseAddressText("1 Peace Ave\r\nTbilisi 0105\r\nGeorgia", "Georgia");
  EXPECT_FALSE(georgia.stateFound);
  EXPECT_FALSE(georgia.state);
  EXPECT_EQ(georgia.lines[1].value_or(""), "Tbilisi 0105");
  EXPECT_FALSE(georgia.lines[2]);  // the country is no address line
  // The same last line is read as a state here, because the country passed in is USA and does not
  // match it.
  AddressEdit typed = ParseAddressText("1 Peace Ave\r\nAtlanta\r\nGeorgia", "USA");
  EXPECT_EQ(typed.state.value_or(""), "GA");
  EXPECT_EQ(StateCodeOf("NOVA SCOTIA"), "NS");
  EXPECT_EQ(StateCodeOf("NOVIA SCOTIA"), "");
}

}  // namespace
}  // namespace Tamsin6
