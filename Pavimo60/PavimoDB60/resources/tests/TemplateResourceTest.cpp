// The byte form of the embedded templates and the file routines that write
// resources out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Pavimo60/PavimoDB60/resources/ModResconvert.h"
#include "Pavimo60/PavimoDB60/resources/QbxmlTemplates.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace fs = std::filesystem;
using namespace PavimoDB60;

namespace {
// Binary mode keeps CR LF pairs and the trailing NUL as they are on disk, so the result can be
// compared byte for byte with a resource. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(TemplateResource, ByteFormIsAsciiCrlfWithOneTrailingNul) {
  for (int id : {101, 102}) {
    SCOPED_TRACE(id);
    auto bytes = ResourceBytes(id);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.back(), '\0');
    // The first NUL found must also be the last byte, which rules out a second one anywhere before
    // it.
    EXPECT_EQ(bytes.find('\0'), bytes.size() - 1) << "exactly one NUL, at the end";
    EXPECT_TRUE(bytes.starts_with("<QBXML>\r\n  <QBXMLMsgsRs>\r\n")) << "no declaration";
    EXPECT_TRUE(bytes.ends_with("  </QBXMLMsgsRs>\r\n</QBXML>\r\n" + std::string(1, '\0')));
    // The loop stops one short of the end: the closing NUL is left out of the checks and bytes[i +
    // 1] stays in range.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      unsigned char c = bytes[i];
      ASSERT_TRUE(c < 0x80) << "non-ASCII byte at " << i;
      if (c == '\n') {
        ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;
      }
      if (c == '\r') {
        ASSERT_EQ(bytes[i + 1], '\n') << "bare CR at " << i;
      }
    }
    // Resource 102 is reached through database version 1 and resource 101 through version 0, which
    // ties the two numberings together.
    auto text = QbxmlTemplate::Get(EditionForDBVersion(id == 102 ? 1 : 0)).Text();
    EXPECT_EQ(text.size(), bytes.size() - 1) << "Text() stops at the NUL";
  }
  // An unknown number gives an empty view, not an error, so callers have to test for it.
  EXPECT_TRUE(ResourceBytes(99).empty());
}

TEST(TemplateResource, DbVersionOtherThanCanadianSelectsUs) {
  EXPECT_EQ(EditionForDBVersion(1), TemplateEdition::Canada);
  for (int v : {0, 2, -1, 7}) EXPECT_EQ(EditionForDBVersion(v), TemplateEdition::US) << v;
}

// The strings holding a NUL are built with an explicit length. From a bare literal, std::string
// would stop at the NUL itself and the function would have nothing to cut.
TEST(TemplateResource, TrimAtNull) {
  EXPECT_EQ(TrimAtNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(TrimAtNull("abc"), "abc");
  EXPECT_EQ(TrimAtNull(std::string("\0x", 2)), "");
  EXPECT_EQ(TrimAtNull(""), "");
}

TEST(TemplateResource, NulEndsTheDocument) {
  // The parser is handed the text up to the NUL; the NUL itself is no content.
  auto bytes = ResourceBytes(101);
  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(doc, TrimAtNullView(bytes)).ok);
  auto msgs = platform::xml::Child(doc.document_element(), "QBXMLMsgsRs");
  // No sibling may follow the message element, so the root holds nothing after it.
  EXPECT_FALSE(msgs.next_sibling());
  EXPECT_EQ(std::string(doc.document_element().name()), "QBXML");
}

// The number 0 asks for a file that is really created, empty and under a fresh name; any other
// number only composes a name.
TEST(ModResconvert, TempXmlFileNameMakesANewPrivateFile) {
  auto dir = platform::testing::MakeTempDir("tmp");
  std::string a, b;
  ASSERT_TRUE(GetTempXmlFileName(dir.string(), "XMLfoo", 0, a));
  ASSERT_TRUE(GetTempXmlFileName(dir.string(), "XML", 0, b));
  EXPECT_NE(a, b);
  for (const auto& name : {a, b}) {
    fs::path p(name);
    EXPECT_EQ(p.parent_path(), dir);
    EXPECT_TRUE(p.filename().string().starts_with("XML")) << name;
    EXPECT_EQ(p.extension(), ".tmp");
    EXPECT_EQ(fs::file_size(p), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A given number makes the name only.
  std::string c;
  // The number goes into the name in upper-case hexadecimal: 0x2A, which is 42, gives "XML2A.tmp".
  ASSERT_TRUE(GetTempXmlFileName(dir.string(), "XML", 0x2A, c));
  EXPECT_EQ(fs::path(c).filename(), "XML2A.tmp");
  EXPECT_FALSE(fs::exists(c));
  // No such folder.
  std::string d = "unchanged";
  // A failed call empties the output string, so a caller cannot go on with a name left from
  // before.
  EXPECT_FALSE(GetTempXmlFileName((dir / "missing").string(), "XML", 0, d));
  EXPECT_TRUE(d.empty());
}

// The three spellings of "Custom" also show that the resource type is matched without regard to
// case.
TEST(ModResconvert, SaveResourceWritesExactBytesAndReplacesSmallerOrLarger) {
  auto dir = platform::testing::MakeTempDir("data");
  auto target = dir / kTemplateDatabaseFileName;
  EXPECT_EQ(SaveResourceToFile(101, "Custom", target.string()), 0);
  EXPECT_EQ(ReadFile(target), std::string(ResourceBytes(101)));
  // The smaller one written over the larger one leaves exactly its bytes.
  auto small = ResourceBytes(102).size() < ResourceBytes(101).size() ? 102 : 101;
  auto large = small == 102 ? 101 : 102;
  EXPECT_EQ(SaveResourceToFile(std::int16_t(large), "CUSTOM", target.string()), 0);
  EXPECT_EQ(SaveResourceToFile(std::int16_t(small), "custom", target.string()), 0);
  EXPECT_EQ(ReadFile(target), std::string(ResourceBytes(small)));
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Writing through the link would change the file it points to. The target must end up a regular
// file with the resource's bytes, and the linked file must keep its text.
TEST(ModResconvert, SaveResourceReplacesALinkInsteadOfFollowingIt) {
  auto dir = platform::testing::MakeTempDir("shared");
  auto victim = dir / "victim.txt";
  { std::ofstream(victim) << "keep me"; }
  auto target = dir / kTemplateDatabaseFileName;
  fs::create_symlink(victim, target);
  EXPECT_EQ(SaveResourceToFile(102, "Custom", target.string()), 0);
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadFile(target), std::string(ResourceBytes(102)));
}

// Failures come back as numbers: 326 for an unknown resource number and for an unknown type alike,
// 76 for a missing folder. None of them may leave a file behind.
TEST(ModResconvert, SaveResourceReportsErrorsWithoutRaising) {
  auto dir = platform::testing::MakeTempDir("out");
  EXPECT_EQ(SaveResourceToFile(999, "Custom", (dir / "x").string()), 326);
  EXPECT_EQ(SaveResourceToFile(101, "RCDATA", (dir / "x").string()), 326);
  EXPECT_EQ(SaveResourceToFile(101, "Custom", (dir / "no" / "such" / "x").string()), 76);
  EXPECT_FALSE(fs::exists(dir / "x"));
}
