// Another program reshaping a sync table on the server, during a run or
// between runs (TableShapeCases.h): every value still lands in its own
// column, a column the program does not make keeps its own default, and a
// column the program writes that the table lacks is told, with what to do.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <thread>

#include "PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/TableShapeCases.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {
namespace {

class TableShapeServer : public ServerProgramTest {
 protected:
  TableShapeServer() : ServerProgramTest("kelvaro_shape_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    GenerateCompany(60);
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    ops_.reset();
  }
  std::string Differences() { return RowsAndValuesDiffer(company_, *Open()); }
  void Alter(const std::string& sql) { Open()->Execute(sql); }
};

// While the run waits for QuickBooks, another session moves columns of
// tables the run has read the columns of but not yet written: a vendor's
// city after its state, and a line's description after its line ID in the
// item line table that several transaction types share.
TEST_F(TableShapeServer, ColumnsReorderedDuringARunTakeTheirOwnValues) {
  const std::vector<std::string> load = Args("/GETALL");
  const int at = PlanPauseAt(company_, load, "VendorQueryRq", 1, 2000);
  ASSERT_GT(at, 0);
  ASSERT_EQ(Differences(), "") << "the first populate";
  const std::string city = ColumnTypeOf(*Open(), "vendor", "VendorAddress_City");
  const std::string desc = ColumnTypeOf(*Open(), "txnitemlinedetail", "Description");
  ASSERT_FALSE(city.empty());
  ASSERT_FALSE(desc.empty());

  ProcResult r;
  std::thread run([&] { r = RunProgram(load); });
  AwaitRequest(company_, at);
  Alter("ALTER TABLE vendor MODIFY VendorAddress_City " + city + " NULL AFTER VendorAddress_State");
  Alter("ALTER TABLE txnitemlinedetail MODIFY Description " + desc + " NULL AFTER TxnLineID");
  run.join();
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(), "") << r.out;
}

TEST_F(TableShapeServer, AColumnAddedOrDroppedBetweenRunsIsToldAndKeepsItsDefault) {
  ColumnAddedAndColumnDroppedBetweenRuns(*this, company_);
}

TEST_F(TableShapeServer, ColumnsOfTheProgramsGivenDefaultsAreWrittenAsEver) { OwnColumnsGivenDefaults(*this, company_); }

// A creation killed part-way leaves some tables and no history, as a user's
// Ctrl-C or a machine's end would: a populate then lists every table, stops
// before the first saying the history is missing with the commands that
// mend it, and those commands, run as given, make the database whole.
TEST_F(TableShapeServer, ACreationKilledPartWayIsToldWithTheCommandsThatMendIt) {
  if (base_.empty()) return;
  auto admin = platform::ado::Connection::Create();
  admin->Open(base_);
  const auto quoted = platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_);
  admin->Execute("DROP DATABASE " + quoted);
  auto tables = [&] {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?", admin,
             platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1, {platform::Variant(name_)});
    return rs->Fields().Item(0L).Value().ToLong();
  };
  StartedProgram create = StartProgram(Args("/CREATEDATABASE"), "create");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tables() < 40 && !create.Ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(create.Ended()) << "the creation ended before it could be killed";
  create.Signal(SIGKILL);
  create.End();
  const long made = tables();
  ASSERT_GE(made, 40);
  ASSERT_LT(made, 116) << "every table was made";

  ProcResult r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::vector<std::string> listed = TablesListed(r.out);
  EXPECT_NE(r.err.find("The database has no table history"), std::string::npos) << r.err;
  const auto advised = AdvisedCommands(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1), Args("/GETALL").front());
  ASSERT_EQ(advised.size(), 2u) << r.err;
  ProcResult mend;
  for (const auto& command : advised) {
    mend = RunProgram(command);
    EXPECT_EQ(mend.status, 0) << mend.out << mend.err;
  }
  EXPECT_EQ(listed, TablesListed(mend.out)) << "the failed populate listed every table the whole one does";
  EXPECT_EQ(Differences(), "") << "after the commands the run gave";
}

class TableTakenAwayServer : public TableShapeServer, public ::testing::WithParamInterface<MissingTableCase> {};

TEST_P(TableTakenAwayServer, FailsItsTableWithTheCommandsThatMendIt) {
  if (base_.empty()) return;
  TableTakenAway(*this, company_, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TableTakenAwayServer, ::testing::ValuesIn(kMissingTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere_rt::testing
