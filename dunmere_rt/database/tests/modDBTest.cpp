/*
 * Checks the naming helpers against real inputs: quoting by database kind, the search for a free
 * table name and the cleaning of typed text. The kind and the connection are passed through the
 * program's globals, so each check sets the ones it depends on first.
 */
#include <gtest/gtest.h>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt;

// The last two names have 33 characters, over Oracle's 30. A lower-case "detail" is set aside and
// only the rest loses its vowels, giving rcvpymnttdpstln plus detail; "Detail" is not recognised
// as the suffix, so it shrinks to dtl too.
TEST(modDB, QuoteTableNameByKind) {
  struct Case {
    bool oracle, mysql;
    const char* in;
    const char* out;
  } cases[] = {
      {false, false, "Check", "[check]"},
      {false, false, "Transaction", "[transaction]"},
      {false, false, "currency", "[currency]"},
      {false, true, "check", "`check`"},
      {false, true, "Currency", "Currency"},
      {false, false, "SalesOrder", "SalesOrder"},
      {true, false, "invoicelinegroupdetail", "\"invoicelinegroupdetail\""},
      {true, false, "ReceivePaymentToDepositLinedetail", "\"rcvpymnttdpstlndetail\""},
      {true, false, "ReceivePaymentToDepositLineDetail", "\"rcvpymnttdpstlndtl\""},
  };
  for (auto& c : cases) {
    G().gIsOracle = c.oracle;
    G().gIsMySQL = c.mysql;
    EXPECT_EQ(modDB::QuoteTableName(c.in), c.out) << c.in;
  }
}

// Names are compared without regard to case: the base and base1 are both taken, so the search ends
// at 2 and keeps the caller's spelling.
TEST(modDB, UniqueTableNameAndNameCleaning) {
  std::string path = (platform::testing::TestDir() / "r.mdb").string();
  auto db = platform::dao::CreateDatabase(path);
  db->Execute("CREATE TABLE [profitandloss] (a INTEGER)");
  db->Execute("CREATE TABLE [ProfitAndLoss1] (a INTEGER)");
  G().gConnection = dbaccess::NewConnection("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + ";");
  modDB::GetUniqueTableName("ProfitAndLoss");
  EXPECT_EQ(G().gReportTableName, "ProfitAndLoss2");
  EXPECT_TRUE(G().gTableNameExisted);
  modDB::GetUniqueTableName("BalanceSheet");
  EXPECT_EQ(G().gReportTableName, "BalanceSheet");
  // The flag is set afresh by each call, so the earlier true does not linger.
  EXPECT_FALSE(G().gTableNameExisted);

  std::string typed = "  Sales: 2024/Q1 #3.x;'y  ";
  EXPECT_EQ(modDB::RemoveSpecialChars(typed), "Sales2024Q13xy");
  EXPECT_EQ(typed, "Sales: 2024/Q1 #3.x;'y");
  std::string only = " ./;: ";
  EXPECT_EQ(modDB::RemoveSpecialChars(only), "");
}
