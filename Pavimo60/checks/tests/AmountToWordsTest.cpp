// A check's amount in words: the printed texts with their exact spacing, the
// largest amount of nine digits, and the choices for negative amounts,
// thousands of millions and fractions finer than a cent.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/checks/AmountToWords.h"

namespace Pavimo60 {
namespace {

using platform::Currency;

TEST(AmountToWords, WritesTheAmountAsPrintedOnACheck) {
  struct Row {
    const char* amount;
    const char* words;
  };
  const Row rows[] = {
      {"0", "Zero and 0/100"},
      {"0.05", "Zero and 5/100"},
      {"5", "Five and 0/100"},
      {"12.07", "Twelve and 7/100"},
      // A tens group of 10 is the word Ten alone, in any group.
      {"10", "Ten and 0/100"},
      {"110", "One Hundred Ten and 0/100"},
      {"1000010", "One million Ten and 0/100"},
      {"10010000", "Ten million Ten thousand and 0/100"},
      {"20", "Twenty  and 0/100"},
      {"100", "One Hundred  and 0/100"},
      {"105", "One Hundred Five and 0/100"},
      {"999.99", "Nine Hundred Ninety Nine and 99/100"},
      {"1000", "One thousand and 0/100"},
      {"1234.56", "One thousand Two Hundred Thirty Four and 56/100"},
      {"1500000.50", "One million Five Hundred  thousand and 50/100"},
      {"1000001", "One million One and 0/100"},
      {"2000000", "Two million and 0/100"},
      {"1289.56", "One thousand Two Hundred Eighty Nine and 56/100"},
      {"999999999.99",
       "Nine Hundred Ninety Nine million Nine Hundred Ninety Nine thousand Nine Hundred Ninety Nine and 99/100"},
      // A negative amount is its magnitude after "Minus ".
      {"-1234.56", "Minus One thousand Two Hundred Thirty Four and 56/100"},
      {"-0.05", "Minus Zero and 5/100"},
      // Thousands of millions get a group of their own, with the same spacing.
      {"1000000000", "One billion and 0/100"},
      {"20000000120", "Twenty  billion One Hundred Twenty  and 0/100"},
      {"1234000000000", "One thousand Two Hundred Thirty Four billion and 0/100"},
      // Fractions of a cent are dropped, never rounded up.
      {"0.0999", "Zero and 9/100"},
      {"12.9999", "Twelve and 99/100"},
  };
  for (const Row& r : rows) {
    const auto amount = Currency::Parse(r.amount);
    ASSERT_TRUE(amount) << r.amount;
    EXPECT_EQ(AmountToWords(*amount), r.words) << r.amount;
  }
  // The most negative amount has a magnitude too.
  EXPECT_EQ(AmountToWords(Currency::FromRaw(INT64_MIN)).substr(0, 10), "Minus Nine");
}

TEST(AmountToWords, HundredsKeepTheTrailingBlankOfATensWordOrHundred) {
  EXPECT_EQ(HundredsToWords(0), "");
  EXPECT_EQ(HundredsToWords(10), "Ten");
  EXPECT_EQ(HundredsToWords(15), "Fifteen");
  EXPECT_EQ(HundredsToWords(110), "One Hundred Ten");
  EXPECT_EQ(HundredsToWords(25), "Twenty Five");
  EXPECT_EQ(HundredsToWords(20), "Twenty ");
  EXPECT_EQ(HundredsToWords(100), "One Hundred ");
  EXPECT_EQ(HundredsToWords(120), "One Hundred Twenty ");
  EXPECT_EQ(HundredsToWords(999), "Nine Hundred Ninety Nine");
}

}  // namespace
}  // namespace Pavimo60
