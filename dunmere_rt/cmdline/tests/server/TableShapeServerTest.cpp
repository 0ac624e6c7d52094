// Another program reshaping a sync table on the server, during a run or
// between runs (TableShapeCases.h): every value still lands in its own
// column, a column the program does not make keeps its own default, and a
// column the program writes that the table lacks is told, with what to do.
#include <gtest/gtest.h>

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
    QbSim::GenerateOptions o;
    o.scale = 60;
    std::filesystem::remove(company_);
    QbSim::Generate(company_, host_, o);
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    ops_.reset();
  }
  std::string Differences() { return RowsAndValuesDiffer(company_, *Open()); }
  // A column's definition as the server gives it ("varchar(255)").
  std::string TypeOf(const std::string& table, const std::string& column) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
             "AND COLUMN_NAME = ?",
             Open(), platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1,
             {platform::Variant(table), platform::Variant(column)});
    return rs->Eof() ? std::string() : rs->Fields().Item(0L).Value().ToString();
  }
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
  const std::string city = TypeOf("vendor", "VendorAddress_City");
  const std::string desc = TypeOf("txnitemlinedetail", "Description");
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

}  // namespace
}  // namespace dunmere_rt::testing
