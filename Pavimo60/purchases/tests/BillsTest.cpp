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
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/sales/txnLinkedTransactions.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/qbxmlrp/sim/QbSim.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::OleDate;
using platform::Variant;

std::string Body(pvBase& o, int kind) {
  auto b = xmlBldr::Create();
  if (kind == 0) b->InsertAddRq(o, 1);
  else if (kind == 1) b->InsertModRq(o, 1);
  else b->InsertQueryRs(o, 1);
  return b->GetXML().ToString();
}
bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
// Each element of `order` is found, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& order) {
  std::size_t at = 0;
  for (const auto& e : order) {
    auto p = text.find(e, at);
    ASSERT_NE(p, std::string::npos) << e << " (in order) in " << text;
    at = p + e.size();
  }
}
OleDate D(int y, int m, int d) { return OleDate::FromParts(y, m, d); }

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

class BillsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><EditSequence>1</EditSequence><Name>Rent</Name><FullName>Rent</FullName>"
           "<IsActive>true</IsActive><Sublevel>0</Sublevel><AccountType>Expense</AccountType></AccountRet>"
           "<AccountRet><ListID>A2</ListID><EditSequence>1</EditSequence><Name>Accounts Payable</Name><FullName>"
           "Accounts Payable</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel><AccountType>"
           "AccountsPayable</AccountType></AccountRet>"
           "<AccountRet><ListID>A3</ListID><EditSequence>1</EditSequence><Name>Checking</Name><FullName>Checking"
           "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel><AccountType>Bank</AccountType></AccountRet>"
           "<AccountRet><ListID>A4</ListID><EditSequence>1</EditSequence><Name>Purchase Orders</Name><FullName>"
           "Purchase Orders</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel><AccountType>NonPosting"
           "</AccountType></AccountRet>");
    Import("TermsQueryRs",
           "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
           "<IsActive>true</IsActive><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
           "<DiscountPct>2.0</DiscountPct></StandardTermsRet>"
           "<DateDrivenTermsRet><ListID>T2</ListID><EditSequence>1</EditSequence><Name>Tenth</Name>"
           "<IsActive>true</IsActive><DayOfMonthDue>10</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
           "</DateDrivenTermsRet>");
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "<VendorAddress><Addr1>1 Acme Road</Addr1></VendorAddress><TermsRef><FullName>Net 30</FullName>"
           "</TermsRef></VendorRet>"
           "<VendorRet><ListID>V2</ListID><EditSequence>1</EditSequence><Name>Bolt</Name><IsActive>true"
           "</IsActive></VendorRet>");
    Import("ItemNonInventoryQueryRs",
           "<ItemNonInventoryRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Widget</Name><FullName>"
           "Widget</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Widgets</Desc><Price>20.00</Price>"
           "<AccountRef><FullName>Rent</FullName></AccountRef></SalesOrPurchase></ItemNonInventoryRet>");
    Import("BillQueryRs", std::string(kBill1) +
                              "<BillRet><TxnID>B2</TxnID><EditSequence>2</EditSequence><VendorRef><FullName>Bolt"
                              "</FullName></VendorRef><TxnDate>2023-11-03</TxnDate><DueDate>2023-11-13</DueDate>"
                              "<AmountDue>15.00</AmountDue><Memo>second</Memo><ExpenseLineRet><TxnLineID>E2"
                              "</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef><Amount>15.00</Amount>"
                              "</ExpenseLineRet><OpenAmount>15.00</OpenAmount></BillRet>");
    Import("ItemReceiptQueryRs",
           "<ItemReceiptRet><TxnID>R1</TxnID><EditSequence>3</EditSequence><VendorRef><FullName>Acme</FullName>"
           "</VendorRef><TxnDate>2023-11-04</TxnDate><TotalAmount>25.00</TotalAmount><RefNumber>GR-1</RefNumber>"
           "<Memo>received</Memo><ExpenseLineRet><TxnLineID>E3</TxnLineID><AccountRef><FullName>Rent</FullName>"
           "</AccountRef><Amount>5.00</Amount></ExpenseLineRet><ItemLineRet><TxnLineID>L3</TxnLineID><ItemRef>"
           "<FullName>Widget</FullName></ItemRef><Quantity>1</Quantity><Amount>20.00</Amount></ItemLineRet>"
           "</ItemReceiptRet>");
    Connect();
    company_ = SessionState::Current().Company;
  }
  void TearDown() override {
    auto& s = SessionState::Current();
    s.IsNonUSEdition = s.IsUKEdition = s.IsAustralianEdition = false;
    s.Country = "US";
  }
  void UseVersion(int major) { SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(major); }
  std::shared_ptr<Bill> Loaded(const char* ret = kBill1) {
    pugi::xml_document d;
    d.load_string(ret);
    auto b = Bill::Create();
    b->LoadFromDom(d.document_element());
    return b;
  }
  std::shared_ptr<Company> company_;
};

// The due date follows TxnDate and Terms; a vendor's terms replace the ones
// Add was given; Add's own due date wins.
TEST_F(BillsTest, DueDates) {
  auto bills = company_->Bills();
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Bill>()> make;
    OleDate due;
    const char* terms;
  };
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
    EXPECT_EQ(b->Terms(), c.terms);
    EXPECT_EQ(b->ObjectState(), voObjectStateNew);
  }
}


TEST_F(BillsTest, DiscountFromTheTerms) {
  auto bills = company_->Bills();
  auto b = bills->Add("Acme", D(2024, 1, 15));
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
  struct Case {
    const char* name;
    std::function<void(Bill&)> let;
    ErrNum error;
    std::function<std::string(const Bill&)> value;
    std::string expected;
  };
  auto account = [](const Bill& b) { return b.APAccount(); };
  auto vendor = [](const Bill& b) { return b.Vendor() + "/" + b.Terms(); };
  const Case cases[] = {
      {"payables account", [](Bill& b) { b.SetAPAccount("Accounts Payable"); }, 0, account, "Accounts Payable"},
      {"an expense account", [](Bill& b) { b.SetAPAccount("Rent"); }, err::kNeedAPAccount, account, ""},
      {"no account", [](Bill& b) { b.SetAPAccount(""); }, err::kBadAccount, account, ""},
      {"a vendor with terms", [](Bill& b) { b.SetVendor("Acme"); }, 0, vendor, "Acme/Net 30"},
      {"a vendor without terms", [](Bill& b) {
         b.SetTerms("Tenth");
         b.SetVendor("Bolt");
       }, 0, vendor, "Bolt/Tenth"},
      {"no vendor", [](Bill& b) { b.SetVendor(""); }, err::kVendorMissing, vendor, "/"},
      {"unknown terms", [](Bill& b) { b.SetTerms("Someday"); }, err::kTermMissing, vendor, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = company_->Bills()->Add();
    ErrNum raised = 0;
    try {
      c.let(*b);
    } catch (const ComponentError& e) {
      raised = e.Number;
      EXPECT_EQ(e.Source, "Pavimo:Bill");
    }
    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(c.value(*b), c.expected);
  }
  UseVersion(1);
  auto b = Bill::Create();
  EXPECT_THROW(b->APAccount(), ComponentError);
}

// The Add, Mod and echo of each type: what goes, in which order, and what
// never goes (links in a Mod, tax elements of an item receipt).
TEST_F(BillsTest, BodiesByType) {
  auto& s = SessionState::Current();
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
  auto loadedReceipt = [&] {
    company_->ItemReceipts()->GetAll();
    auto r = company_->ItemReceipts()->Item(Variant(1));
    r->ExpenseLines().Add("Rent", Currency::FromInt(1));
    r->SetMemo(Variant("changed"));
    return r;
  };
  struct Case {
    const char* name;
    const char* country;  // "US", "CA" or "UK"
    std::function<std::shared_ptr<pvBase>()> make;
    int kind;  // 0 Add, 1 Mod, 2 echo
    std::vector<std::string> order;
    std::vector<std::string> absent;
  };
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
    auto doc = c.make();
    const std::string country = c.country;
    s.Country = country;
    s.IsNonUSEdition = country != "US";
    s.IsUKEdition = country == "UK";
    std::string body = Body(*doc, c.kind);
    TearDown();
    ExpectInOrder(body, c.order);
    for (const auto& a : c.absent) EXPECT_FALSE(Has(body, a)) << a << " in " << body;
  }
  // An item receipt echoes nothing.
  EXPECT_TRUE(Has(Body(*newReceipt(), 2), "<ItemReceiptRet></ItemReceiptRet>"));
}

}  // namespace
}  // namespace Pavimo60
