// A sync database file made again while a run waits for QuickBooks,
// through the built program on an SQLite file: refused
// (RecreateUnderRunCases.h).
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RecreateUnderRunCases.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"

namespace dunmere_rt::testing {
namespace {

std::string IntegrityCheck(const std::string& path) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("PRAGMA integrity_check", OpenDb(path));
  return rs->Fields().Item(0L).Value().ToString();
}

class ReplacedDatabaseTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(ReplacedDatabaseTest, ACreationOverAFileARunFillsIsRefused) {
  CheckCreationRefusedUnderARun(company_, *this, db_);
  EXPECT_EQ(IntegrityCheck(db_), "ok");
}

}  // namespace
}  // namespace dunmere_rt::testing
