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

// The place of a NUL character in the text, raw or as a character reference
// (&#0;, &#x00; ...), outside comments and CDATA sections; npos when none.
// U+0000 is no XML character, and the parser would silently end the text it
// stands in ("a&#0;b" would read "a"), so a document holding one is refused
// whole, as QuickBooks' own parser refuses it.
// Whether a reference at the start of `rest` ("&#0;", "&#x00;") stands for NUL.
bool IsNulReference(std::string_view rest) {
  if (!rest.starts_with("&#")) return false;
  std::size_t i = 2;
  if (i < rest.size() && rest[i] == 'x') ++i;
  std::size_t digits = i;
  while (i < rest.size() && rest[i] == '0') ++i;
  return i > digits && i < rest.size() && rest[i] == ';';
}

// The comments and CDATA sections of a text, met in order: whether a place
// (asked in increasing order) lies inside one. An unclosed one runs to the
// end of the text (the parser refuses it anyway).
class Sections {
 public:
  explicit Sections(std::string_view text) : text_(text) {}
  bool Covers(std::size_t at) {
    while (end_ <= at && end_ != std::string_view::npos) Next();
    return start_ != std::string_view::npos && start_ < at;
  }

 private:
  void Next() {
    for (std::size_t from = end_;;) {
      std::size_t lt = text_.find("<!", from);
      if (lt == std::string_view::npos) {
        start_ = end_ = std::string_view::npos;
        return;
      }
      std::string_view rest = text_.substr(lt);
      std::string_view close = rest.starts_with("<!--") ? "-->" : rest.starts_with("<![CDATA[") ? "]]>" : "";
      if (close.empty()) {
        from = lt + 2;
        continue;
      }
      start_ = lt;
      std::size_t c = text_.find(close, lt + 4);
      end_ = c == std::string_view::npos ? text_.size() : c + close.size();
      return;
    }
  }
  std::string_view text_;
  std::size_t start_ = std::string_view::npos, end_ = 0;
};

std::size_t NulAt(std::string_view text) {
  if (auto raw = text.find('\0'); raw != std::string_view::npos) return raw;
  // Answers are large and almost never hold a NUL reference: the scan runs
  // from one '&' to the next, and only a NUL reference asks where the
  // comments and CDATA sections lie.
  Sections sections(text);
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1))
    if (IsNulReference(text.substr(at)) && !sections.Covers(at)) return at;
  return std::string_view::npos;
}

// The parse options for this text: the parser's passes that replace
// references and line ends are left out when the text holds no '&' and no
// carriage return, since they could change nothing there (most answers hold
// neither, and the two passes cost a twentieth of a parse).
unsigned ParseOptionsFor(std::string_view text) {
  unsigned options = kParseOptions;
  if (text.find('&') == std::string_view::npos) options &= ~pugi::parse_escapes;
  if (text.find('\r') == std::string_view::npos) options &= ~pugi::parse_eol;
  return options;
}

// Deeper than any document this system reads or writes goes (a record with
// lines inside line groups is about ten levels deep). Readers walk documents
// by recursion, so a document nested deeper is refused before one of them
// can run out of stack; the parser and the depth count themselves recurse on
// nothing.
constexpr int kMaxDepth = 256;

struct DepthCheck : pugi::xml_tree_walker {
  bool tooDeep = false;
  bool for_each(pugi::xml_node& node) override {
    const int d = depth();
    if (d < kMaxDepth - 1) return true;
    // A text kept in its element (textsInElements) stands one level below
    // it, as it would as a node of its own.
    if (d < kMaxDepth && (node.type() != pugi::node_element || !*node.value())) return true;
    tooDeep = true;
    return false;
  }
};
}  // namespace

namespace {
// Parses with `load` (a copy of the text or the text itself, given the
// options) once the text holds no NUL, then refuses what no reader may walk.
template <typename Load>
ParseResult CheckedParse(pugi::xml_document& doc, std::string_view text, Load load, unsigned extraOptions = 0) {
  ParseResult r;
  if (std::size_t nul = NulAt(text); nul != std::string_view::npos) {
    doc.reset();
    r.offset = std::ptrdiff_t(nul);
    r.error = "Character U+0000 (NUL) is not allowed in XML";
    return r;
  }
  pugi::xml_parse_result res = load(ParseOptionsFor(text) | extraOptions);
  r.ok = bool(res);
  r.offset = res.offset;
  if (!r.ok) r.error = res.description();
  if (r.ok && !doc.document_element()) {
    r.ok = false;
    r.error = "No document element found";
  }
  if (r.ok) {
    DepthCheck depth;
    doc.traverse(depth);
    if (depth.tooDeep) {
      // Nothing of it is left for a caller that does not look at the result.
      doc.reset();
      r.ok = false;
      r.offset = 0;
      r.error = "Elements nested more than " + IntToText(kMaxDepth) + " levels deep";
    }
  }
  return r;
}

struct OwnedDocument {
  std::string text;  // declared first: it outlives the document pointing into it
  pugi::xml_document doc;
};
}  // namespace

ParseResult Parse(pugi::xml_document& doc, std::string_view text) {
  return CheckedParse(doc, text,
                      [&](unsigned options) { return doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8); });
}

std::shared_ptr<pugi::xml_document> ParseOwned(std::string text, ParseResult& result, bool textsInElements) {
  auto owned = std::make_shared<OwnedDocument>();
  owned->text = std::move(text);
  std::string& t = owned->text;
  result = CheckedParse(
      owned->doc, t,
      [&](unsigned options) { return owned->doc.load_buffer_inplace(t.data(), t.size(), options, pugi::encoding_utf8); },
      textsInElements ? unsigned(pugi::parse_embed_pcdata) : 0u);
  // Half a document is never walked: what did not parse is emptied, and its
  // text goes with it.
  if (!result.ok) {
    owned->doc.reset();
    std::string().swap(t);
  }
  return std::shared_ptr<pugi::xml_document>(owned, &owned->doc);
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
  if (n.type() == pugi::node_element) out += n.value();  // a text kept in its element comes first
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += c.value();
    else if (c.type() == pugi::node_element)
      AppendText(c, out);
  }
}

std::string Text(pugi::xml_node node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  // The common element: one text child, taken as it stands (or its text kept in it).
  pugi::xml_node only = node.first_child();
  if (!only) return node.type() == pugi::node_element ? node.value() : std::string();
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
