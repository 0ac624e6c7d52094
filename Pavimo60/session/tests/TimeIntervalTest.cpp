/*
 * Checks how pvTimeInterval reads duration texts, writes them back and guards its parts. Hours,
 * minutes and seconds are kept as separate numbers and never carried into each other, so PT90M is
 * written as PT0H90M0S. The object state decides whether a setter is accepted, and a failed read
 * or write must leave the parts as they were.
 */
#include <gtest/gtest.h>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvTimeInterval.h"

using namespace Pavimo60;

TEST(TimeInterval, ReadsDurationTexts) {
  // Halves go to the even number, so 1.5 and 2.5 hours both read as 2. An unreadable part counts
  // as 0 without stopping the rest: PTxH7M still gives 7 minutes.
  struct Case { const char* text; int h, m, s; } cases[] = {
      {"PT8H30M0S", 8, 30, 0}, {"PT45M", 0, 45, 0},    {"pt1h", 1, 0, 0},
      {"PT1.5H", 2, 0, 0},     {"PT2.5H", 2, 0, 0},    {"PT5M30S", 0, 5, 30},
      {"PT90M", 0, 90, 0},     {"1H30M", 0, 30, 0},    {"P1DT2H", 0, 0, 0},
      {"", 0, 0, 0},           {"PT", 0, 0, 0},        {"PT-3H", -3, 0, 0},
      {"PT10S", 0, 0, 10},     {"PTxH7M", 0, 7, 0},
  };
  for (auto& c : cases) {
    auto t = pvTimeInterval::Create();
    t->FromString(c.text);
    EXPECT_EQ(t->Hours(), c.h) << c.text;
    EXPECT_EQ(t->Minutes(), c.m) << c.text;
    EXPECT_EQ(t->Seconds(), c.s) << c.text;
    EXPECT_EQ(t->ObjectState(), voObjectStateNew);
  }
}

TEST(TimeInterval, WritesEveryPart) {
  auto t = pvTimeInterval::Create();
  EXPECT_EQ(t->ToQBString(), "PT0H0M0S");
  EXPECT_TRUE(t->IsZero());
  t->FromString("PT90M");
  EXPECT_EQ(t->ToQBString(), "PT0H90M0S");
  t->SetHours(8);
  t->SetMinutes(30);
  t->SetSeconds(0);
  EXPECT_EQ(t->ToQBString(), "PT8H30M0S");
  EXPECT_FALSE(t->IsZero());
  // IsZero adds the parts as plain numbers without regard to their units: -5 + 5 + 0 = 0.
  t->SetHours(-5);
  t->SetMinutes(5);
  t->SetSeconds(0);
  EXPECT_EQ(t->ToQBString(), "PT-5H5M0S");
  EXPECT_TRUE(t->IsZero());  // the parts add up to 0
  EXPECT_EQ(t->ObjectState(), voObjectStateNew);
}

TEST(TimeInterval, RefusalsAndOverflow) {
  auto t = pvTimeInterval::Create();
  t->SetHours(5);
  // A new interval accepts changes; once marked clean, the setter raises and the 5 stays.
  t->SetObjectState(voObjectStateClean);
  try {
    t->SetHours(6);
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(e.Source, "pvTimeInterval");
    EXPECT_EQ(e.Description, "Field cannot be modified");
  }
  EXPECT_EQ(t->Hours(), 5);

  auto big = pvTimeInterval::Create();
  big->FromString("PT1H2M3S");
  EXPECT_THROW(big->FromString("PT99999999999H"), platform::ComponentError);
  EXPECT_EQ(big->ToQBString(), "PT1H2M3S");  // a failed read leaves the interval as it was
  // 2147483647 is the largest 32-bit value, so adding the 1 minute overflows and IsZero raises
  // instead of wrapping round.
  big->SetHours(2147483647);
  big->SetMinutes(1);
  EXPECT_THROW(big->IsZero(), platform::ComponentError);
}
