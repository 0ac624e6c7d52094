/*
 * Checks how dates are written and read back, first under the default regional settings and then
 * under a day-first, 24-hour set. The tables pair a date with its text, or a text with the ISO
 * form it must be read as. The settings are shared by the whole process, so the first two tests
 * rely on any changed settings having been undone.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Regional.h"

using namespace platform;

namespace {
// Regional settings are process-wide: a test that changes them puts the
// United States ones back.
struct RegionalScope {
  explicit RegionalScope(const RegionalSettings& s) { SetRegional(s); }
  // Restores default-constructed settings, not the ones found on entry, so nested scopes would
  // leave the outer one on the defaults.
  ~RegionalScope() { SetRegional(RegionalSettings{}); }
};
}  // namespace

TEST(Regional, UnitedStatesGeneralDateWritesAndReadsBackExactly) {
  struct Case {
    OleDate date;
    const char* text;
  } cases[] = {
      {OleDate::FromParts(2007, 3, 14, 2, 5, 9), "3/14/2007 2:05:09 AM"},
      {OleDate::FromParts(2007, 3, 14, 14, 5, 9), "3/14/2007 2:05:09 PM"},
      {OleDate::FromParts(2007, 12, 1, 12, 0, 1), "12/1/2007 12:00:01 PM"},
      {OleDate::FromParts(2007, 12, 1, 0, 30, 0), "12/1/2007 12:30:00 AM"},
      {OleDate::FromParts(2007, 3, 14), "3/14/2007"},     // midnight: the date alone
      {OleDate(0), "12:00:00 AM"},                         // no date: the time of midnight
      {OleDate::FromParts(1899, 12, 30, 23, 59, 59), "11:59:59 PM"},  // day 0: the time alone
      {OleDate::FromParts(1850, 6, 1, 6, 0, 0), "6/1/1850 6:00:00 AM"},  // before the epoch
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeneralDateText(c.date), c.text);
    auto back = ParseGeneralDate(c.text);
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(back->Value(), c.date.Value()) << c.text;
  }
  EXPECT_EQ(ShortDateText(OleDate::FromParts(2004, 2, 9, 13, 0, 0)), "2/9/2004");
  EXPECT_EQ(LongTimeText(OleDate::FromParts(2004, 2, 9, 13, 0, 0)), "1:00:00 PM");
  EXPECT_EQ(Regional().decimalSymbol, ".");
  EXPECT_EQ(Regional().groupingSymbol, ",");
}

TEST(Regional, ReadsIsoAndLooserFormsAndRefusesOthers) {
  struct Case {
    const char* text;
    const char* iso;  // nullptr: refused
  } cases[] = {
      {"2007-03-14T02:05:09", "2007-03-14T02:05:09"},
      {"2007-03-14 14:05:09", "2007-03-14T14:05:09"},
      {"2007-03-14", "2007-03-14T00:00:00"},
      {" 3/14/2007  ", "2007-03-14T00:00:00"},
      {"03/04/07 2:05 pm", "2007-03-04T14:05:00"},
      {"3/14/2007 14:05:09", "2007-03-14T14:05:09"},
      {"14:05", "1899-12-30T14:05:00"},
      {"2/30/2007", nullptr},
      {"13/1/2007", nullptr},
      {"3/14/2007 13:00:00 PM", nullptr},
      {"3/14/2007 2:60:00 AM", nullptr},
      {"3/14", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
      {"2007-3-14", nullptr},
  };
  for (const auto& c : cases) {
    auto d = ParseGeneralDate(c.text);
    // "13/1/2007" is refused because the month comes first, and "2007-3-14" because the ISO form
    // needs two-digit parts. A time alone, "14:05", lands on day 0, 1899-12-30.
    if (!c.iso) {
      EXPECT_FALSE(d) << c.text;
      continue;
    }
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->ToIsoDateTime(), c.iso) << c.text;
  }
}

TEST(Regional, OtherSettingsChangeTheFormsAndStillReadBack) {
  RegionalSettings de;
  de.dateOrder = RegionalSettings::DateOrder::DayMonthYear;
  de.dateSeparator = '.';
  de.padDayAndMonth = true;
  de.twelveHour = false;
  de.decimalSymbol = ",";
  de.groupingSymbol = ".";
  RegionalScope scope(de);
  // Day and month are both below 13, so a reader still taking the month first would return 3 April
  // instead of failing.
  auto d = OleDate::FromParts(2007, 3, 4, 14, 5, 9);
  EXPECT_EQ(GeneralDateText(d), "04.03.2007 14:05:09");
  EXPECT_EQ(ParseGeneralDate("04.03.2007 14:05:09")->Value(), d.Value());
  EXPECT_EQ(GeneralDateText(OleDate(0)), "00:00:00");
  // The ISO form is read the same way whatever date order is set.
  EXPECT_EQ(ParseGeneralDate("2007-03-04")->ToIsoDate(), "2007-03-04");
  EXPECT_EQ(Regional().decimalSymbol, ",");
}
