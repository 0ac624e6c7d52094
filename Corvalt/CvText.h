#pragma once
// Value texts of the engine's files: "True"/"False", whole numbers, the
// general date form of the platform's regional routine, numbers with ".".
#include <cstdint>
#include <functional>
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

// Runs `read` for one node of a file being read; an error it raises is
// raised again, with its number and source, with the place in front of its
// description, so the reader of a log learns where the file went wrong. An
// entry is told by its element and name (Task "Nightly"), one of its values
// by its element and, unless `showText` is false (a secret), its text:
// Task "Nightly": element Operation ("two"): Type mismatch.
void At(pugi::xml_node node, const std::function<void()>& read, bool showText = true);

}  // namespace Corvalt::cvtext
