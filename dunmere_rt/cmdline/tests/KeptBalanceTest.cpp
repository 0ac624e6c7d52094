// Balances QuickBooks changes without modifying the name, brought level by
// one refresh of the program on an SQLite sync database.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/KeptBalanceCases.h"

namespace dunmere_rt::testing {
namespace {

class KeptBalanceTest : public ProgramRunTest {};

TEST_F(KeptBalanceTest, OneRefreshBringsTheBalancesTransactionsMoved) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  KeptBalanceRun run;
  run.args = [&](bool refresh, const std::string& table) {
    return refresh ? std::vector<std::string>{"/REFRESHDATABASE", db_ + "," + table}
                   : std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE," + table};
  };
  run.db = [&] { return Db(); };
  CheckKeptBalances(company_, run);
}

}  // namespace
}  // namespace dunmere_rt::testing
