// What the one parser of the system refuses: a NUL character, which would
// silently end the text it stands in, and a document nested deeper than any
// reader of it can walk.
#include <gtest/gtest.h>

#include <string>

#include "platform/xml/Xml.h"

namespace platform::xml {
namespace {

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pugi::xml_document d;
    auto r = Parse(d, c.text);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (c.ok) {
      EXPECT_EQ(Text(d.document_element()), c.value);
    } else {
      EXPECT_NE(r.error.find("U+0000"), std::string::npos) << r.error;
      EXPECT_EQ(std::size_t(r.offset), c.text.find_last_of(std::string("&\0", 2)));
      EXPECT_FALSE(d.document_element()) << "nothing of it is left to walk";
    }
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
  pugi::xml_document d;
  EXPECT_TRUE(Parse(d, nested(200)).ok);
  EXPECT_EQ(Text(d.document_element()), "x");
  for (int depth : {300, 50000}) {
    SCOPED_TRACE(depth);
    auto r = Parse(d, nested(depth));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nested more than"), std::string::npos) << r.error;
    EXPECT_FALSE(d.document_element());
  }
}

}  // namespace
}  // namespace platform::xml
