#include "Pavimo60/session/XmlEscape.h"

#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {
// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when the
// bytes there are not one (they are then copied as they stand).
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  if (b < 0x80) { cp = b; return 1; }
  if ((b & 0xE0) == 0xC0) { n = 2; cp = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { n = 3; cp = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { n = 4; cp = b & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::string EscapeXml(std::string_view text, CharReference refs) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // Each character maps on its own: no replacement brings in a character that
  // a later one would touch, so one pass gives what the ordered replacements give.
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = DecodeOne(text, i, cp);
    if (n == 0) {
      out.push_back(text[i++]);
      continue;
    }
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '@': out += "&#64;"; break;
      default: {
        int b = cp >= 0x80 ? platform::Cp1252ByteOf(cp) : -1;
        if (b >= 128) {
          out += "&#";
          out += platform::IntToText(refs == CharReference::CodePoint ? std::int64_t(cp) : b);
          out += ';';
        } else {
          out.append(text.substr(i, n));
        }
      }
    }
    i += n;
  }
  return out;
}

}  // namespace Pavimo60
