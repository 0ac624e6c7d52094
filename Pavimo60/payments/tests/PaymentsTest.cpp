// Received payments, bill payments and their applied-to lines against the
// simulated QuickBooks, on a company with two invoices, two bills, a credit
// memo, a received payment that carries card data, two check bill payments
// and one card bill payment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "qbsim/QbSim.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::OleDate;
using platform::Variant;
using testing::Has;
using testing::Occurrences;
using testing::Raised;
using testing::SendDirect;

// Whole currency units, so C(60) is 60.00. Fractions need Currency::FromRaw, which counts in
// ten-thousandths.
Currency C(int v) { return Currency::FromInt(v); }
// Each element of `order` is found, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& order) {
  // The search resumes after the end of the previous match, so two equal entries in the list need
  // two separate occurrences and matches cannot overlap. A failed ASSERT leaves only this helper;
  // the calling test runs on with its next statement.
  std::size_t at = 0;
  for (const auto& e : order) {
    auto p = text.find(e, at);
    ASSERT_NE(p, std::string::npos) << e << " (in order) in " << text;
    at = p + e.size();
  }
}

// A card number in full: it must never reach a table, a log or an object.
constexpr const char* kCardNumber = "4556737586899855";

// Builds one bill payment record in either form. The account tag has to suit the kind:
// BankAccountRef for BillPaymentCheck, CreditCardAccountRef for BillPaymentCreditCard. The amount
// is written twice, as the payment's own Amount and as that of its single applied-to line, so the
// two agree.
std::string BillPaymentRet(const char* kind, const char* id, const char* accountTag, const char* account,
                           const char* bill, const char* amount) {
  return std::string("<") + kind + "Ret><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-10"
         "</TxnDate><PayeeEntityRef><ListID>V1</ListID><FullName>Acme</FullName></PayeeEntityRef><APAccountRef>"
         "<FullName>Accounts Payable</FullName></APAccountRef><" + accountTag + "><FullName>" + account +
         "</FullName></" + accountTag + "><Amount>" + amount + "</Amount><AppliedToTxnRet><TxnID>" + bill +
         "</TxnID><TxnType>Bill</TxnType><TxnDate>2023-11-01</TxnDate><BalanceRemaining>0.00</BalanceRemaining>"
         "<Amount>" + amount + "</Amount></AppliedToTxnRet></" + kind + "Ret>";
}

// Gives each test the same small company, imported into the simulator afresh, and the helpers that
// build payments and database files. The expected counts and balances in the tests rest on these
// records, so another payment or a changed amount here shifts figures in several tests.
class PaymentsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The account types matter as much as the names. Income and OtherExpense accounts may book a
    // discount, while Checking, a Bank account, is the one refused for that and as a receivables
    // account. Checking and Visa serve the two forms of bill payment.
    Import("AccountQueryRs",
           testing::AccountRet("A1", "Accounts Receivable", "AccountsReceivable") + testing::AccountRet("A2", "Checking", "Bank") +
               testing::AccountRet("A3", "Visa", "CreditCard") + testing::AccountRet("A4", "Accounts Payable", "AccountsPayable") +
               testing::AccountRet("A5", "Discounts", "Income") + testing::AccountRet("A6", "Fees", "OtherExpense") +
               testing::AccountRet("A7", "Undeposited Funds", "OtherCurrentAsset"));
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive></CustomerRet>");
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "</VendorRet>");
    Import("PaymentMethodQueryRs",
           "<PaymentMethodRet><ListID>M1</ListID><EditSequence>1</EditSequence><Name>Visa Card</Name><IsActive>true"
           "</IsActive></PaymentMethodRet>");
    // Both invoices start fully open, 100.00 and 50.00. Records are imported as they stand:
    // payments imported further down do not lower these balances, whereas a payment added through
    // a request does.
    Import("InvoiceQueryRs",
           "<InvoiceRet><TxnID>INV1</TxnID><TimeCreated>2023-11-01T09:00:00</TimeCreated><TimeModified>2023-11-01T09:00:00</TimeModified><EditSequence>1</EditSequence><CustomerRef><ListID>C1</ListID><FullName>"
           "Abel</FullName></CustomerRef><ARAccountRef><FullName>Accounts Receivable</FullName></ARAccountRef>"
           "<TxnDate>2023-11-01</TxnDate><RefNumber>1001</RefNumber><Subtotal>100.00</Subtotal><BalanceRemaining>"
           "100.00</BalanceRemaining><IsPaid>false</IsPaid></InvoiceRet>"
           "<InvoiceRet><TxnID>INV2</TxnID><TimeCreated>2023-11-01T09:00:00</TimeCreated><TimeModified>2023-11-01T09:00:00</TimeModified><EditSequence>1</EditSequence><CustomerRef><ListID>C1</ListID><FullName>"
           "Abel</FullName></CustomerRef><TxnDate>2023-11-02</TxnDate><RefNumber>1002</RefNumber><Subtotal>50.00"
           "</Subtotal><BalanceRemaining>50.00</BalanceRemaining><IsPaid>false</IsPaid></InvoiceRet>");
    // The 30.00 still open on CM1 is the figure from which the unused credit of a payment is
    // worked out.
    Import("CreditMemoQueryRs",
           "<CreditMemoRet><TxnID>CM1</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Abel</FullName>"
           "</CustomerRef><TxnDate>2023-11-03</TxnDate><TotalAmount>30.00</TotalAmount><CreditRemaining>30.00"
           "</CreditRemaining></CreditMemoRet>");
    Import("BillQueryRs",
           "<BillRet><TxnID>B1</TxnID><TimeCreated>2023-11-01T09:00:00</TimeCreated><TimeModified>2023-11-01T09:00:00</TimeModified><EditSequence>1</EditSequence><VendorRef><ListID>V1</ListID><FullName>Acme"
           "</FullName></VendorRef><TxnDate>2023-11-01</TxnDate><DueDate>2023-12-01</DueDate><AmountDue>100.00"
           "</AmountDue><IsPaid>false</IsPaid><OpenAmount>100.00</OpenAmount></BillRet>"
           "<BillRet><TxnID>B2</TxnID><TimeCreated>2023-11-01T09:00:00</TimeCreated><TimeModified>2023-11-01T09:00:00</TimeModified><EditSequence>1</EditSequence><VendorRef><ListID>V1</ListID><FullName>Acme"
           "</FullName></VendorRef><TxnDate>2023-11-02</TxnDate><DueDate>2023-12-02</DueDate><AmountDue>80.00"
           "</AmountDue><IsPaid>false</IsPaid><OpenAmount>80.00</OpenAmount></BillRet>");
    // RP1 pays 20.00 of INV2 and is the only received payment at the start. Its card block sits
    // between ordinary fields and the applied-to line, so a reader that drops the card data must
    // still pick up what follows it.
    Import("ReceivePaymentQueryRs",
           std::string("<ReceivePaymentRet><TxnID>RP1</TxnID><TimeCreated>2023-11-04T10:00:00</TimeCreated>"
                       "<TimeModified>2023-11-04T10:00:00</TimeModified><EditSequence>1</EditSequence><TxnNumber>7"
                       "</TxnNumber><CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef>"
                       "<ARAccountRef><FullName>Accounts Receivable</FullName></ARAccountRef><TxnDate>2023-11-04"
                       "</TxnDate><RefNumber>P-1</RefNumber><TotalAmount>20.00</TotalAmount><PaymentMethodRef>"
                       "<FullName>Visa Card</FullName></PaymentMethodRef><Memo>by card</Memo><DepositToAccountRef>"
                       "<FullName>Undeposited Funds</FullName></DepositToAccountRef><CreditCardTxnInfo>"
                       "<CreditCardTxnInputInfo><CreditCardNumber>") +
               kCardNumber +
               "</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><ExpirationYear>2027</ExpirationYear>"
               "<NameOnCard>A ABEL</NameOnCard><TransactionMode>CardNotPresent</TransactionMode>"
               "<CreditCardTxnType>Charge</CreditCardTxnType></CreditCardTxnInputInfo></CreditCardTxnInfo>"
               "<UnusedPayment>0.00</UnusedPayment><UnusedCredits>0.00</UnusedCredits><AppliedToTxnRet><TxnID>INV2"
               "</TxnID><TxnType>Invoice</TxnType><TxnDate>2023-11-02</TxnDate><RefNumber>1002</RefNumber>"
               "<BalanceRemaining>30.00</BalanceRemaining><Amount>20.00</Amount></AppliedToTxnRet>"
               "</ReceivePaymentRet>");
    // Two check payments and one card payment, so a full load gives three members. B2 is paid by
    // both forms, 20.00 by check and 5.00 by card, which puts lines of both kinds against one
    // bill.
    Import("BillPaymentCheckQueryRs",
           BillPaymentRet("BillPaymentCheck", "BPC1", "BankAccountRef", "Checking", "B1", "10.00") +
               BillPaymentRet("BillPaymentCheck", "BPC2", "BankAccountRef", "Checking", "B2", "20.00"));
    Import("BillPaymentCreditCardQueryRs",
           BillPaymentRet("BillPaymentCreditCard", "BPCC1", "CreditCardAccountRef", "Visa", "B2", "5.00"));
    Connect();
  }
  // The QBXML version lives in the shared session state and would carry over into the next test.
  // Only the version is put back here: a test that changes ErrorMode or IsNonUSEdition has to
  // restore it itself.
  void TearDown() override { SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(13); }
  void UseVersion(Currency v) { SessionState::Current().SessionQBXMLVersionNumber = v; }

  // Creates an empty sync database in the test directory and returns its path. A test that needs
  // two databases must pass two different names.
  std::string SyncFile(const char* name) {
    std::string db = (platform::testing::TestDir() / name).string();
    writertest::CreateSyncFile(db);
    return db;
  }
  // Every byte of a database file and its journal.
  static std::string FileBytes(const std::string& db) {
    std::string all;
    for (const auto& p : {db, db + "-wal", db + "-journal"}) {
      std::ifstream in(p, std::ios::binary);
      all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
  }
  // Goes through the company's own collection, because a collection made with Create refuses Add.
  // The total is set before any line exists: applying more than the total raises an error, so a
  // test that adds lines needs a total large enough to cover them.
  std::shared_ptr<ReceivePayment> NewPayment(int total = 0) {
    auto p = company_->ReceivePayments()->Add("Abel");
    p->SetTotal(C(total));
    return p;
  }

};

// ---------------------------------------------------------------- applied-to lines

TEST_F(PaymentsTest, AppliedToLinesTellTheirOwnerOfAmountChangesOnly) {
  // Counts amount-change events alone; other event types add 0 because the comparison yields
  // false. The handler captures the counter by reference, which lets the loop below reset it
  // between steps.
  int events = 0;
  auto sink = pvEventSink::Create();
  auto heard = sink->voEvent.Connect([&](voEnumEventTypes& id, std::string&) { events += id == voEventAmountChange; });
  txnAppliedTos lines(voObjectTypeReceivePayment);
  lines.SetEventSink(sink);

  // One step of a running scenario. The steps share the same collection and must run in the listed
  // order, since each works on the lines left by those before it; the first also fills the pointer
  // that later steps use.
  struct Step {
    const char* what;
    std::function<void()> run;
    int events;
  };
  std::shared_ptr<txnAppliedTo> first;
  const Step steps[] = {
      {"an Add tells once", [&] { first = lines.Add("INV1", C(60), C(5), "Discounts"); }, 1},
      {"the same amount tells nothing", [&] { first->SetAmount(C(60)); }, 0},
      {"another amount tells", [&] { first->SetAmount(C(70)); }, 1},
      {"a discount tells nothing", [&] { first->SetDiscountAmount(C(7)); }, 0},
      {"a credit tells nothing", [&] { first->Credits().AddCredit("CM1", C(3)); }, 0},
      {"a second line", [&] { lines.Add("INV2", C(10)); }, 1},
      {"the sums count every line", [&] {
         // The first line went from 60 to 70 and the second adds 10, hence 80. The discount was
         // raised from 5 to 7, and the single credit is 3. Discounts and credits are summed apart
         // from the amounts.
         EXPECT_EQ(lines.Total(), C(80));
         EXPECT_EQ(lines.TotalDiscounts(), C(7));
         EXPECT_EQ(lines.TotalCredits(), C(3));
       }, 0},
      {"a Remove tells", [&] { lines.Remove(2); }, 1},
      {"Clear tells nothing", [&] { lines.Clear(); }, 0},
  };
  // The counter is cleared before each step, so the expected number is that of the step alone and
  // not a running sum.
  for (const auto& s : steps) {
    events = 0;
    s.run();
    EXPECT_EQ(events, s.events) << s.what;
  }
  // After Clear the sums fall back to zero, and the collection is still New, the state in which
  // lines may be added.
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lines.Total(), Currency{});
  EXPECT_EQ(lines.TotalCredits(), Currency{});
  EXPECT_EQ(lines.ObjectState(), voObjectStateNew);
}

TEST_F(PaymentsTest, DiscountAccountsCreditKeysAndTheLockAfterARead) {
  // The large total keeps the check of applied amounts against the total out of the way, so the
  // errors seen here come from the accounts and credit keys alone.
  auto p = NewPayment(1000);
  auto& lines = p->AppliedToTxns();
  // Only income and expense kinds book a discount; a refused one adds nothing.
  struct Case {
    const char* account;
    std::int64_t raised;
  };
  // Checking exists but has the wrong type, and Nowhere does not exist, so the two fail with
  // different errors. Fees is of type OtherExpense and passes. An empty name passes too, even with
  // a discount amount. A raised value of 0 stands for no error.
  for (const Case& c : {Case{"Checking", err::kInvalidDiscountAccount}, Case{"Nowhere", err::kInvalidTxnAccount},
                        Case{"Fees", 0}, Case{"", 0}}) {
    const int before = lines.Count();
    EXPECT_EQ(Raised([&] { lines.Add("INV1", C(1), C(1), c.account); }), c.raised) << c.account;
    EXPECT_EQ(lines.Count(), before + (c.raised == 0 ? 1 : 0)) << c.account;
  }
  auto line = lines.Item(Variant(1));
  EXPECT_EQ(line->DiscountAccount(), "Fees");
  line->SetDiscountAccount("");  // the empty name keeps the account
  EXPECT_EQ(line->DiscountAccount(), "Fees");
  // Credits by ID, letter case ignored.
  line->Credits().AddCredit("CM1", C(2));
  EXPECT_EQ(Raised([&] { line->Credits().AddCredit("cm1", C(2)); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(line->Credits().Count(), 1);
  // The lookup by key ignores letter case just as the duplicate check does.
  EXPECT_TRUE(line->Credits().ItemExists(Variant("Cm1")));

  // The add form: the credits, and the discount only with an amount.
  lines.Add("INV2", C(3), Currency{}, "Discounts");
  std::string body = testing::Body(*p);
  // Three lines are written. The first has both a discount and an account. The second has a
  // discount of 1.00 but no account name, and the third names an account but has no discount, so
  // neither of them writes an account reference. That is why the tag is counted twice, once opened
  // and once closed.
  ExpectInOrder(body, {"<AppliedToTxnAdd><TxnID>INV1</TxnID><PaymentAmount>1.00</PaymentAmount>", "<SetCredit>",
                       "<CreditTxnID>CM1</CreditTxnID><AppliedAmount>2.00</AppliedAmount>", "</SetCredit>",
                       "<DiscountAmount>1.00</DiscountAmount><DiscountAccountRef><FullName>Fees</FullName>",
                       "<AppliedToTxnAdd><TxnID>INV2</TxnID><PaymentAmount>3.00</PaymentAmount></AppliedToTxnAdd>"});
  EXPECT_EQ(Occurrences(body, "DiscountAccountRef"), 2u) << body;  // the first line's, opened and closed

  // A payment read from QuickBooks: its lines are locked, have no credits,
  // and a changed amount marks the line and still tells the payment.
  auto read = company_->ReceivePayments()->GetByTxnID("RP1");
  // The lookup hands back a base pointer and this cast is unchecked. It is right only because a
  // ReceivePayments collection was asked.
  auto held = std::static_pointer_cast<ReceivePayment>(read);
  auto& heldLines = held->AppliedToTxns();
  ASSERT_EQ(heldLines.Count(), 1);
  EXPECT_EQ(heldLines.ObjectState(), voObjectStateClean);
  // Adding and removing are both refused on lines that were read, with the same error as any
  // locked field. The count of one and the Clean state checked just before show that the lines did
  // come from the read.
  EXPECT_EQ(Raised([&] { heldLines.Add("INV1", C(1)); }), err::kFieldCannotBeModified);
  EXPECT_EQ(Raised([&] { heldLines.Remove(1); }), err::kFieldCannotBeModified);
  heldLines.Clear();  // Clear does not make the collection New again
  EXPECT_EQ(Raised([&] { heldLines.Add("INV1", C(1)); }), err::kFieldCannotBeModified);
}

// A TxnType the object-type table lacks reads as 0 instead of failing the
// payment's whole read; the echo writes the known ones back as they came.
TEST_F(PaymentsTest, AnUnknownTxnTypeReadsAsNothing) {
  // Two lines, one with a type the table lacks and one with a known type and a LinkType element.
  // Both must load, and the sum of 4.00 and 5.00 shows that the unknown type does not cost the
  // line its amount.
  auto p = testing::Loaded<ReceivePayment>(
      "<ReceivePaymentRet><TxnID>X</TxnID><TotalAmount>9.00</TotalAmount><AppliedToTxnRet><TxnID>T1</TxnID>"
      "<TxnType>Transfer</TxnType><Amount>4.00</Amount></AppliedToTxnRet><AppliedToTxnRet><TxnID>T2</TxnID>"
      "<TxnType>Invoice</TxnType><Amount>5.00</Amount><LinkType>AMTTYPE</LinkType></AppliedToTxnRet>"
      "</ReceivePaymentRet>");
  ASSERT_EQ(p->AppliedToTxns().Count(), 2);
  EXPECT_EQ(p->AppliedToTxns().Item(Variant(1))->TxnType(), 0);
  EXPECT_EQ(p->AppliedToTxns().Item(Variant(2))->TxnType(), std::int32_t(voObjectTypeInvoice));
  EXPECT_EQ(p->AppliedToTxns().Total(), C(9));
  std::string echo = testing::Echo(*p);
  // The first line's type is left out of the echo altogether, not written as 0, and its missing
  // date comes out as None. The second line keeps its type.
  ExpectInOrder(echo, {"<AppliedToTxnRet><TxnID>T1</TxnID><TxnDate>None</TxnDate>",
                       "<DiscountAmount>0.00</DiscountAmount></AppliedToTxnRet>",
                       "<TxnID>T2</TxnID><TxnType>Invoice</TxnType>"});
}

// ---------------------------------------------------------------- received payments

TEST_F(PaymentsTest, UnusedAmountsFollowTheAppliedAmounts) {
  // Applied amounts above Total are refused after the line went in.
  auto early = NewPayment(0);
  // With a total of 0, applying 10 raises an error, yet the line remains in the collection. A
  // caller that catches this error and tries again would therefore hold two lines. The unused
  // payment stays at zero and does not go negative.
  EXPECT_EQ(Raised([&] { early->AppliedToTxns().Add("INV1", C(10)); }), err::kAppliedExceedsTotal);
  EXPECT_EQ(early->AppliedToTxns().Count(), 1);
  EXPECT_EQ(early->UnusedPayment(), Currency{});

  // Discounts count as paid; Total set later waits for the next change.
  auto p = NewPayment(100);
  p->AppliedToTxns().Add("INV1", C(60), C(5), "Discounts");
  // 100 received less 60 applied and 5 discount leaves 35. The figure is worked out when a line
  // reports an amount change, so setting the total to 120 afterwards still shows 35.
  EXPECT_EQ(p->UnusedPayment(), C(35));
  p->SetTotal(C(120));
  EXPECT_EQ(p->UnusedPayment(), C(35));
  // A credit of the credit memo: what the memo holds beyond it is unused.
  auto line = p->AppliedToTxns().Item(Variant(1));
  // Adding credits does not report a change, so the new amount set after them is what brings the
  // figures up to date. A credit for a memo that cannot be found raises no error and still counts
  // as paid.
  line->Credits().AddCredit("CM1", C(10));
  line->Credits().AddCredit("NO-SUCH-MEMO", C(1));
  line->SetAmount(C(50));
  // 120 received less 50 applied, 5 discount and 11 credits leaves 54. For the unused credit, only
  // CM1 supplies an open amount, 30, but both credits of 10 and 1 are taken off it, which leaves
  // 19.
  EXPECT_EQ(p->UnusedPayment(), C(120 - 50 - 5 - 11));
  EXPECT_EQ(p->UnusedCredit(), C(30 - 11));
}

// Covers what a new payment writes, what Validate reports, which properties of a read payment are
// locked, and whether its echo can be loaded again.
TEST_F(PaymentsTest, ReceivedPaymentBodiesAndRules) {
  UseVersion(C(13));
  struct Case {
    const char* what;
    bool autoApply;
    bool lines;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
  };
  // Auto apply decides first: when it is on, lines are left out of the request even if there are
  // some. When it is off, lines are written in place of the IsAutoApply element, and with no lines
  // the element is written as false.
  const Case cases[] = {
      {"auto apply, no lines", true, false, {"<Memo></Memo>", "<IsAutoApply>true</IsAutoApply></ReceivePaymentAdd>"},
       {"AppliedToTxnAdd"}},
      {"auto apply over lines", true, true, {"<IsAutoApply>true</IsAutoApply>"}, {"AppliedToTxnAdd"}},
      {"no lines", false, false, {"<IsAutoApply>false</IsAutoApply>"}, {"AppliedToTxnAdd"}},
      {"lines", false, true, {"<AppliedToTxnAdd><TxnID>INV1</TxnID>"}, {"IsAutoApply"}},
  };
  for (const auto& c : cases) {
    auto p = NewPayment(100);
    if (c.lines) p->AppliedToTxns().Add("INV1", C(40));
    p->SetIsAutoApply(c.autoApply);
    std::string body = testing::Body(*p);
    ExpectInOrder(body, {"<CustomerRef><FullName>Abel</FullName></CustomerRef>",
                         "<ARAccountRef><FullName>Accounts Receivable</FullName></ARAccountRef>", "<TxnDate>",
                         "<RefNumber></RefNumber>", "<TotalAmount>100.00</TotalAmount>"});
    for (const auto& h : c.has) EXPECT_TRUE(Has(body, h)) << c.what << ": " << h << " in " << body;
    for (const auto& h : c.hasNot) EXPECT_FALSE(Has(body, h)) << c.what << ": " << h << " in " << body;
    EXPECT_FALSE(Has(body, "PaymentMethodRef")) << body;
    // Auto apply together with lines is the one combination that fails validation. The body can
    // still be built in that case, so building a body is no proof that the payment is valid.
    EXPECT_EQ(p->Validate(), !(c.autoApply && c.lines)) << c.what;
  }

  // Validation: the customer, the receivables account, one payment per TxnID
  // running.
  auto p = company_->ReceivePayments()->Add();
  // Setting a Bank account as the receivables account is accepted here and reported only by
  // Validate. The payment was also added without a customer, which gives the first expected error.
  p->SetARAccount("Checking");
  p->SetTotal(C(100));
  // The check compares neighbours. In A, A, B, A the second line repeats the one before it and is
  // reported with its position, 2, as the field; the last A follows B and passes.
  for (const char* id : {"A", "A", "B", "A"}) p->AppliedToTxns().Add(id, C(1));
  EXPECT_FALSE(p->Validate());
  // Numbers and fields are gathered as pairs in the order reported, so the comparison also fixes
  // the order of the errors: customer, account, then lines.
  std::vector<std::pair<std::int64_t, std::string>> errors;
  for (const auto& e : *p->Errors()) errors.emplace_back(e->Number(), e->Field());
  EXPECT_EQ(errors, (std::vector<std::pair<std::int64_t, std::string>>{
                        {err::kCustomerRequired, "Customer"}, {err::kNeedARAccount, "ARAccount"},
                        {err::kPaymentAppliedTwice, "2"}}));

  // The references resolve first; a read payment refuses its lets but not
  // Total or IsAutoApply, and has no Mod.
  EXPECT_EQ(Raised([&] { p->SetCustomer("Nobody"); }), err::kInvalidCustomer);
  EXPECT_EQ(Raised([&] { p->SetPaymentMethod("Barter"); }), err::kInvalidPaymentMethod);
  EXPECT_EQ(Raised([&] { p->SetDepositToAccount("Nowhere"); }), err::kInvalidTxnAccount);
  // An empty payment method is accepted without an error, unlike a name that cannot be found.
  p->SetPaymentMethod("");
  auto held = std::static_pointer_cast<ReceivePayment>(company_->ReceivePayments()->GetByTxnID("RP1"));
  EXPECT_TRUE(held->Validate());
  // Each call is tried on its own, so one refusal cannot hide another. The values given would be
  // acceptable on a new payment; it is the read state that refuses them.
  for (auto let : std::vector<std::function<void()>>{[&] { held->SetMemo(Variant("x")); },
                                                     [&] { held->SetRefNumber("x"); },
                                                     [&] { held->SetTxnDate(OleDate::FromParts(2024, 1, 1)); },
                                                     [&] { held->SetCustomer("Abel"); }})
    EXPECT_EQ(Raised(let), err::kFieldCannotBeModified);
  // An empty customer name returns without an error even on a locked payment, because there is
  // nothing to set. Changing the total is allowed as well, but it leaves the payment Clean.
  held->SetCustomer("");
  held->SetTotal(C(25));
  EXPECT_EQ(held->ObjectState(), voObjectStateClean);
  EXPECT_EQ(held->Memo(), "by card");
  EXPECT_EQ(Raised([&] { testing::Body(*held, true); }), err::kInternal);
  // The echo reads back as written.
  std::string echo = testing::Echo(*held);
  // The echo carries 25.00, the total just set, not the 20.00 that was read. The line to INV2 is
  // unaffected.
  ExpectInOrder(echo, {"<TxnID>RP1</TxnID>", "<TxnNumber>7</TxnNumber>", "<CustomerRef>", "<ARAccountRef>",
                       "<TotalAmount>25.00</TotalAmount>", "<PaymentMethodRef>", "<DepositToAccountRef>",
                       "<UnusedPayment>", "<UnusedCredits>", "<AppliedToTxnRet><TxnID>INV2</TxnID>"});
  // The document owns the nodes, so it has to stay alive while the payment is loaded from one of
  // them.
  pugi::xml_document d;
  d.load_string(echo.c_str());
  auto again = ReceivePayment::Create();
  again->LoadFromDom(d.select_node("//ReceivePaymentRet").node());
  EXPECT_EQ(again->Customer(), "Abel");
  EXPECT_EQ(again->AppliedToTxns().Total(), C(20));
}

// Checks the request text of each query kind, then what happens to the members and the error list
// when a query is refused.
TEST_F(PaymentsTest, ReceivedPaymentQueriesAtEachVersion) {
  auto payments = ReceivePayments::Create();
  const std::string retList =
      "<IncludeRetElement>TxnID</IncludeRetElement><IncludeRetElement>TimeCreated</IncludeRetElement>";
  struct Case {
    const char* what;
    int version;
    bool exclude;
    std::function<void()> query;
    std::vector<std::string> order;
  };
  // Element order is part of the expectation, since the QBXML schema fixes it. For received
  // payments the paid status comes before IncludeLineItems. The 3.0 case has the exclusion
  // switched on but still ends right after IncludeLineItems.
  const Case cases[] = {
      {"all, paid only, 4.0", 4, true, [&] { payments->GetAll(true, 5, 2); },
       {"<MaxReturned>5</MaxReturned>", "<PaidStatus>PaidOnly</PaidStatus>", "<IncludeLineItems>true", retList,
        "<IncludeRetElement>AppliedToTxnRet</IncludeRetElement></ReceivePaymentQueryRq>"}},
      {"by entity, 4.0", 4, true, [&] { payments->GetByEntity({"Abel"}, false, true, 0, 3); },
       {"<EntityFilter>", "<PaidStatus>NotPaidOnly</PaidStatus>", "<IncludeLineItems>true", retList}},
      {"by ref numbers, 4.0", 4, true, [&] { payments->GetByRefNumber("P-1", "P-9", true, 0, 2); },
       {"<RefNumberRangeFilter>", "<PaidStatus>", "<IncludeLineItems>", retList}},
      {"by date, 3.0", 3, true, [&] { payments->GetByDateSpan(OleDate::FromParts(2023, 1, 1), OleDate::FromParts(2024, 1, 1)); },
       {"<TxnDateRangeFilter>", "<IncludeLineItems>true</IncludeLineItems></ReceivePaymentQueryRq>"}},
      {"by ID, 13.0, not excluded", 13, false, [&] {
         // The collection is emptied first, so that no payment left by an earlier case is held
         // when RP1 is asked for.
         payments->Clear();
         payments->GetByTxnID("RP1");
       },
       {"<TxnID>RP1</TxnID><IncludeLineItems>true</IncludeLineItems></ReceivePaymentQueryRq>"}},
  };
  // The exclusion flag and the version must both be set before the query runs, as the request text
  // depends on the two together.
  for (const auto& c : cases) {
    payments->SetExcludeCCRetFields(c.exclude);
    UseVersion(C(c.version));
    std::string log = Sent(c.query);
    ExpectInOrder(log, c.order);
    // Leaving out the card fields works by naming the fields that are wanted: 15 elements when the
    // exclusion is on and the version is above 3. Otherwise none is written and the full record is
    // asked for.
    EXPECT_EQ(Occurrences(log, "<IncludeRetElement>"), c.exclude && c.version > 3 ? 15u : 0u) << c.what;
    EXPECT_EQ(payments->Errors()->Count(), 0) << c.what;
  }
  UseVersion(C(13));
  payments->SetExcludeCCRetFields(false);
  // GetMultiple: no owner IDs, one request, the members replaced.
  payments->SetIncludeDataExtensions(true);
  // Data extensions are switched on just before, so the missing OwnerID shows that GetMultiple
  // ignores that setting.
  std::string log = Sent([&] { payments->GetMultiple({"RP1"}, false); });
  EXPECT_FALSE(Has(log, "OwnerID")) << log;
  EXPECT_EQ(Occurrences(log, "<ReceivePaymentQueryRq>"), 1u);
  EXPECT_EQ(payments->Count(), 1);
  // An empty list raises an error before the members are touched: the payment loaded by the
  // previous call is still there.
  EXPECT_EQ(Raised([&] { payments->GetMultiple({}); }), err::kEmptyArray);
  EXPECT_EQ(payments->Count(), 1);
  // A refused query: its status in Errors, the members kept.
  StatusAtNextRequest(3260, "no permission");
  // The refused request does not raise here. A caller has to look at Errors, because the unchanged
  // count alone looks like a successful load of one payment.
  payments->GetMultiple({"RP1"});
  ASSERT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(payments->Errors()->Item(std::size_t(1))->Number(), 3260);
  EXPECT_EQ(payments->Count(), 1);
  // No Void; only the master adds.
  EXPECT_NE(Raised([&] { payments->Void("RP1"); }), 0);
  EXPECT_EQ(Raised([&] { payments->Add("Abel"); }), err::kMasterOnly);
}

// The card data QuickBooks sends with a payment reaches no object, no table
// and no log in full.
TEST_F(PaymentsTest, CardDataIsNeverKeptWrittenOrLoggedInFull) {
  // Follows one payment with card data through the log, the loaded object and the database file in
  // turn.
  auto payments = company_->ReceivePayments();
  std::string log = Sent([&] { EXPECT_EQ(payments->GetAll(), 1); });
  // Without this check the next one could pass simply because the answer had no card data in it.
  // The tag must be in the log and the full number must not.
  EXPECT_TRUE(Has(log, "CreditCardNumber")) << "the answer carried the card";
  EXPECT_FALSE(Has(log, kCardNumber)) << log;
  auto p = payments->Item(Variant(1));
  EXPECT_FALSE(Has(testing::Echo(*p), kCardNumber));
  EXPECT_FALSE(Has(testing::Echo(*p), "CreditCard"));
  // The applied-to line comes after the card block in the record, so its presence shows that
  // skipping the block did not end the read early.
  EXPECT_EQ(p->AppliedToTxns().Count(), 1);

  std::string db = SyncFile("cards.mdb");
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  // The collection is called by name with smdbpath as a named argument, the route by which a load
  // writes to a database instead of filling members.
  auto target = Variant(std::shared_ptr<platform::Object>(ReceivePayments::Create()));
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}}));
  {
    // The inner block closes the connection before the raw bytes are read. The count of one shows
    // that the payment was written, so the search below does not merely pass on an empty file.
    auto conn = writertest::OpenFile(db);
    EXPECT_EQ(writertest::Count(*conn, "receivepayment"), 1);
  }
  EXPECT_EQ(FileBytes(db).find(kCardNumber), std::string::npos);
}

// Takes a new payment through the whole round: added, applied, committed, found in the simulator's
// data, and then left alone by a second commit.
TEST_F(PaymentsTest, APaymentAppliedToAnInvoiceIsCommittedAndALoadedOneSendsNothing) {
  auto payments = PavimoGlobals::ReceivePayments();
  auto p = payments->Add("Abel", "P-2", OleDate::FromParts(2023, 11, 20), "Undeposited Funds", "Visa Card", "memo",
                         C(60));
  // Pays 60 of the 100 open on INV1, which is why the invoice is expected at 40.00 after the
  // commit.
  p->AppliedToTxns().Add("INV1", C(60));
  EXPECT_EQ(payments->Commit(), 0);
  // The commit writes its result back into the same object: it receives the TxnID QuickBooks gave
  // it and becomes Clean.
  EXPECT_EQ(p->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(p->TxnId().empty());
  // The dump reads the simulator's own data and not the collection, so it shows what arrived and
  // not what the object believes.
  std::string dump = QbSim::Dump(path_, "ReceivePayment");
  EXPECT_TRUE(Has(dump, "<RefNumber>P-2</RefNumber>")) << dump;
  EXPECT_TRUE(Has(dump, "<TxnID>INV1</TxnID>")) << dump;
  EXPECT_TRUE(Has(QbSim::Dump(path_, "Invoice"), "<BalanceRemaining>40.00</BalanceRemaining>"));
  // Now held as read: a second commit sends nothing.
  EXPECT_FALSE(Has(Sent([&] { EXPECT_EQ(payments->Commit(), 0); }), "ReceivePaymentAddRq"));
}

// ---------------------------------------------------------------- bill payments

TEST_F(PaymentsTest, BillPaymentBodiesOfBothFormsAndTheUnsetMethod) {
  auto payments = company_->BillPayments();
  // The method is 1 for a check, 2 for a card and 0 when it was not set. The order applies to the
  // whole log, the hasNot names only to the request.
  struct Case {
    const char* what;
    int version;  // times 10
    std::int32_t method;
    bool printed;
    std::vector<std::string> order;
    std::vector<std::string> hasNot;
  };
  // The references ListID first: the lets resolved them.
  const std::string start =
      "<PayeeEntityRef><ListID>V1</ListID></PayeeEntityRef><APAccountRef><ListID>A4</ListID></APAccountRef><TxnDate>";
  // Every case passes the same number, memo and both accounts; the form decides what is written. A
  // check to be printed has no RefNumber, a check with a number has no IsToBePrinted, 2.1 has no
  // Memo, and a card ignores the print flag. With no method set, the card account leads to the
  // card form.
  const Case cases[] = {
      {"printed check, 3.0", 30, 1, true,
       {"<BillPaymentCheckAddRq requestID = \"1\"><BillPaymentCheckAdd>" + start,
        "<BankAccountRef><ListID>A2</ListID></BankAccountRef><IsToBePrinted>1</IsToBePrinted><Memo>m</Memo>",
        "<AppliedToTxnAdd><TxnID>B1</TxnID>"},
       {"RefNumber", "CreditCardAccountRef"}},
      {"numbered check, 2.1", 21, 1, false,
       {start, "<BankAccountRef>", "<RefNumber>101</RefNumber><AppliedToTxnAdd>"}, {"Memo", "IsToBePrinted"}},
      {"card, 3.0", 30, 2, true,
       {"<BillPaymentCreditCardAddRq", start, "<CreditCardAccountRef><ListID>A3</ListID></CreditCardAccountRef><RefNumber>101</RefNumber>"
        "<Memo>m</Memo>"},
       {"BankAccountRef", "IsToBePrinted"}},
      {"method never set", 30, 0, false, {"<BillPaymentCreditCardAddRq", "<CreditCardAccountRef>", "<RefNumber>"},
       {"BankAccountRef"}},
  };
  for (const auto& c : cases) {
    // The raw value counts ten-thousandths, so 21 times 1000 is 21000, or version 2.1, which whole
    // units could not express.
    UseVersion(Currency::FromRaw(c.version * 1000));
    // Removes the payment of the previous case, so each commit deals with a single payment.
    payments->Clear();
    auto p = payments->Add("Acme", C(10), OleDate::FromParts(2023, 11, 20), "Accounts Payable", "Checking", "Visa",
                           c.printed, "m", c.method, "101");
    p->AppliedToTxns().Add("B1", C(10));
    EXPECT_EQ(p->Amount(), C(10)) << "the lines do not move Amount";
    const std::string log = Sent([&] { EXPECT_EQ(Raised([&] { payments->Commit(); }), 0) << c.what; });
    ExpectInOrder(log, c.order);
    // Only the text before the response is searched, because the answer may rightly carry fields
    // the request must not. The leading bracket restricts the match to opening tags.
    for (const auto& h : c.hasNot) EXPECT_FALSE(Has(log.substr(0, log.find("QBXMLMsgsRs")), "<" + h)) << c.what << " " << h;
    EXPECT_TRUE(p->Validate()) << c.what;
  }
  UseVersion(C(13));
  // A method never set with a bank account and no card account is no card
  // payment: refused before anything is sent.
  payments->Clear();
  // Same unset method as in the last case above, but here no card account is given, so the card
  // form cannot be assumed.
  auto p = payments->Add("Acme", {}, {}, "", "Checking");
  EXPECT_FALSE(p->Validate());
  ASSERT_EQ(p->Errors()->Count(), 1);
  EXPECT_EQ(p->Errors()->Item(std::size_t(1))->Number(), err::kInvalidBillPaymentMethod);
  EXPECT_EQ(p->Errors()->Item(std::size_t(1))->Field(), "PaymentMethod");
  // Validation stops the commit with an error of its own, and the log confirms that no add request
  // went out.
  EXPECT_FALSE(Has(Sent([&] { EXPECT_EQ(Raised([&] { payments->Commit(); }), err::kCommitErrors); }), "AddRq"));
  // The method takes 1 or 2 only; accounts of any type are taken.
  for (std::int32_t bad : {0, 3}) EXPECT_EQ(Raised([&] { p->SetPaymentMethod(bad); }), err::kInvalidBillPaymentMethod);
  // The refused values 0 and 3 leave the method as it was, still unset. Zero can therefore be read
  // but not assigned.
  EXPECT_EQ(p->PaymentMethod(), 0);
  // Visa is a credit card account and is still accepted as the bank account; the type is not
  // checked for bill payments. The empty name that follows keeps it.
  p->SetBankAccount("Visa");
  p->SetBankAccount("");
  EXPECT_EQ(p->BankAccount(), "Visa");
  EXPECT_EQ(Raised([&] { p->SetPayee("Nobody"); }), err::kEntityMissing);
  EXPECT_EQ(Raised([&] { p->SetAPAccount("Nowhere"); }), err::kInvalidTxnAccount);

  // A Canadian record (the province in its address) reads; a read payment
  // turns Dirty by its lets, not by Amount or IsToBePrinted.
  SessionState::Current().IsNonUSEdition = true;
  auto ca = testing::Loaded<BillPayment>(
      "<BillPaymentCheckRet><TxnID>CA1</TxnID><EditSequence>1</EditSequence><PayeeEntityRef><FullName>Acme"
      "</FullName></PayeeEntityRef><TxnDate>2023-11-05</TxnDate><BankAccountRef><ListID>A2</ListID><FullName>"
      "Checking</FullName></BankAccountRef><Amount>12.00</Amount><Address><Addr1>1 Rue</Addr1><Province>QC"
      "</Province></Address><IsToBePrinted>false</IsToBePrinted><AppliedToTxnRet><TxnID>B1</TxnID><TxnType>Bill"
      "</TxnType><Amount>12.00</Amount></AppliedToTxnRet></BillPaymentCheckRet>");
  // Switched back directly after the read, since TearDown does not restore this flag and later
  // tests expect the US edition.
  SessionState::Current().IsNonUSEdition = false;
  // The Province element ends up in the address's State property, so callers need no separate case
  // for Canadian records.
  EXPECT_EQ(ca->Address().State(), "QC");
  EXPECT_EQ(ca->BankAccountListID(), "A2");
  EXPECT_EQ(ca->AppliedToTxns().Total(), C(12));
  EXPECT_EQ(ca->CollectionKey(), "CA1");
  ca->SetAmount(C(1));
  ca->SetIsToBePrinted(true);
  EXPECT_EQ(ca->ObjectState(), voObjectStateClean);
  ca->SetMemo(Variant("changed"));
  EXPECT_EQ(ca->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(Occurrences(testing::Echo(*ca), "<TxnID>"), 0u);  // no echo
}

// A bill payment is two record kinds in QuickBooks but one collection here. The test checks that
// both requests are made, that a failure of one leaves the other working, and that database writes
// match a direct load.
TEST_F(PaymentsTest, EveryListQueryRunsAsCheckThenCard) {
  auto payments = company_->BillPayments();
  std::string log = Sent([&] { EXPECT_EQ(payments->GetAll(), 3); });
  ExpectInOrder(log, {"<BillPaymentCheckQueryRq>", "<BillPaymentCreditCardQueryRq>"});
  std::vector<std::pair<std::string, std::int32_t>> read;
  for (std::int32_t i = 1; i <= payments->Count(); ++i) {
    auto p = payments->Item(Variant(i));
    read.emplace_back(p->TxnId(), p->PaymentMethod());
  }
  // The method is taken from the kind of record read: 1 for the check answer and 2 for the card
  // answer. Members keep the order of the two passes.
  EXPECT_EQ(read, (std::vector<std::pair<std::string, std::int32_t>>{{"BPC1", 1}, {"BPC2", 1}, {"BPCC1", 2}}));
  EXPECT_EQ(payments->GetAll(), 3);  // replaced, not doubled

  // Both passes carry the filters in one order; a bad list raises before
  // anything is sent and leaves the members.
  log = Sent([&] { payments->GetByRefNumber("1", "9", true, 0, 2); });
  // Here IncludeLineItems comes before the paid status, the reverse of the received payment
  // queries, so the two request builders cannot share one fixed order.
  EXPECT_EQ(Occurrences(log, "<IncludeLineItems>true</IncludeLineItems><PaidStatus>PaidOnly</PaidStatus>"), 2u) << log;
  // Caught by hand because the error's source is checked as well as its number. Reaching the line
  // after the call counts as a failure.
  log = Sent([&] {
    try {
      payments->GetByEntity({}, false);
      ADD_FAILURE() << "an empty list raises";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kEmptyArray);
      EXPECT_EQ(e.Source, "Pavimo");
    }
  });
  EXPECT_FALSE(Has(log, "QueryRq"));
  // The error is raised and also recorded in the collection's list, so the count is one even
  // though no request was sent.
  EXPECT_EQ(payments->Errors()->Count(), 1);
  // Fills the collection again, so that the count of three below shows the refused account query
  // left the members in place. A search that includes child accounts takes a single name, hence
  // the error for two.
  payments->GetAll();
  EXPECT_EQ(Raised([&] { payments->GetByAccount({"Checking", "Visa"}, true); }), err::kWithChildrenOneName);
  EXPECT_EQ(payments->Count(), 3);
  // A refused check pass leaves its status; the card pass still loads.
  StatusAtNextRequest(3260, "no permission");
  // The prepared status applies to one request, which is the check pass. The card pass then loads
  // BPCC1 alone, so the call returns 1 while Errors holds 1.
  EXPECT_EQ(payments->GetAll(), 1);
  EXPECT_EQ(payments->Errors()->Count(), 1);
  EXPECT_EQ(payments->Item(Variant(1))->PaymentMethod(), 2);

  // With a database path each answer goes to its own table, by name as the
  // loader calls it, and the members stay.
  std::string byName = SyncFile("byname.mdb");
  std::string raw = SyncFile("raw.mdb");
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto target = Variant(std::shared_ptr<platform::Object>(BillPayments::Create()));
  // IncludeDataExtensions cannot be called by name on this collection; the call has to raise an
  // error.
  EXPECT_NE(Raised([&] { platform::CallByName(target, "IncludeDataExtensions", platform::DispatchArgs({Variant(true)})); }), 0);
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(byName)}}));
  // Builds the reference database: each kind is requested directly and its answer handed to the
  // database writer, with no collection involved.
  for (const char* kind : {"BillPaymentCheck", "BillPaymentCreditCard"}) {
    pugi::xml_document d;
    d.load_string(SendDirect(std::string("<") + kind + "QueryRq><IncludeLineItems>true</IncludeLineItems></" + kind +
                             "QueryRq>")
                      .c_str());
    platform::OleDate now;
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), raw, kind, now);
  }
  auto a = writertest::OpenFile(byName);
  auto b = writertest::OpenFile(raw);
  // The line table is shared by both kinds, so it is compared along with the two header tables.
  // Sorting by TxnID makes the comparison independent of the order of writing.
  for (const char* table : {"billpaymentcheck", "billpaymentcreditcard", "appliedtotxndetail"}) {
    const std::string sql = std::string("SELECT TxnID FROM ") + table + " ORDER BY TxnID";
    EXPECT_EQ(writertest::Rows(*a, sql), writertest::Rows(*b, sql)) << table;
  }
  // Two empty databases would compare as equal, so the counts confirm that two checks and one card
  // payment were really written.
  EXPECT_EQ(writertest::Count(*a, "billpaymentcheck"), 2);
  EXPECT_EQ(writertest::Count(*a, "billpaymentcreditcard"), 1);
}

// An ID does not tell which form a payment has. The lookup tries the check form and then the card
// form, and Delete relies on the same lookup to name the right type.
TEST_F(PaymentsTest, ACardPaymentIsFoundByItsSecondRequestAndDeletedAsOne) {
  auto payments = BillPayments::Create();
  std::shared_ptr<BillPayment> p;
  std::string log = Sent([&] { p = payments->GetPayment("BPCC1"); });
  ExpectInOrder(log, {"<BillPaymentCheckQueryRq><TxnID>BPCC1</TxnID>", "<BillPaymentCreditCardQueryRq><TxnID>BPCC1"});
  ASSERT_TRUE(p);
  EXPECT_EQ(payments->Errors()->Count(), 1);  // the check request's "no match"
  EXPECT_EQ(p->PaymentMethod(), 2);
  // The found payment is added to the collection, so the repeated call returns the same object and
  // nothing goes out.
  EXPECT_TRUE(payments->ItemExists(Variant("BPCC1")));
  EXPECT_FALSE(Has(Sent([&] { EXPECT_EQ(payments->GetPayment("BPCC1"), p); }), "OUTGOING"));
  // A check payment is found by the first request alone.
  log = Sent([&] { EXPECT_EQ(payments->GetPayment("BPC1")->PaymentMethod(), 1); });
  EXPECT_FALSE(Has(log, "BillPaymentCreditCardQueryRq"));

  // Emptied on purpose: with no member held, Delete has to fetch the payment before it can know
  // that it is a card payment.
  payments->Clear();
  log = Sent([&] { EXPECT_EQ(payments->Delete("BPCC1", false), 0); });
  EXPECT_TRUE(Has(log, "<TxnDelType>BillPaymentCreditCard</TxnDelType><TxnID>BPCC1</TxnID>")) << log;
  EXPECT_EQ(payments->Count(), 1);  // fetched, and kept without bRemove
  EXPECT_FALSE(Has(QbSim::Dump(path_, "BillPaymentCreditCard"), "BPCC1"));
  payments->Clear();
  // The payment is gone from QuickBooks and from the collection, so neither request finds it and
  // the ID is reported as invalid.
  EXPECT_EQ(Raised([&] { payments->Delete("BPCC1"); }), err::kInvalidListOrTxnID);
}

// A vendor's payment and a New one committed together through the global
// object beside a loaded one whose amount and print flag changed (which
// leaves it Clean): the two are added, the loaded one sends nothing. (A
// changed loaded payment stops the whole commit: a case of the transaction
// collections' rules.)
TEST_F(PaymentsTest, AVendorsPostedPaymentAndANewOneCommitTogether) {
  auto payments = PavimoGlobals::BillPayments();
  // Loads three payments, of which the second is the check payment BPC2.
  payments->GetAll();
  auto untouched = payments->Item(Variant(2));
  untouched->SetAmount(C(99));
  untouched->SetIsToBePrinted(true);
  EXPECT_EQ(untouched->ObjectState(), voObjectStateClean);

  auto vendor = std::dynamic_pointer_cast<Vendor>(company_->Vendors()->GetByFullName("Acme"));
  ASSERT_TRUE(vendor);
  auto posted = vendor->Payment();
  // Repeated calls return the same pending payment, so it can be filled in step by step. Its payee
  // is already the vendor.
  EXPECT_EQ(vendor->Payment(), posted);
  EXPECT_EQ(posted->Payee(), "Acme");
  posted->SetPaymentMethod(1);
  posted->SetBankAccount("Checking");
  posted->SetRefNumber("201");
  posted->AppliedToTxns().Add("B1", C(30));
  // Hands the pending payment to the global collection, where the Commit2 below picks it up. After
  // that the vendor starts a new one, so later changes made through Payment() do not reach the
  // posted payment.
  EXPECT_EQ(vendor->AddPaymentForPosting(), 0);
  EXPECT_NE(vendor->Payment(), posted);
  auto card = payments->Add("Acme", {}, {}, "", "", "Visa", false, "", 2, "C-1");
  card->AppliedToTxns().Add("B2", C(15));

  // Commit2 is run with ErrorMode off. The flag is shared session state, so the last line of the
  // test has to switch it on again.
  SessionState::Current().ErrorMode = false;
  std::string log = Sent([&] { EXPECT_EQ(payments->Commit2(), 0); });
  // One request for each form: the posted payment goes as a check and the new one as a card
  // payment. The absence of a Mod request shows that the loaded payment was passed over.
  EXPECT_EQ(Occurrences(log, "<BillPaymentCheckAddRq"), 1u);
  EXPECT_EQ(Occurrences(log, "<BillPaymentCreditCardAddRq"), 1u);
  EXPECT_FALSE(Has(log, "ModRq"));
  EXPECT_FALSE(Has(log, "DataExt"));
  EXPECT_EQ(posted->ObjectState(), voObjectStateClean);
  EXPECT_EQ(card->ObjectState(), voObjectStateClean);
  std::string checks = QbSim::Dump(path_, "BillPaymentCheck");
  EXPECT_TRUE(Has(checks, "<RefNumber>201</RefNumber>")) << checks;
  EXPECT_TRUE(Has(QbSim::Dump(path_, "BillPaymentCreditCard"), "<RefNumber>C-1</RefNumber>"));
  // The 99 set on the loaded payment exists only in the object, which now differs from QuickBooks
  // without being marked as changed.
  EXPECT_FALSE(Has(checks, "<Amount>99.00</Amount>"));
  SessionState::Current().ErrorMode = true;
}

// ---------------------------------------------------------------- update mode and forms

// Payments written in update mode bring the invoices and bills they pay up
// to date, fetched through their own collections.
TEST_F(PaymentsTest, PaymentsLoadedInUpdateModeResynchroniseWhatTheyPay) {
  std::string db = SyncFile("update.mdb");
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  // The first round fills the database in overwrite mode with the payments and with the invoices
  // and bills they pay, to give a starting point for the update.
  ReceivePayments::Create()->GetAll(true, 0, 1, db);
  BillPayments::Create()->GetAll(true, 0, 1, db);
  Invoices::Create()->GetMultiple({"INV1", "INV2"}, true, db);
  Bills::Create()->GetMultiple({"B1", "B2"}, true, db);
  auto conn = writertest::OpenFile(db);
  // Fixes the balances before the update, 100 each. Without them, the later figures could not be
  // put down to the second round.
  ASSERT_EQ(writertest::Scalar(*conn, "SELECT BalanceRemaining FROM invoice WHERE TxnID = ?", {Variant("INV1")}), "100");
  ASSERT_EQ(writertest::Scalar(*conn, "SELECT OpenAmount FROM bill WHERE TxnID = ?", {Variant("B1")}), "100");

  // Sent past the collections, as if entered in QuickBooks by someone else. INV1 gets 25.00 and B1
  // gets 40.00, while the database still holds the old balances.
  SendDirect("<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Abel</FullName></CustomerRef><TxnDate>"
             "2023-11-21</TxnDate><TotalAmount>25.00</TotalAmount><AppliedToTxnAdd><TxnID>INV1</TxnID><PaymentAmount>"
             "25.00</PaymentAmount></AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>"
             "<BillPaymentCreditCardAddRq><BillPaymentCreditCardAdd><PayeeEntityRef><FullName>Acme</FullName>"
             "</PayeeEntityRef><TxnDate>2023-11-21</TxnDate><CreditCardAccountRef><FullName>Visa</FullName>"
             "</CreditCardAccountRef><AppliedToTxnAdd><TxnID>B1</TxnID><PaymentAmount>40.00</PaymentAmount>"
             "</AppliedToTxnAdd></BillPaymentCreditCardAdd></BillPaymentCreditCardAddRq>");
  // The refresh has to be started before the update loads and finished after them: the loads take
  // place between the two calls. Only payments are queried in this round, not invoices or bills.
  qb_->DBInitDynamicRefresh();
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  ReceivePayments::Create()->GetAll(true, 0, 1, db);
  BillPayments::Create()->GetAll(true, 0, 1, db);
  qb_->DBUpdateDynamicRefresh();
  conn = writertest::OpenFile(db);
  // In each table the imported payment was kept and the new one added, giving two.
  EXPECT_EQ(writertest::Count(*conn, "receivepayment"), 2);
  EXPECT_EQ(writertest::Count(*conn, "billpaymentcreditcard"), 2);
  // 100 less 25 gives 75 on the invoice, and 100 less 40 gives 60 on the bill. The test asked for
  // neither again, so both were refreshed because of the payments.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT BalanceRemaining FROM invoice WHERE TxnID = ?", {Variant("INV1")}), "75");
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT OpenAmount FROM bill WHERE TxnID = ?", {Variant("B1")}), "60");
}

TEST_F(PaymentsTest, TheFormOfABillPaymentFollowsItsKind) {
  // The caller names only the general bill payment type. The request needs the exact kind, so it
  // has to be found out from the ID first.
  std::string log = Sent([&] { qb_->DisplayQBForm(voObjectTypeBillPayment, "BPCC1"); });
  EXPECT_TRUE(Has(log, "<TxnDisplayModType>BillPaymentCreditCard</TxnDisplayModType><TxnID>BPCC1</TxnID>")) << log;
  log = Sent([&] { qb_->DisplayQBForm(voObjectTypeBillPayment, "BPC2"); });
  EXPECT_TRUE(Has(log, "<TxnDisplayModType>BillPaymentCheck</TxnDisplayModType>")) << log;
  // An ID that matches neither form raises an error, and no display request is sent for it.
  log = Sent([&] { EXPECT_EQ(Raised([&] { qb_->DisplayQBForm(voObjectTypeBillPayment, "NONE"); }), err::kInvalidListOrTxnID); });
  EXPECT_FALSE(Has(log, "TxnDisplayModRq"));
}

TEST_F(PaymentsTest, CollectionsAreMadeByTheirClassNames) {
  auto& f = platform::ClassFactory::Instance();
  // The factory returns a general object. The dynamic cast gives null if the name produced another
  // class, which fails the check.
  EXPECT_TRUE(std::dynamic_pointer_cast<ReceivePayments>(f.Create("Pavimo60.ReceivePayments")));
  EXPECT_TRUE(std::dynamic_pointer_cast<BillPayments>(f.Create("Pavimo60.BillPayments")));
  EXPECT_TRUE(std::dynamic_pointer_cast<txnDetailLine>(f.Create("Pavimo60.txnDetailLine")));
  // The company slot and the global accessor must be the same object. Two separate masters would
  // mean that payments added through one are missed by a commit through the other.
  EXPECT_EQ(company_->Collection(CollectionSlot::ReceivePayments), PavimoGlobals::ReceivePayments());
  EXPECT_TRUE(PavimoGlobals::BillPayments()->IsMaster());
}

}  // namespace
}  // namespace Pavimo60
