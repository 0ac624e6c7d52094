// The check, credit-card charge, credit-card credit and sales-tax payment
// check tables through the program: /GETBYDATE loads each through its
// collection, a row per record of the company file and one per line.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

// Loads four kinds of payment transaction by date and checks the row counts against the company
// file. The fixture imports one record of each kind, so no kind is missing. The test loads them
// one after another into a single database, comparing each main table at once and adding up the
// lines of the shared tables for a check at the end. The expected numbers come from dumps of the
// company, not from constants, so other records in it do not upset them.
class CardAndTaxCheckTablesTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // At least one of each, whatever the generated company holds.
    QbSim::ImportResponse(
        company_,
        "<QBXML><QBXMLMsgsRs>"
        "<CheckQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\"><CheckRet><TxnID>CK-1</TxnID>"
        "<EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName></AccountRef><TxnDate>2023-11-01"
        "</TxnDate><Amount>30.00</Amount><ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>Expenses"
        "</FullName></AccountRef><Amount>30.00</Amount></ExpenseLineRet></CheckRet></CheckQueryRs>"
        "<CreditCardChargeQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\"><CreditCardChargeRet>"
        "<TxnID>CC-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Company Visa</FullName></AccountRef>"
        "<TxnDate>2023-11-02</TxnDate><Amount>12.00</Amount><ExpenseLineRet><TxnLineID>E2</TxnLineID><AccountRef>"
        "<FullName>Expenses</FullName></AccountRef><Amount>12.00</Amount></ExpenseLineRet></CreditCardChargeRet>"
        "</CreditCardChargeQueryRs>"
        "<CreditCardCreditQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\"><CreditCardCreditRet>"
        "<TxnID>CR-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Company Visa</FullName></AccountRef>"
        "<TxnDate>2023-11-03</TxnDate><Amount>4.00</Amount><ExpenseLineRet><TxnLineID>E3</TxnLineID><AccountRef>"
        "<FullName>Expenses</FullName></AccountRef><Amount>4.00</Amount></ExpenseLineRet></CreditCardCreditRet>"
        "</CreditCardCreditQueryRs>"
        "<SalesTaxPaymentCheckQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
        "<SalesTaxPaymentCheckRet><TxnID>ST-1</TxnID><EditSequence>1</EditSequence><PayeeEntityRef><FullName>Board"
        "</FullName></PayeeEntityRef><TxnDate>2023-11-04</TxnDate><BankAccountRef><FullName>Checking</FullName>"
        "</BankAccountRef><Amount>9.00</Amount><SalesTaxPaymentCheckLine><TxnLineID>S1</TxnLineID><ItemSalesTaxRef>"
        "<FullName>State Tax</FullName></ItemSalesTaxRef><Amount>9.00</Amount></SalesTaxPaymentCheckLine>"
        "</SalesTaxPaymentCheckRet></SalesTaxPaymentCheckQueryRs></QBXMLMsgsRs></QBXML>");
  }
};

TEST_F(CardAndTaxCheckTablesTest, GetByDateFillsTheFourTablesThroughTheirCollections) {
  // One database serves all four loads. Each later load runs with OVERWRITE, so the totals at the
  // end also show that it left the lines of the earlier types in the shared tables.
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  long expenseLines = 0, itemLines = 0;
  struct Table {
    const char* type;
    const char* table;
  };
  // The first table name carries its own double quotes because CHECK is a reserved word in SQL;
  // the others can stand bare in a query.
  for (const Table& t : {Table{"Check", "\"check\""}, Table{"CreditCardCharge", "creditcardcharge"},
                         Table{"CreditCardCredit", "creditcardcredit"},
                         Table{"SalesTaxPaymentCheck", "salestaxpaymentcheck"}}) {
    SCOPED_TRACE(t.type);
    const std::string dump = QbSim::Dump(company_, t.type);
    // Counts opening tags only: "</CheckRet>" does not contain "<CheckRet>", so a record counts
    // once.
    const long records = Occurrences(dump, std::string("<") + t.type + "Ret>");
    ASSERT_GT(records, 0);
    ProcResult r = RunProgram({"/GETBYDATE", std::string("1999-01-01,2100-12-31,") + db_ + ",OVERWRITE," + t.type});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the outcome is matched, not the table's name in front of it; the row count that follows
    // ties the load to its table.
    EXPECT_TRUE(r.out.find("\tPopulated\n") != std::string::npos) << r.out;
    EXPECT_EQ(Count(t.table), records);
    // Each imported check, charge and credit holds one expense line, so these three alone bring
    // the sum to 3 and the final comparison is not between two zeros. The imported records have no
    // item lines, so that sum rests on what else the company holds.
    expenseLines += Occurrences(dump, "<ExpenseLineRet>");
    itemLines += Occurrences(dump, "<ItemLineRet>");
    // The view compares the characters; comparing the two const char pointers directly would test
    // addresses instead.
    if (std::string_view(t.type) == "SalesTaxPaymentCheck") {
      // The line element may appear under either name, so both are counted. The closing bracket in
      // each pattern keeps them apart: "<SalesTaxPaymentCheckLine>" does not match a "LineRet"
      // tag, and no line counts twice.
      EXPECT_EQ(Count("salestaxpaymentchecklinedetail"),
                Occurrences(dump, "<SalesTaxPaymentCheckLine>") + Occurrences(dump, "<SalesTaxPaymentCheckLineRet>"));
    }
  }
  // The line tables the three kinds of checks and charges share.
  EXPECT_EQ(Count("txnexpenselinedetail"), expenseLines);
  // Compared only after the loop, since the table holds lines of several types and a count taken
  // midway would match no single dump.
  EXPECT_EQ(Count("txnitemlinedetail"), itemLines);
}

}  // namespace
}  // namespace dunmere_rt::testing
