// The engine's XML text builder: its escaping read back by a DOM parser, the
// fragment limit, closing without a tag; and GUID texts.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>

#include "Corvalt/cvXMLBldr.h"
#include "Corvalt/modGUID.h"
#include "CvTestUtil.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Corvalt {
namespace {

using testing::ErrorOf;

TEST(cvXMLBldr, EscapesByTheTableAndADomReadsItBack) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {
      {"R&D <2>", "R&amp;D &lt;2&gt;"},
      {"\"q\" 'a' @", "&quot;q&quot; &apos;a&apos; &#64;"},
      {"\xC3\xA9", "&#233;"},                 // é
      {"\xE2\x82\xAC", "&#8364;"},            // the euro sign: its own code point
      {"\xE2\x80\x9C", "&#8220;"},            // left double quotation mark
      {"\xC2\x81", "&#129;"},                 // U+0081, unassigned in Windows-1252
      {"\xC2\x80", "\xC2\x80"},               // U+0080 stays
      {"\xCE\xA9", "\xCE\xA9"},               // Greek omega, outside the code page, stays
      {"a\r\nb", "a\r\nb"},                   // line breaks stay raw
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto b = cvXMLBldr::Create();
    b->CreateElement("V", c.value);
    std::string xml = b->GetXML();
    EXPECT_EQ(xml, std::string("<V>") + c.written + "</V>") << c.value;
    pugi::xml_document doc;
    ASSERT_TRUE(platform::xml::Parse(doc, xml).ok) << xml;
    std::string back = platform::xml::Text(doc.first_child());
    // A DOM turns CR LF into LF, as any XML reader must.
    EXPECT_EQ(back, std::string(c.value) == "a\r\nb" ? "a\nb" : c.value) << c.value;
  }
  auto b = cvXMLBldr::Create();
  b->OpenAggregate("T", "Name", "R&D");
  EXPECT_EQ(b->GetXML(), "<T Name = \"R&amp;D\">");
}

TEST(cvXMLBldr, EndWithoutATagClosesTheLastOpenedAndTheLimitHolds) {
  auto b = cvXMLBldr::Create();
  EXPECT_EQ(b->GetXML(), "");
  b->OpenAggregate("A", "x", "1");
  b->OpenAggregateOnly("B");
  b->EndAggregate();
  b->EndAggregate("");
  b->CreateBlankTag("C");
  b->InsertXML("<raw a='1'/>");
  EXPECT_EQ(b->GetXML(), "<A x = \"1\"><B></B></B><C/><raw a='1'/>");
  EXPECT_EQ(b->GetXML(), b->GetXML());
  b->Clear();
  EXPECT_EQ(b->GetXML(), "");
  b->EndAggregate();  // the last opened tag survives Clear
  EXPECT_EQ(b->GetXML(), "</B>");

  b->Clear();
  for (int i = 0; i < 32767; ++i) b->InsertXML("x");
  EXPECT_EQ(ErrorOf([&] { b->CreateElement("Y", "1"); }), platform::vb::kOverflow);
  EXPECT_EQ(b->FragmentCount(), 32767u);
  EXPECT_EQ(b->GetXML().size(), 32767u);
}

TEST(cvXMLBldr, ReadXmlOfAMissingFileIsEmptyAndSaveToFileClosesTheEnvelope) {
  auto dir = platform::testing::TestDir();
  auto b = cvXMLBldr::Create();
  EXPECT_FALSE(b->ReadXml((dir / "missing.xml").string())->first_child());
  b->OpenAggregateOnly("Pavimo");
  b->OpenAggregateOnly("QBXMLMsgsRq");
  b->CreateElement("N", "\xE2\x82\xAC");
  EXPECT_EQ(b->SaveToFile((dir / "rq.xml").string()), 0);
  EXPECT_EQ(testing::ReadFile(dir / "rq.xml"), "<Pavimo><QBXMLMsgsRq><N>&#8364;</N></QBXMLMsgsRq></Pavimo>\r\n");
  auto doc = b->ReadXml((dir / "rq.xml").string());
  EXPECT_EQ(platform::xml::Text(doc->first_child()), "\xE2\x82\xAC");
}

TEST(modGUID, TextsAreThirtyTwoUpperCaseDigitsInNaturalOrder) {
  const unsigned char fixed[16] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0xA7, 0xB8,
                                   0xC9, 0xD0, 0xE1, 0xF2, 0xA3, 0xB4, 0xC5, 0xD6};
  EXPECT_EQ(GuidText(fixed), "A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6");
  const unsigned char small[16] = {0, 0, 0, 1, 0, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(GuidText(small), "00000001000200030405060708090A0B");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string g = CreateGUID();
    ASSERT_EQ(g.size(), 32u);
    for (char c : g) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << g;
    EXPECT_EQ(g[12], '4');  // version 4
    EXPECT_TRUE(g[16] == '8' || g[16] == '9' || g[16] == 'A' || g[16] == 'B') << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace Corvalt
