// The bill and item-receipt tables through the program: loaded by date
// through their collections, they hold the rows of a whole-table load (the
// bills' block populate, the receipts' collection query), lines and links
// included.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

// Compares two routes into the same tables: one database is filled by a whole-table load, another
// by a date range, and the two must not differ. The fixture first gives the company file bills
// with both kinds of line, a payment and an item receipt, so that lines and links take part in the
// comparison. The test then repeats the comparison for bills and for item receipts, each with
// fresh databases.
class BillTablesTest : public ProgramRunTest {
 protected:
  // The order matters: the vendor must exist before the bills name it, and a bill must exist
  // before the payment and the receipt can refer to its TxnID.
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Two bills with item and expense lines, one part paid and received.
    std::string bills;
    // Each bill comes to 52.50, that is 12.50 of expense and 40.00 of items, so a payment of 10.00
    // leaves such a bill partly open.
    for (const char* ref : {"T-1", "T-2"})
      bills += std::string("<BillAddRq><BillAdd><VendorRef><FullName>Test Vendor</FullName></VendorRef>"
                           "<TxnDate>2023-11-01</TxnDate><RefNumber>") +
               ref +
               "</RefNumber><ExpenseLineAdd><AccountRef><FullName>Checking</FullName></AccountRef><Amount>12.50"
               "</Amount></ExpenseLineAdd><ItemLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef>"
               "<Quantity>2</Quantity><Amount>40.00</Amount></ItemLineAdd></BillAdd></BillAddRq>";
    SendToCompany(company_, "<VendorAddRq><VendorAdd><Name>Test Vendor</Name></VendorAdd></VendorAddRq>" + bills);
    std::string dump = QbSim::Dump(company_, "Bill");
    // Takes the text between the first pair of TxnID tags; 7 is the length of the opening tag. For
    // "<TxnID>AB-1</TxnID>" at position 0 the closing tag is at 11, and 11 - 0 - 7 gives the 4
    // characters of the id.
    auto at = dump.find("<TxnID>");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no comparison runs on a
    // company without bills.
    ASSERT_NE(at, std::string::npos);
    std::string first = dump.substr(at + 7, dump.find("</TxnID>", at) - at - 7);
    SendToCompany(company_,
                  "<BillPaymentCheckAddRq><BillPaymentCheckAdd><PayeeEntityRef><FullName>Test Vendor</FullName>"
                  "</PayeeEntityRef><TxnDate>2023-11-20</TxnDate><BankAccountRef><FullName>Checking</FullName>"
                  "</BankAccountRef><AppliedToTxnAdd><TxnID>" +
                      first + "</TxnID><PaymentAmount>10.00</PaymentAmount></AppliedToTxnAdd>"
                              "</BillPaymentCheckAdd></BillPaymentCheckAddRq>"
                              "<ItemReceiptAddRq><ItemReceiptAdd><VendorRef><FullName>Test Vendor</FullName>"
                              "</VendorRef><TxnDate>2023-11-02</TxnDate><LinkToTxnID>" +
                      first + "</LinkToTxnID><ItemLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef>"
                              "<Quantity>1</Quantity></ItemLineAdd></ItemReceiptAdd></ItemReceiptAddRq>");
  }
};

TEST_F(BillTablesTest, ByDateThroughTheCollectionsAsAWholeTableLoadGivesThem) {
  struct Case {
    const char* table;
    const char* out;
    const char* ret;
  };
  for (const Case& c : {Case{"Bill", "Bill\tPopulated\n", "<BillRet>"},
                        Case{"ItemReceipt", "Itemreceipt\tPopulated\n", "<ItemReceiptRet>"}}) {
    SCOPED_TRACE(c.table);
    // The table's name is part of both file names, so the second case does not meet the rows
    // loaded by the first.
    const std::string whole = (platform::testing::TestDir() / (std::string(c.table) + "-all.mdb")).string();
    const std::string dated = (platform::testing::TestDir() / (std::string(c.table) + "-dated.mdb")).string();
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", whole}).status, 0);
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", dated}).status, 0);
    ProcResult r = RunProgram({"/GETALL", whole + ",OVERWRITE," + c.table});
    ASSERT_EQ(r.status, 0) << r.err;
    // The range is wide enough to take in the records dated 2023 above; a narrower one could drop
    // rows and make the two databases differ for no fault of the load.
    r = RunProgram({"/GETBYDATE", "1999-01-01,2100-12-31," + dated + ",OVERWRITE," + c.table});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    auto db = OpenDb(dated);
    const long records = Occurrences(QbSim::Dump(company_, c.table), c.ret);
    // Without this, a company with no such record would let the count below pass as 0 against 0.
    ASSERT_GT(records, 0);
    EXPECT_EQ(TableRows(*db, platform::ToLower(c.table)).size(), std::size_t(records));
    // The paid bill's links, the receipt's link to it.
    EXPECT_GT(TableRows(*db, "linkedtxndetail").size(), 0u);
    EXPECT_EQ(FirstDifference(whole, dated), "");
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
