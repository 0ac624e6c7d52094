#include "Pavimo60/checks/AmountToWords.h"

#include <array>
#include <charconv>
#include <string_view>

namespace Pavimo60 {
namespace {

// 0 to 19, then the tens: the tens digit d stands at index d + 18.
constexpr std::array<std::string_view, 28> kWords = {
    "Zero",    "One",     "Two",       "Three",    "Four",     "Five",    "Six",     "Seven",    "Eight",  "Nine",
    "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen",
    "Nineteen", "Twenty", "Thirty",    "Forty",    "Fifty",    "Sixty",   "Seventy", "Eighty",   "Ninety"};

// Groups of a whole number below one thousand million, joined as they come:
// each non-empty group followed by its group word.
void AppendBelowBillion(std::string& out, std::uint64_t w) {
  struct Group {
    std::uint64_t divisor;
    std::string_view word;
  };
  static constexpr Group kGroups[] = {{1000000, " million "}, {1000, " thousand "}, {1, " "}};
  for (const Group& g : kGroups) {
    const std::string part = HundredsToWords(static_cast<std::int32_t>((w / g.divisor) % 1000));
    if (part.empty()) continue;
    out += part;
    out += g.word;
  }
}

}  // namespace

std::string HundredsToWords(std::int32_t n) {
  std::string out;
  const std::int32_t h = n / 100;
  if (h != 0) {
    out += kWords[h];
    out += " Hundred ";
    n -= h * 100;
  }
  const std::int32_t t = n / 10;
  if (t == 1) {
    out += kWords[n];
    n = 0;
  } else if (t >= 2) {
    out += kWords[t + 18];
    out += ' ';
    n -= t * 10;
  }
  if (n % 10 != 0) out += kWords[n % 10];
  return out;
}

std::string AmountToWords(platform::Currency amount) {
  const std::int64_t raw = amount.Raw();
  // The magnitude in unsigned arithmetic, so the most negative amount has one.
  const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  const std::uint64_t whole = magnitude / platform::Currency::kScale;
  const std::uint64_t cents = magnitude % platform::Currency::kScale / 100;

  std::string out;
  if (raw < 0) out = "Minus ";
  const std::size_t start = out.size();
  const std::uint64_t billions = whole / 1000000000;
  if (billions != 0) {
    AppendBelowBillion(out, billions);
    // The groups end in a blank already; the billion word brings its own.
    out.pop_back();
    out += " billion ";
  }
  AppendBelowBillion(out, whole % 1000000000);
  if (out.size() == start) out += "Zero ";
  out += "and ";
  char buf[4];
  const auto res = std::to_chars(buf, buf + sizeof buf, cents);
  out.append(buf, res.ptr);
  out += "/100";
  return out;
}

}  // namespace Pavimo60
