// What the one parser of the system refuses: a NUL character, which would
// silently end the text it stands in, and a document nested deeper than any
// reader of it can walk; the same from text parsed in place.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/xml/Xml.h"

namespace platform::xml {
namespace {

// Every way in: a copy of the text, the text given up to be parsed in
// place, whose document is all that is left of it, and that with each text
// kept in its element.
using ParseWay = std::function<std::shared_ptr<pugi::xml_document>(const std::string&, ParseResult&)>;
const std::pair<const char*, ParseWay> kWays[] = {
    {"copied", [](const std::string& text, ParseResult& r) {
       auto d = std::make_shared<pugi::xml_document>();
       r = Parse(*d, text);
       return d;
     }},
    {"in place", [](const std::string& text, ParseResult& r) { return ParseOwned(std::string(text), r); }},
    {"texts in elements",
     [](const std::string& text, ParseResult& r) { return ParseOwned(std::string(text), r, true); }},
};

TEST(XmlParse, ANulCharacterRefusesTheDocumentInsteadOfCuttingItsText) {
  struct Case {
    std::string text;
    bool ok;
    std::string value;  // the text of <a> when it parses
  } cases[] = {
      {"<a>before&#0;after</a>", false, ""},
      {"<a>before&#x0;after</a>", false, ""},
      {"<a>before&#000;after</a>", false, ""},
      {"<a>before&#x00;after</a>", false, ""},
      {"<a b=\"&#0;\">text</a>", false, ""},
      {std::string("<a>before") + '\0' + "after</a>", false, ""},
      // One after comments and sections that hold their own, which are no NUL.
      {"<a><!-- &#0; --><![CDATA[&#0;]]><!-- <![CDATA[ -->x&#0;</a>", false, ""},
      // Other references, and the same letters where they are no reference.
      {"<a>&#48;&#x30;&#10;x</a>", true, "00\nx"},
      {"<a>x<!-- &#0; -->y</a>", true, "xy"},
      {"<a><![CDATA[&#0;]]></a>", true, "&#0;"},
      {"<a>&amp;#0;</a>", true, "&#0;"},
      {"<a>x<!-- &#0; --><![CDATA[<!-- &#x0;]]>&#49;</a>", true, "x<!-- &#x0;1"},
  };
  for (const auto& [way, parse] : kWays)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.text);
      ParseResult r;
      auto d = parse(c.text, r);
      EXPECT_EQ(r.ok, c.ok) << r.error;
      if (c.ok) {
        EXPECT_EQ(Text(d->document_element()), c.value);
      } else {
        EXPECT_NE(r.error.find("U+0000"), std::string::npos) << r.error;
        EXPECT_EQ(std::size_t(r.offset), c.text.find_last_of(std::string("&\0", 2)));
        EXPECT_FALSE(d->document_element()) << "nothing of it is left to walk";
      }
    }
}

TEST(XmlParse, LineEndsAndReferencesAreReadAsTheDomReadsThemWhicheverATextHolds) {
  struct Case {
    std::string text, value, attribute;
  } cases[] = {
      {"<a b=\"p q\">x\r\ny\rz</a>", "x\ny\nz", "p q"},
      {"<a b=\"p\r\nq\">x&lt;y</a>", "x<y", "p q"},
      {"<a b=\"p&amp;q\">x\r\n&#65;</a>", "x\nA", "p&q"},
      {"<a b=\"p\tq\">x\ny</a>", "x\ny", "p q"},
      // Mixed: the first text, kept in its element, still comes first.
      {"<a b=\"p\">x<c>y</c>z<d/></a>", "xyz", "p"},
      {"<a b=\"p\"><c>y</c>z</a>", "yz", "p"},
  };
  for (const auto& [way, parse] : kWays)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.text);
      ParseResult r;
      auto d = parse(c.text, r);
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(Text(d->document_element()), c.value);
      EXPECT_EQ(Attr(d->document_element(), "b"), c.attribute);
    }
}

TEST(XmlParse, ADocumentNestedTooDeepIsRefusedWithoutRecursion) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  for (const auto& [way, parse] : kWays) {
    SCOPED_TRACE(way);
    ParseResult r;
    auto d = parse(nested(200), r);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Text(d->document_element()), "x");
    for (int depth : {300, 50000}) {
      SCOPED_TRACE(depth);
      d = parse(nested(depth), r);
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find("nested more than"), std::string::npos) << r.error;
      EXPECT_FALSE(d->document_element());
    }
    // At the limit: the text inside 255 elements is 255 levels down, inside
    // 256 one too many; a deep branch counts wherever it stands among its
    // siblings.
    struct {
      std::string text;
      bool ok;
    } edges[] = {
        {nested(255), true},
        {nested(256), false},
        {"<r><s/>" + nested(254) + "<t/></r>", true},
        {"<r><s>a</s>" + nested(255) + "</r>", false},
        {"<r>" + nested(254) + "<t>" + nested(1) + "</t></r>", true},
    };
    for (const auto& e : edges) {
      d = parse(e.text, r);
      EXPECT_EQ(r.ok, e.ok) << e.text.substr(0, 20) << " " << e.text.size();
    }
  }
}

TEST(XmlParse, ADocumentParsedInPlaceKeepsItsTextAndIsEmptyWhenCutShort) {
  ParseResult r;
  std::shared_ptr<pugi::xml_document> d;
  {
    std::string text = "<r a=\"x &amp; y\"><v>caf\xC3\xA9 &#8217;</v><w/></r>";
    d = ParseOwned(std::move(text), r);
  }
  ASSERT_TRUE(r.ok) << r.error;
  // Read after every other copy of the text is gone, and edited in place.
  EXPECT_STREQ(d->document_element().attribute("a").value(), "x & y");
  EXPECT_EQ(Text(d->child("r").child("v")), "caf\xC3\xA9 \xE2\x80\x99");
  d->child("r").child("w").text().set("a value longer than the element it replaces");
  EXPECT_EQ(Text(d->child("r").child("w")), "a value longer than the element it replaces");

  d = ParseOwned("<r><v>half", r);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(d->first_child()) << "half an answer is never walked";
}

}  // namespace
}  // namespace platform::xml
