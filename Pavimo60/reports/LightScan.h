#pragma once
// The text scan shared by the field-selective queries. A response is read as
// text with substring searches and no document tree: a tag is the text from
// a "<" to the next ">", the closing tag of "<X>" is "</X>", and an element's
// content runs from just after its tag to the next occurrence of its closing
// tag. Every search is bounded by the record it serves, so a scan stays
// linear in the length of the response.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace Pavimo60::lightscan {

constexpr std::size_t npos = std::string_view::npos;

// The tag from the first "<" at or after `from` (before `end`) to the next
// ">"; empty when there is none.
struct Tag {
  std::size_t at = npos;  // position of its "<"
  std::string_view text;  // "<ItemServiceRet>"
  bool found() const { return at != npos; }
  std::size_t after() const { return at + text.size(); }
};
Tag NextTag(std::string_view s, std::size_t from, std::size_t end = npos);

// The first occurrence of `needle` at or after `from` and before `limit`
// (npos when none): the same answer as a plain find, but quick where the
// text holds many "<" (a record's closing tag) and where the next tag is the
// one sought (a simple element's closing tag).
std::size_t Find(std::string_view s, std::string_view needle, std::size_t from, std::size_t limit = npos);

// "</" + the tag without its "<".
std::string ClosingTag(std::string_view tag);

// An element found by its opening tag: where its content starts and ends
// (the position of its closing tag). Not found when the closing tag is
// missing or the content is empty.
struct Span {
  std::size_t begin = npos, end = npos;
  bool found() const { return begin != npos; }
  std::size_t size() const { return end - begin; }
};
// The content of the element `openTag` ("<FullName>") that begins within
// [from, limit), its closing tag sought up to `closeLimit`.
Span Inside(std::string_view s, std::string_view openTag, std::size_t from, std::size_t limit,
            std::size_t closeLimit = npos);

// The status of the response element whose tag starts at `tagAt`:
// statusCode and statusMessage read from its attributes. A tag without a
// status reads as 0.
struct Status {
  std::int32_t code = 0;
  std::string message;
};
Status ReadStatus(std::string_view s, std::size_t tagAt);

// Decodes a value the scan took: a text holding "&" is read as the content
// of an XML element and replaced by its text (each reference decoded once,
// markup dropped); any other text is returned as it stands. `doc` is the
// caller's reusable document.
std::string Decode(std::string_view value, pugi::xml_document& doc);

}  // namespace Pavimo60::lightscan
