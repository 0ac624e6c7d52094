#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/shell/AppendFile.h"
#include "platform/testing/TestEnv.h"

namespace fs = std::filesystem;

namespace {
std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// The file stays open between lines, yet lines follow the path: a file
// rolled over, emptied or removed by another writer gets the next line in
// the file the path names then.
TEST(AppendFile, LinesFollowThePathAcrossRollOverAndRemoval) {
  auto path = (platform::testing::TestDir() / "run.log").string();
  platform::shell::AppendFile log;
  EXPECT_EQ(log.Append(path, "one\n"), 4);
  EXPECT_EQ(log.Append(path, "two\n"), 8);
  fs::rename(path, path + "-old");
  EXPECT_EQ(log.Append(path, "three\n"), 6);
  { std::ofstream(path, std::ios::trunc); }  // emptied by another writer
  log.Append(path, "four\n");
  fs::remove(path);
  log.Append(path, "five\n");
  EXPECT_EQ(Contents(path + "-old"), "one\ntwo\n");
  EXPECT_EQ(Contents(path), "five\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  int e = 0;
  EXPECT_EQ(log.Append((platform::testing::TestDir() / "no" / "such.log").string(), "x", &e), -1);
  EXPECT_EQ(e, ENOENT);
}
