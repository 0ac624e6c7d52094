/*
 * Fills 16 bytes from the kernel's random source, stamps the version and variant bits over them,
 * and spells the result in hexadecimal.
 */
#include "Corvalt/modGUID.h"

#include <sys/random.h>

#include <cerrno>

namespace Corvalt {

std::string GuidText(const unsigned char (&bytes)[16]) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(32);
  for (unsigned char b : bytes) {
    // High nibble first, so 0x4A gives "4A".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string CreateGUID() {
  unsigned char b[16];
  std::size_t got = 0;
  // One call may deliver fewer bytes than asked; the next continues behind them.
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += std::size_t(n);
  }
  // Keeps the low nibble: 0xAB becomes 0x4B.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return GuidText(b);
}

}  // namespace Corvalt
