// Another program reshaping a sync table on the server, during a run or
// between runs: every value still lands in its own column, a column the
// program does not make keeps its own default, and a column the program
// writes that the table lacks is told, with what to do.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/FaultPlan.h"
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
  // Every row and value of the company file, and every name.
  std::string Differences() {
    auto db = Open();
    roworacle::Options o;
    o.skip = {"companyactivity", "preferences"};
    const std::string dump = QbSim::Dump(company_);
    auto lines = roworacle::Compare(roworacle::FromDump(dump), *db, o);
    for (auto& l : roworacle::CompareValues(roworacle::ValuesFromDump(dump), *db, o)) lines.push_back(l);
    return Lines(lines);
  }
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
  auto names = CountedRequests(company_, load);
  ASSERT_EQ(Differences(), "") << "the first populate";
  const int at = RequestNumber(names, "VendorQueryRq", 1);
  ASSERT_GT(at, 0);
  const std::string city = TypeOf("vendor", "VendorAddress_City");
  const std::string desc = TypeOf("txnitemlinedetail", "Description");
  ASSERT_FALSE(city.empty());
  ASSERT_FALSE(desc.empty());

  QbSim::Fault pause;
  pause.atRequest = at;
  pause.kind = QbSim::Fault::Kind::Delay;
  pause.delayMs = 2000;
  QbSim::SetFaultPlan(company_, {pause});
  ProcResult r;
  std::thread run([&] { r = RunProgram(load); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (int(QbSim::PlannedRequests(company_).size()) < at && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Alter("ALTER TABLE vendor MODIFY VendorAddress_City " + city + " NULL AFTER VendorAddress_State");
  Alter("ALTER TABLE txnitemlinedetail MODIFY Description " + desc + " NULL AFTER TxnLineID");
  run.join();
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(), "") << r.out;
}

// Between runs another program adds a column of its own (NOT NULL, with a
// default) and drops one the program writes.
TEST_F(TableShapeServer, AColumnAddedOrDroppedBetweenRunsIsToldAndKeepsItsDefault) {
  ASSERT_EQ(RunProgram(Args("/GETALL")).status, 0);
  Alter("ALTER TABLE customer ADD COLUMN h6nn INT NOT NULL DEFAULT 7");
  Alter("ALTER TABLE vendor DROP COLUMN VendorAddress_City");
  ProcResult r = RunProgram(Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  EXPECT_NE(said.find("h6nn"), std::string::npos) << said;
  EXPECT_NE(said.find("VendorAddress_City"), std::string::npos) << said;
  EXPECT_NE(said.find("/CREATEDATABASE"), std::string::npos) << said;
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT COUNT(*), MIN(h6nn), MAX(h6nn) FROM customer", Open());
  EXPECT_GT(rs->Fields().Item(0L).Value().ToLong(), 0);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToLong(), 7);
  EXPECT_EQ(rs->Fields().Item(2L).Value().ToLong(), 7);
  // The row oracle counts what the dropped column lost.
  EXPECT_NE(Differences().find("vendor: the table has no column VendorAddress_City for the "), std::string::npos);
  // Told once, not for every block or table load.
  EXPECT_EQ(Occurrences(said, "h6nn"), 1) << said;
}

}  // namespace
}  // namespace dunmere_rt::testing
