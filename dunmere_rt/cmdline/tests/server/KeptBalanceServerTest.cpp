// Balances QuickBooks changes without modifying the name, brought level by
// one refresh of the program on the live MariaDB.
#include <gtest/gtest.h>

#include "PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/KeptBalanceCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class KeptBalanceServer : public ServerProgramTest {
 protected:
  KeptBalanceServer() : ServerProgramTest("kelvaro_balances_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (!base_.empty()) platform::Clock::UseReal();
  }
};

TEST_F(KeptBalanceServer, OneRefreshBringsTheBalancesTransactionsMoved) {
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, Stored(), PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  auto open = [&] {
    auto c = platform::ado::Connection::Create();
    c->Open(Stored());
    return c;
  };
  KeptBalanceRun run;
  run.args = [&](bool refresh, const std::string& table) {
    return refresh ? std::vector<std::string>{"/CONNECT=" + Stored(), "/REFRESHDATABASE", "," + table}
                   : std::vector<std::string>{"/CONNECT=" + Stored(), "/GETALL", "OVERWRITE," + table};
  };
  run.db = open;
  CheckKeptBalances(company_, run);
}

}  // namespace
}  // namespace dunmere_rt::testing
