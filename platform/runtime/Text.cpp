/*
 * Byte-level text work with no locale in it: ASCII case folding, splitting and joining, UTF-8 and
 * Windows-1252 conversion, and turning numbers into text and back. All functions are stateless and
 * return new values, apart from Utf8Append, which grows the string it is given. The UTF-8 readers
 * share one decoder, SeqLen, and step a single byte when it reports 0, so decoding, counting and
 * cutting agree on where characters begin. The Windows-1252 functions pass through code points,
 * using one table for both directions. The number parsers trim first and then demand that the
 * whole remaining text be a number.
 */
#include "platform/runtime/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

std::string ToLower(std::string_view s) {
  std::string r(s);
  // Bytes outside A to Z stay as they are, so the length never changes and UTF-8 sequences
  // survive.
  for (auto& c : r) c = AsciiLower(c);
  return r;
}

std::string ToUpper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}

bool IStartsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && IEquals(s.substr(0, p.size()), p);
}

bool IEndsWith(std::string_view s, std::string_view p) {
  // The size test must come first: with a longer p the subtraction would wrap round and substr
  // would throw.
  return s.size() >= p.size() && IEquals(s.substr(s.size() - p.size()), p);
}

std::size_t IFind(std::string_view s, std::string_view n, std::size_t from) {
  // An empty needle is found at once at from, even at the very end of s, but not beyond it.
  if (n.empty()) return from <= s.size() ? from : std::string_view::npos;
  for (std::size_t i = from; i + n.size() <= s.size(); ++i)
    if (IEquals(s.substr(i, n.size()), n)) return i;
  return std::string_view::npos;
}

// Orders by the lower-case form without building it. Texts that differ only in ASCII case come out
// as neither less than the other, which makes them the same key in an ordered container and agrees
// with IEquals.
bool ILess::operator()(std::string_view a, std::string_view b) const {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is signed.
    if (x != y) return (unsigned char)x < (unsigned char)y;
  }
  return a.size() < b.size();
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without moving pos on, and the loop would not
  // end.
  if (from.empty()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    // memmem, not find: find runs a memchr and a compare at every first
    // character, and the texts here are whole answers full of '<'.
    const void* at = ::memmem(s.data() + pos, s.size() - pos, from.data(), from.size());
    if (!at) break;
    std::size_t hit = std::size_t(static_cast<const char*>(at) - s.data());
    r.append(s.substr(pos, hit - pos));
    r.append(to);
    // The search resumes behind the match in the source, so inserted text is not searched again
    // and matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::vector<std::string> SplitLines(std::string_view text) {
  // Starts with one open line and adds another at each break, so a break at the end leaves an
  // empty last line: "a\n" gives "a" and "".
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

std::string OnOneLine(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() == 1) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view part = lines[i];
    // Besides dropping blank lines, this guarantees that the searches below find a character;
    // substr with npos as its start would throw.
    if (Trim(part).empty()) continue;
    // Only the blanks beside a break go: the text's own first and last stay.
    if (i > 0) part = part.substr(part.find_first_not_of(" \t"));
    // The first line keeps its leading blanks and the last its trailing ones: " a \n\n b " becomes
    // " a | b ".
    if (i + 1 < lines.size()) part = part.substr(0, part.find_last_not_of(" \t") + 1);
    // Tests out, not i, so blank lines at the start leave no separator in front.
    if (!out.empty()) out += " | ";
    out += part;
  }
  return out;
}

// Empty pieces are kept: "a,,b" split at "," gives "a", "" and "b", and an empty s gives one empty
// piece. An empty separator returns s whole.
std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(sep, pos);
    if (hit == std::string_view::npos) {
      out.emplace_back(s.substr(pos));
      return out;
    }
    out.emplace_back(s.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
}

namespace {
// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
std::size_t SeqLen(std::string_view s, std::size_t i, char32_t* cp) {
  unsigned char c = s[i];
  std::size_t n;
  char32_t v;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2, v = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, v = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, v = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid; the check also keeps the loop
  // below within s.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char d = s[i + k];
    if ((d & 0xC0) != 0x80) return 0;
    v = (v << 6) | (d & 0x3F);
  }
  // Rejects values written in more bytes than they need, surrogates, and values past the Unicode
  // range. For example, C0 80 decodes to 0 with n == 2, and ED A0 80 to 0xD800; both return 0.
  if ((n == 2 && v < 0x80) || (n == 3 && v < 0x800) || (n == 4 && v < 0x10000) || v > 0x10FFFF ||
      (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return n;
}
}  // namespace

std::u32string Utf8Decode(std::string_view s) {
  std::u32string out;
  // Enough for any input, since each code point uses up at least one byte.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = SeqLen(s, i, &cp);
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

// The lead byte carries the length and the top bits, and each following byte six more: 0x20AC
// becomes E2 82 AC.
void Utf8Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8Encode(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) Utf8Append(out, c);
  return out;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t k = SeqLen(s, i, &cp);
    i += k ? k : 1;
    ++n;
  }
  return n;
}

// Walks past start characters, then past up to chars more, and copies the bytes between. A start
// beyond the end gives an empty string. Invalid bytes count as one character each and are copied
// unchanged, where Utf8Decode would replace them.
std::string Utf8Mid(std::string_view s, std::size_t start, std::size_t chars) {
  std::size_t i = 0, n = 0;
  while (i < s.size() && n < start) {
    char32_t cp;
    std::size_t k = SeqLen(s, i, &cp);
    i += k ? k : 1;
    ++n;
  }
  std::size_t begin = i;
  n = 0;
  while (i < s.size() && n < chars) {
    char32_t cp;
    std::size_t k = SeqLen(s, i, &cp);
    i += k ? k : 1;
    ++n;
  }
  return std::string(s.substr(begin, i - begin));
}

std::string Utf8Left(std::string_view s, std::size_t chars) { return Utf8Mid(s, 0, chars); }

bool Utf8Valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t k = SeqLen(s, i, &cp);
    if (!k) return false;
    i += k;
  }
  return true;
}

namespace {
// Code points of the bytes 0x80 to 0x9F; the unassigned ones keep their value.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t Cp1252CodePoint(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

int Cp1252ByteOf(char32_t cp) {
  // Code points 0x80 to 0x9F are left out here because those byte values mostly stand for other
  // characters. They go through the table, where 0x81 finds itself but 0x80 finds nothing and
  // gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t cp : Utf8Decode(utf8)) {
    int b = Cp1252ByteOf(cp);
    // One byte per decoded character. An invalid UTF-8 byte arrives as U+FFFD, which has no byte
    // here, and so becomes the replacement too.
    out.push_back(b < 0 ? replacement : char(b));
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) Utf8Append(out, Cp1252CodePoint(b));
  return out;
}

std::string Concat(std::initializer_list<std::string_view> pieces) {
  std::size_t n = 0;
  for (auto p : pieces) n += p.size();
  std::string out;
  out.reserve(n);
  for (auto p : pieces) out.append(p);
  return out;
}

std::string IntToText(std::int64_t v) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
  // room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The sign is not counted in width: ZeroPadded(-7, 2) gives "-07". Longer numbers are not cut.
std::string ZeroPadded(std::int64_t v, std::size_t width) {
  std::string digits = IntToText(v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out.append(digits);
  return out;
}

std::optional<std::int64_t> ParseInt(std::string_view s) {
  s = Trim(s);
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The pointer test refuses text with anything left over, such as "12a"; a value outside 64 bits
  // fails through ec.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {

// A plain decimal of at most 15 digits ("12.5", "-1234567.89"), the most
// numbers an answer holds: its digits as an integer (below 2^53) and the
// power of ten of its fraction (at most 10^15) are both exact doubles, so
// the one division rounds as a correct reading does, and gives the double
// from_chars would. Any other text (an exponent, more digits, no digit) is
// left to from_chars.
std::optional<double> ShortDecimal(std::string_view s) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      // Leading zeros count towards the 15 as well; that only sends such text down the slower
      // path.
      if (++count > 15) return std::nullopt;
      digits = digits * 10 + std::uint64_t(c - '0');
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  // "12.5" arrives here as digits 125 and fraction 1, giving 125 / 10.
  const double v = double(digits) / kPowers[fraction];
  // The sign is applied to the double because an integer has no negative zero: "-0" gives -0.0, as
  // from_chars does.
  return negative ? -v : v;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (auto quick = ShortDecimal(s)) return quick;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string DoubleToText(double v, int significant) {
  // Also true for negative zero, which therefore prints without a sign.
  if (v == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
  std::string s(buf, r.ptr);
  // to_chars keeps trailing zeros out already; VB writes exponents as E+nn.
  auto e = s.find('e');
  // Rebuilds the exponent with a capital E, an explicit sign and at least two digits: 1e+20
  // becomes 1E+20.
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), ex = s.substr(e + 1);
    char sign = '+';
    if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) {
      sign = ex[0];
      ex.erase(0, 1);
    }
    std::string out = mant;
    out += 'E';
    out += sign;
    if (ex.size() < 2) out += '0';
    out += ex;
    s = out;
  }
  return s;
}

std::string FormatFixed(double v, int decimals) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // A result that does not fit the buffer comes back as "0".
  if (r.ec != std::errc()) return "0";
  std::string s(buf, r.ptr);
  // Drops the minus from a value that rounded to nothing: -0.001 with two decimals gives "0.00",
  // not "-0.00".
  if (s.size() > 1 && s[0] == '-') {
    bool allZero = true;
    for (std::size_t i = 1; i < s.size(); ++i)
      if (s[i] != '0' && s[i] != '.') allZero = false;
    if (allZero) s.erase(0, 1);
  }
  return s;
}

}  // namespace platform
