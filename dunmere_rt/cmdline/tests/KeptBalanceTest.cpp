// Balances QuickBooks changes without modifying the name, brought level by
// one refresh of the program on an SQLite sync database.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/KeptBalanceCases.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"

namespace dunmere_rt::testing {
namespace {

class KeptBalanceTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(KeptBalanceTest, OneRefreshBringsTheBalancesTransactionsMoved) { CheckKeptBalances(company_, *this); }

TEST_F(KeptBalanceTest, OneRefreshBringsTheQuantitiesStockMoved) { CheckKeptQuantities(company_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
