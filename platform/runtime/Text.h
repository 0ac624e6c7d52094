#pragma once
// Locale-free text helpers. Qt changes the C locale when a window starts, so
// nothing here uses <cctype>, printf or streams.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
// Compares without regard to letter case (ASCII letters); in the header, as
// the writer asks it of element names inside its rows.
constexpr bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
bool IStartsWith(std::string_view s, std::string_view prefix);
bool IEndsWith(std::string_view s, std::string_view suffix);
// Position of needle in s without regard to case, npos when absent.
std::size_t IFind(std::string_view s, std::string_view needle, std::size_t from = 0);
struct ILess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Without the white space at either end; in the header, as a writer trims
// most of the values it stores.
constexpr std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view s, std::string_view sep);
// The lines of a text, whichever break ends them (CR LF, a lone CR or LF);
// a text without a break is one line, the empty text one empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The text on one line, for a file that keeps one entry a line: each line
// break, with the blanks beside it, becomes " | ", and empty lines go
// ("Can't connect. | Nothing answers on server ..."); a text without a break
// comes back as it is.
std::string OnOneLine(std::string_view text);

// UTF-8: decoding, counting and cutting by characters (never inside one).
// Invalid bytes decode as U+FFFD one byte at a time.
std::u32string Utf8Decode(std::string_view s);
void Utf8Append(std::string& out, char32_t cp);
std::string Utf8Encode(std::u32string_view s);
std::size_t Utf8Length(std::string_view s);
std::string Utf8Left(std::string_view s, std::size_t chars);
std::string Utf8Mid(std::string_view s, std::size_t startChar, std::size_t chars = std::string::npos);
bool Utf8Valid(std::string_view s);

// Windows-1252: the byte a code point is written as, or -1.
int Cp1252ByteOf(char32_t cp);
// The code point of a byte; the five unassigned bytes map to the C1 control of the same value.
char32_t Cp1252CodePoint(unsigned char b);
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::string Cp1252ToUtf8(std::string_view bytes);

// The pieces one after another, in one allocation. Text built from a literal
// and a temporary goes through here rather than through operator+, whose
// inlined copy GCC 12 misreads as overlapping (-Wrestrict) at -O2 and above.
std::string Concat(std::initializer_list<std::string_view> pieces);

// Numbers, without the C locale.
std::string IntToText(std::int64_t v);
// At least `width` digits, led by zeros: ZeroPadded(7, 2) == "07".
std::string ZeroPadded(std::int64_t v, std::size_t width);
std::optional<std::int64_t> ParseInt(std::string_view s);
std::optional<double> ParseDouble(std::string_view s);
// Shortest text that reads back as the same double (VB's CStr of a Double uses
// at most 15 significant digits).
std::string DoubleToText(double v, int significant = 15);
// Fixed decimals, e.g. FormatFixed(3.25, 2) == "3.25"; rounding half away from zero
// on the decimal value of the double.
std::string FormatFixed(double v, int decimals);

}  // namespace platform
