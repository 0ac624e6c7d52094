#include "platform/xml/Xml.h"

#include <sstream>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform::xml {

namespace {
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
    pugi::parse_pi;

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

bool NameIs(pugi::xml_node n, std::string_view name) {
  return n.type() == pugi::node_element && name == n.name();
}
}  // namespace

ParseResult Parse(pugi::xml_document& doc, std::string_view text) {
  ParseResult r;
  auto res = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  r.ok = bool(res);
  r.offset = res.offset;
  if (!r.ok) r.error = res.description();
  if (r.ok && !doc.document_element()) {
    r.ok = false;
    r.error = "No document element found";
  }
  return r;
}

std::unique_ptr<pugi::xml_document> ParseOrRaise(std::string_view text, std::int32_t number,
                                                 const std::string& source) {
  auto doc = std::make_unique<pugi::xml_document>();
  auto r = Parse(*doc, text);
  if (!r.ok) Raise(number, source, "XML parse error: " + r.error + " at offset " + IntToText(r.offset));
  return doc;
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view name) {
  for (auto c = parent.first_child(); c; c = c.next_sibling())
    if (NameIs(c, name)) return c;
  return {};
}

std::vector<pugi::xml_node> Children(pugi::xml_node parent, std::string_view name) {
  std::vector<pugi::xml_node> out;
  for (auto c = parent.first_child(); c; c = c.next_sibling())
    if (NameIs(c, name)) out.push_back(c);
  return out;
}

std::vector<pugi::xml_node> ChildElements(pugi::xml_node parent) {
  std::vector<pugi::xml_node> out;
  for (auto c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

pugi::xml_node Descendant(pugi::xml_node root, std::string_view name) {
  for (auto c = root.first_child(); c; c = c.next_sibling()) {
    if (NameIs(c, name)) return c;
    if (auto d = Descendant(c, name)) return d;
  }
  return {};
}

static void CollectDescendants(pugi::xml_node root, std::string_view name,
                               std::vector<pugi::xml_node>& out) {
  for (auto c = root.first_child(); c; c = c.next_sibling()) {
    if (NameIs(c, name)) out.push_back(c);
    CollectDescendants(c, name, out);
  }
}

std::vector<pugi::xml_node> Descendants(pugi::xml_node root, std::string_view name) {
  std::vector<pugi::xml_node> out;
  CollectDescendants(root, name, out);
  return out;
}

static void AppendText(pugi::xml_node n, std::string& out) {
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += c.value();
    else if (c.type() == pugi::node_element)
      AppendText(c, out);
  }
}

std::string Text(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  // The common element: one text child, taken as it stands.
  pugi::xml_node only = node.first_child();
  if (!only) return {};
  if (!only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
    return only.value();
  std::string out;
  AppendText(node, out);
  return out;
}

std::string ChildText(pugi::xml_node parent, std::string_view name) {
  auto c = Child(parent, name);
  return c ? Text(c) : std::string();
}

std::string Attr(pugi::xml_node node, std::string_view name) {
  for (auto a = node.first_attribute(); a; a = a.next_attribute())
    if (name == a.name()) return a.value();
  return {};
}

std::string OuterXml(pugi::xml_node node) {
  StringWriter w;
  node.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return w.out;
}

std::string InnerXml(pugi::xml_node node) {
  std::string out;
  for (auto c = node.first_child(); c; c = c.next_sibling()) out += OuterXml(c);
  return out;
}

bool IsXmlName(std::string_view t) {
  if (t.empty()) return false;
  auto start = [](char c) { return IsAsciiAlpha(c) || c == '_' || c == ':'; };
  if (!start(t[0])) return false;
  for (char c : t)
    if (!(start(c) || IsAsciiDigit(c) || c == '-' || c == '.')) return false;
  return true;
}

std::string EscapeText(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (char c : t) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace platform::xml
