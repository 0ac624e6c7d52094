// listdemo as a user runs it against a generated company file, and what the
// file then holds as qbsim dumps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"

namespace {

using platform::testing::ProcResult;
using platform::testing::RunProcess;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A small generated company file in the test's folder, made at a fixed time.
std::string GeneratedCompany() {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string company = (platform::testing::TestDir() / "company.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 10;
  QbSim::Generate(company, QbSim::HostInfo{}, o);
  return company;
}

// A check with an expense line and an item line is committed, read back with
// its amount in words, and stands in the company file with both lines.
TEST(ListDemo, CheckWithAnExpenseAndAnItemLine) {
  const std::string company = GeneratedCompany();

  // The payee is the company's first vendor.
  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "check"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto to = r.out.find(" on Checking to "), lines = r.out.find(", 1 expense and 1 item lines, amount 220.00");
  ASSERT_TRUE(to != std::string::npos && lines != std::string::npos) << r.out;
  const std::string payee = r.out.substr(to + 16, lines - to - 16);
  ASSERT_FALSE(payee.empty());
  EXPECT_TRUE(Has(r.out, "in words: Two Hundred Twenty  and 0/100")) << r.out;

  ProcResult dump = RunProcess(QBSIM_TOOL, {"dump", company, "--type", "Check"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (const std::string& part : std::vector<std::string>{"<Memo>listdemo</Memo>", "<FullName>" + payee + "</FullName>", "office rent",
                                 "two hours", "<Amount>220.00</Amount>"})
    EXPECT_TRUE(Has(dump.out, part)) << part;

  // A payee QuickBooks does not know is refused and reported.
  r = RunProcess(LISTDEMO_TOOL, {company, "check", "Nobody Known"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "committing the check failed")) << r.err;
}

// A time entry, a statement charge, an inventory adjustment and an assembly
// build are committed through the Company's collections and stand in the
// company file as qbsim dumps it.
TEST(ListDemo, TimeEntryChargeAdjustmentAndBuild) {
  const std::string company = GeneratedCompany();

  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "timecharges"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, ": PT2H30M by ")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 2.00 x 95.00 = 190.00")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 1 line of Part 100")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 1 of Kit")) << r.out;
  struct Stored {
    const char* type;
    const char* part;
  };
  for (const Stored& s : {Stored{"TimeTracking", "<Notes>listdemo</Notes>"},
                          Stored{"Charge", "<Desc>listdemo charge</Desc>"},
                          Stored{"InventoryAdjustment", "<Memo>listdemo count</Memo>"},
                          Stored{"BuildAssembly", "<Memo>listdemo build</Memo>"}}) {
    ProcResult dump = RunProcess(QBSIM_TOOL, {"dump", company, "--type", s.type});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(Has(dump.out, s.part)) << s.type << ": " << dump.out;
  }
}

// The text between `before` and the next `after` in the output, empty when
// either is missing.
std::string Between(const std::string& text, const std::string& before, const std::string& after) {
  const auto from = text.find(before);
  if (from == std::string::npos) return {};
  const auto to = text.find(after, from + before.size());
  return to == std::string::npos ? std::string() : text.substr(from + before.size(), to - from - before.size());
}

// A payment received on an open invoice and two payments of bills the demo
// added for the first vendor, by check and by card, posted from the vendor:
// each stands in the file of its own kind, applied to what it paid, and the
// bills are left with what was not paid.
TEST(ListDemo, AReceivedPaymentAndBillPaymentsByCheckAndByCard) {
  const std::string company = GeneratedCompany();

  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "payments"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string invoice = Between(r.out, ": 25.00 on invoice ", ", unused 0.00\n");
  ASSERT_FALSE(invoice.empty()) << r.out;
  struct Stored {
    const char* type;
    std::string paid;
    const char* memo;
  };
  const std::vector<Stored> stored{
      {"ReceivePayment", invoice, "<Memo>listdemo payment</Memo>"},
      {"BillPaymentCheck", Between(r.out, ": 20.00 on bill ", "\n"), "<Memo>listdemo by check</Memo>"},
      {"BillPaymentCreditCard",
       Between(Between(r.out, "BillPaymentCreditCard ", "\n") + "\n", ": 20.00 on bill ", "\n"),
       "<Memo>listdemo by card</Memo>"}};
  for (const Stored& s : stored) {
    ASSERT_FALSE(s.paid.empty()) << s.type << ": " << r.out;
    ProcResult dump = RunProcess(QBSIM_TOOL, {"dump", company, "--type", s.type});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(Has(dump.out, s.memo)) << s.type << ": " << dump.out;
    EXPECT_TRUE(Has(dump.out, "<AppliedToTxnRet><TxnID>" + s.paid + "</TxnID>")) << s.type << ": " << dump.out;
  }
  EXPECT_NE(stored[1].paid, stored[2].paid);
  // Each bill of 60.00 keeps the 40.00 its payment of 20.00 left open.
  ProcResult bills = RunProcess(QBSIM_TOOL, {"dump", company, "--type", "Bill"});
  ASSERT_EQ(bills.status, 0) << bills.err;
  std::size_t open = 0;
  for (auto at = bills.out.find("<OpenAmount>40.00</OpenAmount>"); at != std::string::npos;
       at = bills.out.find("<OpenAmount>40.00</OpenAmount>", at + 1))
    ++open;
  EXPECT_EQ(open, 2u) << bills.out;
}

// A balanced journal entry and a deposit of the payment the generated file
// holds in Undeposited Funds: both stand in the file, the deposit's line
// names the payment, and a fresh read of the funds no longer finds it.
TEST(ListDemo, AJournalEntryAndADepositOfAnUndepositedPayment) {
  const std::string company = GeneratedCompany();

  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "deposit"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, ": 2 lines\n")) << r.out;
  const std::string payment = Between(r.out, " into Checking: payment ", ", total ");
  ASSERT_FALSE(payment.empty()) << r.out;
  EXPECT_TRUE(Has(r.out, "payment " + payment + " no longer undeposited")) << r.out;

  ProcResult entry = RunProcess(QBSIM_TOOL, {"dump", company, "--type", "JournalEntry"});
  ASSERT_EQ(entry.status, 0) << entry.err;
  for (const char* part : {"<RefNumber>LD-J1</RefNumber>", "<JournalDebitLine>", "<JournalCreditLine>",
                           "<Memo>listdemo debit</Memo>", "<Memo>listdemo credit</Memo>"})
    EXPECT_TRUE(Has(entry.out, part)) << part << ": " << entry.out;
  ProcResult deposit = RunProcess(QBSIM_TOOL, {"dump", company, "--type", "Deposit"});
  ASSERT_EQ(deposit.status, 0) << deposit.err;
  EXPECT_TRUE(Has(deposit.out, "<Memo>listdemo deposit</Memo>")) << deposit.out;
  EXPECT_TRUE(Has(deposit.out, "<TxnID>" + payment + "</TxnID>")) << deposit.out;

  // Run again, the file's only waiting payment is gone: the demo receives
  // one on an open invoice first and deposits that.
  r = RunProcess(LISTDEMO_TOOL, {company, "deposit"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string second = Between(r.out, " into Checking: payment ", ", total 25.00");
  EXPECT_FALSE(second.empty()) << r.out;
  EXPECT_NE(second, payment);
  EXPECT_TRUE(Has(r.out, "payment " + second + " no longer undeposited")) << r.out;
}

}  // namespace
