// Balances QuickBooks changes without modifying the name, brought level by
// one refresh of the program on the live MariaDB.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/KeptBalanceCases.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class KeptBalanceServer : public ScenarioTest<ServerProgramTest> {
 protected:
  KeptBalanceServer() : ScenarioTest("kelvaro_balances_") {}
};

TEST_F(KeptBalanceServer, OneRefreshBringsTheBalancesTransactionsMoved) { CheckKeptBalances(company_, *this); }

TEST_F(KeptBalanceServer, OneRefreshBringsTheQuantitiesStockMoved) { CheckKeptQuantities(company_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
