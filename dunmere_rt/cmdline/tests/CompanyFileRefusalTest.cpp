// A company file the program is told to open that is no company file (empty,
// or another program's) fails the run as QuickBooks refuses it, and the
// file is left as it was: nothing writes a file it could not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class CompanyFileRefusalTest : public ProgramRunTest {};

TEST_F(CompanyFileRefusalTest, AnEmptyOrForeignFileFailsTheRunAndStaysAsItWas) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const auto dir = platform::testing::TestDir();
  const std::string empty = (dir / "empty.qbw").string(), other = (dir / "other.qbw").string();
  std::ofstream(empty).close();
  std::filesystem::copy_file(db_, other);  // a database, but no company file
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& file : {empty, other}) {
    SCOPED_TRACE(file);
    const std::string before = bytes(file);
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer", "/QBWFILE", file});
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE((r.out + r.err).find("Could not open the specified QuickBooks company data file"), std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(bytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
