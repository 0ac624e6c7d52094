// The byte form of the embedded templates.
#include <gtest/gtest.h>

#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

using namespace QbxmlTemplates;

TEST(TemplateResource, ByteFormIsAsciiCrlfWithOneTrailingNul) {
  for (int id : {101, 102}) {
    SCOPED_TRACE(id);
    auto bytes = ResourceBytes(id);
    // Stops this test here on a short result, because back() on an empty string is undefined and
    // size() - 1 would wrap.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(bytes.find('\0'), bytes.size() - 1) << "exactly one NUL, at the end";
    EXPECT_TRUE(bytes.starts_with("<QBXML>\r\n  <QBXMLMsgsRs>\r\n")) << "no declaration";
    // The NUL is appended as a counted string, since a "\0" inside the literal would end it early
    // and be lost.
    EXPECT_TRUE(bytes.ends_with("  </QBXMLMsgsRs>\r\n</QBXML>\r\n" + std::string(1, '\0')));
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      // Where char is signed, a byte such as 0xE9 would be negative and pass the < 0x80 test, so
      // it is compared unsigned.
      unsigned char c = bytes[i];
      ASSERT_TRUE(c < 0x80) << "non-ASCII byte at " << i;
      if (c == '\n') {
        ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;
      }
      if (c == '\r') {
        ASSERT_EQ(bytes[i + 1], '\n') << "bare CR at " << i;
      }
    }
    // Pairs each id with its edition: 102 with version 1 (Canada), 101 with version 0 (US).
    auto text = QbxmlTemplate::Get(EditionForDBVersion(id == 102 ? 1 : 0)).Text();
    EXPECT_EQ(text.size(), bytes.size() - 1) << "Text() stops at the NUL";
  }
  EXPECT_TRUE(ResourceBytes(99).empty());
}

TEST(TemplateResource, DbVersionOtherThanCanadianSelectsUs) {
  EXPECT_EQ(EditionForDBVersion(1), TemplateEdition::Canada);
  for (int v : {0, 2, -1, 7}) EXPECT_EQ(EditionForDBVersion(v), TemplateEdition::US) << v;
}

TEST(TemplateResource, NulEndsTheDocument) {
  // The parser is handed the text up to the NUL; the NUL itself is no content.
  auto bytes = ResourceBytes(101);
  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(doc, bytes.substr(0, bytes.find('\0'))).ok);
  auto msgs = platform::xml::Child(doc.document_element(), "QBXMLMsgsRs");
  EXPECT_FALSE(msgs.next_sibling());
  // name() returns a C string; wrapping it compares the characters, not the pointers.
  EXPECT_EQ(std::string(doc.document_element().name()), "QBXML");
}
