// Purchase orders on the transaction extension of the record engine: the
// Add, Mod and echo bodies by session, the setter rule of a loaded order,
// and the collection against the simulated QuickBooks (the vendor's terms
// and address, ship-to entities, Add's address rule, numbering through the
// second session, the round trip through the global object, and the refresh
// that a receipt against an order starts).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

OleDate D(int y, int m, int d) { return OleDate::FromParts(y, m, d); }

// Whether `first` stands before `second` in the text (both present).
bool Before(const std::string& text, const std::string& first, const std::string& second) {
  auto a = text.find(first), b = text.find(second);
  return a != std::string::npos && b != std::string::npos && a < b;
}

constexpr const char* kLoaded =
    "<PurchaseOrderRet><TxnID>PO1</TxnID><TimeCreated>2024-01-15T10:00:00</TimeCreated>"
    "<TimeModified>2024-01-15T10:00:00</TimeModified><EditSequence>5</EditSequence><TxnNumber>7</TxnNumber>"
    "<VendorRef><ListID>V1</ListID><FullName>Acme</FullName></VendorRef><TxnDate>2024-01-15</TxnDate>"
    "<RefNumber>PO-1</RefNumber><VendorAddress><Addr1>1 Acme Rd</Addr1><City>Dover</City></VendorAddress>"
    "<ShipAddress><Addr1>9 Dock St</Addr1></ShipAddress><DueDate>2024-02-14</DueDate>"
    "<TotalAmount>20.00</TotalAmount><IsManuallyClosed>false</IsManuallyClosed>"
    "<IsFullyReceived>false</IsFullyReceived>"
    "<LinkedTxn><TxnID>IR1</TxnID><TxnType>ItemReceipt</TxnType><TxnDate>2024-01-20</TxnDate>"
    "<LinkType>QUANTYPE</LinkType><Amount>20.00</Amount></LinkedTxn>"
    "<PurchaseOrderLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef>"
    "<Desc>Spare part</Desc><Quantity>2</Quantity><Rate>10.00</Rate><Amount>20.00</Amount>"
    "</PurchaseOrderLineRet></PurchaseOrderRet>";

std::shared_ptr<PurchaseOrder> Loaded() { return testing::Loaded<PurchaseOrder>(kLoaded); }

// A New order with every optional value, or the loaded one, written by
// session: which elements go, which not, and in which order.
TEST(PurchaseOrderBodies, AddModAndEchoBySession) {
  EnsureLibraryStarted();
  const Session us13{Currency::FromInt(13)}, us2{Currency::FromInt(2)};
  const Session ca6{Currency::FromInt(6), true, false, "CA"}, uk6{Currency::FromInt(6), true, true, "UK"};
  auto fresh = [] {
    Use({Currency::FromInt(13), true, false, "CA"});
    auto po = PurchaseOrder::Create();
    po->VendorRef().SetFullName("Acme");
    po->SetTemplate(Variant("Custom PO"));
    po->VendorAddress().SetLine1("1 Acme Rd");
    po->VendorAddress().SetLine5("Suite 5");
    po->ShipTo().SetLine1("9 Dock St");
    po->SetIsToBeEmailed(true);
    po->SetOther1("o1");
    po->SetIsTaxIncluded(Variant(true));
    po->SetAmountIncludesVAT(Variant(true));
    po->SetTax1TotalTotal(Currency::FromInt(3));
    po->SalesTaxCodeRef().SetFullName("G");
    po->SetIsManuallyClosed(true);  // never in an Add
    po->ItemLines().Add("", 0, "a line");
    return po;
  };
  struct Case {
    const char* name;
    Session session;
    bool mod;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    std::size_t taxIncluded;
  };
  const Case cases[] = {
      {"add 13.0 US", us13, false,
       {"<VendorAddress><Addr1>1 Acme Rd</Addr1>", "<Addr5>Suite 5</Addr5>", "<TemplateRef>", "<Memo></Memo>",
        "<FOB></FOB>", "<VendorMsg></VendorMsg>", "<IsToBeEmailed>1</IsToBeEmailed>", "<Other1>o1</Other1>",
        "<Other2></Other2>", "<PurchaseOrderLineAdd>"},
       {"IsManuallyClosed", "IsFullyReceived", "LinkToTxnID", "ExchangeRate", "Tax1Total", "SalesTaxCodeRef",
        "<RefNumber>"},
       0},
      {"add 2.0 US", us2, false, {"<Memo></Memo>"}, {"Addr5", "TemplateRef", "IsToBeEmailed", "Other1"}, 0},
      {"add 6.0 CA", ca6, false,
       {"<IsTaxIncluded>1</IsTaxIncluded><SalesTaxCodeRef><FullName>G</FullName></SalesTaxCodeRef><Other1>",
        "<Tax1Total>3.00</Tax1Total>"},
       {"AmountIncludesVAT"}, 1},
      // One tax-included flag on a UK body: the one at the end.
      {"add 6.0 UK", uk6, false, {"<SalesTaxCodeRef>", "</PurchaseOrderLineAdd><Tax1Total>3.00</Tax1Total><IsTaxIncluded>1"},
       {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto po = fresh();
    Use(c.session);
    std::string body = Body(*po, c.mod);
    for (const char* p : c.present) EXPECT_TRUE(Has(body, p)) << p << " in " << body;
    for (const char* a : c.absent) EXPECT_FALSE(Has(body, a)) << a << " in " << body;
    EXPECT_EQ(Occurrences(body, "<IsTaxIncluded>"), c.taxIncluded) << body;
  }
  Use(us13);
  std::string add = Body(*fresh(), false);
  EXPECT_TRUE(Before(add, "<VendorRef>", "<TemplateRef>"));
  EXPECT_TRUE(Before(add, "<TxnDate>", "<VendorAddress>"));
  EXPECT_TRUE(Before(add, "</VendorAddress><ShipAddress>", "<FOB>"));
  EXPECT_TRUE(Before(add, "<Other2>", "<PurchaseOrderLineAdd>"));
  // A zero date still goes, as None.
  auto undated = fresh();
  undated->SetTxnDate(OleDate());
  EXPECT_TRUE(Has(Body(*undated, false), "<TxnDate>None</TxnDate>"));

  // The Mod of a loaded order: no Addr5, the close flag only after its let,
  // right after FOB.
  auto po = Loaded();
  EXPECT_EQ(po->ObjectState(), voObjectStateClean);
  EXPECT_EQ(po->LinkedTxns().Count(), 1u);
  po->VendorAddress().SetLine5("Suite 5");
  EXPECT_EQ(po->ObjectState(), voObjectStateDirty);  // the address changed
  std::string mod = Body(*po, true);
  EXPECT_TRUE(Has(mod, "<PurchaseOrderMod><TxnID>PO1</TxnID><EditSequence>5</EditSequence><VendorRef>")) << mod;
  EXPECT_FALSE(Has(mod, "Addr5"));
  EXPECT_FALSE(Has(mod, "IsManuallyClosed"));
  EXPECT_FALSE(Has(mod, "LinkToTxnID"));
  EXPECT_TRUE(Has(mod, "<PurchaseOrderLineMod><TxnLineID>L1</TxnLineID>"));
  po->SetIsManuallyClosed(true);
  mod = Body(*po, true);
  EXPECT_TRUE(Has(mod, "<FOB></FOB><IsManuallyClosed>1</IsManuallyClosed><Memo>")) << mod;
  // Every read forgets the let.
  pugi::xml_document d;
  d.load_string(kLoaded);
  po->LoadFromDom(d.document_element());
  EXPECT_FALSE(Has(Body(*po, true), "IsManuallyClosed"));

  // The echo: addresses without Addr5, no template, Other or links.
  auto echoed = fresh();
  std::string echo = Echo(*echoed);
  EXPECT_TRUE(Has(echo, "<ShipAddress><Addr1>9 Dock St</Addr1>")) << echo;
  EXPECT_TRUE(Has(echo, "</ShipAddress>"));
  for (const char* a : {"Addr5", "TemplateRef", "<Other1>o1", "LinkedTxn", "IsManuallyClosed"})
    EXPECT_FALSE(Has(echo, a)) << a;
  EXPECT_TRUE(Has(Echo(*Loaded()), "<TxnNumber>7</TxnNumber>"));
  EXPECT_FLOAT_EQ(echoed->ExchangeRate(), 0.0f);
}

// Gated lets of a loaded order: refused at 2.0, accepted at 2.1; the close
// flag, e-mail flag and tax totals have no such refusal.
TEST(PurchaseOrderSetters, ALoadedOrderRefusesGatedChangesAtTwoPointZero) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(2)});
  auto po = Loaded();
  try {
    po->SetMemo(Variant("x"));
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(e.Source, "PurchaseOrder");
  }
  EXPECT_EQ(po->ObjectState(), voObjectStateClean);
  po->SetIsManuallyClosed(true);
  EXPECT_EQ(po->ObjectState(), voObjectStateDirty);
  EXPECT_THROW(po->SetOther1("o"), ComponentError);  // needs 6.0
  EXPECT_THROW(po->Tax1Total(), ComponentError);     // US edition

  Use({Currency::FromRaw(21000)});
  auto other = Loaded();
  other->SetMemo(Variant("x"));
  EXPECT_EQ(other->ObjectState(), voObjectStateDirty);
  // A New order stays New through any let.
  auto fresh = PurchaseOrder::Create();
  fresh->SetMemo(Variant("m"));
  fresh->SetIsManuallyClosed(true);
  EXPECT_EQ(fresh->ObjectState(), voObjectStateNew);
  Use({Currency::FromInt(13)});
}

// ---------------------------------------------------------------- against the simulator

class PurchaseOrdersTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("CompanyQueryRs",
           "<CompanyRet><CompanyName>Kelvaro Test Co</CompanyName><Address><Addr1>5 Works Lane</Addr1>"
           "<City>Leeds</City><State>NY</State><PostalCode>10001</PostalCode></Address></CompanyRet>");
    Import("StandardTermsQueryRs",
           "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
           "<IsActive>true</IsActive><StdDueDays>30</StdDueDays></StandardTermsRet>");
    Import("DateDrivenTermsQueryRs",
           "<DateDrivenTermsRet><ListID>T2</ListID><EditSequence>1</EditSequence><Name>Tenth</Name>"
           "<IsActive>true</IsActive><DayOfMonthDue>10</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
           "</DateDrivenTermsRet>"
           "<DateDrivenTermsRet><ListID>T3</ListID><EditSequence>1</EditSequence><Name>Month end</Name>"
           "<IsActive>true</IsActive><DayOfMonthDue>31</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
           "</DateDrivenTermsRet>");
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "<VendorAddress><Addr1>1 Acme Rd</Addr1><City>Dover</City></VendorAddress>"
           "<TermsRef><FullName>Net 30</FullName></TermsRef></VendorRet>"
           "<VendorRet><ListID>V2</ListID><EditSequence>1</EditSequence><Name>Bolt</Name><IsActive>true</IsActive>"
           "</VendorRet>"
           "<VendorRet><ListID>V3</ListID><EditSequence>1</EditSequence><Name>Tenth Co</Name>"
           "<IsActive>true</IsActive><TermsRef><FullName>Tenth</FullName></TermsRef></VendorRet>"
           "<VendorRet><ListID>V4</ListID><EditSequence>1</EditSequence><Name>Endy</Name>"
           "<IsActive>true</IsActive><TermsRef><FullName>Month end</FullName></TermsRef></VendorRet>");
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive><BillAddress><Addr1>1 Bill St</Addr1></BillAddress>"
           "<ShipAddress><Addr1>2 Ship St</Addr1></ShipAddress></CustomerRet>");
    Import("OtherNameQueryRs",
           "<OtherNameRet><ListID>O1</ListID><EditSequence>1</EditSequence><Name>Olga</Name><IsActive>true</IsActive>"
           "<OtherNameAddress><Addr1>3 Other St</Addr1></OtherNameAddress></OtherNameRet>");
    Import("EmployeeQueryRs",
           "<EmployeeRet><ListID>E1</ListID><EditSequence>1</EditSequence><Name>Emma</Name><IsActive>true</IsActive>"
           "</EmployeeRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>Parts"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Spare part</Desc><Price>10.00</Price>"
           "</SalesOrPurchase></ItemServiceRet>");
    Import("AccountQueryRs", testing::AccountRet("A1", "Accounts Payable", "AccountsPayable"));
    Import("PurchaseOrderQueryRs", kLoaded);
    Connect();
  }
};

// Due dates from the vendor's terms and from Add's own terms; an order
// without terms keeps its due date, and a later date leaves it.
TEST_F(PurchaseOrdersTest, DueDatesFromTheTerms) {
  auto orders = PavimoGlobals::PurchaseOrders();
  struct Case {
    const char* vendor;
    const char* terms;
    OleDate txnDate, due;
  } cases[] = {
      {"Acme", "", D(2024, 1, 15), D(2024, 2, 14)},
      {"Tenth Co", "", D(2024, 3, 3), D(2024, 3, 10)},
      {"Tenth Co", "", D(2024, 3, 7), D(2024, 4, 10)},
      {"Tenth Co", "", D(2024, 3, 20), D(2024, 4, 10)},
      {"Endy", "", D(2024, 4, 2), D(2024, 5, 1)},
      {"Bolt", "", D(2024, 3, 3), OleDate()},
      // Add's terms come after the vendor's and replace them.
      {"Acme", "Tenth", D(2024, 3, 7), D(2024, 4, 10)},
  };
  for (const auto& c : cases) {
    OleDate date = c.txnDate;
    auto po = orders->Add(c.vendor, "", &date, "", "", "", OleDate(), OleDate(), "", "", c.terms);
    EXPECT_EQ(po->DueDate(), c.due) << c.vendor << " " << c.terms << " " << c.txnDate.ToIsoDate();
  }
  auto po = orders->Item(Variant(1));
  po->SetTxnDate(D(2024, 6, 1));
  EXPECT_EQ(po->DueDate(), D(2024, 2, 14));
  po->SetTerms("");
  EXPECT_EQ(po->Terms(), "Net 30");
  try {
    po->SetTerms("Never");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kTermMissing);
    EXPECT_EQ(e.Source, "Pavimo:PurchaseOrder");
  }
}

// What the vendor and ship-to entity lets bring, and what they refuse.
TEST_F(PurchaseOrdersTest, VendorAndShipToEntityBringTheirAddresses) {
  auto orders = company_->PurchaseOrders();
  auto po = orders->Add();
  EXPECT_EQ(po->ShipTo().Line1(), "5 Works Lane");  // the company's own
  EXPECT_EQ(po->ShipTo().City(), "Leeds");
  po->SetVendor("Acme");
  EXPECT_EQ(po->VendorAddress().Line1(), "1 Acme Rd");
  EXPECT_EQ(po->Terms(), "Net 30");
  po->SetVendor("Bolt");  // no terms: the order keeps its own
  EXPECT_EQ(po->Terms(), "Net 30");
  for (const char* bad : {"", "Nobody"}) {
    try {
      po->SetVendor(bad);
      FAIL() << bad;
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kVendorMissing) << bad;
    }
  }
  EXPECT_EQ(po->Vendor(), "Bolt");

  struct Case {
    const char* entity;
    const char* line1;
  } cases[] = {{"Abel", "2 Ship St"}, {"Acme", "1 Acme Rd"}, {"Olga", "3 Other St"}};
  for (const auto& c : cases) {
    po->SetShipToEntity(c.entity);
    EXPECT_EQ(po->ShipToEntity(), c.entity);
    EXPECT_EQ(po->ShipTo().Line1(), c.line1) << c.entity;
  }
  // Empty: the reference goes, the address stays.
  po->SetShipToEntity("");
  EXPECT_EQ(po->ShipToEntity(), "");
  EXPECT_EQ(po->ShipTo().Line1(), "3 Other St");

  // A loaded order is Dirty even when the entity is refused.
  ASSERT_EQ(orders->GetAll(), 1);
  auto loaded = orders->Item(Variant("PO1"));
  try {
    loaded->SetShipToEntity("Emma");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: PurchaseOrder");
  }
  EXPECT_EQ(loaded->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(loaded->ShipTo().Line1(), "9 Dock St");
  try {
    loaded->SetShipToEntity("Nobody");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kEntityMissing);
  }
}

// Add: an address given in part is given whole; none given leaves the
// vendor's and the company's; a TxnDate of 0 comes back as today.
TEST_F(PurchaseOrdersTest, AddAssignsWholeAddressesAndWritesTodayBack) {
  auto orders = company_->PurchaseOrders();
  OleDate date;
  auto po = orders->Add("Acme", "", &date, "", "", "", {}, {}, "", "", "", "", false, "", "", "", "Boston");
  EXPECT_EQ(date, platform::Clock::NowDate().DatePart());
  EXPECT_EQ(po->TxnDate(), date);
  EXPECT_EQ(po->VendorAddress().City(), "Boston");
  EXPECT_EQ(po->VendorAddress().Line1(), "");
  EXPECT_EQ(po->ShipTo().Line1(), "5 Works Lane");
  auto other = orders->Add("Acme");
  EXPECT_EQ(other->VendorAddress().Line1(), "1 Acme Rd");
  EXPECT_EQ(other->TxnDate(), date);
  auto shipped = orders->Add("Acme", "", nullptr, "", "", "", {}, {}, "", "", "", "", false, "", "", "", "", "",
                             "", "", "", "", "", "", "", "", "Canada");
  EXPECT_EQ(shipped->ShipTo().Line1(), "");
  EXPECT_EQ(shipped->ShipTo().Country(), "Canada");
  // Validate names each failing member by its key; a member without a vendor
  // or a line fails.
  for (const auto& m : *orders) m->SetCollectionKey("k" + m->TxnId());
  po->ItemLines().Add("Parts", 1);
  other->ItemLines().Add("Parts", 1);
  EXPECT_FALSE(orders->Validate());
  ASSERT_EQ(orders->Errors()->Count(), 1);
  EXPECT_EQ(orders->Errors()->Item(std::size_t(1))->Field(), "k");
  EXPECT_EQ(shipped->Errors()->Item(std::size_t(1))->Number(), err::kNoLines);
  EXPECT_THROW(PurchaseOrders::Create()->Add("Acme"), ComponentError);  // not the master
}

// A new order with two lines made through the global object is committed
// alone with a line's custom field (kept across the reload), read back by a
// fresh collection with its lines, and deleted.
TEST_F(PurchaseOrdersTest, AnOrderIsAddedCommittedReadBackAndDeletedThroughTheGlobalObject) {
  Import("DataExtDefQueryRs",
         "<DataExtDefRet><ListID>DEF-0-Colour</ListID><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
         "<DataExtType>STR255TYPE</DataExtType><AssignToObject>PurchaseOrder</AssignToObject></DataExtDefRet>");
  auto orders = PavimoGlobals::PurchaseOrders();
  ASSERT_EQ(orders.get(), company_->PurchaseOrders().get());
  auto po = orders->Add("Acme", "", nullptr, "PO-77");
  po->ItemLines().Add("Parts", 2);
  po->ItemLines().Add("", 0, "note only");
  po->ItemLines().Item(1)->SetAmount(Currency::FromInt(20));
  po->ItemLines().Item(1)->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Teal"));
  EXPECT_EQ(po->TotalAmount(), Currency::FromInt(20));
  EXPECT_EQ(orders->Commit(po), 0);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "PurchaseOrder"), "<DataExtValue>Teal</DataExtValue>"));
  EXPECT_EQ(po->ObjectState(), voObjectStateClean);
  ASSERT_FALSE(po->TxnId().empty());
  EXPECT_EQ(po->RefNumber(), "PO-77");

  auto readBack = PurchaseOrders::Create();
  readBack->SetIncludeLinkedTxns(true);
  auto again = std::static_pointer_cast<PurchaseOrder>(readBack->GetByTxnID(po->TxnId()));
  ASSERT_TRUE(again);
  ASSERT_EQ(again->ItemLines().Count(), 2u);
  EXPECT_EQ(again->ItemLines().Item(2)->Description(), "note only");
  EXPECT_EQ(again->VendorAddress().Line1(), "1 Acme Rd");
  EXPECT_EQ(again->ShipTo().Line1(), "5 Works Lane");
  EXPECT_EQ(again->DueDate(), po->DueDate());
  EXPECT_TRUE(Has(readBack->Builder().RequestText(), "<IncludeLinkedTxns>true</IncludeLinkedTxns>"));

  EXPECT_EQ(orders->Delete(po->TxnId()), 0);
  EXPECT_EQ(orders->Count(), 0);
  EXPECT_FALSE(Has(QbSim::Dump(path_, "PurchaseOrder"), "PO-77"));
  EXPECT_THROW(orders->Delete(po->TxnId()), ComponentError);
  EXPECT_THROW(orders->Void("PO1"), ComponentError);  // purchase orders are not voided
}

// IncludeLinkedTxns needs qbXML 3.0; with it, GetMultiple asks for the
// links too, as the refresh needs.
TEST_F(PurchaseOrdersTest, LinkedTransactionsFromThreePointZeroAndInGetMultiple) {
  auto orders = PurchaseOrders::Create();
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromInt(2);
  try {
    orders->SetIncludeLinkedTxns(true);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFeatureNotSupported);
  }
  EXPECT_FALSE(orders->IncludeLinkedTxns());
  s.SessionQBXMLVersionNumber = version;
  orders->SetIncludeLinkedTxns(true);
  orders->GetMultiple({"PO1"});
  EXPECT_TRUE(Has(orders->Builder().RequestText(),
                  "<TxnID>PO1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                  "<IncludeLinkedTxns>true</IncludeLinkedTxns>"));
  ASSERT_EQ(orders->Count(), 1);
  EXPECT_EQ(orders->Item(Variant(1))->LinkedTxns().Count(), 1u);
}

// Numbering: the new order goes alone through the second session at qbXML
// 2.1 (so QuickBooks numbers it and the 6.0 elements wait), then a Mod at
// the session's own version carries them.
TEST_F(PurchaseOrdersTest, ANewOrderCommittedAloneIsNumberedAtTwoPointOneThenModified) {
  auto host = QbSim::GetHost(path_);
  host.supportedVersions = {"2.0", "2.1", "6.0", "13.0"};
  QbSim::SetHost(path_, host);
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  const auto processor = s.RequestProcessor;
  std::string trace = (platform::testing::TestDir() / "trace.txt").string();
  qb_->SetDebugLogPath(trace);

  auto orders = company_->PurchaseOrders();
  orders->SetAutoGeneratePONumbers(true);
  ASSERT_TRUE(orders->AutoGeneratePONumbers());
  auto po = orders->Add("Acme");
  po->SetOther1("carried");
  po->ItemLines().Add("Parts", 1);
  EXPECT_EQ(orders->Commit(po), 0);
  EXPECT_EQ(po->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(po->RefNumber().empty());
  EXPECT_EQ(s.SessionQBXMLVersionNumber, version);
  EXPECT_EQ(s.RequestProcessor, processor);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "PurchaseOrder"), "<Other1>carried</Other1>"));

  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  auto add = log.find("<PurchaseOrderAdd>"), mod = log.find("<PurchaseOrderMod>");
  ASSERT_NE(add, std::string::npos) << log;
  ASSERT_NE(mod, std::string::npos) << log;
  EXPECT_LT(add, mod);
  const std::string addBody = log.substr(add, log.find("</PurchaseOrderAdd>", add) - add);
  EXPECT_FALSE(Has(addBody, "Other1")) << addBody;
  EXPECT_FALSE(Has(addBody, "<RefNumber>"));
  EXPECT_TRUE(Has(log.substr(mod), "<Other1>carried</Other1>"));

  // At 2.1 and older numbering stays off.
  s.SessionQBXMLVersionNumber = Currency::FromRaw(21000);
  orders->SetAutoGeneratePONumbers(true);
  EXPECT_FALSE(orders->AutoGeneratePONumbers());
  s.SessionQBXMLVersionNumber = version;
}

// A receipt linked to a purchase order, written in update mode, brings the
// order up to date in the database with its lines and linked transactions.
TEST_F(PurchaseOrdersTest, AReceiptAgainstAnOrderWrittenInUpdateModeResynchronisesTheOrder) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // The receipt goes into QuickBooks against PO1, which then links it.
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("ItemReceiptAddRq", "requestID", "1");
  b->OpenAggregateOnly("ItemReceiptAdd");
  b->OpenAggregateOnly("VendorRef");
  b->CreateElement("FullName", "Acme");
  b->EndAggregate("VendorRef");
  b->CreateElement("TxnDate", "2024-01-20");
  b->CreateElement("LinkToTxnID", "PO1");
  b->EndAggregate("ItemReceiptAdd");
  b->EndAggregate("ItemReceiptAddRq");
  auto added = b->NewSendRequest();
  ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
  auto receipt = RequireFirstResponseElement(*added).first_child();
  ASSERT_TRUE(receipt.child("LinkedTxn")) << platform::xml::OuterXml(receipt);

  // Both tables loaded once (an update needs a load before it), then the
  // receipt written in update mode.
  platform::OleDate now;
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  PurchaseOrders::Create()->GetAll(true, 0, 1, db);
  pugi::xml_document first;
  first.load_string(testing::Response("ItemReceiptQueryRs",
                                      "<ItemReceiptRet><TxnID>IR0</TxnID><EditSequence>1</EditSequence>"
                                      "<TxnDate>2024-01-02</TxnDate></ItemReceiptRet>")
                        .c_str());
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(first), db, "ItemReceipt", now);
  qb_->DBInitDynamicRefresh();
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  pugi::xml_document rs;
  rs.load_string(testing::Response("ItemReceiptQueryRs", platform::xml::OuterXml(receipt)).c_str());
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(rs), db, "ItemReceipt", now);
  qb_->DBUpdateDynamicRefresh();

  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "purchaseorder"), 1);
  EXPECT_EQ(writertest::Count(*conn, "itemreceipt"), 2);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT COUNT(*) FROM purchaseorderlinedetail WHERE TxnLineID = ?",
                               {Variant("L1")}),
            "1");
  // The order's link to the new receipt, beside the one it had.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT COUNT(*) FROM linkedtxndetail WHERE IDKEY = ? AND TxnType = ?",
                               {Variant("PO1"), Variant("ItemReceipt")}),
            "2");
}

}  // namespace
}  // namespace Pavimo60

namespace Pavimo60 {
namespace {

using namespace testing;
using platform::Currency;

// A Canadian company answers in its own layouts (provinces, tax codes on
// the lines): a purchase order and a vendor credit go there and come back
// with what they carried.
class CanadianPurchasesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    auto host = QbSim::GetHost(path_);
    host.country = "CA";
    host.supportedVersions = QbSim::DefaultVersions("CA");
    QbSim::SetHost(path_, host);
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "<VendorAddress><Addr1>1 Acme Rd</Addr1><City>Toronto</City><Province>ON</Province></VendorAddress>"
           "</VendorRet>");
    Import("TaxCodeQueryRs",
           "<TaxCodeRet><ListID>X1</ListID><EditSequence>1</EditSequence><Name>G</Name><IsActive>true</IsActive>"
           "<Tax1Rate>5%</Tax1Rate></TaxCodeRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>Parts"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Price>10.00</Price></SalesOrPurchase>"
           "</ItemServiceRet>");
    Import("AccountQueryRs", testing::AccountRet("A2", "Supplies", "Expense"));
    Connect();
    ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  }
};

TEST_F(CanadianPurchasesTest, OrdersAndCreditsComeBackWithProvincesAndTaxCodes) {
  auto orders = PavimoGlobals::PurchaseOrders();
  auto po = orders->Add("Acme");
  EXPECT_EQ(po->VendorAddress().State(), "ON");
  auto line = po->ItemLines().Add("Parts", 1);
  line->SetTaxCode("G");
  line->SetAmount(Currency::FromInt(10));
  po->SetTax1TotalTotal(Currency::FromRaw(5000));
  EXPECT_EQ(orders->Commit(), 0);
  auto again = std::static_pointer_cast<PurchaseOrder>(PurchaseOrders::Create()->GetByTxnID(po->TxnId()));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->VendorAddress().State(), "ON");
  EXPECT_EQ(again->VendorAddress().City(), "Toronto");
  ASSERT_EQ(again->ItemLines().Count(), 1u);
  EXPECT_EQ(again->ItemLines().Item(1)->TaxCode(), "G");
  EXPECT_TRUE(Has(QbSim::Dump(path_, "PurchaseOrder"), "<Province>ON</Province>"));

  auto credits = PavimoGlobals::VendorCredits();
  auto credit = credits->Add("Acme");
  credit->ExpenseLines().Add("Supplies", Currency::FromInt(8))->SetTaxCode("G");
  EXPECT_EQ(credits->Commit(), 0);
  auto readBack = VendorCredits::Create();
  auto back = std::static_pointer_cast<VendorCredit>(readBack->GetByTxnID(credit->TxnId()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->ExpenseLines().Count(), 1u);
  EXPECT_EQ(back->Amount(), Currency::FromInt(8));
  // An expense line sends its tax code and does not read it back.
  EXPECT_TRUE(Has(QbSim::Dump(path_, "VendorCredit"), "<FullName>G</FullName></TaxCodeRef>"));
}

}  // namespace
}  // namespace Pavimo60
