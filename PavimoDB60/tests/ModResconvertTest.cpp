// The routines that write the library's resources out as files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "PavimoDB60/ModResconvert.h"
#include "platform/testing/TestEnv.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace fs = std::filesystem;
using namespace PavimoDB60;
using QbxmlTemplates::ResourceBytes;

namespace {
// Checks the cutting of text at a null, the making of temporary file names and the writing of
// resources to disk, with each file test working in a temporary folder of its own. ReadFile brings
// a written file back whole and in binary, so it can be compared byte for byte with what
// ResourceBytes gives for the same resource number. SaveResourceToFile answers with a number
// instead of raising, so the tests compare its result with 0 or with the expected error number.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(ModResconvert, TrimAtNull) {
  // The length of 7 keeps the text behind the embedded null; built from the bare literal, the
  // string would already end at "abc" and nothing would be cut.
  EXPECT_EQ(TrimAtNull(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(TrimAtNull("abc"), "abc");
  EXPECT_EQ(TrimAtNull(std::string("\0x", 2)), "");
  EXPECT_EQ(TrimAtNull(""), "");
}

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
    // The mask 0777 drops the file type bits of st_mode, which leaves the permissions: 0600 is
    // read and write for the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A given number makes the name only.
  std::string c;
  ASSERT_TRUE(GetTempXmlFileName(dir.string(), "XML", 0x2A, c));
  // The number goes into the name in hexadecimal with capital letters, so 0x2A (42) gives "2A".
  EXPECT_EQ(fs::path(c).filename(), "XML2A.tmp");
  EXPECT_FALSE(fs::exists(c));
  // No such folder.
  std::string d = "unchanged";
  EXPECT_FALSE(GetTempXmlFileName((dir / "missing").string(), "XML", 0, d));
  EXPECT_TRUE(d.empty());
}

TEST(ModResconvert, SaveResourceWritesExactBytesAndReplacesSmallerOrLarger) {
  auto dir = platform::testing::MakeTempDir("data");
  auto target = dir / kTemplateDatabaseFileName;
  EXPECT_EQ(SaveResourceToFile(101, "Custom", target.string()), 0);
  EXPECT_EQ(ReadFile(target), std::string(ResourceBytes(101)));
  // The smaller one written over the larger one leaves exactly its bytes.
  auto small = ResourceBytes(102).size() < ResourceBytes(101).size() ? 102 : 101;
  // The sizes decide which resource is written first, so the test does not depend on which of the
  // two happens to be larger.
  auto large = small == 102 ? 101 : 102;
  EXPECT_EQ(SaveResourceToFile(std::int16_t(large), "CUSTOM", target.string()), 0);
  EXPECT_EQ(SaveResourceToFile(std::int16_t(small), "custom", target.string()), 0);
  EXPECT_EQ(ReadFile(target), std::string(ResourceBytes(small)));
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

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

TEST(ModResconvert, SaveResourceReportsErrorsWithoutRaising) {
  auto dir = platform::testing::MakeTempDir("out");
  EXPECT_EQ(SaveResourceToFile(999, "Custom", (dir / "x").string()), 326);
  // Resource 101 exists under "Custom", yet another type gives the same 326 as the unknown number
  // 999.
  EXPECT_EQ(SaveResourceToFile(101, "RCDATA", (dir / "x").string()), 326);
  EXPECT_EQ(SaveResourceToFile(101, "Custom", (dir / "no" / "such" / "x").string()), 76);
  EXPECT_FALSE(fs::exists(dir / "x"));
}
