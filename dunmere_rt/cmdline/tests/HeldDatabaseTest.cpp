// A sync database another program holds from before the run's first load
// (one just made, held whole by another program's transaction), through the
// built program: the run tells at once that it waits and for how long; when
// the other program lets go, that the run goes on, and it loads every row;
// held past the wait's bound (a few seconds by the test's setting), it
// fails with what to do instead of the storage library's own words. And a
// database another program takes in the middle of a whole populate and holds
// past the bound: the table it was in fails at the bound, every later one at
// once, each saying the database is held.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"

namespace dunmere_rt::testing {
namespace {

using namespace std::chrono_literals;

class HeldDatabaseTest : public ProgramRunTest {};

// Each way another program holds the file (a write transaction, or the file
// whole), on a new database and a loaded one. The tests' setting that passes
// the program's own short waits is set here as in every test: a wait for
// another program's lock is not one of them, and lasts its bound.
TEST_F(HeldDatabaseTest, ANewDatabaseHeldBeforeItsFirstLoadIsToldAtOnceAndAtItsEnd) {
  struct Case {
    const char* name;
    const char* lock;
    bool loaded;  // the database was loaded before the other program took it
    bool letGo;   // the other program lets go once the wait is told; else it holds on past the bound
  } cases[] = {
      {"new, exclusive, let go", "BEGIN EXCLUSIVE", false, true},
      {"new, exclusive, held past the bound", "BEGIN EXCLUSIVE", false, false},
      {"new, immediate, held past the bound", "BEGIN IMMEDIATE", false, false},
      {"loaded, immediate, held past the bound", "BEGIN IMMEDIATE", true, false},
      {"loaded, exclusive, held past the bound", "BEGIN EXCLUSIVE", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(db_);
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    if (c.loaded) {
      ASSERT_EQ(RunProgram({"/GETALL", db_}).status, 0);
    }
    const long before = Count("customer");
    platform::ado::testing::HeldByAnotherProgram other(db_, c.lock);
    const int bound = c.letGo ? 60 : 3;
    const auto started = std::chrono::steady_clock::now();
    StartedProgram run = StartProgram({"/GETALL", db_}, c.letGo ? "letgo" : "held",
                                      {std::string(platform::ado::kLockWaitBoundVariable) + "=" +
                                       std::to_string(bound)});
    ASSERT_TRUE(run.Says(msg::DatabaseHeldWaiting(db_, bound), 20s)) << ReadWholeFile(run.errPath);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "told at once";
    if (c.letGo) other.Release();
    const int status = run.Wait();
    const auto waited = std::chrono::steady_clock::now() - started;
    const std::string err = ReadWholeFile(run.errPath), out = ReadWholeFile(run.outPath);
    EXPECT_EQ(err.find("database is locked"), std::string::npos) << err;
    if (c.letGo) {
      EXPECT_EQ(status, 0) << err << out;
      EXPECT_NE(err.find(msg::DatabaseHeldGoesOn(db_)), std::string::npos) << err;
      EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "");
    } else {
      EXPECT_EQ(status, 1) << err << out;
      EXPECT_GE(waited, std::chrono::seconds(bound) - 200ms) << "given up before its bound";
      EXPECT_NE(err.find(msg::DatabaseHeld(db_)), std::string::npos) << err;
      EXPECT_EQ(err.find(msg::DatabaseHeldGoesOn(db_)), std::string::npos) << err;
      other.Release();
      EXPECT_EQ(Count("customer"), before);
    }
  }
}

TEST_F(HeldDatabaseTest, ADatabaseTakenMidRunAndHeldPastTheBoundFailsItsTablesWithoutAWaitEach) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::vector<std::string> args{"/GETALL", db_};
  ASSERT_EQ(RunProgram(args).status, 0);
  // The run waits for QuickBooks at Customer's first request: the file is taken then.
  const int at = PlanPauseAt(company_, args, "CustomerQueryRq", 1, 1500);
  ASSERT_GT(at, 0);
  const int bound = 3;
  StartedProgram run =
      StartProgram(args, "midrun", {std::string(platform::ado::kLockWaitBoundVariable) + "=" + std::to_string(bound)});
  AwaitRequest(company_, at);
  platform::ado::testing::HeldByAnotherProgram other(db_, "BEGIN EXCLUSIVE");
  const auto held = std::chrono::steady_clock::now();
  ASSERT_TRUE(run.Says(msg::DatabaseHeldWaiting(db_, bound), 20s)) << ReadWholeFile(run.errPath);
  const int status = run.Wait();
  // A bound of its own for each of the fifty tables after it would be minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - held, 40s) << "the later tables waited a bound each";
  other.Release();
  QbSim::ClearFaultPlan(company_);
  const std::string err = ReadWholeFile(run.errPath), out = ReadWholeFile(run.outPath);
  EXPECT_EQ(status, 1) << err << out;
  EXPECT_EQ(Occurrences(err, msg::DatabaseHeldWaiting(db_, bound)), 1) << err;
  EXPECT_EQ(err.find(msg::DatabaseHeldGoesOn(db_)), std::string::npos) << err;
  for (const char* table : {"Customer", "Vendor"})
    EXPECT_NE(out.find(std::string(table) + "\tERROR\tThe database file '" + db_ + "' is held by another program"),
              std::string::npos)
        << table << "\n" << out;
}

}  // namespace
}  // namespace dunmere_rt::testing
