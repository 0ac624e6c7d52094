// Faults that used to lose or expose a user's data, each pinned through the
// built program as a script runs it: a real process against the simulated
// QuickBooks and an Access-kind (SQLite) sync database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DataSafetyTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();  // the program runs on the real clock
  }
};

}  // namespace

TEST_F(DataSafetyTest, AnUnwritableErrorLogIsToldOnceAndTheRunKeepsItsOwnStatus) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);  // the first run starts the log afresh
  // The log on a full disk: every write fails with "No space left on device".
  fs::path log = platform::shell::NativePath(modMistrel::ErrorLogPath());
  fs::remove(log);
  fs::create_symlink("/dev/full", log);

  ProcResult r = RunProgram({"/GETALL", "/no/such/books.mdb"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("The specified database file /no/such/books.mdb was not found"), std::string::npos) << r.err;
  EXPECT_EQ(Occurrences(r.err, "cannot be written"), 1u) << r.err;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;

  // A run that succeeds still succeeds.
  r = RunProgram({"/GETALL", db_ + ",Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Count("customer"), 0);
}

}  // namespace dunmere_rt::testing
