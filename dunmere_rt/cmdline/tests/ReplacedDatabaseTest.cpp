// A sync database file another program replaces, removes or makes again
// while a run waits for QuickBooks, through the built program on an SQLite
// file. Made again by /CREATEDATABASE: refused (RecreateUnderRunCases.h).
// Replaced or removed: the run stores nothing more and its table fails,
// saying what happened to the file and what to do, instead of going on into
// a file no longer at the path (or, through the log beside the path, into
// the file that now is); the file at the path stays sound and as it was,
// and the run the words advise leaves it equal to the company file.
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RecreateUnderRunCases.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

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

TEST_F(ReplacedDatabaseTest, AFileReplacedOrRemovedUnderAPausedRefreshFailsItsTable) {
  // Another company's sync database, loaded whole by the program.
  const std::string otherCompany = (platform::testing::TestDir() / "other.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 10;
  o.seed = 2;
  QbSim::Generate(otherCompany, {}, o);
  const std::string other = (platform::testing::TestDir() / "other.mdb").string();
  const std::vector<std::string> refresh{"/REFRESHDATABASE", db_};
  struct Case {
    const char* name;
    bool removed;  // else the other company's database is renamed over the file
    std::string words;
    std::vector<std::vector<std::string>> advised;
  } cases[] = {
      {"renamed over", false, "' was replaced by another file while this program had it open", {{"/GETALL", db_}}},
      {"removed", true, "' was removed by another program while this program had it open",
       {{"/CREATEDATABASE", db_}, {"/GETALL", db_}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(other);
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", other}).status, 0);
    ASSERT_EQ(RunProgram({"/GETALL", other, "/QBWFILE", otherCompany}).status, 0);
    ASSERT_EQ(StrictDifferences(otherCompany, *OpenDb(other)), "");
    ASSERT_EQ(RunProgram({"/GETALL", db_}).status, 0);
    // Account is refreshed by then; the refresh waits at Customer's first request.
    const int at = PlanPauseAt(company_, refresh, "CustomerQueryRq", 1, 1500);
    ASSERT_GT(at, 0);
    StartedProgram run = StartProgram(refresh, c.removed ? "removed" : "renamed");
    AwaitRequest(company_, at, [&] { return run.Ended(); });
    ASSERT_FALSE(run.Ended());
    if (c.removed)
      fs::remove(db_);
    else
      fs::rename(other, db_);
    ProcResult r = run.End();
    QbSim::ClearFaultPlan(company_);

    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Customer\tERROR\tThe database file '" + db_ + c.words), std::string::npos) << r.out;
    // No table after it is told stored.
    EXPECT_EQ(Occurrences(r.out.substr(r.out.find("Customer\t")), "\tRefreshed"), 0) << r.out;
    if (c.removed) {
      EXPECT_FALSE(fs::exists(db_));
    } else {
      // Sound, and the other company's database still, with nothing of the run's in it.
      EXPECT_EQ(IntegrityCheck(db_), "ok");
      EXPECT_EQ(StrictDifferences(otherCompany, *OpenDb(db_)), "");
    }
    for (const auto& args : c.advised) {
      ProcResult next = RunProgram(args);
      ASSERT_EQ(next.status, 0) << next.out << next.err;
    }
    EXPECT_EQ(IntegrityCheck(db_), "ok");
    EXPECT_EQ(StrictDifferences(company_, *OpenDb(db_)), "");
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
