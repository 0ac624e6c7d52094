// The payment tables through the program: /GETALL loads the received
// payments and both kinds of bill payment through their collections, a row
// per payment of the company file, and keeps no card number in full.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

// Both the seeded payment and the byte search use this one constant. Were the two to differ, the
// search would find nothing and pass without testing anything.
constexpr const char* kCardNumber = "4556737586899855";

class PaymentTablesTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // The payment needs its own TxnID, so that the test can show it reached the table. The first
    // literal is wrapped in std::string because two character pointers cannot be joined with +.
    QbSim::ImportResponse(
        company_,
        std::string("<QBXML><QBXMLMsgsRs><ReceivePaymentQueryRs statusCode=\"0\" statusSeverity=\"Info\" "
                    "statusMessage=\"OK\"><ReceivePaymentRet><TxnID>RP-CARD</TxnID><EditSequence>1</EditSequence>"
                    "<CustomerRef><FullName>Card Customer</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
                    "<TotalAmount>12.00</TotalAmount><CreditCardTxnInfo><CreditCardTxnInputInfo><CreditCardNumber>") +
            kCardNumber +
            "</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><ExpirationYear>2027</ExpirationYear>"
            "<NameOnCard>C CUSTOMER</NameOnCard></CreditCardTxnInputInfo></CreditCardTxnInfo><UnusedPayment>12.00"
            "</UnusedPayment><UnusedCredits>0.00</UnusedCredits></ReceivePaymentRet></ReceivePaymentQueryRs>"
            "</QBXMLMsgsRs></QBXML>");
    // One bill payment of each kind, whatever the generated company holds.
    for (const char* kind : {"BillPaymentCheck", "BillPaymentCreditCard"}) {
      const std::string k = kind;
      // The account element depends on the kind: a check payment names a BankAccountRef, a card
      // payment a CreditCardAccountRef.
      const std::string account = k == "BillPaymentCheck" ? "BankAccountRef" : "CreditCardAccountRef";
      // For BillPaymentCheck this builds a BillPaymentCheckQueryRs holding one BillPaymentCheckRet
      // with TxnID BillPaymentCheck-1, its whole 7.00 applied to one bill.
      QbSim::ImportResponse(company_, "<QBXML><QBXMLMsgsRs><" + k + "QueryRs statusCode=\"0\" statusSeverity=\"Info\" "
                                      "statusMessage=\"OK\"><" + k + "Ret><TxnID>" + k + "-1</TxnID><EditSequence>1"
                                      "</EditSequence><PayeeEntityRef><FullName>Some Vendor</FullName></PayeeEntityRef>"
                                      "<TxnDate>2023-11-02</TxnDate><" + account + "><FullName>Some Account</FullName></" +
                                      account + "><Amount>7.00</Amount><AppliedToTxnRet><TxnID>SOME-BILL</TxnID>"
                                      "<TxnType>Bill</TxnType><Amount>7.00</Amount></AppliedToTxnRet></" + k + "Ret></" +
                                      k + "QueryRs></QBXMLMsgsRs></QBXML>");
    }
  }
  // Reads the raw files rather than querying columns, so the number is found in whichever table it
  // was stored. The -wal file is read too, since SQLite in write-ahead mode can hold committed
  // rows there before they reach the main file. A file that is absent adds nothing.
  std::string DatabaseBytes() const {
    std::string all;
    for (const auto& p : {db_, db_ + "-wal"}) {
      std::ifstream in(p, std::ios::binary);
      all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
  }
};

TEST_F(PaymentTablesTest, GetAllFillsTheReceivedAndBothBillPaymentTables) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  // The expected counts come from the company file after seeding, so they cover generated and
  // seeded payments alike.
  const long received = Occurrences(QbSim::Dump(company_, "ReceivePayment"), "<ReceivePaymentRet>");
  const long checks = Occurrences(QbSim::Dump(company_, "BillPaymentCheck"), "<BillPaymentCheckRet>");
  const long cards = Occurrences(QbSim::Dump(company_, "BillPaymentCreditCard"), "<BillPaymentCreditCardRet>");
  // More than one, so that a payment besides the seeded RP-CARD is loaded too.
  ASSERT_GT(received, 1);
  ASSERT_GT(checks, 0);
  ASSERT_GT(cards, 0);
  // The single name BillPayment has to fill two tables, billpaymentcheck and
  // billpaymentcreditcard, which are counted separately below.
  for (const char* table : {"ReceivePayment", "BillPayment"}) {
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE," + table});
    ASSERT_EQ(r.status, 0) << table << ": " << r.err;
  }
  EXPECT_EQ(Count("receivepayment"), received);
  EXPECT_EQ(Count("billpaymentcheck"), checks);
  EXPECT_EQ(Count("billpaymentcreditcard"), cards);
  EXPECT_GT(Count("appliedtotxndetail"), 0);
  // Without this row the search below would also pass if the card payment had never been loaded.
  EXPECT_EQ(Count("receivepayment", "TxnID = 'RP-CARD'"), 1);
  EXPECT_EQ(DatabaseBytes().find(kCardNumber), std::string::npos);
}

}  // namespace
}  // namespace dunmere_rt::testing
