// Deposits and the undeposited funds against the simulated QuickBooks with
// a received payment, a sales receipt and an invoice with two payment lines
// waiting for deposit: the deposit's bodies, lets and Validate, its
// collection (Add, queries, the commit that takes a payment out of the
// funds), the funds with their source lookups, and the three tables by name
// into SQLite.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;


// Builds a reference element by plain concatenation: Ref("ItemRef", "Labor") gives an ItemRef
// element around a FullName of Labor. The name goes in unescaped, so it must hold no ampersand or
// angle bracket; the apostrophe of Owner's Equity is legal in XML text.
std::string Ref(const char* tag, const char* name) {
  return std::string("<") + tag + "><FullName>" + name + "</FullName></" + tag + ">";
}

// Every test starts from the same records: four funds (RP1, SR1 and the invoice lines IL2 and IL3
// of IN1) and one stored deposit, D1. The counts, totals and row orders below depend on them, so a
// record added here can shift the expectations of several tests.
class DepositsTest : public testing::SessionTest {
 protected:
  // The base fixture is set up first and the session connects last, after the simulated company
  // holds all its records.
  void SetUp() override {
    SessionTest::SetUp();
    // The accounts are chosen by type: Checking is what a deposit without an account falls back
    // to, and Orders is there as the non-posting account that a deposit line must refuse.
    Import("AccountQueryRs", testing::AccountRet("B1", "Checking", "Bank") + testing::AccountRet("B2", "Savings", "Bank") +
                                 testing::AccountRet("U1", "Undeposited Funds", "OtherCurrentAsset") +
                                 testing::AccountRet("E1", "Owner's Equity", "Equity") + testing::AccountRet("N1", "Orders", "NonPosting") +
                                 testing::AccountRet("I1", "Sales", "Income"));
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel"
           "</FullName><IsActive>true</IsActive></CustomerRet>");
    // Three methods, one for each kind of source: Check for the received payment, Cash for the
    // sales receipt and Visa for the invoice's payment item. A method taken from the wrong source
    // therefore shows up in the fund tests.
    Import("PaymentMethodQueryRs",
           "<PaymentMethodRet><ListID>M1</ListID><EditSequence>1</EditSequence><Name>Check</Name><IsActive>true"
           "</IsActive></PaymentMethodRet><PaymentMethodRet><ListID>M2</ListID><EditSequence>1</EditSequence>"
           "<Name>Cash</Name><IsActive>true</IsActive></PaymentMethodRet><PaymentMethodRet><ListID>M3</ListID>"
           "<EditSequence>1</EditSequence><Name>Visa</Name><IsActive>true</IsActive></PaymentMethodRet>");
    // The item is named Deposit but carries the method Visa, so a fund that reads Visa can only
    // have got it through its invoice line's item.
    Import("ItemPaymentQueryRs",
           "<ItemPaymentRet><ListID>IP1</ListID><EditSequence>1</EditSequence><Name>Deposit</Name><FullName>Deposit"
           "</FullName><IsActive>true</IsActive>" + Ref("DepositToAccountRef", "Undeposited Funds") +
           Ref("PaymentMethodRef", "Visa") + "</ItemPaymentRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>IS1</ListID><EditSequence>1</EditSequence><Name>Labor</Name><FullName>Labor"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Price>50.00</Price>"
           "<AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>");
    Import("ReceivePaymentQueryRs",
           "<ReceivePaymentRet><TxnID>RP1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-01</TxnDate>" +
               Ref("CustomerRef", "Abel") + "<RefNumber>PAY-1</RefNumber><TotalAmount>50.00</TotalAmount>" +
               Ref("PaymentMethodRef", "Check") + Ref("DepositToAccountRef", "Undeposited Funds") +
               "</ReceivePaymentRet>");
    Import("SalesReceiptQueryRs",
           "<SalesReceiptRet><TxnID>SR1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-02</TxnDate>" +
               Ref("CustomerRef", "Abel") + "<RefNumber>SR-1</RefNumber>" + Ref("PaymentMethodRef", "Cash") +
               "<TotalAmount>30.00</TotalAmount>" + Ref("DepositToAccountRef", "Undeposited Funds") +
               "<SalesReceiptLineRet><TxnLineID>S1</TxnLineID>" + Ref("ItemRef", "Labor") +
               "<Amount>30.00</Amount></SalesReceiptLineRet></SalesReceiptRet>");
    // One invoice with two payment lines, which makes two funds of the same TxnID. IL1 is an
    // ordinary service line and no fund; IL2 and IL3 are negative here (-20.00 and -5.00), while
    // the fund of IL2 reads as a positive 20.
    Import("InvoiceQueryRs",
           "<InvoiceRet><TxnID>IN1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-03</TxnDate>" +
               Ref("CustomerRef", "Abel") + "<RefNumber>INV-1</RefNumber>"
               "<InvoiceLineRet><TxnLineID>IL1</TxnLineID>" + Ref("ItemRef", "Labor") +
               "<Amount>100.00</Amount></InvoiceLineRet><InvoiceLineRet><TxnLineID>IL2</TxnLineID>" +
               Ref("ItemRef", "Deposit") + "<Amount>-20.00</Amount></InvoiceLineRet><InvoiceLineRet>"
               "<TxnLineID>IL3</TxnLineID>" + Ref("ItemRef", "Deposit") +
               "<Amount>-5.00</Amount></InvoiceLineRet></InvoiceRet>");
    // DepositTotal is 90.00, the line's 100.00 less the 10.00 cash back, so a total that was read
    // differs from the sum of the lines. The type is three question marks; the backslashes keep
    // two of them and the following angle bracket from forming a trigraph, which older language
    // modes would turn into a brace.
    Import("DepositQueryRs",
           "<DepositRet><TxnID>D1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-10-01</TxnDate>" +
               Ref("DepositToAccountRef", "Checking") + "<Memo>owner</Memo><DepositTotal>90.00</DepositTotal>"
               "<CashBackInfoRet><TxnLineID>CB1</TxnLineID>" + Ref("AccountRef", "Savings") +
               "<Memo>back</Memo><Amount>10.00</Amount></CashBackInfoRet><DepositLineRet><TxnType>?\?\?</TxnType>"
               "<TxnLineID>DL1</TxnLineID>" + Ref("AccountRef", "Owner's Equity") +
               "<Amount>100.00</Amount></DepositLineRet></DepositRet>");
    Connect();
  }
  // Reads D1 through the company's collection, so the deposit comes back Clean and as a member of
  // it, unlike one made with Add.
  std::shared_ptr<Deposit> LoadedDeposit() {
    auto d = std::static_pointer_cast<Deposit>(company_->Deposits()->GetByTxnID("D1"));
    EXPECT_TRUE(d);
    return d;
  }
};

TEST_F(DepositsTest, BodiesAndReading) {
  // The arguments after the date are the cash back's account, memo and amount.
  auto d = company_->Deposits()->Add("Checking", "", platform::OleDate::FromParts(2023, 12, 1), "Savings", "back",
                                     Currency::FromInt(20));
  d->Lines().Add("", "", "Owner's Equity", Currency::FromInt(100));
  // A payment line sends its payment alone, whatever else it holds.
  auto pay = d->Lines().Add("RP1", "", "Owner's Equity", Currency::FromInt(7), "1001", "", "", "memo", "Check");
  // The second argument names the payment line within the transaction. An invoice needs it, since
  // IN1 alone would not tell IL2 from IL3.
  d->Lines().Add("IN1", "IL2");
  // An account line without an amount: the expected body has its empty Memo and CheckNumber but no
  // Amount element at all.
  d->Lines().Add("", "", "Owner's Equity");
  std::string add = testing::Body(*d);
  // The whole body is compared as one string because the order of the elements counts as well as
  // their values. Empty memos are sent as empty elements, and the apostrophe goes out escaped.
  EXPECT_TRUE(Has(add, "<DepositAdd><TxnDate>2023-12-01</TxnDate><DepositToAccountRef><FullName>Checking</FullName>"
                       "</DepositToAccountRef><Memo></Memo><CashBackInfoAdd><AccountRef><FullName>Savings</FullName>"
                       "</AccountRef><Memo>back</Memo><Amount>20.00</Amount></CashBackInfoAdd><DepositLineAdd>"
                       "<AccountRef><FullName>Owner&apos;s Equity</FullName></AccountRef><Memo></Memo><CheckNumber>"
                       "</CheckNumber><Amount>100.00</Amount></DepositLineAdd><DepositLineAdd><PaymentTxnID>RP1"
                       "</PaymentTxnID></DepositLineAdd><DepositLineAdd><PaymentTxnID>IN1</PaymentTxnID>"
                       "<PaymentTxnLineID>IL2</PaymentTxnLineID></DepositLineAdd><DepositLineAdd><AccountRef>"
                       "<FullName>Owner&apos;s Equity</FullName></AccountRef><Memo></Memo><CheckNumber></CheckNumber>"
                       "</DepositLineAdd></DepositAdd>"))
      << add;
  // Total is the lines' sum; the cash back is never taken off.
  EXPECT_EQ(d->Total(), Currency::FromInt(107));
  // Total was 107, from 100 and the payment line's 7; with 50 in place of the 7 it becomes 150.
  pay->SetAmount(Currency::FromInt(50));
  EXPECT_EQ(d->Total(), Currency::FromInt(150));
  // The text let changes the line's amount to 12.50, but Total is expected to stay at the 150 that
  // SetAmount left.
  pay->SetAmountAsString("12.5");
  EXPECT_EQ(pay->AmountAsString(), "12.50");
  EXPECT_EQ(d->Total(), Currency::FromInt(150));
  // No cash back without an amount; a zero date is "None".
  auto plain = company_->Deposits()->Add("Checking", "", {}, "Savings", "back");
  plain->SetTxnDate(platform::OleDate());
  std::string text = testing::Body(*plain);
  EXPECT_FALSE(Has(text, "CashBackInfoAdd")) << text;
  EXPECT_TRUE(Has(text, "<TxnDate>None</TxnDate>")) << text;
  EXPECT_EQ(testing::Echo(*plain).find("<DepositRet></DepositRet>") != std::string::npos, true);
  // With true the helper asks for the Mod body. A deposit has none, so the request raises instead
  // of returning text.
  EXPECT_EQ(Thrown([&] { testing::Body(*plain, true); }).Number, err::kInternal);

  // Read: QuickBooks' total, the cash back, a line of no known type.
  auto loaded = LoadedDeposit();
  // The value is the DepositTotal that was read, not the 100 its single line would add up to.
  EXPECT_EQ(loaded->Total(), Currency::FromInt(90));
  EXPECT_EQ(loaded->CashBackAccount(), "Savings");
  EXPECT_EQ(loaded->CashBackTotal(), Currency::FromInt(10));
  ASSERT_EQ(loaded->Lines().Count(), 1u);
  // The unknown type text reads as 0 and does not keep the line from loading.
  EXPECT_EQ(loaded->Lines().Item(1)->TxnType(), 0);
  EXPECT_EQ(loaded->CollectionKey(), "D1");
}

TEST_F(DepositsTest, TheLetsOfAReadDeposit) {
  auto d = LoadedDeposit();
  // The error's Source names the object that refused, so the deposit, its line collection and a
  // single line are each checked for their own name.
  auto refused = Thrown([&] { d->SetMemo("x"); });
  EXPECT_EQ(refused.Number, err::kFieldCannotBeModified);
  EXPECT_EQ(refused.Source, "Deposit");
  // The name is looked up before the refusal: an unknown account raises the invalid account error
  // even on a read deposit, and only a known one gets as far as the error for a field that cannot
  // be modified.
  EXPECT_EQ(Thrown([&] { d->SetDepositToAccount("Nowhere"); }).Number, err::kInvalidTxnAccount);
  EXPECT_EQ(Thrown([&] { d->SetDepositToAccount("Savings"); }).Number, err::kFieldCannotBeModified);
  // Unlike the lets above, these two raise nothing. The account stays Checking and the deposit
  // stays Clean, so a later commit has nothing to send for it.
  d->SetDepositToAccount("");
  d->SetCashBackTotal(Currency::FromInt(3));
  EXPECT_EQ(d->DepositToAccount(), "Checking");
  EXPECT_EQ(d->ObjectState(), voObjectStateClean);
  auto lines = Thrown([&] { d->Lines().Add("RP1"); });
  EXPECT_EQ(lines.Number, err::kFieldCannotBeModified);
  EXPECT_EQ(lines.Source, "DepositLines");
  auto line = d->Lines().Item(1);
  EXPECT_EQ(Thrown([&] { line->SetMemo("x"); }).Source, "DepositLine");
  line->SetAmount(line->Amount());  // the same amount changes nothing
  line->SetTxnId("RP1");            // the payment's names stay settable
  // The lines' own refusals on a new deposit.
  auto fresh = company_->Deposits()->Add("Checking");
  // Either refusal comes out of Add itself, and the count of 0 afterwards shows that no
  // half-filled line stays behind.
  EXPECT_EQ(Thrown([&] { fresh->Lines().Add("", "", "Orders"); }).Number, err::kNonPostingAccount);
  EXPECT_EQ(Thrown([&] { fresh->Lines().Add("", "", "Checking", {}, "", "", "", "", "Barter"); }).Number,
            err::kInvalidPaymentMethod);
  EXPECT_EQ(fresh->Lines().Count(), 0u);
}

TEST_F(DepositsTest, Validate) {
  // An error of 0 means that Validate passes, and field is then not checked. The lines value is
  // the count after Validate, which may itself remove lines.
  struct Case {
    const char* name;
    std::function<void(Deposit&)> build;
    ErrNum error;
    std::string field;
    std::size_t lines;
  };
  const Case cases[] = {
      // Payment lines carry no amount of their own and are never dropped.
      {"payment lines only", [](Deposit& d) { d.Lines().Add("RP1"); d.Lines().Add("IN1", "IL2"); }, 0, "", 2},
      {"trailing zero account lines go",
       [](Deposit& d) {
         // The line with 5 stays and the empty one after it is removed, so two lines become one.
         d.Lines().Add("", "", "Owner's Equity", Currency::FromInt(5));
         d.Lines().Add("", "", "Owner's Equity");
       },
       0, "", 1},
      {"neither payment nor account",
       [](Deposit& d) {
         // The bad line is the second, and the deposit's error names it by position, hence the
         // field "2". It has no account, so it is not dropped as a trailing zero line and both
         // lines remain.
         d.Lines().Add("RP1");
         d.Lines().Add();
       },
       err::kValidateFailed, "2", 2},
      {"nothing left", [](Deposit& d) { d.Lines().Add("", "", "Owner's Equity"); }, err::kNoLines, "DepositLines", 0},
  };
  for (const auto& c : cases) {
    // Adds the case's name to each failure message, since all cases share the same expectations.
    SCOPED_TRACE(c.name);
    auto d = company_->Deposits()->Add("Checking");
    c.build(*d);
    EXPECT_EQ(d->Validate(), c.error == 0);
    EXPECT_EQ(FirstError(*d->Errors()), c.error);
    if (c.error) {
      EXPECT_EQ(FirstField(*d->Errors()), c.field);
    }
    EXPECT_EQ(d->Lines().Count(), c.lines);
  }
  auto d = company_->Deposits()->Add("Checking");
  d->Lines().Add();
  // The result is ignored because the deposit only reports that a line failed; the precise reason
  // is in the line's own Errors, checked next.
  d->Validate();
  EXPECT_EQ(FirstError(*d->Lines().Item(1)->Errors()), err::kDepositLineNeedsTxnOrAccount);
  EXPECT_TRUE(LoadedDeposit()->Validate());
}

// A deposit of an undeposited payment through the global object: sent,
// stored, and the payment has left the funds; a read deposit sends nothing.
TEST_F(DepositsTest, CommitTakesThePaymentOutOfTheFunds) {
  auto funds = PavimoGlobals::UndepositedFunds();
  // One payment, one receipt and two invoice lines.
  ASSERT_EQ(funds->GetAll(false), 4);
  auto deposits = PavimoGlobals::Deposits();
  // Called only for its effect: the collection now holds a Clean deposit too, so the commit below
  // can show that it sends no Mod for it.
  LoadedDeposit();
  // An empty account is the company's default bank account.
  auto d = deposits->Add("", "banked");
  EXPECT_EQ(d->DepositToAccount(), "Checking");
  d->Lines().Add("RP1");
  d->Lines().Add("IN1", "IL3");
  // The ID a new deposit carries until QuickBooks assigns one. After the commit TxnId and
  // CollectionKey are the assigned ID, yet the old key still finds the deposit, so a caller who
  // kept it is not cut off.
  const std::string key = d->TxnId();
  std::string log = Sent([&] { EXPECT_EQ(deposits->Commit(), 0); });
  EXPECT_EQ(Occurrences(log, "<DepositAddRq requestID = "), 1u) << log;
  EXPECT_FALSE(Has(log, "DepositModRq")) << log;
  EXPECT_NE(d->TxnId(), key);
  EXPECT_EQ(d->CollectionKey(), d->TxnId());
  EXPECT_EQ(deposits->Item(Variant(key)), d);
  // Neither line was given an amount; 55 is RP1's 50 plus the 5 of IL3.
  EXPECT_EQ(d->Total(), Currency::FromInt(55));
  std::string dump = QbSim::Dump(path_, "Deposit");
  EXPECT_TRUE(Has(dump, "<Memo>banked</Memo>")) << dump;
  // SR1 and IL2 are left. Only the invoice line that was deposited goes, and the other fund of IN1
  // stays.
  ASSERT_EQ(funds->GetAll(false), 2);
  EXPECT_FALSE(funds->ItemExists(Variant("RP1")));
  EXPECT_EQ(funds->Item(Variant("IN1"))->TxnLineId(), "IL2");

  // A refused deposit keeps QuickBooks' message whole.
  auto again = deposits->Add("Checking");
  again->Lines().Add("", "", "Owner's Equity", Currency::FromInt(1));
  // With ErrorMode off the refusal is read from Errors after the commit returns. It is switched
  // back on at once so that later steps run under the usual setting.
  SessionState::Current().ErrorMode = false;
  StatusAtNextRequest(3180, "There was an error when saving. QuickBooks error message: no.");
  deposits->Commit(again);
  SessionState::Current().ErrorMode = true;
  EXPECT_EQ(again->Errors()->Item(std::size_t(1))->Description(),
            "There was an error when saving. QuickBooks error message: no.");
  // Made with Create and not with the collection's Add, so it is no member. Committing it puts the
  // error into the collection's Errors, under the field "Deposit".
  auto stranger = Deposit::Create();
  stranger->Lines().Add("RP1");
  SessionState::Current().ErrorMode = false;
  deposits->Commit(stranger);
  SessionState::Current().ErrorMode = true;
  EXPECT_EQ(FirstField(*deposits->Errors()), "Deposit");
}

TEST_F(DepositsTest, Queries) {
  auto deposits = company_->Deposits();
  std::string log = Sent([&] {
    // The expected text also fixes the place of PaidStatus: after the date range and before
    // IncludeLineItems.
    deposits->GetByDateSpan(platform::OleDate::FromParts(2023, 1, 1), {}, false, true, 0, 3);
  });
  EXPECT_TRUE(Has(log, "</TxnDateRangeFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>")) << log;
  log = Sent([&] { EXPECT_EQ(deposits->GetAll(), 1); });
  EXPECT_FALSE(Has(log, "PaidStatus")) << log;
  // Three IDs travel in one request. D2 and D3 do not exist, so the collection ends with D1 alone
  // and a count of 1.
  log = Sent([&] { deposits->GetMultiple({"D1", "D2", "D3"}); });
  EXPECT_TRUE(Has(log, "<DepositQueryRq><TxnID>D1</TxnID><TxnID>D2</TxnID><TxnID>D3</TxnID><IncludeLineItems>"))
      << log;
  EXPECT_EQ(deposits->Count(), 1);
  auto target = Variant(std::shared_ptr<platform::Object>(deposits));
  // The same query through late binding, with positional arguments; the count comes back as a
  // Variant.
  EXPECT_EQ(platform::CallByName(target, "GetAll", platform::DispatchArgs({Variant(true), Variant(0), Variant("")}))
                .ToLong(),
            1);
}

// Every fund, the second payment line of the invoice without a key; the
// sources looked up in order, each once, for their method and number.
TEST_F(DepositsTest, TheFundsAndTheirSources) {
  auto funds = UndepositedFunds::Create();
  std::string log = Sent([&] { EXPECT_EQ(funds->GetAll(true), 4); });
  // Gives the position of a request's first appearance in the log, so a smaller value means it was
  // sent earlier.
  const auto rq = [&](const char* name) { return log.find(std::string("<") + name); };
  EXPECT_EQ(Occurrences(log, "<ReceivePaymentToDepositQueryRq></ReceivePaymentToDepositQueryRq>"), 1u) << log;
  EXPECT_LT(rq("ReceivePaymentToDepositQueryRq"), rq("ReceivePaymentQueryRq><TxnID>RP1</TxnID>"));
  EXPECT_LT(rq("ReceivePaymentQueryRq><TxnID>RP1</TxnID>"), rq("SalesReceiptQueryRq"));
  EXPECT_LT(rq("SalesReceiptQueryRq"), rq("InvoiceQueryRq"));
  // Only the invoice lookup asks for line items, because the method hangs on the payment line's
  // item. IN1 is named once although two funds belong to it.
  EXPECT_TRUE(Has(log, "<InvoiceQueryRq><TxnID>IN1</TxnID><IncludeLineItems>true</IncludeLineItems>")) << log;
  auto payment = funds->Item(Variant("RP1"));
  EXPECT_EQ(payment->PaymentMethod(), "Check");
  EXPECT_EQ(payment->RefNumber(), "PAY-1");
  auto receipt = funds->Item(Variant("SR1"));
  EXPECT_EQ(receipt->PaymentMethod(), "Cash");
  EXPECT_EQ(receipt->RefNumber(), "SR-1");
  EXPECT_EQ(receipt->TxnType(), qbTxnSalesReceipt);
  ASSERT_EQ(funds->Count(), 4);
  auto first = funds->Item(Variant("IN1"));
  // Fetched by position, since the key IN1 leads to the first of the two funds.
  auto second = funds->Item(Variant(4));
  EXPECT_EQ(first->TxnLineId(), "IL2");
  EXPECT_EQ(second->TxnLineId(), "IL3");
  EXPECT_EQ(second->TxnId(), "IN1");
  for (const auto& f : {first, second}) {
    // Each fund finds its own line by TxnLineID, IL2 or IL3, and both lines use the payment item
    // whose method is Visa.
    EXPECT_EQ(f->PaymentMethod(), "Visa");
    EXPECT_EQ(f->RefNumber(), "INV-1");
  }
  EXPECT_EQ(first->Amount(), Currency::FromInt(20));
  EXPECT_TRUE(first->Validate());
  EXPECT_EQ(first->ObjectType(), voObjectTypeUndepositedFund);
  // The Source carries ReceivePayment and not UndepositedFund, because the fund's schema is built
  // with that class name.
  EXPECT_EQ(Thrown([&] { testing::Body(*first, true); }).Source, "Pavimo: ReceivePayment");
  // Funds are only read: the company's collection is no master and has no
  // commit.
  EXPECT_FALSE(company_->UndepositedFunds()->IsMaster());
  auto byName = Variant(std::shared_ptr<platform::Object>(funds));
  // The collection is query only, so Commit by name is answered like a member that does not exist.
  EXPECT_EQ(Thrown([&] { platform::CallByName(byName, "Commit", platform::DispatchArgs()); }).Number,
            platform::vb::kObjectDoesntSupport);
  // Without IncludeTxns nothing is looked up.
  log = Sent([&] { funds->GetAll(false); });
  EXPECT_FALSE(Has(log, "SalesReceiptQueryRq")) << log;
  // The new fill replaced the members, so the Cash that the earlier lookup had set is gone.
  EXPECT_EQ(funds->Item(Variant("SR1"))->PaymentMethod(), "");
}

// The three tables by name as the loader calls them; into the database the
// funds go in one request, whatever an earlier fill left.
TEST_F(DepositsTest, TheTablesByName) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto funds = company_->UndepositedFunds();
  // Fills the members first, so the call into the database below has funds at hand whose sources
  // it must not look up.
  ASSERT_EQ(funds->GetAll(false), 4);
  auto target = Variant(std::shared_ptr<platform::Object>(funds));
  std::string log = Sent([&] {
    // IncludeTxns is true on purpose: with a path given it must still cause no lookups. The
    // argument name is in lower case, which has to match sMDBPath all the same.
    platform::CallByName(target, "GetAll", platform::DispatchArgs({Variant(true)}, {{"smdbpath", Variant(db)}}));
  });
  EXPECT_EQ(Occurrences(log, "<ReceivePaymentToDepositQueryRq>"), 1u) << log;
  EXPECT_FALSE(Has(log, "<SalesReceiptQueryRq>")) << log;
  EXPECT_FALSE(Has(log, "<InvoiceQueryRq>")) << log;
  auto deposits = Variant(std::shared_ptr<platform::Object>(company_->Deposits()));
  platform::CallByName(deposits, "GetByDateSpan",
                       platform::DispatchArgs({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                                   {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                                   {"smdbpath", Variant(db)}}));
  auto conn = writertest::OpenFile(db);
  // The ordering gives IN1 with IL2, IN1 with IL3, RP1 and SR1, so row 0 is the invoice's first
  // payment line and row 3 the sales receipt. The type is stored as its text, not its number.
  auto rows = writertest::Rows(*conn, "SELECT TxnID, TxnLineID, TxnType, Amount FROM receivepaymenttodeposit ORDER BY TxnID, TxnLineID", {});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "IN1");
  EXPECT_EQ(rows[0][1], "IL2");
  EXPECT_EQ(rows[3][2], "SalesReceipt");
  // D1 is dated within the span and fills three tables: one header row, one line and one cash
  // back.
  EXPECT_EQ(writertest::Count(*conn, "deposit"), 1);
  EXPECT_EQ(writertest::Count(*conn, "depositlinedetail"), 1);
  EXPECT_EQ(writertest::Count(*conn, "cashbackinfodetail"), 1);
  // A refused fund query writes nothing and keeps its status.
  writertest::Scalar(*conn, "DELETE FROM receivepaymenttodeposit", {});
  // The table was emptied just before, so the count of 0 at the end shows that the refused query
  // wrote no rows.
  StatusAtNextRequest(3260, "No permission");
  platform::CallByName(target, "GetAll", platform::DispatchArgs({Variant(true)}, {{"smdbpath", Variant(db)}}));
  EXPECT_EQ(FirstError(*funds->Errors()), 3260);
  EXPECT_EQ(writertest::Count(*conn, "receivepaymenttodeposit"), 0);
}

}  // namespace
}  // namespace Pavimo60
