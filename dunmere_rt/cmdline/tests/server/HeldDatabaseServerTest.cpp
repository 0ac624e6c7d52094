// A lock another program takes on a MariaDB sync database while a run waits
// for QuickBooks (the simulated QuickBooks' delay), through the built
// program: a backup's read lock, a table's write lock, a row lock on the
// history, and a backup's read lock on two tables of a whole populate. The run tells within a few seconds that it waits and for how
// long; when the other program lets go, that the run goes on, and every row
// lands; held past the wait's bound (a few seconds by the test's setting),
// the table fails with the program's words and what to do. Besides: a
// table's write lock held from before the run, which fails that table alone,
// and a backup's read lock on the whole server (on a server of the test's
// own), under which every later table fails at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <set>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/OtherServerSession.h"
#include "platform/testing/OwnMariaDb.h"
#include "platform/testing/TestEnv.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {
namespace {

using namespace std::chrono_literals;

class HeldDatabaseServer : public ServerProgramTest {
 protected:
  HeldDatabaseServer() : ServerProgramTest("kelvaro_held_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    Load();
  }
  void Load() {
    platform::Clock::UseReal();
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    ProcResult r = RunProgram(Args("/GETALL"));
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

// The same on a MariaDB of the test's own: a lock on the whole server
// (FLUSH TABLES WITH READ LOCK) would stop every statement of the other
// tests sharing theirs.
class HeldWholeServer : public HeldDatabaseServer {
 protected:
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    dir_ = std::filesystem::temp_directory_path() / ("kelvaro-own-mdb-" + std::to_string(::getpid()));
    server_ = platform::testing::OwnMariaDb::Start(platform::testing::SourceDir() / "scripts/mariadb-test-server", dir_);
    ASSERT_TRUE(server_) << "no MariaDB of the test's own: see " << (dir_ / "error.log").string();
    base_ = server_->Connection();
    Load();
  }
  void TearDown() override {
    HeldDatabaseServer::TearDown();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;  // short: the server's socket lies in it
  std::unique_ptr<platform::testing::OwnMariaDb> server_;
};

TEST_F(HeldDatabaseServer, ALockTakenWhileTheRunWaitsIsToldAndBounded) {
  struct Case {
    const char* name;
    bool refresh;
    std::vector<std::string> hold;  // the other program's statements
    bool letGo;                      // once the wait is told; else held past the bound
    bool whole = false;              // a populate of every table (else of Customer alone)
  } cases[] = {
      // A backup's read lock, on the table alone: FLUSH TABLES WITH READ LOCK
      // would stop every other test on the shared server.
      {"a backup's read lock during a populate, let go", false, {"FLUSH TABLES customer WITH READ LOCK"}, true},
      {"a table lock during a refresh, past the bound", true, {"LOCK TABLES customer WRITE"}, false},
      {"a row lock on the history during a refresh, let go", true,
       {"START TRANSACTION", "SELECT * FROM history WHERE TableName = 'customer' FOR UPDATE"}, true},
      // Past the bound on one table, the run's time for the other program is
      // spent: the next table it holds is given up at once, not after a bound
      // of its own.
      {"a backup's read lock on two tables during a whole populate, past the bound", false,
       {"FLUSH TABLES customer, vendor WITH READ LOCK"}, false, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto args = c.whole ? Args("/GETALL") : TableArgs(c.refresh, "Customer");
    // The run waits for QuickBooks at the table's first request: the lock is taken then.
    const int at = PlanPauseAt(company_, args, "CustomerQueryRq", 1, 1500);
    ASSERT_GT(at, 0);
    const int bound = c.letGo ? 60 : 3;
    StartedProgram run = StartProgram(args, "held" + std::to_string(++n),
                                      {std::string(platform::ado::kLockWaitBoundVariable) + "=" +
                                       std::to_string(bound)});
    AwaitRequest(company_, at);
    auto other = std::make_unique<platform::ado::testing::OtherServerSession>(Stored());
    for (const auto& sql : c.hold) other->Run(sql);
    const auto held = std::chrono::steady_clock::now();
    EXPECT_TRUE(run.Says(msg::DatabaseHeldWaiting(name_, bound), 20s)) << ReadWholeFile(run.errPath);
    // The pause's end, and about a second's watch.
    EXPECT_LT(std::chrono::steady_clock::now() - held, 5s) << "told at once";
    if (c.letGo) other.reset();
    const int status = run.Wait();
    other.reset();
    QbSim::ClearFaultPlan(company_);
    const std::string err = ReadWholeFile(run.errPath), out = ReadWholeFile(run.outPath);
    if (c.letGo) {
      EXPECT_EQ(status, 0) << err << out;
      EXPECT_NE(err.find(msg::DatabaseHeldGoesOn(name_)), std::string::npos) << err;
      roworacle::Options o;
      o.loaded = {"customer"};
      EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *Open(), o)), "");
    } else {
      EXPECT_EQ(status, 1) << err << out;
      EXPECT_NE(out.find("Customer\tERROR\tThe database '" + name_ +
                         "' is held by another program (Lock wait timeout exceeded; try restarting transaction); run "
                         "again when it has finished"),
                std::string::npos)
          << out;
      EXPECT_EQ(err.find(msg::DatabaseHeldGoesOn(name_)), std::string::npos) << err;
      EXPECT_EQ(Occurrences(err, msg::DatabaseHeldWaiting(name_, bound)), 1) << err;
      if (c.whole) {
        EXPECT_NE(out.find("Vendor\tERROR\tThe database '" + name_ +
                           "' is held by another program (the wait for it was given up); run again when it has "
                           "finished"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Invoice\tPopulated"), std::string::npos) << "the tables not held load\n" << out;
      }
    }
  }
}

// A lock another program holds on one table from before the run to past its
// bound, on a database loaded or new, through a populate and a refresh: only
// the table that writes the held one fails, at the bound, saying the
// database is held. The run's start waits for nothing: it read whether each
// table held a row in one statement, which waited on the held table and
// failed the first table, Account, at the bound (and a refresh then ran none
// of the others). Every other table ends as the company file has it; in a
// refresh, those after the failed one are not run.
TEST_F(HeldDatabaseServer, ALockOnOneTableFailsOnlyTheTableThatWritesIt) {
  struct Case {
    const char* name;
    bool fresh;        // a database just made, never loaded
    bool refresh;
    const char* held;  // the table another program holds
    std::string add;   // a record of its type added to the company file before the run
    bool meetsIt;      // the run needs the held table
  } cases[] = {
      {"a loaded database, populated", false, false, "todo", "", true},
      {"a loaded database, refreshed with nothing changed", false, true, "todo", "", false},
      {"a loaded database, refreshed with a new to-do", false, true, "todo",
       "<ToDoAddRq><ToDoAdd><Notes>Call the bank</Notes></ToDoAdd></ToDoAddRq>", true},
      {"a new database, populated", true, false, "vehiclemileage", "", true},
      {"a new database, refreshed", true, true, "vendortype", "", true},
  };
  const int bound = 3;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fresh) {
      ProcResult made = RunProgram({"/CONNECT=" + Stored(), "/CREATEDATABASE", name_ + ",OVERWRITE"});
      ASSERT_EQ(made.status, 0) << made.out << made.err;
    }
    if (!c.add.empty()) SendToCompany(company_, c.add);
    auto other = std::make_unique<platform::ado::testing::OtherServerSession>(Stored());
    other->Run(std::string("LOCK TABLES ") + c.held + " WRITE");
    StartedProgram run = StartProgram(Args(c.refresh ? "/REFRESHDATABASE" : "/GETALL"), "table" + std::to_string(++n),
                                      {std::string(platform::ado::kLockWaitBoundVariable) + "=" +
                                       std::to_string(bound)});
    const ProcResult r = run.End(std::chrono::seconds(120));
    other.reset();  // before the oracle reads the table
    EXPECT_EQ(r.status, c.meetsIt ? 1 : 0) << r.err << r.out;
    EXPECT_EQ(Occurrences(r.err, msg::DatabaseHeldWaiting(name_, bound)), c.meetsIt ? 1 : 0) << r.err;
    std::string heldRow(c.held);
    heldRow[0] = char(std::toupper(heldRow[0]));
    std::set<std::string> done;
    bool past = false;
    for (const auto& line : ReportLines(r.out)) {
      if (line.table == heldRow && c.meetsIt) {
        EXPECT_EQ(line.status, "ERROR");
        EXPECT_EQ(line.reason.rfind("The database '" + name_ +
                                        "' is held by another program (Lock wait timeout exceeded; try restarting "
                                        "transaction); run again when it has finished",
                                    0),
                  0u)
            << line.reason;
        past = true;
        continue;
      }
      if (line.status == "SKIPPED") continue;  // a table the company's edition has not
      // A refresh stops at its first failed table: the rest stays as it was.
      EXPECT_EQ(line.status, past && c.refresh ? "not run" : c.refresh ? "Refreshed" : "Populated")
          << line.table << " " << line.reason;
      if (line.status != "not run") done.insert(platform::ToLower(line.table));
    }
    EXPECT_EQ(past, c.meetsIt) << r.out;
    // The tables told done hold the company file's rows; on a loaded
    // database the others hold what they held, which is the same but for
    // the record added to the held table's type.
    std::set<std::string> compared = c.fresh && c.meetsIt ? done : std::set<std::string>{};
    if (!c.fresh && !c.add.empty())
      for (const auto& t : TablesListed(r.out))
        if (!platform::IEquals(t, c.held)) compared.insert(platform::ToLower(t));
    EXPECT_EQ(StrictDifferences(company_, *Open(), compared), "");
  }
}

// A backup's read lock on the whole server taken while a whole populate
// waits for QuickBooks, and held past the bound: the table that meets it
// fails at the bound, and every later one that writes fails at once, so the
// run ends within a few seconds of its first failure (each later table took
// the watch's second to be seen, a minute for the lot). Every table holds
// what it held: the failed ones were rolled back, the rest loaded again.
TEST_F(HeldWholeServer, AGlobalReadLockTakenMidRunFailsEveryLaterTableAtOnce) {
  const auto args = Args("/GETALL");
  const int at = PlanPauseAt(company_, args, "CustomerQueryRq", 1, 1500);
  ASSERT_GT(at, 0);
  const int bound = 3;
  StartedProgram run =
      StartProgram(args, "global", {std::string(platform::ado::kLockWaitBoundVariable) + "=" + std::to_string(bound)});
  AwaitRequest(company_, at);
  auto other = std::make_unique<platform::ado::testing::OtherServerSession>(Stored());
  other->Run("FLUSH TABLES WITH READ LOCK");
  EXPECT_TRUE(run.Says(msg::DatabaseHeldWaiting(name_, bound), 20s)) << ReadWholeFile(run.errPath);
  const auto told = std::chrono::steady_clock::now();
  const ProcResult r = run.End(std::chrono::seconds(180));
  const auto took = std::chrono::steady_clock::now() - told;
  other.reset();
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.status, 1) << r.err << r.out;
  // Told about a second into the wait; the bound, then the rest at once.
  EXPECT_GT(took, std::chrono::seconds(bound - 2));
  EXPECT_LT(took, std::chrono::seconds(bound + 6)) << r.out;
  EXPECT_EQ(Occurrences(r.err, msg::DatabaseHeldWaiting(name_, bound)), 1) << r.err;
  int failed = 0;
  for (const auto& line : ReportLines(r.out)) {
    if (line.status != "ERROR") continue;
    const std::string why = ++failed == 1 ? "Lock wait timeout exceeded; try restarting transaction"
                                          : "the wait for it was given up";
    EXPECT_EQ(line.reason.rfind("The database '" + name_ + "' is held by another program (" + why +
                                    "); run again when it has finished",
                                0),
              0u)
        << line.table << "\t" << line.reason;
  }
  EXPECT_GT(failed, 20) << r.out;
  EXPECT_EQ(StrictDifferences(company_, *Open()), "");
}

}  // namespace
}  // namespace dunmere_rt::testing
