// A full load that QuickBooks breaks off in the middle of a table, over a
// populated MariaDB database: the load runs in one transaction, so the table
// keeps its old rows and its history, and the next refresh brings it level.
#include <gtest/gtest.h>

#include <filesystem>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {

class LoadFaultServer : public ServerProgramTest {
 protected:
  LoadFaultServer() : ServerProgramTest("kelvaro_loadfault_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
  }
  std::string Scalar(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Open());
    if (rs->Eof()) return "<none>";
    auto v = rs->Fields().Item(0L).Value();
    return v.IsNull() ? "<null>" : v.ToString();
  }
};

TEST_F(LoadFaultServer, AFaultInTheMiddleOfATableLeavesItsOldRows) {
  // Enough invoices for three blocks.
  GenerateCompany(1000);
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, Stored(), PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  const std::vector<std::string> load = TableArgs(false, "Invoice");
  auto names = CountedRequests(company_, load);  // a clean load, counted
  const std::string rows = Scalar("select count(*) from invoice");
  const std::string lines = Scalar("select count(*) from invoicelinedetail");
  const std::string history = Scalar("select ModifiedDate from history where TableName = 'invoice'");
  ASSERT_GT(std::stoi(rows), 200);
  const int middle = RequestNumber(names, "InvoiceQueryRq", -2);
  ASSERT_GT(middle, 0);

  ProcResult r = RunWithFault(company_, load, middle, QbSim::Fault::Kind::Transport);
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(Scalar("select count(*) from invoice"), rows) << "the old rows stay";
  EXPECT_EQ(Scalar("select count(*) from invoicelinedetail"), lines);
  EXPECT_EQ(Scalar("select ModifiedDate from history where TableName = 'invoice'"), history);

  r = RunProgram(TableArgs(true, "Invoice"));
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(Scalar("select count(*) from invoice"), rows);
}

}  // namespace dunmere_rt::testing
