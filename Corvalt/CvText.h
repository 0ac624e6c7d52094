#pragma once
// Value texts of the engine's files: "True"/"False", whole numbers, the
// general date form of the platform's regional routine, numbers with ".".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/OleDate.h"

namespace pugi {
class xml_node;
}

namespace Corvalt::cvtext {

inline const char* BoolText(bool v) { return v ? "True" : "False"; }
// True exactly when the upper-cased text is "TRUE".
bool IsTrueText(std::string_view text);
// "True"/"False" in any case, or a number (non-zero is True); else 13.
bool ParseBoolean(std::string_view text);
// A whole number (a decimal one rounds half to even); else 13.
std::int32_t ParseWhole(std::string_view text);
// The leading number of a text rounded to a whole one, 0 when it has none.
std::int32_t LeadingNumber(std::string_view text);
// A single-precision number; else 13.
float ParseSingle(std::string_view text);
std::string SingleText(float v);
// The general date form and its reading (ISO also read); 13 when unreadable.
std::string DateText(platform::OleDate d);
platform::OleDate ParseDate(std::string_view text);
// The name an entry takes from its first attribute; 91 when it has none.
std::string FirstAttribute(pugi::xml_node node);

}  // namespace Corvalt::cvtext
