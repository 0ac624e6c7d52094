// The check tables through the program: /GETBYDATE and /GETALL load them
// through the check collection, a row per check of the company file and one
// per line.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class CheckTablesTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();  // the program runs on the real clock
    // A small generated company has no checks of its own yet.
    QbSim::ImportResponse(
        company_,
        "<QBXML><QBXMLMsgsRs><CheckQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
        "<CheckRet><TxnID>CK-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName>"
        "</AccountRef><TxnDate>2023-11-01</TxnDate><Amount>30.00</Amount><ExpenseLineRet><TxnLineID>E1</TxnLineID>"
        "<AccountRef><FullName>Expenses:Rent</FullName></AccountRef><Amount>30.00</Amount></ExpenseLineRet>"
        "</CheckRet><CheckRet><TxnID>CK-2</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking"
        "</FullName></AccountRef><TxnDate>2023-11-02</TxnDate><Amount>5.00</Amount><ItemLineRet><TxnLineID>L1"
        "</TxnLineID><ItemRef><FullName>Consulting</FullName></ItemRef><Amount>5.00</Amount></ItemLineRet>"
        "</CheckRet></CheckQueryRs></QBXMLMsgsRs></QBXML>");
  }
};

TEST_F(CheckTablesTest, GetByDateAndGetAllLoadEveryCheckOfTheCompanyFile) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string dump = QbSim::Dump(company_, "Check");
  const long checks = Occurrences(dump, "<CheckRet>");
  ASSERT_GT(checks, 0);
  ProcResult r = RunProgram({"/GETBYDATE", "1999-01-01,2100-12-31," + db_ + ",OVERWRITE,Check"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Check\tPopulated\n");
  EXPECT_EQ(Count("\"check\""), checks);
  EXPECT_EQ(Count("txnexpenselinedetail"), Occurrences(dump, "<ExpenseLineRet>"));
  EXPECT_EQ(Count("txnitemlinedetail"), Occurrences(dump, "<ItemLineRet>"));

  r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Check"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("\"check\""), checks);
}

}  // namespace
}  // namespace dunmere_rt::testing
