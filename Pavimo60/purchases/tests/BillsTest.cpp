// Bills and item receipts on the transaction pattern, against the simulated
// QuickBooks: due dates from terms and vendors, the bodies of each type, what
// a commit sends for a bill whose lines changed or were never read, the
// re-read that finds nothing, validation, the queries' switches, and each
// type added, committed, read back and deleted through the global object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/ado/Dao.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::OleDate;
using platform::Variant;

using testing::Has;
using testing::SendDirect;
// The Add (0), Mod (1) or echo (2) of a document.
std::string Body(pvBase& o, int kind) { return kind == 2 ? testing::Echo(o) : testing::Body(o, kind == 1); }
// Each element of `order` is found, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& order) {
  // The position only moves forward, so an element listed twice must occur twice. A failed ASSERT
  // leaves just this helper; the calling test goes on with its next check.
  std::size_t at = 0;
  for (const auto& e : order) {
    auto p = text.find(e, at);
    ASSERT_NE(p, std::string::npos) << e << " (in order) in " << text;
    at = p + e.size();
  }
}
OleDate D(int y, int m, int d) { return OleDate::FromParts(y, m, d); }

// The amounts add up: 40.00 for the rent line plus 3 widgets at 20.00 make the 100.00 due, so a
// test that changes one line can work out the new total. Edit sequence 5 is the value a successful
// Mod replaces.
constexpr const char* kBill1 =
    "<BillRet><TxnID>B1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated><TimeModified>2023-11-01T10:00:00"
    "</TimeModified><EditSequence>5</EditSequence><TxnNumber>11</TxnNumber><VendorRef><ListID>V1</ListID>"
    "<FullName>Acme</FullName></VendorRef><APAccountRef><FullName>Accounts Payable</FullName></APAccountRef>"
    "<TxnDate>2023-11-01</TxnDate><DueDate>2023-12-01</DueDate><AmountDue>100.00</AmountDue>"
    "<RefNumber>INV-9</RefNumber><TermsRef><FullName>Net 30</FullName></TermsRef><Memo>as read</Memo>"
    "<IsPaid>false</IsPaid>"
    "<LinkedTxn><TxnID>PO1</TxnID><TxnType>PurchaseOrder</TxnType><TxnDate>2023-10-20</TxnDate>"
    "<LinkType>QUANTYPE</LinkType><Amount>60.00</Amount></LinkedTxn>"
    "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
    "<Amount>40.00</Amount><Memo>November</Memo></ExpenseLineRet>"
    "<ItemLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef><Desc>Widgets</Desc>"
    "<Quantity>3</Quantity><Cost>20.00</Cost><Amount>60.00</Amount></ItemLineRet>"
    "<OpenAmount>100.00</OpenAmount></BillRet>";

// Each test starts connected to a simulated company holding four accounts, two terms, two vendors,
// one item, the bills B1 and B2 and the item receipt R1. The expected values in the tests below
// are worked out from these records, so a change here moves them.
class BillsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Accounts Payable is the only account here of the payables type, and Rent is the wrong kind
    // that the payables let must refuse.
    Import("AccountQueryRs", testing::AccountRet("A1", "Rent", "Expense") +
                                 testing::AccountRet("A2", "Accounts Payable", "AccountsPayable") +
                                 testing::AccountRet("A3", "Checking", "Bank") +
                                 testing::AccountRet("A4", "Purchase Orders", "NonPosting"));
    // Net 30 falls due after 30 days and gives 2% off within 10 days. Tenth falls due on the 10th,
    // or on the 10th of the next month when the bill is dated within 5 days of it or later.
    Import("TermsQueryRs",
           "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
           "<IsActive>true</IsActive><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
           "<DiscountPct>2.0</DiscountPct></StandardTermsRet>"
           "<DateDrivenTermsRet><ListID>T2</ListID><EditSequence>1</EditSequence><Name>Tenth</Name>"
           "<IsActive>true</IsActive><DayOfMonthDue>10</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
           "</DateDrivenTermsRet>");
    // Acme brings terms of its own and Bolt has none; the tests use the pair to tell a vendor's
    // terms from the ones a caller gave.
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "<VendorAddress><Addr1>1 Acme Road</Addr1></VendorAddress><TermsRef><FullName>Net 30</FullName>"
           "</TermsRef></VendorRet>"
           "<VendorRet><ListID>V2</ListID><EditSequence>1</EditSequence><Name>Bolt</Name><IsActive>true"
           "</IsActive></VendorRet>");
    // The price of 20.00 is what the item lines of the tests are valued at: two widgets make
    // 40.00.
    Import("ItemNonInventoryQueryRs",
           "<ItemNonInventoryRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Widget</Name><FullName>"
           "Widget</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Widgets</Desc><Price>20.00</Price>"
           "<AccountRef><FullName>Rent</FullName></AccountRef></SalesOrPurchase></ItemNonInventoryRet>");
    // B2 is the plain counterpart of B1: one expense line, no item line and no link. Tests leave
    // it untouched to show that a change to B1 does not reach it.
    Import("BillQueryRs", std::string(kBill1) +
                              "<BillRet><TxnID>B2</TxnID><EditSequence>2</EditSequence><VendorRef><FullName>Bolt"
                              "</FullName></VendorRef><TxnDate>2023-11-03</TxnDate><DueDate>2023-11-13</DueDate>"
                              "<AmountDue>15.00</AmountDue><Memo>second</Memo><ExpenseLineRet><TxnLineID>E2"
                              "</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef><Amount>15.00</Amount>"
                              "</ExpenseLineRet><OpenAmount>15.00</OpenAmount></BillRet>");
    // The total is again the sum of the lines, 5.00 for rent and 20.00 for one widget.
    Import("ItemReceiptQueryRs",
           "<ItemReceiptRet><TxnID>R1</TxnID><TimeCreated>2023-11-04T09:00:00</TimeCreated><TimeModified>"
           "2023-11-04T09:00:00</TimeModified><EditSequence>3</EditSequence><VendorRef><FullName>Acme</FullName>"
           "</VendorRef><TxnDate>2023-11-04</TxnDate><TotalAmount>25.00</TotalAmount><RefNumber>GR-1</RefNumber>"
           "<Memo>received</Memo><ExpenseLineRet><TxnLineID>E3</TxnLineID><AccountRef><FullName>Rent</FullName>"
           "</AccountRef><Amount>5.00</Amount></ExpenseLineRet><ItemLineRet><TxnLineID>L3</TxnLineID><ItemRef>"
           "<FullName>Widget</FullName></ItemRef><Quantity>1</Quantity><Amount>20.00</Amount></ItemLineRet>"
           "</ItemReceiptRet>");
    // Connecting comes last, so the session opens on a company that already holds the records.
    Connect();
  }
  // The edition flags live in the session state and not in the fixture, so a test that switched
  // country has to put them back to US. BodiesByType also calls this between its cases.
  void TearDown() override {
    auto& s = SessionState::Current();
    s.IsNonUSEdition = s.IsUKEdition = s.IsAustralianEdition = false;
    s.Country = "US";
  }
  // Sets the version on the open session without reconnecting, so a test can cross a version gate
  // halfway through.
  void UseVersion(int major) { SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(major); }
  std::shared_ptr<Bill> Loaded(const char* ret = kBill1) { return testing::Loaded<Bill>(ret); }
};

// The due date follows TxnDate and Terms; a vendor's terms replace the ones
// Add was given; Add's own due date wins.
TEST_F(BillsTest, DueDates) {
  auto bills = company_->Bills();
  // make is a function and not a finished bill, so each bill is created inside its own trace and a
  // failure there names its case.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Bill>()> make;
    OleDate due;
    const char* terms;
  };
  // Without terms a bill falls due ten days on: 15 January gives 25 January. Net 30 gives 14
  // February. Under Tenth, 3 March is 7 days before the 10th and stays in March, 7 March is only 3
  // days before it and moves to 10 April, and 20 March is already past it and moves as well.
  const Case cases[] = {
      {"no terms", [&] { return bills->Add("Bolt", D(2024, 1, 15)); }, D(2024, 1, 25), ""},
      {"standard 30 days", [&] { return bills->Add("", D(2024, 1, 15), {}, "Net 30"); }, D(2024, 2, 14), "Net 30"},
      {"tenth from 3 March", [&] { return bills->Add("", D(2024, 3, 3), {}, "Tenth"); }, D(2024, 3, 10), "Tenth"},
      {"tenth from 7 March", [&] { return bills->Add("", D(2024, 3, 7), {}, "Tenth"); }, D(2024, 4, 10), "Tenth"},
      {"tenth from 20 March", [&] { return bills->Add("", D(2024, 3, 20), {}, "Tenth"); }, D(2024, 4, 10), "Tenth"},
      {"the vendor's terms replace Add's", [&] { return bills->Add("Acme", D(2024, 1, 15), {}, "Tenth"); },
       D(2024, 2, 14), "Net 30"},
      {"a vendor without terms keeps Add's", [&] { return bills->Add("Bolt", D(2024, 3, 3), {}, "Tenth"); },
       D(2024, 3, 10), "Tenth"},
      {"Add's due date wins", [&] { return bills->Add("Acme", D(2024, 1, 15), D(2024, 1, 31)); }, D(2024, 1, 31),
       "Net 30"},
      {"a later TxnDate moves it", [&] {
         // The due date given to Add holds only until the date changes: the let works it out
         // afresh, 1 February plus ten days, and 31 January is lost.
         auto b = bills->Add("", D(2024, 1, 15), D(2024, 1, 31));
         b->SetTxnDate(D(2024, 2, 1));
         return b;
       }, D(2024, 2, 11), ""},
      {"undated: today and ten days on", [&] { return bills->Add(); },
       platform::Clock::NowDate().DatePart().AddDays(10), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = c.make();
    EXPECT_EQ(b->DueDate(), c.due);
    // The terms are compared along with the date because two cases can share a due date; the name
    // shows whose terms won.
    EXPECT_EQ(b->Terms(), c.terms);
    EXPECT_EQ(b->ObjectState(), voObjectStateNew);
  }
}


// Acme's Net 30 applies through the vendor. The discount date is 15 January plus 10 days, and the
// discount is 2% of the 150 due, which is 3. Bolt leaves the second bill without terms, so both
// values stay empty although its amount is the same.
TEST_F(BillsTest, DiscountFromTheTerms) {
  auto bills = company_->Bills();
  auto b = bills->Add("Acme", D(2024, 1, 15));
  // The discount is a share of the amount due, so the line has to be there before it is read.
  b->ExpenseLines().Add("Rent", Currency::FromInt(150));
  EXPECT_EQ(b->AmountDue(), Currency::FromInt(150));
  EXPECT_EQ(b->DiscountDate(), D(2024, 1, 25));
  EXPECT_EQ(b->DiscountAmount(), Currency::FromInt(3));
  auto none = bills->Add("Bolt", D(2024, 1, 15));
  none->ExpenseLines().Add("Rent", Currency::FromInt(150));
  EXPECT_EQ(none->DiscountDate(), OleDate());
  EXPECT_EQ(none->DiscountAmount(), Currency());
}

// The lets that resolve: what each raises, and what the bill holds then.
TEST_F(BillsTest, ResolvingLets) {
  // An error of 0 means the let must not raise. value turns what the bill holds afterwards into
  // text, so one comparison covers both the accepted and the refused lets.
  struct Case {
    const char* name;
    std::function<void(Bill&)> let;
    ErrNum error;
    std::function<std::string(const Bill&)> value;
    std::string expected;
  };
  auto account = [](const Bill& b) { return b.APAccount(); };
  // Vendor and terms are read together since the vendor let can change both; "/" means that
  // neither is set.
  auto vendor = [](const Bill& b) { return b.Vendor() + "/" + b.Terms(); };
  const Case cases[] = {
      {"payables account", [](Bill& b) { b.SetAPAccount("Accounts Payable"); }, 0, account, "Accounts Payable"},
      {"an expense account", [](Bill& b) { b.SetAPAccount("Rent"); }, err::kNeedAPAccount, account, ""},
      {"no account", [](Bill& b) { b.SetAPAccount(""); }, err::kBadAccount, account, ""},
      {"a vendor with terms", [](Bill& b) { b.SetVendor("Acme"); }, 0, vendor, "Acme/Net 30"},
      {"a vendor without terms", [](Bill& b) {
         // The terms are set first, so the case shows that a vendor without terms leaves them
         // alone where Acme would have replaced them.
         b.SetTerms("Tenth");
         b.SetVendor("Bolt");
       }, 0, vendor, "Bolt/Tenth"},
      {"no vendor", [](Bill& b) { b.SetVendor(""); }, err::kVendorMissing, vendor, "/"},
      {"unknown terms", [](Bill& b) { b.SetTerms("Someday"); }, err::kTermMissing, vendor, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bill for each case, so an empty value after a refused let is not left over from an
    // earlier one.
    auto b = company_->Bills()->Add();
    ErrNum raised = 0;
    // Caught by hand and not with EXPECT_THROW, because the number and source are checked and the
    // bill is still needed afterwards to show that a refused let changed nothing.
    try {
      c.let(*b);
    } catch (const ComponentError& e) {
      raised = e.Number;
      EXPECT_EQ(e.Source, "Pavimo:Bill");
    }
    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(c.value(*b), c.expected);
  }
  // The getter has the version gate too: at qbXML 1 it throws even on a new bill whose account was
  // never set.
  UseVersion(1);
  auto b = Bill::Create();
  EXPECT_THROW(b->APAccount(), ComponentError);
}

// The Add, Mod and echo of each type: what goes, in which order, and what
// never goes (links in a Mod, tax elements of an item receipt).
TEST_F(BillsTest, BodiesByType) {
  auto& s = SessionState::Current();
  // Two links are added to show that each gets its own LinkToTxnID. Acme's Net 30 puts the due
  // date at 14 February, which the expected body relies on.
  auto newBill = [&] {
    auto b = company_->Bills()->Add("Acme", D(2024, 1, 15));
    b->SetAPAccount("Accounts Payable");
    b->LinkedTxns().Add("PO1");
    b->LinkedTxns().Add("PO2");
    b->ItemLines().Add("Widget", 2);
    b->ExpenseLines().Add("Rent", Currency::FromInt(40));
    return b;
  };
  auto newReceipt = [&] {
    auto r = company_->ItemReceipts()->Add("Acme", D(2024, 1, 15));
    r->SetAPAccount("Accounts Payable");
    r->LinkedTxns().Add("PO1");
    r->ItemLines().Add("Widget", 2);
    r->ExpenseLines().Add("Rent", Currency::FromInt(40));
    return r;
  };
  // Read through the collection, so the receipt has its TxnID and edit sequence; the added line
  // has no ID yet and must go out as -1.
  auto loadedReceipt = [&] {
    company_->ItemReceipts()->GetAll();
    auto r = company_->ItemReceipts()->Item(Variant(1));
    r->ExpenseLines().Add("Rent", Currency::FromInt(1));
    r->SetMemo(Variant("changed"));
    return r;
  };
  // The strings in order may have other elements between them. Where two tags must touch, the case
  // joins them in one string, as with the UK tax flag right after the last item line.
  struct Case {
    const char* name;
    const char* country;  // "US", "CA" or "UK"
    std::function<std::shared_ptr<pvBase>()> make;
    int kind;  // 0 Add, 1 Mod, 2 echo
    std::vector<std::string> order;
    std::vector<std::string> absent;
  };
  // Across the cases expense lines come before item lines, whatever order they were added in.
  // RefNumber is absent from the Adds because no number was given, and from the bill's Mod because
  // its number was read and not set.
  const Case cases[] = {
      {"bill add", "US", newBill, 0,
       {"<VendorRef><FullName>Acme</FullName></VendorRef>", "<APAccountRef>",
        "<TxnDate>2024-01-15</TxnDate>", "<DueDate>2024-02-14</DueDate>", "<TermsRef>", "<Memo></Memo>",
        "<LinkToTxnID>PO1</LinkToTxnID>", "<LinkToTxnID>PO2</LinkToTxnID>", "<ExpenseLineAdd>", "<ItemLineAdd>"},
       {"<RefNumber>", "IsTaxIncluded", "SalesTaxCodeRef", "Tax1Total"}},
      {"bill add in Canada", "CA", newBill, 0,
       {"<IsTaxIncluded>0</IsTaxIncluded>", "<LinkToTxnID>PO1</LinkToTxnID>", "<ExpenseLineAdd>", "<ItemLineAdd>"},
       {"AmountIncludesVAT"}},
      {"bill add in the UK: one tax flag, at the end", "UK", newBill, 0,
       {"<ItemLineAdd>", "</ItemLineAdd><IsTaxIncluded>0</IsTaxIncluded>"}, {"<Memo></Memo><IsTaxIncluded>"}},
      {"bill mod", "US", [&] {
         // One line was read and one is new: E1 keeps its ID and the added line goes as -1. The
         // item line L1 is sent although nothing changed it, while the link to PO1 is left out.
         auto b = Loaded();
         b->SetMemo(Variant("changed"));
         b->ExpenseLines().Add("Rent", Currency::FromInt(1));
         return b;
       }, 1,
       {"<TxnID>B1</TxnID><EditSequence>5</EditSequence>", "<DueDate>2023-12-01</DueDate>", "<Memo>changed</Memo>",
        "<ExpenseLineMod><TxnLineID>E1</TxnLineID>", "<ExpenseLineMod><TxnLineID>-1</TxnLineID>",
        "<ItemLineMod><TxnLineID>L1</TxnLineID>"},
       {"LinkToTxnID", "<RefNumber>"}},
      {"bill echo", "US", [&] { return Loaded(); }, 2,
       {"<TxnID>B1</TxnID>", "<TxnNumber>11</TxnNumber>", "<VendorRef>", "<AmountDue>100.00</AmountDue>",
        "<RefNumber>INV-9</RefNumber>", "<LinkedTxn><TxnID>PO1</TxnID>", "<ExpenseLineRet>", "<ItemLineRet>",
        "<OpenAmount>100.00</OpenAmount>"},
       {"APAccountRef", "IsPaid"}},
      {"item receipt add", "CA", newReceipt, 0,
       {"<VendorRef>", "<APAccountRef>", "<TxnDate>2024-01-15</TxnDate>", "<Memo></Memo>",
        "<LinkToTxnID>PO1</LinkToTxnID>", "<ExpenseLineAdd>", "<ItemLineAdd>"},
       {"DueDate", "<RefNumber>", "IsTaxIncluded", "SalesTaxCodeRef", "Tax1Total"}},
      {"item receipt mod", "US", loadedReceipt, 1,
       {"<TxnID>R1</TxnID><EditSequence>3</EditSequence>", "<Memo>changed</Memo>",
        "<ExpenseLineMod><TxnLineID>E3</TxnLineID>", "<ExpenseLineMod><TxnLineID>-1</TxnLineID>",
        "<ItemLineMod><TxnLineID>L3</TxnLineID>"},
       {"LinkToTxnID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is made while the session is still US, and the country is switched only for
    // writing the body. A difference between the cases therefore comes from the body writer.
    auto doc = c.make();
    const std::string country = c.country;
    s.Country = country;
    // Canada and the UK both count as non-US; only the UK sets its own flag as well.
    s.IsNonUSEdition = country != "US";
    s.IsUKEdition = country == "UK";
    std::string body = Body(*doc, c.kind);
    // The flags go back before anything is checked, so the next case builds its document under US
    // settings whatever this one finds.
    TearDown();
    ExpectInOrder(body, c.order);
    for (const auto& a : c.absent) EXPECT_FALSE(Has(body, a)) << a << " in " << body;
  }
  // An item receipt echoes nothing.
  EXPECT_TRUE(Has(Body(*newReceipt(), 2), "<ItemReceiptRet></ItemReceiptRet>"));
}


// A Clean bill whose expense line changed goes out as a Mod (the bill itself
// still reports Clean); the untouched bill beside it sends nothing.
TEST_F(BillsTest, ACleanBillWithAChangedExpenseLineIsSentAsAMod) {
  // Only a line is touched here. The bill's own state stays Clean, so the Mod has to come from the
  // collection noticing the changed lines at commit.
  auto bills = company_->Bills();
  ASSERT_EQ(bills->GetAll(), 2);
  auto changed = bills->Item(Variant(1));
  auto untouched = bills->Item(Variant(2));
  // The index is tied to B1 first, because the amounts below hold for that bill only.
  ASSERT_EQ(changed->TxnId(), "B1");
  changed->ExpenseLines().Item(1)->SetAmount(Currency::FromInt(55));
  EXPECT_EQ(changed->ObjectState(), voObjectStateClean);
  // The amount due follows the lines, 55 for rent plus 60 for the widgets. The open amount is a
  // figure read from QuickBooks and keeps its 100 until the bill is read again.
  EXPECT_EQ(changed->AmountDue(), Currency::FromInt(115));
  EXPECT_EQ(changed->OpenAmount(), Currency::FromInt(100));
  EXPECT_EQ(bills->Commit(), 0);
  // A new edit sequence shows that QuickBooks accepted a Mod; B2 keeping its 2 shows that none was
  // sent for it.
  EXPECT_NE(changed->EditSequence(), "5");
  EXPECT_EQ(untouched->EditSequence(), "2");
  EXPECT_TRUE(Has(QbSim::Dump(path_, "Bill"), "<Amount>55.00</Amount>"));
}

// Read without lines: an untouched bill sends nothing and asks for nothing;
// a changed one goes as a Mod without lines, which QuickBooks keeps.
TEST_F(BillsTest, ABillReadWithoutLinesIsCommittedWithoutReadingThem) {
  auto bills = company_->Bills();
  // The false asks for the bills without their lines, which is what leaves LinesNotLoaded set.
  ASSERT_EQ(bills->GetAll(false), 2);
  auto b = bills->Item(Variant(1));
  ASSERT_TRUE(b->LinesNotLoaded());
  // With the next request set to fail, a commit that still returns 0 shows that no request was
  // made.
  FailNextRequest();
  EXPECT_EQ(bills->Commit(), 0);
  EXPECT_TRUE(b->LinesNotLoaded());
  // The planned fault was never used up, so it is cleared here; otherwise it would hit the Mod
  // that follows.
  QbSim::SetFaultPlan(path_, {});
  b->SetMemo(Variant("edited"));
  EXPECT_EQ(bills->Commit(), 0);
  // The answer to the Mod carries the lines.
  EXPECT_EQ(b->ExpenseLines().Count(), 1u);
  // The check reads the company file and not the bill in memory, so finding E1 shows that a Mod
  // without lines did not erase the stored ones.
  const std::string dump = QbSim::Dump(path_, "Bill");
  EXPECT_TRUE(Has(dump, "<Memo>edited</Memo>"));
  EXPECT_TRUE(Has(dump, "<TxnLineID>E1</TxnLineID>"));
}

// The lazy re-read that finds no record leaves the bill as it was, the
// status in the master's Errors; reading a bill with lines again works where
// its lines may not change (qbXML 2.0).
TEST_F(BillsTest, ReReadsAndReloads) {
  auto bills = company_->Bills();
  ASSERT_EQ(bills->GetAll(false), 2);
  auto gone = bills->Item(Variant(1));
  gone->SetMemo(Variant("edited"));
  // A separate collection does the deleting, so the company's own collection still holds the bill
  // and knows nothing of its removal.
  Bills::Create()->Delete("B1", false);
  // This first use of the lines triggers the re-read. It finds nothing, gives an empty collection
  // and does not throw.
  EXPECT_EQ(gone->ExpenseLines().Count(), 0u);
  ASSERT_EQ(bills->Errors()->Count(), 1);
  EXPECT_EQ(bills->Errors()->Item(std::size_t(1))->Number(), 500);
  // The unsaved memo and the Dirty state survive the failed read.
  EXPECT_EQ(gone->Memo(), "edited");
  EXPECT_EQ(gone->ObjectState(), voObjectStateDirty);
  auto second = bills->Item(Variant(2));
  ASSERT_EQ(second->ExpenseLines().Count(), 1u);
  EXPECT_EQ(second->ExpenseLines().Item(1)->TxnLineId(), "E2");
  // The successful read of B2 has cleared the status left by the failed one, so Errors tells of
  // the latest read only.
  EXPECT_EQ(bills->Errors()->Count(), 0);
  // An answer that finds no record with a success status tells it as well.
  ASSERT_EQ(bills->GetAll(false), 1);
  // Only B2 is left in the file. It has no item lines in any case, so the status 1 in Errors is
  // what shows that the empty answer was noticed.
  StatusAtNextRequest(1, "A query request did not find a matching object in QuickBooks");
  EXPECT_EQ(bills->Item(Variant(1))->ItemLines().Count(), 0u);
  ASSERT_EQ(bills->Errors()->Count(), 1);
  EXPECT_EQ(bills->Errors()->Item(std::size_t(1))->Number(), 1);

  // Version 2 is where the lines of a bill may not be changed. Filling them from a response must
  // not count as such a change.
  UseVersion(2);
  auto b = Loaded();
  pugi::xml_document d;
  d.load_string(kBill1);
  // The same record is loaded into the bill a second time. The counts of 1 below show that lines
  // and links are replaced and not added to.
  EXPECT_NO_THROW(b->LoadFromDom(d.document_element()));
  EXPECT_EQ(b->ExpenseLines().Count(), 1u);
  EXPECT_EQ(b->ItemLines().Count(), 1u);
  EXPECT_EQ(b->LinkedTxns().Count(), 1u);
}

// A custom-field value QuickBooks sends with a bill is kept aside: read
// without an error, never committed with the bill's application fields.
TEST_F(BillsTest, ACustomFieldValueOfABillIsKeptAside) {
  std::string ret = kBill1;
  // The element goes in just before the closing tag, so the bill differs from kBill1 by this value
  // alone. Owner ID 0 is the one QuickBooks uses for its own custom fields.
  ret.insert(ret.find("</BillRet>"),
             "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE"
             "</DataExtType><DataExtValue>Blue</DataExtValue></DataExtRet>");
  auto b = Loaded(ret.c_str());
  EXPECT_EQ(b->Errors()->Count(), 0);
  EXPECT_EQ(b->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Blue");
  // The value is changed first, so there is something that could be sent. The armed fault then
  // turns any request into a failure, and the result 0 shows that none went out.
  b->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Red"));
  FailNextRequest();
  EXPECT_EQ(b->SaveDataExtensions(b->TxnId()), 0);
}

// Validation of a New bill: the vendor, the lines it keeps and drops, and
// links standing in for lines.
TEST_F(BillsTest, Validate) {
  // An empty errors list means that the bill must pass. noLinesField is the text expected in the
  // kNoLines error, the number of expense lines walked before the blank ones were dropped.
  struct Case {
    const char* name;
    std::function<void(Bill&)> fill;
    std::vector<ErrNum> errors;
    std::size_t itemLines, expenseLines;
    const char* noLinesField = nullptr;
  };
  const Case cases[] = {
      {"links only", [](Bill& b) {
         b.SetVendor("Bolt");
         // One link and no lines: the link alone keeps kNoLines away.
         b.LinkedTxns().Add("PO1");
       }, {}, 0, 0},
      {"nothing at all", [](Bill& b) { b.SetVendor("Bolt"); }, {err::kNoLines}, 0, 0, "0"},
      {"no vendor", [](Bill& b) { b.ExpenseLines().Add("Rent", Currency::FromInt(5)); }, {err::kVendorRequired}, 0, 1},
      {"a trailing description-only item line goes", [](Bill& b) {
         b.SetVendor("Bolt");
         b.ItemLines().Add("Widget", 1);
         // The second item line has neither an item nor a link, so it is cut from the end and one
         // line remains.
         b.ItemLines().Add("", 0, "just words");
       }, {}, 1, 0},
      {"an item line with a link stays", [](Bill& b) {
         b.SetVendor("Bolt");
         b.ItemLines().Add("", 0, "received");
         // The same kind of line as in the case before, but the link makes it count as used.
         b.ItemLines().Item(1)->SetLinkedTxnId("PO1");
       }, {}, 1, 0},
      {"trailing expense lines without an account go", [](Bill& b) {
         b.SetVendor("Bolt");
         b.ExpenseLines().Add("Rent", Currency::FromInt(5));
         b.ExpenseLines().Add("", {}, "no account");
         b.ExpenseLines().Add("", {}, "none either");
       }, {}, 0, 1},
      {"only empty expense lines", [](Bill& b) {
         b.SetVendor("Bolt");
         // Both lines are walked and both are dropped, so the error comes with the field "2",
         // where the bill without any lines gives "0".
         b.ExpenseLines().Add("", {}, "no account");
         b.ExpenseLines().Add("", {}, "none either");
       }, {err::kNoLines}, 0, 0, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bill from Add is New. A Clean one would leave the check at once and pass with no lines at
    // all.
    auto b = company_->Bills()->Add();
    c.fill(*b);
    EXPECT_EQ(b->Validate(), c.errors.empty());
    std::vector<ErrNum> got;
    for (std::size_t i = 1; i <= std::size_t(b->Errors()->Count()); ++i) {
      got.push_back(b->Errors()->Item(i)->Number());
      if (got.back() == err::kNoLines) {
        EXPECT_EQ(b->Errors()->Item(i)->Field(), c.noLinesField);
      }
    }
    // The whole list is compared, so an extra error fails the case just as a missing one does.
    EXPECT_EQ(got, c.errors);
    // Counted after Validate, since the check itself removes the blank lines at the end.
    EXPECT_EQ(b->ItemLines().Count(), c.itemLines);
    EXPECT_EQ(b->ExpenseLines().Count(), c.expenseLines);
  }
}

// What the queries of each collection write: the links on every bill query
// and (mended) on the item receipts' date, name and number queries, the paid
// status on the single-account query, no MaxReturned with a name filter.
TEST_F(BillsTest, QueryRequests) {
  auto bills = company_->Bills();
  auto receipts = company_->ItemReceipts();
  bills->SetIncludeLinkedTxns(true);
  receipts->SetIncludeLinkedTxns(true);
  // Returns the request text the collection's builder holds after a query, so the tests judge what
  // was written and not what came back.
  auto text = [](TxnCollection& c) { return c.Builder().RequestText(); };
  // One string for both switches, so the links must follow the line switch directly.
  const std::string links = "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>";
  struct Case {
    const char* name;
    TxnCollection* c;
    std::function<void(TxnCollection&)> query;
    std::vector<std::string> order;
    std::vector<std::string> absent;
  };
  // The last number of the date, account and unfiltered queries picks the paid status: 2 writes
  // PaidOnly and 3 NotPaidOnly. The vendor query passes a limit of 10, yet MaxReturned must be
  // missing. The single-account query asks for no lines, so its links follow the paid status
  // directly.
  const Case cases[] = {
      {"bills by IDs", bills.get(), [](TxnCollection& c) { c.GetMultiple({"B1", "B2", "B9"}); },
       {"<TxnID>B1</TxnID><TxnID>B2</TxnID><TxnID>B9</TxnID>", links}, {"MaxReturned"}},
      {"bills by date, paid only", bills.get(),
       [](TxnCollection& c) { c.GetByDateSpan(D(2023, 1, 1), D(2024, 1, 1), false, true, 0, 2); },
       {"<TxnDateRangeFilter>", "<PaidStatus>PaidOnly</PaidStatus>", links}, {}},
      {"bills by vendors", bills.get(), [](TxnCollection& c) { c.GetByEntity({"Acme", "Bolt"}, false, true, 10); },
       {"<EntityFilter><FullName>Acme</FullName><FullName>Bolt</FullName></EntityFilter>", links}, {"MaxReturned"}},
      {"receipts by date", receipts.get(),
       [](TxnCollection& c) { c.GetByDateSpan(D(2023, 1, 1), D(2024, 1, 1), true); },
       {"<ModifiedDateRangeFilter>", links}, {"PaidStatus"}},
      {"receipts by account", receipts.get(), [](TxnCollection& c) { c.GetByAccount({"Rent"}, true); },
       {"<AccountFilter><FullNameWithChildren>Rent</FullNameWithChildren></AccountFilter>", links}, {}},
      {"receipts by number", receipts.get(), [](TxnCollection& c) { c.GetByRefNumber("GR-1", "GR-9"); },
       {"<RefNumberRangeFilter>", links}, {}},
      {"receipts by one account, not paid", receipts.get(),
       [](TxnCollection& c) { c.GetBySingleAccount("Rent", false, false, {}, 3); },
       {"</AccountFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLinkedTxns>true</IncludeLinkedTxns>"}, {}},
      {"receipts, all, paid only", receipts.get(), [](TxnCollection& c) { c.GetAll(true, 5, 2); },
       {"<MaxReturned>5</MaxReturned><PaidStatus>PaidOnly</PaidStatus>", links}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.query(*c.c);
    ExpectInOrder(text(*c.c), c.order);
    for (const auto& a : c.absent) EXPECT_FALSE(Has(text(*c.c), a)) << a;
  }
  EXPECT_EQ(bills->Count(), 2);  // the IDs query, then the others on their own
}

// Item receipts: Add from qbXML 4.0 only, before anything else; the
// insert-only date; no Commit2 and no GetMultiple by name.
TEST_F(BillsTest, ItemReceiptRules) {
  auto receipts = company_->ItemReceipts();
  // One version below the 4.0 that Add needs.
  UseVersion(3);
  EXPECT_THROW(
      {
        try {
          receipts->Add();
        } catch (const ComponentError& e) {
          // The number is checked here and the error thrown on, so that the surrounding
          // EXPECT_THROW still sees it.
          EXPECT_EQ(e.Number, err::kFeatureNotSupported);
          throw;
        }
      },
      ComponentError);
  EXPECT_THROW(ItemReceipts::Create()->Add(), ComponentError);
  // The refused Add must not leave a half-made receipt in the collection.
  EXPECT_EQ(receipts->Count(), 0);
  UseVersion(13);
  auto added = receipts->Add("Acme");
  // Without a date the receipt takes today's, with the time of day cut off.
  EXPECT_EQ(added->TxnDate(), platform::Clock::NowDate().DatePart());
  EXPECT_EQ(receipts->Count(), 1);

  // Only R1 comes back: the receipt for Acme was never committed, so the file does not hold it.
  ASSERT_EQ(receipts->GetAll(), 1);
  auto r = receipts->Item(Variant(1));
  // The date and the exchange rate are both refused on a loaded receipt, and the Clean state shows
  // that neither attempt left a trace. The memo below is an ordinary let and makes it Dirty.
  EXPECT_THROW(r->SetTxnDate(D(2024, 1, 1)), ComponentError);
  EXPECT_THROW(r->SetExchangeRate(Variant(1.5f)), ComponentError);
  EXPECT_EQ(r->ObjectState(), voObjectStateClean);
  r->SetMemo(Variant("changed"));
  EXPECT_EQ(r->ObjectState(), voObjectStateDirty);
  EXPECT_TRUE(r->Validate());

  // Called by name through the dispatch layer, because the rule concerns what callers by name can
  // reach; the C++ base collection does have a GetMultiple.
  auto target = Variant(std::shared_ptr<platform::Object>(receipts));
  for (const char* member : {"Commit2", "GetMultiple"}) {
    SCOPED_TRACE(member);
    try {
      platform::CallByName(target, member, platform::DispatchArgs({Variant(platform::VariantArray{Variant("R1")})}));
      // Reached only if the call went through; FAIL ends the test here.
      FAIL();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, platform::vb::kObjectDoesntSupport);
    }
  }
}

// Each type with an item line and an expense line, through the global
// object: added, committed, read back by a collection of its own, deleted.
TEST_F(BillsTest, EachTypeRoundTripsThroughTheGlobalObject) {
  auto bills = PavimoGlobals::Bills();
  // Compares the pointers: the global object must hand out the company's own collection and not a
  // second one.
  ASSERT_EQ(bills.get(), company_->Bills().get());
  auto b = bills->Add("Acme", D(2024, 1, 15), {}, {}, "V-100", "bill memo");
  b->SetAPAccount("Accounts Payable");
  b->ItemLines().Add("Widget", 2);
  b->ExpenseLines().Add("Rent", Currency::FromInt(40), "rent");
  // Two widgets at 20 plus 40 for rent.
  EXPECT_EQ(b->AmountDue(), Currency::FromInt(80));
  auto receipts = PavimoGlobals::ItemReceipts();
  ASSERT_EQ(receipts.get(), company_->ItemReceipts().get());
  auto r = receipts->Add("Bolt", D(2024, 1, 16), "GR-7", "receipt memo");
  r->ItemLines().Add("Widget", 1);
  r->ExpenseLines().Add("Rent", Currency::FromInt(7), "freight");
  EXPECT_EQ(bills->Commit(), 0);
  EXPECT_EQ(receipts->Commit(), 0);

  // A new collection has nothing in memory, so the bill it returns was read back from the company
  // file.
  auto billBack = std::static_pointer_cast<Bill>(Bills::Create()->GetByTxnID(b->TxnId()));
  ASSERT_TRUE(billBack);
  EXPECT_EQ(billBack->RefNumber(), "V-100");
  // No due date was passed to Add, so this is Acme's Net 30 counted from 15 January, stored and
  // read back.
  EXPECT_EQ(billBack->DueDate(), D(2024, 2, 14));
  EXPECT_EQ(billBack->AmountDue(), Currency::FromInt(80));
  ASSERT_EQ(billBack->ExpenseLines().Count(), 1u);
  EXPECT_EQ(billBack->ExpenseLines().Item(1)->Memo(), "rent");
  ASSERT_EQ(billBack->ItemLines().Count(), 1u);
  EXPECT_EQ(billBack->ItemLines().Item(1)->Item(), "Widget");
  auto receiptBack = std::static_pointer_cast<ItemReceipt>(ItemReceipts::Create()->GetByTxnID(r->TxnId()));
  ASSERT_TRUE(receiptBack);
  EXPECT_EQ(receiptBack->Memo(), "receipt memo");
  ASSERT_EQ(receiptBack->ExpenseLines().Count(), 1u);
  EXPECT_EQ(receiptBack->ExpenseLines().Item(1)->Amount(), Currency::FromInt(7));
  ASSERT_EQ(receiptBack->ItemLines().Count(), 1u);

  EXPECT_EQ(bills->Delete(b->TxnId()), 0);
  EXPECT_EQ(receipts->Delete(r->TxnId()), 0);
  // Both collections end empty because this test never loaded the records of the fixture, only
  // added its own.
  EXPECT_EQ(bills->Count(), 0);
  EXPECT_EQ(receipts->Count(), 0);
  EXPECT_FALSE(Has(QbSim::Dump(path_, "Bill"), "V-100"));
  EXPECT_FALSE(Has(QbSim::Dump(path_, "ItemReceipt"), "GR-7"));
  // Made by class name, each a collection of its own.
  auto& factory = platform::ClassFactory::Instance();
  // The cast gives null for any other class, so this checks which type the name stands for as well
  // as that it is registered.
  EXPECT_TRUE(std::dynamic_pointer_cast<Bills>(factory.Create("Pavimo60.Bills")));
  EXPECT_TRUE(std::dynamic_pointer_cast<ItemReceipts>(factory.Create("Pavimo60.ItemReceipts")));
}


// Application fields are saved only for the bills QuickBooks accepted: the
// refused Dirty bill's value stays unsaved, the untouched bill's is saved.
TEST_F(BillsTest, ApplicationFieldsOnlyForAcceptedBills) {
  const std::string guid = "{6F1A2B3C-0000-4D5E-8F90-ABCDEF012345}";
  // The Batch field is defined in the company for bills under this owner, and the same GUID is
  // registered with the connection below, before the bills are read.
  Import("DataExtDefQueryRs", "<DataExtDefRet><ListID>DEF-1</ListID><OwnerID>" + guid +
                                  "</OwnerID><DataExtName>Batch</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                  "<AssignToObject>Bill</AssignToObject></DataExtDefRet>");
  qb_->RegisterDataExtensionsGUID(guid);
  auto bills = company_->Bills();
  ASSERT_EQ(bills->GetAll(), 2);
  auto refused = bills->Item(Variant(1));
  auto untouched = bills->Item(Variant(2));
  // The memo makes the first bill Dirty, so it needs a Mod. The second bill changes only its
  // application field.
  refused->SetMemo(Variant("refused"));
  refused->AppFieldValues()->Value(Variant("Batch"))->SetValue(Variant("first batch"));
  untouched->AppFieldValues()->Value(Variant("Batch"))->SetValue(Variant("second batch"));
  // The item looked up now, so the Mod is the next request.
  EXPECT_EQ(refused->ItemLines().Item(1)->ItemType(), qbItemNonInventory);
  // Makes the simulator turn down the Mod as out of date, the answer to an edit based on an old
  // copy.
  StatusAtNextRequest(3200, "The provided edit sequence is out-of-date");
  try {
    // The commit throws because one bill was refused, yet the rest of the batch has been handled
    // by then, as the saved second value shows.
    bills->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "Bill");
  }
  // The refused bill stays Dirty and keeps its edit; the reason is found in its own Errors.
  EXPECT_EQ(refused->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(refused->Errors()->Item(std::size_t(1))->Number(), err::kQuickBooksRefused);
  const std::string dump = QbSim::Dump(path_, "Bill");
  EXPECT_TRUE(Has(dump, "second batch"));
  // The value must be missing from the file: an application field is saved only after its bill was
  // accepted.
  EXPECT_FALSE(Has(dump, "first batch"));
  EXPECT_FALSE(Has(dump, "refused"));
}

// A bill payment written in update mode brings the bill it pays up to date
// through a Bills of its own: its open amount and its link to the payment.
TEST_F(BillsTest, ABillPaymentWrittenInUpdateModeResynchronisesTheBill) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  const std::string payments =
      "<BillPaymentCheckQueryRq><IncludeLineItems>true</IncludeLineItems></BillPaymentCheckQueryRq>";
  platform::OleDate now;
  // Hands a raw answer to the database writer as BillPaymentCheck records, without going through a
  // payment collection.
  auto write = [&](const std::string& answer) {
    pugi::xml_document d;
    d.load_string(answer.c_str());
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), db, "BillPaymentCheck", now);
  };
  // Sent straight to QuickBooks, so no collection in memory learns of the payment.
  auto pay = [&](const char* bill, const char* amount) {
    SendDirect(std::string("<BillPaymentCheckAddRq><BillPaymentCheckAdd><PayeeEntityRef><FullName>Acme</FullName>"
                           "</PayeeEntityRef><TxnDate>2023-11-20</TxnDate><BankAccountRef><FullName>Checking</FullName>"
                           "</BankAccountRef><AppliedToTxnAdd><TxnID>") +
               bill + "</TxnID><PaymentAmount>" + amount +
               "</PaymentAmount></AppliedToTxnAdd></BillPaymentCheckAdd></BillPaymentCheckAddRq>");
  };
  // Both tables loaded once (an update needs a load before it).
  pay("B2", "5.00");
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  write(SendDirect(payments));
  // Loads both bills into the database, giving the later update rows to bring up to date.
  Bills::Create()->GetMultiple({"B1", "B2"}, true, db);
  auto conn = writertest::OpenFile(db);
  // The starting point: B1 is fully open, since the first payment went to B2.
  ASSERT_EQ(writertest::Scalar(*conn, "SELECT OpenAmount FROM bill WHERE TxnID = ?", {Variant("B1")}), "100");

  pay("B1", "40.00");
  // The update-mode write stands between DBInitDynamicRefresh and DBUpdateDynamicRefresh; the bill
  // rows are compared only after the second call.
  qb_->DBInitDynamicRefresh();
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  write(SendDirect(payments));
  qb_->DBUpdateDynamicRefresh();
  EXPECT_EQ(writertest::Count(*conn, "billpaymentcheck"), 2);
  // 100 less the payment of 40. The test never loads B1 again itself, so the new figure comes from
  // the refresh.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT OpenAmount FROM bill WHERE TxnID = ?", {Variant("B1")}), "60");
  // One link for each payment: B2's from the first load and B1's from the refresh.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT COUNT(*) FROM linkedtxndetail WHERE TxnType = 'BillPaymentCheck'", {}),
            "2");
  // Still two rows, so B1 was updated in place and not added a second time.
  EXPECT_EQ(writertest::Count(*conn, "bill"), 2);
}


// The item-receipt table loaded by name with a database path holds the rows
// a raw query of the same records writes (with lines and links).
TEST_F(BillsTest, ItemReceiptsByNameWriteTheRowsOfARawQuery) {
  // A second receipt that has a link, which R1 lacks; without it the comparison of the link table
  // would have no rows.
  SendDirect("<ItemReceiptAddRq><ItemReceiptAdd><VendorRef><FullName>Bolt</FullName></VendorRef>"
             "<TxnDate>2023-11-05</TxnDate><LinkToTxnID>B2</LinkToTxnID><ExpenseLineAdd><AccountRef><FullName>Rent"
             "</FullName></AccountRef><Amount>3.00</Amount></ExpenseLineAdd></ItemReceiptAdd></ItemReceiptAddRq>");
  const std::string byName = (platform::testing::TestDir() / "byname.mdb").string();
  const std::string raw = (platform::testing::TestDir() / "raw.mdb").string();
  writertest::CreateSyncFile(byName);
  writertest::CreateSyncFile(raw);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto target = Variant(std::shared_ptr<platform::Object>(ItemReceipts::Create()));
  platform::CallByName(target, "IncludeLinkedTxns", platform::DispatchArgs({Variant(true)}));
  // The path is passed as a named argument on its own, so the arguments before it keep their
  // defaults.
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(byName)}}));
  pugi::xml_document d;
  d.load_string(SendDirect("<ItemReceiptQueryRq><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
                           "</IncludeLinkedTxns></ItemReceiptQueryRq>")
                    .c_str());
  platform::OleDate now;
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), raw, "ItemReceipt", now);
  // The loader's positional call by date writes the same receipts.
  const std::string dated = (platform::testing::TestDir() / "dated.mdb").string();
  writertest::CreateSyncFile(dated);
  // Here the path is the seventh positional argument, so the order of the parameters is part of
  // what is tested.
  platform::CallByName(target, "GetByDateSpan",
                       platform::DispatchArgs({Variant(D(2000, 1, 1)), Variant(D(2100, 1, 1)), Variant(true),
                                               Variant(true), Variant(0), Variant(1), Variant(dated)}));
  EXPECT_EQ(writertest::Count(*writertest::OpenFile(dated), "itemreceipt"), 2);
  auto a = writertest::OpenFile(byName), b = writertest::OpenFile(raw);
  EXPECT_EQ(writertest::Count(*a, "itemreceipt"), 2);
  long detail = 0;
  for (const auto& t : a->TableNames()) {
    if (platform::IEquals(t, "history") || platform::IEquals(t, "error_table")) continue;
    SCOPED_TRACE(t);
    // SQL promises no row order by itself, so both sides are sorted by their first two columns
    // before they are compared.
    const std::string all = "SELECT * FROM [" + t + "] ORDER BY 1, 2";
    EXPECT_EQ(writertest::Rows(*a, all), writertest::Rows(*b, all));
    // Two empty tables would compare equal, so the detail rows are counted to show that there was
    // something to compare.
    if (t != "itemreceipt") detail += writertest::Count(*a, t);
  }
  EXPECT_GE(detail, 4);  // two expense lines, an item line, a link
}


// On a Canadian company file a bill keeps its GST and PST totals: sent after
// the lines, stored, read back, and written into a Canadian sync database.
TEST(CanadianBills, TheTaxTotalsAreKept) {
  // This test has no fixture, so it sets the clock itself, to 14 November 2023 UTC, and creates
  // and fills its own company file.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string path = (platform::testing::TestDir() / "canada.qbw").string();
  QbSim::HostInfo host;
  // The country of the company file is what makes the session non-US once connected, which is
  // asserted below before any tax total is used.
  host.country = "CA";
  QbSim::CreateCompany(path, host, "Kelvaro Canada");
  QbSim::ImportResponse(path, testing::Response("VendorQueryRs",
                                                "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence>"
                                                "<Name>Bolt</Name><IsActive>true</IsActive></VendorRet>"));
  QbSim::ImportResponse(path, testing::Response("AccountQueryRs",
                                                "<AccountRet><ListID>A1</ListID><EditSequence>1</EditSequence>"
                                                "<Name>Rent</Name><FullName>Rent</FullName><IsActive>true"
                                                "</IsActive><Sublevel>0</Sublevel><AccountType>Expense"
                                                "</AccountType></AccountRet>"));
  auto qb = QBConnection::Create();
  qb->Connect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare, path);
  ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  auto bills = PavimoGlobals::Bills();
  auto b = bills->Add("Bolt", D(2024, 1, 15));
  b->ExpenseLines().Add("Rent", Currency::FromInt(100));
  b->SetTax1TotalTotal(Currency::FromInt(5));
  // A Currency holds ten-thousandths, so the raw 70000 is 7.0, the second figure in the database
  // check below.
  b->SetTax2TotalTotal(Currency::FromRaw(70000));
  EXPECT_EQ(bills->Commit(), 0);
  auto back = std::static_pointer_cast<Bill>(Bills::Create()->GetByTxnID(b->TxnId()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Tax1Total(), Currency::FromInt(5));
  EXPECT_EQ(back->Tax2Total(), Currency::FromRaw(70000));
  const std::string db = (platform::testing::TestDir() / "canada.mdb").string();
  // The database is made from the Canadian template, and the query below reads both tax columns
  // from its bill table.
  writertest::CreateSyncFile(db, QbxmlTemplates::TemplateEdition::Canada);
  auto conn = writertest::OpenFile(db);
  qb->SetDatabaseMode(voDatabaseModeOverwrite);
  // Reads the bill once more, this time with a database path, so the same call also writes its
  // row.
  Bills::Create()->GetByTxnID(b->TxnId(), true, db);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT Tax1Total || '/' || Tax2Total FROM bill", {}), "5.0/7.0");
  // Without a fixture the test has to close the connection itself.
  qb->CloseConnection();
}

}  // namespace
}  // namespace Pavimo60
