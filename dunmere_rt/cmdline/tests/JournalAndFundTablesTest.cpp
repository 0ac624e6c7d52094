// The journal-entry and undeposited-funds tables through the program:
// /GETALL loads them through their collections, a row per entry and per
// line, and a row per payment waiting for deposit.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class JournalAndFundTablesTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();  // the program runs on the real clock
    // A small generated company has no journal entries of its own yet.
    QbSim::ImportResponse(
        company_,
        "<QBXML><QBXMLMsgsRs><JournalEntryQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">"
        "<JournalEntryRet><TxnID>JE-1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-01</TxnDate>"
        "<JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Expenses:Rent</FullName></AccountRef>"
        "<Amount>30.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L2</TxnLineID><AccountRef>"
        "<FullName>Checking</FullName></AccountRef><Amount>30.00</Amount></JournalCreditLine></JournalEntryRet>"
        "<JournalEntryRet><TxnID>JE-2</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-02</TxnDate>"
        "<JournalDebitLine><TxnLineID>L3</TxnLineID><AccountRef><FullName>Expenses:Rent</FullName></AccountRef>"
        "<Amount>5.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L4</TxnLineID><AccountRef>"
        "<FullName>Checking</FullName></AccountRef><Amount>5.00</Amount></JournalCreditLine></JournalEntryRet>"
        "</JournalEntryQueryRs></QBXMLMsgsRs></QBXML>");
  }
};

TEST_F(JournalAndFundTablesTest, GetAllLoadsEveryEntryAndEveryFund) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string journals = QbSim::Dump(company_, "JournalEntry");
  const long entries = Occurrences(journals, "<JournalEntryRet>");
  ASSERT_GT(entries, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,JournalEntry"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("journalentry"), entries) << r.out;
  EXPECT_EQ(Count("journaldebitlinedetail"), Occurrences(journals, "<JournalDebitLine>"));
  EXPECT_EQ(Count("journalcreditlinedetail"), Occurrences(journals, "<JournalCreditLine>"));

  // Every received payment and sales receipt of the generated company waits
  // in Undeposited Funds.
  const long funds = Occurrences(QbSim::Dump(company_, "ReceivePayment"), "<FullName>Undeposited Funds</FullName>") +
                     Occurrences(QbSim::Dump(company_, "SalesReceipt"), "<FullName>Undeposited Funds</FullName>");
  ASSERT_GT(funds, 0);
  r = RunProgram({"/GETALL", db_ + ",OVERWRITE,ReceivePaymentToDeposit"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("receivepaymenttodeposit"), funds) << r.out;
}

}  // namespace
}  // namespace dunmere_rt::testing
