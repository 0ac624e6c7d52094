/*
 * Undoes XML escaping and raises the library's internal errors. UnescapeXml repeats its
 * replacements until HasEntity finds none of the listed entities.
 */
#include "Pavimo60/session/modQBObjLib.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modQBObjLib {


namespace {
// Each entry here needs a matching replacement in UnescapeXml; one without it would keep HasEntity
// true and the loop would never end.
constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#64;"};

bool HasEntity(std::string_view s) {
  for (auto e : kEntities)
    if (s.find(e) != std::string_view::npos) return true;
  return false;
}
}  // namespace

std::string UnescapeXml(std::string_view text) {
  std::string s(text);
  // Every pass that finds something shortens the text, so the loop ends.
  while (HasEntity(s)) {
    // With the ampersand replaced first, "&amp;lt;" becomes "&lt;" here and "<" on the next line,
    // within one pass.
    s = platform::ReplaceAll(s, "&amp;", "&");
    s = platform::ReplaceAll(s, "&lt;", "<");
    s = platform::ReplaceAll(s, "&quot;", "\"");
    s = platform::ReplaceAll(s, "&apos;", "'");
    s = platform::ReplaceAll(s, "&gt;", ">");
    s = platform::ReplaceAll(s, "&#64;", "@");
  }
  return s;
}

void UnescapeXmlArray(std::vector<std::string>& texts) {
  for (auto& t : texts) t = UnescapeXml(t);
}

void RaiseObjectError(std::string_view objectName, std::string_view message) {
  platform::Raise(err::kInternal, std::string(src::kObjectErrorPrefix) + std::string(objectName),
                  std::string(message));
}

void ReportUnknownField(std::string_view, std::string_view) {}

}  // namespace Pavimo60::modQBObjLib
