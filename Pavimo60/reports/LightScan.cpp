/*
 * Finds elements, attributes and statuses in response text by position, mostly returning views or
 * offsets into the caller's text. Inside builds on Find: it seeks the opening tag, forms the
 * closing one with ClosingTag and returns the span between them. ReadStatus takes raw attribute
 * values from a tag and passes the message through Decode, which parses only when the value holds
 * an ampersand. Views and offsets are good only while the scanned text lives unchanged.
 */
#include "Pavimo60/reports/LightScan.h"

#include <string.h>

#include <algorithm>

#include <pugixml.hpp>

#include "platform/runtime/Text.h"

namespace Pavimo60::lightscan {

Tag NextTag(std::string_view s, std::size_t from, std::size_t end) {
  if (end > s.size()) end = s.size();
  if (from >= end) return {};
  std::size_t lt = s.find('<', from);
  if (lt == npos || lt >= end) return {};
  // Not bounded by `end`: a tag that begins before it is returned whole even when it closes
  // beyond.
  std::size_t gt = s.find('>', lt);
  if (gt == npos) return {};
  return {lt, s.substr(lt, gt - lt + 1)};
}

std::size_t Find(std::string_view s, std::string_view needle, std::size_t from, std::size_t limit) {
  if (limit > s.size()) limit = s.size();
  if (needle.empty() || from > limit || limit - from < needle.size()) return npos;
  if (s.compare(from, needle.size(), needle) == 0) return from;
  if (needle.front() == '<') {
    // The next tag is often the one sought.
    std::size_t lt = s.find('<', from);
    // A match must begin with this character, so if the needle does not fit here it cannot fit
    // further on.
    if (lt == npos || lt + needle.size() > limit) return npos;
    if (s.compare(lt, needle.size(), needle) == 0) return lt;
    from = lt;
  }
  const void* at = ::memmem(s.data() + from, limit - from, needle.data(), needle.size());
  return at ? std::size_t(static_cast<const char*>(at) - s.data()) : npos;
}

std::string ClosingTag(std::string_view tag) {
  std::string c = "</";
  c.append(tag.substr(tag.empty() ? 0 : 1));
  return c;
}

Span Inside(std::string_view s, std::string_view openTag, std::size_t from, std::size_t limit,
            std::size_t closeLimit) {
  if (limit > s.size()) limit = s.size();
  if (closeLimit > s.size()) closeLimit = s.size();
  if (openTag.size() < 3 || from >= limit) return {};
  // Find wants the whole tag before its limit, but here only the start must lie there. With a
  // six-character tag and limit 10 the search runs to 15, so a tag starting at 9 is still found.
  std::size_t at = Find(s, openTag, from, std::min(s.size(), limit + openTag.size() - 1));
  if (at != npos && at >= limit) at = npos;
  if (at == npos) return {};
  std::size_t begin = at + openTag.size();
  std::string close = ClosingTag(openTag);
  if (begin > closeLimit) return {};
  std::size_t end = Find(s, close, begin, closeLimit);
  if (end == npos || end == begin) return {};
  return {begin, end};
}

namespace {
// The value of attribute `name` inside the tag text; empty when absent.
std::string_view Attribute(std::string_view tag, std::string_view name) {
  std::size_t at = 0;
  while ((at = tag.find(name, at)) != npos) {
    std::size_t eq = at + name.size();
    // White space must precede the name, so a longer name with the same ending is not taken. If
    // statusCode starts at 3, the equals sign is at 13 and the value begins at 15.
    bool boundary = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
    if (boundary && eq + 1 < tag.size() && tag[eq] == '=' && (tag[eq + 1] == '"' || tag[eq + 1] == '\'')) {
      char q = tag[eq + 1];
      std::size_t close = tag.find(q, eq + 2);
      if (close == npos) return {};
      return tag.substr(eq + 2, close - eq - 2);
    }
    at = eq;
  }
  return {};
}
}  // namespace

Status ReadStatus(std::string_view s, std::size_t tagAt) {
  Status st;
  std::size_t gt = s.find('>', tagAt);
  if (gt == npos) return st;
  std::string_view tag = s.substr(tagAt, gt - tagAt);
  auto code = platform::ParseInt(Attribute(tag, "statusCode"));
  st.code = code ? std::int32_t(*code) : 0;
  pugi::xml_document doc;
  st.message = Decode(Attribute(tag, "statusMessage"), doc);
  return st;
}

std::string Decode(std::string_view value, pugi::xml_document& doc) {
  if (value.find('&') == npos) return std::string(value);
  std::string wrapped = "<v>";
  wrapped.append(value);
  wrapped += "</v>";
  doc.reset();
  if (!doc.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default, pugi::encoding_utf8))
    return std::string(value);
  std::string out;
  // Visits the nodes in document order without recursion, going down first and climbing when a
  // level ends, never above the wrapper element. Text a, an element holding c, then an encoded
  // ampersand and d give "ac&d".
  for (pugi::xml_node n = doc.first_child().first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != doc.first_child()) n = n.parent();
    if (!n || n == doc.first_child()) break;
    n = n.next_sibling();
  }
  return out;
}

}  // namespace Pavimo60::lightscan
