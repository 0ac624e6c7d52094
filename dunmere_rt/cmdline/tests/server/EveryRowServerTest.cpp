// The ordinary company on the live MariaDB: a populate and a refresh after
// every invoice changed leave every row of the company file on the server.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/OrdinaryCompany.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class EveryRowServer : public ServerProgramTest {
 protected:
  EveryRowServer() : ServerProgramTest("kelvaro_rows_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    MakeOrdinaryCompany(company_);
  }
  std::string Differences() { return Lines(CompanyDifferences(company_, *Open())); }
};

TEST_F(EveryRowServer, AnOrdinaryCompanyLandsLineForLineInAPopulateAndARefresh) {
  ProcResult r = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram(Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(), "") << "after the populate";

  ChangeEveryInvoice(company_);
  ChooseRefreshTables({"Invoice"});
  r = RunProgram(Args("/REFRESHDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Differences(), "") << "after the refresh";
}

}  // namespace
}  // namespace dunmere_rt::testing
