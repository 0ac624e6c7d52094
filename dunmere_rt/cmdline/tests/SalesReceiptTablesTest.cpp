// The sales-receipt tables through the program: /GETALL loads them through
// the receipt collection (the table is not read in blocks) and writes one
// row per receipt of the company file, with its lines.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class SalesReceiptTablesTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();  // the program runs on the real clock
  }
};

TEST_F(SalesReceiptTablesTest, GetAllLoadsEveryReceiptOfTheCompanyFile) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,SalesReceipt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Salesreceipt\tPopulated\n");
  const std::string dump = QbSim::Dump(company_, "SalesReceipt");
  const long receipts = Occurrences(dump, "<SalesReceiptRet>");
  ASSERT_GT(receipts, 0);
  EXPECT_EQ(Count("salesreceipt"), receipts);
  EXPECT_EQ(Count("salesreceiptlinedetail"), Occurrences(dump, "<SalesReceiptLineRet>"));
}

}  // namespace
}  // namespace dunmere_rt::testing
