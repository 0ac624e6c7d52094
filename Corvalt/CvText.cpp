/*
 * Converts between values and the texts kept in XML files, and adds the place to errors met while
 * reading. The Parse functions raise on text they cannot read, while IsTrueText and LeadingNumber
 * settle for false and 0. At wraps the reading of one node, and nested calls build up the path to
 * the fault from the inside out.
 */
#include "Corvalt/CvText.h"

#include <pugixml.hpp>

#include <cmath>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"

namespace Corvalt::cvtext {

using platform::vb::RaiseVb;

// Neither trims nor raises: " True" and "1" are false here, while ParseBoolean takes both as true.
bool IsTrueText(std::string_view text) { return platform::ToUpper(text) == "TRUE"; }

bool ParseBoolean(std::string_view text) {
  auto t = platform::Trim(text);
  if (platform::IEquals(t, "true")) return true;
  if (platform::IEquals(t, "false")) return false;
  auto d = platform::ParseDouble(t);
  if (!d) RaiseVb(platform::vb::kTypeMismatch);
  return *d != 0;
}

std::int32_t ParseWhole(std::string_view text) {
  auto t = platform::Trim(text);
  if (auto i = platform::ParseInt(t)) {
    if (*i < INT32_MIN || *i > INT32_MAX) RaiseVb(platform::vb::kOverflow);
    return std::int32_t(*i);
  }
  auto d = platform::ParseDouble(t);
  if (!d || !std::isfinite(*d)) RaiseVb(platform::vb::kTypeMismatch);
  double r = std::nearbyint(*d);  // round half to even
  // Checked after rounding, since the rounded value is what must fit: 2147483647.4 passes as
  // 2147483647, but 2147483647.5 rounds to 2147483648 and overflows.
  if (r < INT32_MIN || r > INT32_MAX) RaiseVb(platform::vb::kOverflow);
  return std::int32_t(r);
}

std::int32_t LeadingNumber(std::string_view text) {
  auto t = platform::Trim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digitsAt = i;
  while (i < t.size() && platform::IsAsciiDigit(t[i])) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && platform::IsAsciiDigit(t[i])) ++i;
  }
  // True when no digit was found: nothing followed the sign, or just a point, as in "-.". By
  // contrast "12.5kg" goes on with "12.5" and gives 12, the half going to the even number, and
  // "-3.5x" gives -4.
  if (i == digitsAt || (i == digitsAt + 1 && t[digitsAt] == '.')) return 0;
  auto d = platform::ParseDouble(t.substr(0, i));
  if (!d) return 0;
  double r = std::nearbyint(*d);
  if (r < INT32_MIN || r > INT32_MAX) return 0;
  return std::int32_t(r);
}

float ParseSingle(std::string_view text) {
  auto d = platform::ParseDouble(platform::Trim(text));
  if (!d) RaiseVb(platform::vb::kTypeMismatch);
  return float(*d);
}

std::string SingleText(float v) { return platform::DoubleToText(double(v), 7); }

std::string DateText(platform::OleDate d) { return platform::GeneralDateText(d); }

platform::OleDate ParseDate(std::string_view text) {
  auto d = platform::ParseGeneralDate(text);
  if (!d) RaiseVb(platform::vb::kTypeMismatch);
  return *d;
}

std::string FirstAttribute(pugi::xml_node node) {
  auto a = node.first_attribute();
  if (!a) RaiseVb(platform::vb::kObjectVariableNotSet);
  return a.value();
}

void At(pugi::xml_node node, const std::function<void()>& read, bool showText) {
  try {
    read();
  } catch (const platform::ComponentError& e) {
    std::string where;
    if (node.type() != pugi::node_element) {
      where = "a node that is not an element";
    } else if (auto a = node.first_attribute()) {
      where = std::string(node.name()) + " \"" + a.value() + "\"";
    } else {
      where = "element " + std::string(node.name());
      // The text is quoted when the first child is text, so a container such as Tables is told by
      // its name alone.
      auto first = node.first_child().type();
      if (showText && (first == pugi::node_pcdata || first == pugi::node_cdata)) {
        std::string text = node.text().get();
        constexpr std::size_t kShown = 40;
        // Counted in characters, not bytes: a text of 40 is shown whole, one of 41 as its first 40
        // and the dots.
        if (platform::Utf8Length(text) > kShown) text = platform::Utf8Left(text, kShown) + "...";
        where += " (\"" + text + "\")";
      }
    }
    // Goes in front of what an inner At has already added, so the outermost entry is named first.
    // Exceptions of other types pass through without a place.
    throw platform::ComponentError(e.Number, e.Source, where + ": " + e.Description);
  }
}

}  // namespace Corvalt::cvtext
