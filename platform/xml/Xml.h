#pragma once
// Small helpers over pugixml in the shape the system reads XML: find by name,
// the text of an element as the DOM gives it, serialized elements.
//
// Text we already hold is UTF-8 inside, whatever its declaration says (our own
// request header says ISO-8859-1), so parsing always uses encoding_utf8.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

// Parses UTF-8 text, keeping comments and declarations. Returns the result
// (check `ok`) and fills `doc`.
struct ParseResult {
  bool ok = false;
  std::string error;   // the parser's description when not ok
  std::ptrdiff_t offset = 0;
};
ParseResult Parse(pugi::xml_document& doc, std::string_view text);
// As Parse, for text the caller gives up: the document is parsed in place and
// keeps the text as the storage its names and values point into, so an
// answer is held once (no copy beside the DOM) and goes with the document.
//
// `textsInElements`: a text that is an element's first child is kept as the
// element's own value (pugixml's parse_embed_pcdata) instead of a node of
// its own. A large answer then parses in two thirds of the time and holds
// half the nodes; xml_text, child_value(), Text() and XPath read it as
// before, but a reader that walks an element's child nodes for its text
// must take the element's value first. For the answers the database
// writer reads, whose readers do.
std::shared_ptr<pugi::xml_document> ParseOwned(std::string text, ParseResult& result, bool textsInElements = false);
// As Parse, but raises ComponentError(number, source, "...") when the text does not parse.
std::unique_ptr<pugi::xml_document> ParseOrRaise(std::string_view text, std::int32_t number,
                                                 const std::string& source);

// The first child element of that name, or an empty node.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name);
// Every child element of that name, in order.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, std::string_view name);
// Child elements only (no comments, no text).
std::vector<pugi::xml_node> ChildElements(pugi::xml_node parent);
// The first descendant element of that name (document order), or an empty node.
pugi::xml_node Descendant(pugi::xml_node root, std::string_view name);
std::vector<pugi::xml_node> Descendants(pugi::xml_node root, std::string_view name);

// The text of a node as the DOM gives it: all descendant text concatenated,
// entities resolved, comments left out.
std::string Text(pugi::xml_node node);
// The text of the named child element, empty when there is none.
std::string ChildText(pugi::xml_node parent, std::string_view name);
std::string Attr(pugi::xml_node node, std::string_view name);

// The element serialized as one line, without indentation: its start tag,
// content and end tag ("xml" of the DOM).
std::string OuterXml(pugi::xml_node node);
std::string InnerXml(pugi::xml_node node);

// True when text is a valid XML name (element or attribute), ASCII form.
bool IsXmlName(std::string_view text);
// Escapes the five XML specials for element text or attribute values.
std::string EscapeText(std::string_view text);

}  // namespace platform::xml
