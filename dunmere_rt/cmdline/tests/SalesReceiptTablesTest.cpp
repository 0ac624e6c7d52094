// The sales-receipt tables through the program: /GETALL loads them through
// the receipt collection (the table is not read in blocks) and writes one
// row per receipt of the company file, with its lines.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

// Both tests take the same path: the program makes a sync database, /GETALL populates the
// sales-receipt tables, and the result is checked through a connection of the test's own. The
// first test takes its expected row counts from a dump of the company file, so it needs no fixed
// numbers. The second first adds a receipt of its own to that file and then follows one value of
// its line into the database. The fixture is used as it stands, and each test makes its database
// before it loads.
class SalesReceiptTablesTest : public ProgramRunTest {};

TEST_F(SalesReceiptTablesTest, GetAllLoadsEveryReceiptOfTheCompanyFile) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,SalesReceipt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so a line for another table or an error text fails the test too.
  EXPECT_EQ(r.out, "Salesreceipt\tPopulated\n");
  const std::string dump = QbSim::Dump(company_, "SalesReceipt");
  // The opening tag with both brackets is counted, so a record's closing tag does not count it
  // twice.
  const long receipts = Occurrences(dump, "<SalesReceiptRet>");
  // Without a receipt in the company file, the counts below would agree on empty tables and prove
  // nothing.
  ASSERT_GT(receipts, 0);
  EXPECT_EQ(Count("salesreceipt"), receipts);
  EXPECT_EQ(Count("salesreceiptlinedetail"), Occurrences(dump, "<SalesReceiptLineRet>"));
}

// A line's card block, as the card processor fills it, is longer than a text
// column: it is kept whole (the card number masked), and no populate cuts it
// or logs a cut.
TEST_F(SalesReceiptTablesTest, ALineCardBlockIsStoredWholeAndMasked) {
  // Sixteen digits: masking leaves the last four, so the stored text must begin with twelve x and
  // 4444.
  const std::string card = "4111222233334444";
  // The checks below lean on the order of the elements: number, month and year come first and
  // ClientTransID last, so both ends of the stored text are known.
  const std::string block =
      "<CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>" + card +
      "</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><ExpirationYear>2030</ExpirationYear>"
      "<NameOnCard>Alexandra Konstantinopoulou-Whitfield</NameOnCard>"
      "<CreditCardAddress>1200 Northwest Harborview Boulevard</CreditCardAddress>"
      "<CreditCardPostalCode>98101-4420</CreditCardPostalCode><CommercialCardCode>CORP-PURCHASING-01"
      "</CommercialCardCode><TransactionMode>CardNotPresent</TransactionMode><CreditCardTxnType>Charge"
      "</CreditCardTxnType></CreditCardTxnInputInfo><CreditCardTxnResultInfo><ResultCode>0</ResultCode>"
      "<ResultMessage>Approved by the issuing bank after address verification</ResultMessage>"
      "<CreditCardTransID>TX-2030-000000123456</CreditCardTransID><MerchantAccountNumber>"
      "5247710000000000001234</MerchantAccountNumber><AuthorizationCode>AUTH77</AuthorizationCode>"
      "<AVSStreet>Pass</AVSStreet><AVSZip>Pass</AVSZip><CardSecurityCodeMatch>Pass</CardSecurityCodeMatch>"
      "<ReconBatchID>420 20300101 BATCH-0099</ReconBatchID><PaymentGroupingCode>7</PaymentGroupingCode>"
      "<PaymentStatus>Completed</PaymentStatus><TxnAuthorizationTime>2030-01-01T10:00:00</TxnAuthorizationTime>"
      "<TxnAuthorizationStamp>1893492000</TxnAuthorizationStamp><ClientTransID>CLIENT-END</ClientTransID>"
      "</CreditCardTxnResultInfo></CreditCardTxnInfo>";
  // The receipt has to be in the company file before /GETALL runs. Its customer and item are
  // records already there, and its RefNumber is what the query below finds it by.
  SendToCompany(company_, "<SalesReceiptAddRq><SalesReceiptAdd><CustomerRef><ListID>" + FirstId("Customer", "ListID") +
                              "</ListID></CustomerRef><RefNumber>CARD-LINE</RefNumber><SalesReceiptLineAdd><ItemRef>"
                              "<ListID>" + FirstId("ItemService", "ListID") +
                              "</ListID></ItemRef><Amount>10.00</Amount>" + block +
                              "</SalesReceiptLineAdd></SalesReceiptAdd></SalesReceiptAddRq>");
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,SalesReceipt"});
  ASSERT_EQ(r.status, 0) << r.err;

  auto rs = platform::ado::Recordset::Create();
  // A line row carries its receipt's TxnID in IDKEY, and only the header has the RefNumber, hence
  // the join.
  rs->Open("select l.CreditCardTxnInfo from salesreceiptlinedetail l join salesreceipt h on h.TxnID = l.IDKEY "
           "where h.RefNumber = 'CARD-LINE'",
           Db());
  ASSERT_FALSE(rs->Eof());
  const std::string stored = rs->Fields().Item(0L).Value().ToString();
  // More than 255 characters shows that the value outgrew a text column of that width.
  EXPECT_GT(stored.size(), 255u);
  EXPECT_TRUE(stored.starts_with("xxxxxxxxxxxx4444 12 2030 ")) << stored;
  // The last value of the block is still at the end, which a cut anywhere before it would have
  // lost.
  EXPECT_TRUE(stored.ends_with(" CLIENT-END")) << stored;
  // The prefix check covers only the start; this one looks for the full number anywhere in the
  // text.
  EXPECT_EQ(stored.find(card), std::string::npos);
  auto log = platform::shell::NativePath(platform::shell::CommonAppDataFolder() + "/Kelvaro/PavimoDB.Log");
  EXPECT_EQ(ReadWholeFile(log).find("was cut"), std::string::npos) << ReadWholeFile(log);
}

}  // namespace
}  // namespace dunmere_rt::testing
