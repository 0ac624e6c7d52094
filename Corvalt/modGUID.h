#pragma once
#include <string>

namespace Corvalt {

// A new random GUID (version 4) as 32 upper-case hexadecimal digits, its
// registry form without braces and hyphens; "" when the system gives no
// random bytes.
std::string CreateGUID();
// The text of 16 GUID bytes in their natural order.
std::string GuidText(const unsigned char (&bytes)[16]);

}  // namespace Corvalt
