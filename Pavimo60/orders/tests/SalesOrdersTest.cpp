// Sales orders on the sales-document layer: the Add, Mod and Ret bodies by
// session, the change rule and its exceptions, and the collection
// against the simulated QuickBooks (preference defaults, the queries,
// numbering through the second session, commits with line custom fields, a
// round trip through the global object, and the refresh that an invoice made
// from an order starts); the tax of a loaded taxable order is a case of
// SalesDocumentTotalsTest, Validate of SalesDocumentValidateTest.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtension.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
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
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<SalesOrderRet><TxnID>SO1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>12</TxnNumber>"
    "<CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
    "<RefNumber>S-1</RefNumber><BillAddress><Addr1>1 Main St</Addr1></BillAddress>"
    "<BillAddressBlock><Addr1>1 Main St</Addr1></BillAddressBlock>"
    "<ShipAddress><Addr1>9 Dock Rd</Addr1></ShipAddress><FOB>Dock</FOB>"
    "<Subtotal>100.00</Subtotal><ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
    "<SalesTaxPercentage>10.00</SalesTaxPercentage><SalesTaxTotal>10.00</SalesTaxTotal>"
    "<TotalAmount>110.00</TotalAmount><IsManuallyClosed>false</IsManuallyClosed>"
    "<IsFullyInvoiced>true</IsFullyInvoiced><Memo>as read</Memo><IsToBePrinted>true</IsToBePrinted>"
    "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>"
    "<LinkedTxn><TxnID>I9</TxnID><TxnType>Invoice</TxnType><TxnDate>2023-11-05</TxnDate>"
    "<Amount>100.00</Amount></LinkedTxn>"
    "<SalesOrderLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Desc>Part</Desc>"
    "<Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount>"
    "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef><Invoiced>3</Invoiced>"
    "<IsManuallyClosed>true</IsManuallyClosed></SalesOrderLineRet></SalesOrderRet>";

std::shared_ptr<SalesOrder> LoadedOrder() { return Loaded<SalesOrder>(kLoaded); }

// The three bodies of one order by session. The New order is filled on a
// session that accepts every let, then written on the one of the case.
TEST(SalesOrderBodies, AddModAndRetBySession) {
  auto make = [] {
    auto o = SalesOrder::Create();
    testing::FillHeaderForBodies(*o, "Form");
    o->SetTxnDate(platform::OleDate());
    o->BillTo().SetLine5("five");
    o->SetFOB(Variant("Dock"));
    o->SetDueDate(Variant(platform::OleDate::FromParts(2024, 3, 4)));
    o->SetShipDate(Variant(platform::OleDate::FromParts(2024, 3, 5)));
    o->ShipMethodRef().SetFullName("UPS");
    o->SetIsManuallyClosed(Variant(true));
    o->SetIsFullyInvoiced(Variant(true));
    // No company here: the item and tax item are named once the arithmetic is done.
    o->ItemLines().Add("", 0, "Part")->ItemRef().SetFullName("Parts");
    o->SalesTaxItemRef().SetFullName("State");
    return o;
  };
  testing::ForEachBodyCase({
      {"US 6.0", {Currency::FromInt(6)}, {
       {"<IsManuallyClosed>true</IsManuallyClosed>", "<IsToBePrinted>false</IsToBePrinted>",
        "<IsToBeEmailed>true</IsToBeEmailed>", "<Other>o</Other>", "<TemplateRef><FullName>Form</FullName>",
        "<ShipAddress><Addr1>2 Dock Rd</Addr1>", "<CustomerSalesTaxCodeRef><FullName>Tax</FullName>",
        "<DueDate>2024-03-04</DueDate>", "<ShipDate>2024-03-05</ShipDate>", "<TxnDate>None</TxnDate>"},
       // No company, so no default tax item: no ItemSalesTaxRef.
       {"ItemSalesTaxRef", "CustomerTaxCodeRef", "IsTaxIncluded", "<Addr5>", "RefNumber", "IsFullyInvoiced",
        "TotalAmount", "Tax1Total"},
       {"<CustomerRef>", "<TemplateRef>", "<TxnDate>", "<BillAddress>", "<ShipAddress>", "<PONumber>",
        "<DueDate>", "<FOB>", "<ShipDate>", "<ShipMethodRef>", "<IsManuallyClosed>", "<Memo>", "<IsToBePrinted>",
        "<IsToBeEmailed>", "<CustomerSalesTaxCodeRef>", "<Other>", "<SalesOrderLineAdd>"},
       0}},
      {"CA 6.0", {Currency::FromInt(6), true, false, "CA"}, {
       {"<CustomerTaxCodeRef><FullName>G</FullName>", "<IsTaxIncluded>1</IsTaxIncluded>",
        "<IsToBeEmailed>true</IsToBeEmailed>"},
       {"CustomerSalesTaxCodeRef", "Tax1Total", "<Addr5>"},
       {"<IsToBeEmailed>", "<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<Other>", "<SalesOrderLineAdd>"},
       1}},
      // One flag per body: the UK writes it in its place, never again at the end.
      {"UK 6.0", {Currency::FromInt(6), true, true, "UK"}, {
       {"<IsTaxIncluded>1</IsTaxIncluded>"},
       {"AmountIncludesVAT", "CustomerSalesTaxCodeRef"},
       {"<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<SalesOrderLineAdd>"},
       1}},
      {"CA 5.0", {Currency::FromInt(5), true, false, "CA"}, {{"<CustomerTaxCodeRef>"},
       {"IsTaxIncluded", "IsToBeEmailed", "<Other>"}, {}, 0}},
      {"US 2.0", {Currency::FromInt(2)}, {
       {"<ShipAddress><Addr1>2 Dock Rd</Addr1>", "<IsToBePrinted>false</IsToBePrinted>", "<FOB>Dock</FOB>"},
       {"TemplateRef", "IsToBeEmailed", "<Other>", "IsTaxIncluded"},
       {"<CustomerRef>", "<TxnDate>", "<BillAddress>", "<ShipAddress>", "<FOB>", "<SalesOrderLineAdd>"},
       0}},
  }, make, [](const testing::BodyCase& c) {
    // The Mod of a loaded order: its ID and edit sequence first, the
    // template only when set, lines as Mods, no links, no Addr5. A session
    // older than 3.0 lets only RefNumber change it.
    auto loaded = LoadedOrder();
    if (c.session.version < Currency::FromInt(3)) loaded->SetRefNumber("S-9");
    else loaded->SetMemo(Variant("changed"));
    const std::string mod = Body(*loaded, true);
    EXPECT_TRUE(Has(mod, "<SalesOrderMod><TxnID>SO1</TxnID><EditSequence>7</EditSequence><CustomerRef>")) << mod;
    EXPECT_TRUE(Has(mod, "<SalesOrderLineMod><TxnLineID>L1</TxnLineID>")) << mod;
    EXPECT_TRUE(Has(mod, "<ShipAddress><Addr1>9 Dock Rd</Addr1>")) << mod;
    EXPECT_TRUE(Has(mod, "<IsManuallyClosed>false</IsManuallyClosed>")) << mod;
    for (const char* a : {"LinkedTxn", "TemplateRef", "IsFullyInvoiced", "<Addr5>"})
      EXPECT_FALSE(Has(mod, a)) << a << " in " << mod;
    EXPECT_EQ(Has(mod, "<RefNumber>S-9</RefNumber>"), c.session.version < Currency::FromInt(3)) << mod;

    // The echo: what QuickBooks reports, flags as words, the US tax code on
    // every edition, links, no TotalAmount.
    const std::string ret = Echo(*loaded);
    for (const char* p : {"<TimeCreated>2023-11-01</TimeCreated>", "<ShipAddress><Addr1>9 Dock Rd</Addr1>",
                          "<IsFullyInvoiced>true</IsFullyInvoiced>", "<IsToBePrinted>true</IsToBePrinted>",
                          "<CustomerSalesTaxCodeRef><FullName>Tax</FullName>", "<LinkedTxn><TxnID>I9</TxnID>",
                          "<SalesOrderLineRet>"})
      EXPECT_TRUE(Has(ret, p)) << p << " in " << ret;
    for (const char* a : {"TotalAmount", "TemplateRef", "IsToBeEmailed", "IsTaxIncluded", "<Other>"})
      EXPECT_FALSE(Has(ret, a)) << a << " in " << ret;
    ExpectInOrder(ret, {"<FOB>", "<ShipDate>", "<Subtotal>", "<ItemSalesTaxRef>", "<IsManuallyClosed>",
                      "<IsFullyInvoiced>", "<Memo>", "<CustomerSalesTaxCodeRef>", "<LinkedTxn>",
                      "<SalesOrderLineRet>"});
  });
}

// The change rule of a loaded order by version and its exceptions, the
// gates of their own, what the lines read, and what a sales order lacks.
TEST(SalesOrderSetters, TheRuleAndItsExceptions) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(2)});
  auto o = LoadedOrder();
  EXPECT_EQ(o->FOB(), "Dock");
  EXPECT_TRUE(o->IsFullyInvoiced());
  EXPECT_FALSE(o->IsFinanceCharge());
  for (auto refused : std::vector<std::function<void()>>{[&] { o->SetFOB(Variant("x")); },
                                                          [&] { o->SetTemplate(Variant("Form")); },
                                                          [&] { o->SetShipMethod(Variant("UPS")); }}) {
    try {
      refused();
      ADD_FAILURE() << "not refused";
    } catch (const ComponentError& x) {
      EXPECT_EQ(x.Number, err::kFieldCannotBeModified);
      EXPECT_EQ(x.Source, "SalesOrder");
    }
  }
  EXPECT_EQ(o->FOB(), "Dock");
  EXPECT_EQ(o->ObjectState(), voObjectStateClean);
  EXPECT_THROW(o->SetOther("x"), ComponentError);
  EXPECT_THROW(o->SetIsToBeEmailed(true), ComponentError);
  o->SetRefNumber("S-9");  // on any version
  EXPECT_EQ(o->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(o->RefNumber(), "S-9");

  Use({Currency::FromInt(6)});
  auto again = LoadedOrder();
  again->SetIsToBeEmailed(true);
  EXPECT_EQ(again->ObjectState(), voObjectStateDirty);
  // The lines read what was invoiced and whether they were closed by hand.
  auto& line = static_cast<txnItemLine&>(*again->ItemLines().Item(1));
  EXPECT_EQ(line.Invoiced(), Currency::FromInt(3));
  EXPECT_NE(line.IsManuallyClosed(), Currency{});
  // A sales order has no non-US tax totals.
  Use({Currency::FromInt(6), true, false, "CA"});
  try {
    again->SetTax1TotalTotal(Currency::FromInt(1));
    ADD_FAILURE() << "accepted";
  } catch (const ComponentError& x) {
    EXPECT_EQ(x.Number, platform::vb::kObjectDoesntSupport);
  }
  // A new order stays New and has no defaults without a company; one read
  // from QuickBooks takes none.
  auto fresh = SalesOrder::Create();
  fresh->SetMemo(Variant("x"));
  EXPECT_EQ(fresh->ObjectState(), voObjectStateNew);
  Use({});
}

// The first stage of a numbered commit declares qbXML 2.1, or "CA2.0" for a
// session whose version text has an edition prefix, and puts the session's
// values back after.
TEST(SalesOrderNumbering, TheFirstStageDeclaresTwoPointOne) {
  EnsureLibraryStarted();
  auto& s = SessionState::Current();
  struct Case {
    const char* text;
    Currency version;
    const char* declared;
  };
  const Case cases[] = {{"13.0", Currency::FromInt(13), "2.1"}, {"CA3.0", Currency::FromInt(3), "CA2.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s.SessionQBXMLVersion = c.text;
    s.SessionQBXMLVersionNumber = c.version;
    {
      NumberingRound round;
      EXPECT_EQ(s.SessionQBXMLVersionNumber, Currency::FromRaw(21000));
      auto b = xmlBldr::Create();
      b->NewClear();
      EXPECT_TRUE(Has(b->GetXML().ToString(), std::string("QBD ") + c.declared + "//EN'"))
          << b->GetXML().ToString();
    }
    EXPECT_EQ(s.SessionQBXMLVersion, c.text);
    EXPECT_EQ(s.SessionQBXMLVersionNumber, c.version);
  }
  s.SessionQBXMLVersion.clear();
  Use({});
}

// ---------------------------------------------------------------- against the simulator

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SalesOrdersTest : public testing::SessionTest {
 protected:
  // The company's sales-tax item default; "Gone" names none.
  virtual const char* DefaultTaxItem() const { return "State"; }
  void SetUp() override {
    SessionTest::SetUp();
    platform::Clock::SetDate(platform::OleDate::FromParts(2024, 5, 6));
    Import("PreferencesQueryRs",
           std::string("<PreferencesRet><FinanceChargePreferences><IsMarkedToBePrinted>true</IsMarkedToBePrinted>"
                       "</FinanceChargePreferences><SalesAndCustomersPreferences><DefaultShipMethodRef>"
                       "<FullName>UPS</FullName></DefaultShipMethodRef><DefaultFOB>Works</DefaultFOB>"
                       "</SalesAndCustomersPreferences><SalesTaxPreferences><DefaultItemSalesTaxRef><FullName>") +
               DefaultTaxItem() +
               "</FullName></DefaultItemSalesTaxRef><DefaultTaxableSalesTaxCodeRef><FullName>Tax</FullName>"
               "</DefaultTaxableSalesTaxCodeRef></SalesTaxPreferences></PreferencesRet>");
    Import("ShipMethodQueryRs",
           "<ShipMethodRet><ListID>M1</ListID><EditSequence>1</EditSequence><Name>UPS</Name><IsActive>true"
           "</IsActive></ShipMethodRet>");
    Import("CustomerQueryRs", testing::AddressedCustomerAbel());
    Import("SalesTaxCodeQueryRs", testing::kSalesTaxCodes);
    Import("ItemSalesTaxQueryRs", testing::kStateTaxItem);
    Import("ItemServiceQueryRs", testing::kPartsItem);
    Import("SalesOrderQueryRs", kLoaded + testing::SecondSaleRet("SalesOrder", "SO2", "S-2",
                                                                 "<LinkedTxn><TxnID>I8</TxnID><TxnType>Invoice"
                                                                 "</TxnType><TxnDate>2023-11-04</TxnDate><Amount>15.00"
                                                                 "</Amount></LinkedTxn>"));
    Import("DataExtDefQueryRs", testing::ColourDefinition({"SalesOrder"}));
    Connect();
    trace_ = (platform::testing::TestDir() / "trace.txt").string();
  }
  std::string Colour(const std::string& txnId, std::size_t line) {
    auto readBack = SalesOrders::Create();
    readBack->SetIncludeDataExtensions(true);
    auto o = std::static_pointer_cast<SalesOrder>(readBack->GetByTxnID(txnId));
    if (!o || o->ItemLines().Count() < line) return "<none>";
    return o->ItemLines().Item(line)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString();
  }
  std::string trace_;
};

// A new order takes the company's defaults; Add with only a customer keeps
// them, the customer's addresses and tax settings, and clears the
// to-be-printed flag; the tax item goes because the company has a default.
TEST_F(SalesOrdersTest, ANewOrderTakesThePreferencesAndAddKeepsTheCustomersAddresses) {
  auto orders = company_->SalesOrders();
  auto o = orders->Add("Abel");
  const auto today = platform::OleDate::FromParts(2024, 5, 6);
  EXPECT_EQ(o->TxnDate(), today);
  EXPECT_EQ(o->DueDate(), today);
  EXPECT_EQ(o->ShipDate(), today);
  EXPECT_EQ(o->FOB(), "Works");
  EXPECT_EQ(o->ShipMethod(), "UPS");
  EXPECT_EQ(o->SalesTaxCode(), "Tax");
  EXPECT_EQ(o->SalesTaxItem(), "State");
  EXPECT_EQ(o->SalesTaxPercentage(), Currency::FromInt(10));
  EXPECT_FALSE(o->IsToBePrinted());
  EXPECT_EQ(o->BillTo().Line1(), "1 Abel Way");
  EXPECT_EQ(o->ShipTo().City(), "Shelbyville");
  EXPECT_TRUE(o->RefNumber().empty());
  const std::string add = Body(*o);
  EXPECT_TRUE(Has(add, "<ItemSalesTaxRef><FullName>State</FullName>")) << add;
  EXPECT_TRUE(Has(add, "<DueDate>2024-05-06</DueDate>")) << add;
  EXPECT_FALSE(Has(add, "RefNumber")) << add;
  // Given values replace the defaults and the customer's; the address parts
  // not given stay the customer's.
  const std::string none;
  auto given = orders->Add("Abel", "S-77", {},
                           /* bill to */ none, none, none, "Capital City", none, none, none,
                           /* ship to */ none, none, none, none, none, none, none,
                           /* class, message, due date */ none, none, {},
                           /* FOB, to be printed, memo, PO number, rep, ship date */ "Port", true, none, none, none, {},
                           /* ship method */ "UPS");
  EXPECT_EQ(given->RefNumber(), "S-77");
  EXPECT_TRUE(Has(Body(*given), "<RefNumber>S-77</RefNumber>"));
  EXPECT_EQ(given->BillTo().Line1(), "1 Abel Way");
  EXPECT_EQ(given->BillTo().City(), "Capital City");
  EXPECT_EQ(given->FOB(), "Port");
  EXPECT_TRUE(given->IsToBePrinted());
  // A made order, before Add's lets, has the to-be-printed flag of the company.
  auto made = SalesOrders::kProfile.newMember();
  made->ApplyAddDefaults();
  EXPECT_TRUE(std::static_pointer_cast<SalesOrder>(made)->IsToBePrinted());
  // One read from QuickBooks takes no default.
  ASSERT_EQ(orders->GetAll(), 2);
  auto second = orders->Item(Variant("SO2"));
  EXPECT_EQ(second->FOB(), "");
  EXPECT_EQ(second->ShipMethod(), "");
  EXPECT_EQ(second->SalesTaxItem(), "");
  EXPECT_EQ(second->DueDate(), platform::OleDate());
}

// A default that names nothing is left empty: the order is still made.
class SalesOrdersWithAStaleDefaultTest : public SalesOrdersTest {
 protected:
  const char* DefaultTaxItem() const override { return "Gone"; }
};

TEST_F(SalesOrdersWithAStaleDefaultTest, AnUnresolvedDefaultIsLeftEmpty) {
  auto o = company_->SalesOrders()->Add("");
  EXPECT_EQ(o->SalesTaxItem(), "");
  EXPECT_EQ(o->SalesTaxCode(), "Tax");
  EXPECT_EQ(o->FOB(), "Works");
  EXPECT_EQ(company_->SalesOrders()->Count(), 1);
}

// The queries in their element order, links where the switch asks (in
// GetMultiple too, with the custom-field tag), members keyed by TxnID,
// GetByEntityV, and the lazy re-read that asks for no links.
TEST_F(SalesOrdersTest, QueriesAndTheirRequests) {
  auto orders = company_->SalesOrders();
  ASSERT_TRUE(orders);
  EXPECT_EQ(PavimoGlobals::SalesOrders().get(), orders.get());
  orders->SetIncludeLinkedTxns(true);
  orders->GetAll(true, 5, 3);
  EXPECT_TRUE(Has(orders->Builder().RequestText(),
                  "<SalesOrderQueryRq><MaxReturned>5</MaxReturned><PaidStatus>NotPaidOnly</PaidStatus>"
                  "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                  "</SalesOrderQueryRq>"))
      << orders->Builder().RequestText();
  orders->GetByRefNumber("S-1", "S-2", true, 0, 3);
  EXPECT_TRUE(Has(orders->Builder().RequestText(),
                  "</RefNumberRangeFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true"))
      << orders->Builder().RequestText();
  orders->GetByDateSpan(platform::OleDate::FromParts(2023, 1, 1), platform::OleDate::FromParts(2024, 1, 1), false,
                        true, 0, 1, {}, "Abel");
  EXPECT_TRUE(Has(orders->Builder().RequestText(), "</TxnDateRangeFilter><EntityFilter><FullName>Abel"))
      << orders->Builder().RequestText();
  orders->SetIncludeDataExtensions(true);
  orders->GetMultiple({"SO1", "SO2"});
  EXPECT_TRUE(Has(orders->Builder().RequestText(),
                  "<TxnID>SO1</TxnID><TxnID>SO2</TxnID><IncludeLineItems>true</IncludeLineItems>"
                  "<IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID>"))
      << orders->Builder().RequestText();
  ASSERT_EQ(orders->Count(), 2);
  EXPECT_EQ(orders->Item(Variant("SO2"))->LinkedTxns().Count(), 1u);
  orders->GetByEntity({"Abel"}, false, true, 10);
  EXPECT_FALSE(Has(orders->Builder().RequestText(), "MaxReturned"));

  // GetByEntityV: a number goes as its text; an empty list adds its error
  // to those already there and sends nothing.
  auto target = Variant(std::shared_ptr<platform::Object>(orders));
  EXPECT_EQ(platform::CallByName(target, "GetByEntityV",
                                 platform::DispatchArgs({Variant(platform::VariantArray{Variant(42), Variant("Abel")})}))
                .ToLong(),
            2);
  EXPECT_TRUE(Has(orders->Builder().RequestText(), "<EntityFilter><FullName>42</FullName><FullName>Abel</FullName>"))
      << orders->Builder().RequestText();
  orders->Errors()->Add(1, "earlier", "earlier");
  EXPECT_EQ(orders->GetByEntityV({}), err::kEmptyArray);
  ASSERT_EQ(orders->Errors()->Count(), 2);
  EXPECT_EQ(orders->Errors()->Item(std::size_t(2))->Field(), "GetByEntity");
  EXPECT_EQ(orders->Count(), 2);

  // Loaded members by TxnID; an added one by position only.
  auto added = orders->Add("Abel");
  EXPECT_EQ(orders->Item(Variant(3)).get(), added.get());
  EXPECT_EQ(orders->Item(Variant("SO1"))->RefNumber(), "S-1");

  // Read without lines, the first ItemLines read fetches them and keeps the
  // links the order was read with: the re-read asks for none.
  orders->SetIncludeDataExtensions(false);
  ASSERT_EQ(orders->GetAll(false), 2);
  auto second = orders->Item(Variant("SO2"));
  ASSERT_TRUE(second->LinesNotLoaded());
  ASSERT_EQ(second->LinkedTxns().Count(), 1u);
  qb_->SetDebugLogPath(trace_);
  ASSERT_EQ(second->ItemLines().Count(), 1u);
  EXPECT_EQ(second->ItemLines().Item(1)->Description(), "Parts");
  EXPECT_EQ(second->LinkedTxns().Count(), 1u);
  const std::string log = ReadFile(trace_);
  ASSERT_TRUE(Has(log, "<TxnID>SO2</TxnID><IncludeLineItems>true</IncludeLineItems></SalesOrderQueryRq>")) << log;
  EXPECT_FALSE(Has(log, "<IncludeLinkedTxns>"));
}

// Numbering: the new order goes alone through the second session at qbXML
// 2.1 without a RefNumber (so QuickBooks numbers it and the 6.0 elements
// wait), then a Mod at the session's own version carries them. A refused
// add sends no Mod; the session is its own again on every path.
TEST_F(SalesOrdersTest, ANewOrderCommittedAloneIsNumberedAtTwoPointOneThenModified) {
  auto host = QbSim::GetHost(path_);
  host.supportedVersions = {"2.0", "2.1", "6.0", "13.0"};
  QbSim::SetHost(path_, host);
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  const auto versionText = s.SessionQBXMLVersion;
  const auto processor = s.RequestProcessor;
  qb_->SetDebugLogPath(trace_);

  auto orders = company_->SalesOrders();
  orders->SetAutoGenerateSONumbers(true);
  ASSERT_TRUE(orders->AutoGenerateSONumbers());
  auto o = orders->Add("Abel");
  o->SetOther("carried");
  o->ItemLines().Add("Parts", 1)->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Red"));
  EXPECT_EQ(orders->Commit(o), 0);
  EXPECT_EQ(o->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(o->RefNumber().empty());
  EXPECT_EQ(s.SessionQBXMLVersionNumber, version);
  EXPECT_EQ(s.SessionQBXMLVersion, versionText);
  EXPECT_EQ(s.RequestProcessor, processor);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "SalesOrder"), "<Other>carried</Other>"));
  EXPECT_EQ(Colour(o->TxnId(), 1), "Red");

  const std::string log = ReadFile(trace_);
  auto add = log.find("<SalesOrderAdd>"), mod = log.find("<SalesOrderMod>");
  ASSERT_NE(add, std::string::npos) << log;
  ASSERT_NE(mod, std::string::npos) << log;
  EXPECT_LT(add, mod);
  const std::string addBody = log.substr(add, log.find("</SalesOrderAdd>", add) - add);
  for (const char* a : {"<Other>", "<RefNumber>", "IsToBeEmailed"}) EXPECT_FALSE(Has(addBody, a)) << a;
  EXPECT_TRUE(Has(log.substr(mod), "<Other>carried</Other>"));

  // Refused in the first stage: no Mod follows, the session is restored.
  std::remove(trace_.c_str());
  auto refused = orders->Add("Abel");
  refused->ItemLines().Add("Parts", 1);
  StatusAtNextRequest(3170, "Save refused");
  try {
    orders->Commit(refused);
    ADD_FAILURE() << "not raised";
  } catch (const ComponentError& x) {
    EXPECT_EQ(x.Number, err::kCommitErrors);
    EXPECT_EQ(x.Source, "SalesOrder");
  }
  EXPECT_EQ(s.SessionQBXMLVersionNumber, version);
  EXPECT_EQ(s.SessionQBXMLVersion, versionText);
  EXPECT_EQ(s.RequestProcessor, processor);
  EXPECT_TRUE(refused->TxnId().empty());
  EXPECT_FALSE(Has(ReadFile(trace_), "<SalesOrderMod>"));

  // A batch is never numbered; at 2.1 and older numbering stays off.
  s.SessionQBXMLVersionNumber = Currency::FromRaw(21000);
  orders->SetAutoGenerateSONumbers(true);
  EXPECT_FALSE(orders->AutoGenerateSONumbers());
  s.SessionQBXMLVersionNumber = version;
}

// Through the global object: added, committed with a line's custom field,
// queried back, changed in a line alone (a Mod), deleted; a plain collection
// refuses Add; the class factory makes a plain one.
TEST_F(SalesOrdersTest, AddedCommittedQueriedBackAndDeletedThroughTheGlobalObject) {
  auto orders = PavimoGlobals::Create()->SalesOrders();
  ASSERT_TRUE(orders);
  auto o = orders->Add("Abel");
  o->ItemLines().Add("Parts", 2);
  o->ItemLines().Add("Parts", 1)->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Blue"));
  EXPECT_EQ(o->SalesTaxTotal(), Currency::FromRaw(75000));
  EXPECT_EQ(o->TotalAmount(), Currency::FromRaw(825000));
  ASSERT_EQ(orders->Commit(o), 0);
  ASSERT_FALSE(o->TxnId().empty());
  EXPECT_EQ(o->ObjectState(), voObjectStateClean);
  EXPECT_EQ(o->ItemLines().Item(2)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Blue");
  EXPECT_EQ(Colour(o->TxnId(), 2), "Blue");
  const std::string dump = QbSim::Dump(path_, "SalesOrder");
  const auto at = dump.find("<TxnID>" + o->TxnId() + "</TxnID>");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string record = dump.substr(at, dump.find("</SalesOrderRet>", at) - at);
  for (const char* p : {"9 Dock Rd", "<FOB>Works</FOB>", "UPS", "State"}) EXPECT_TRUE(Has(record, p)) << p << record;

  o->ItemLines().Item(1)->SetDescription("Rebuilt");
  EXPECT_EQ(orders->Commit(), 0);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "SalesOrder"), "Rebuilt"));

  testing::ExpectReadBackAndDeleted<SalesOrders, SalesOrder>(*orders, o->TxnId(), "Pavimo60.SalesOrders", 2);
}

// Estimates and sales orders commit their lines' custom fields alike: a
// company file with two of each, every line on Parts with the custom field
// Colour.
class LineCustomFieldsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    testing::ImportTaxableSaleLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    for (const char* type : {"Estimate", "SalesOrder"}) {
      const std::string prefix = type[0] == 'E' ? "E" : "SO";
      Import(std::string(type) + "QueryRs", Document(type, prefix + "1", "as read") + Document(type, prefix + "2", "second"));
    }
    Import("DataExtDefQueryRs", testing::ColourDefinition({"Estimate", "SalesOrder"}));
    Connect();
  }
  static std::string Document(const std::string& type, const std::string& id, const std::string& memo) {
    return "<" + type + "Ret><TxnID>" + id + "</TxnID><EditSequence>7</EditSequence><CustomerRef><FullName>Abel"
           "</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate><RefNumber>" + id + "</RefNumber><Memo>" + memo +
           "</Memo><" + type + "LineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef>"
           "<Desc>Part</Desc><Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount></" + type +
           "LineRet></" + type + "Ret>";
  }
};

// A batch with an accepted and a refused member: the accepted one keeps its
// line's custom value across the reload and saves it; the refused one saves
// nothing and its error carries the request number. Alone with a custom
// value as its only change, a member sends no request of its type (the edit
// sequence stays) and saves the value; refused alone, it saves nothing and
// the count is returned.
TEST_F(LineCustomFieldsTest, CommitsSaveLineCustomFieldsOnlyForAcceptedMembers) {
  struct Case {
    const char* type;
    std::function<std::shared_ptr<TxnCollection>()> master, plain;
    std::function<void(TxnRecord&, const char*)> setMemo;
    const char *first, *second;
  };
  const Case cases[] = {
      {"Estimate", [&] { return std::shared_ptr<TxnCollection>(company_->Estimates()); },
       [] { return std::shared_ptr<TxnCollection>(Estimates::Create()); },
       [](TxnRecord& d, const char* memo) { static_cast<Estimate&>(d).SetMemo(Variant(memo)); }, "E1", "E2"},
      {"SalesOrder", [&] { return std::shared_ptr<TxnCollection>(company_->SalesOrders()); },
       [] { return std::shared_ptr<TxnCollection>(SalesOrders::Create()); },
       [](TxnRecord& d, const char* memo) { static_cast<SalesOrder&>(d).SetMemo(Variant(memo)); }, "SO1", "SO2"},
  };
  auto colourOf = [](TxnRecord& d) {
    return static_cast<SalesDocument&>(d).ItemLines().Item(1)->CustomFieldValues()->Value(Variant("Colour"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The value QuickBooks holds for the first line, read by a fresh query.
    auto held = [&](const std::string& txnId) -> std::string {
      auto readBack = c.plain();
      readBack->SetIncludeDataExtensions(true);
      auto d = std::static_pointer_cast<SalesDocument>(readBack->GetByTxnID(txnId));
      if (!d || d->ItemLines().Count() < 1) return "<none>";
      return d->ItemLines().Item(1)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString();
    };
    SessionState::Current().ErrorMode = false;
    auto docs = c.master();
    ASSERT_EQ(docs->GetAll(), 2);
    auto first = docs->Member(Variant(c.first));
    auto second = docs->Member(Variant(c.second));
    colourOf(*first)->SetValue(Variant("Red"));
    static_cast<SalesDocument&>(*first).ItemLines().Item(1)->SetDescription("Changed part");
    c.setMemo(*second, "gone");
    colourOf(*second)->SetValue(Variant("Green"));
    c.plain()->Delete(c.second, false);
    EXPECT_EQ(docs->Commit(), 1);
    EXPECT_EQ(first->ObjectState(), voObjectStateClean);
    EXPECT_EQ(colourOf(*first)->Value().ToString(), "Red");
    EXPECT_EQ(held(c.first), "Red");
    EXPECT_EQ(second->ObjectState(), voObjectStateDirty);
    ASSERT_EQ(docs->Errors()->Count(), 1);
    EXPECT_EQ(docs->Errors()->Item(std::size_t(1))->Field(), "2");
    EXPECT_EQ(second->Errors()->Count(), 1);

    const std::string sequence = first->EditSequence();
    colourOf(*first)->SetValue(Variant("Amber"));
    EXPECT_EQ(docs->Commit(first), 0);
    EXPECT_EQ(first->EditSequence(), sequence);
    EXPECT_EQ(held(c.first), "Amber");

    c.setMemo(*first, "again");
    colourOf(*first)->SetValue(Variant("Green"));
    StatusAtNextRequest(3200, "The provided edit sequence is out-of-date");
    EXPECT_EQ(docs->Commit(first), 1);
    EXPECT_EQ(first->Errors()->Count(), 1);
    EXPECT_EQ(held(c.first), "Amber");
    SessionState::Current().ErrorMode = true;
  }
}

// An invoice made from an order, written in update mode, brings the order up
// to date in the database through a plain SalesOrders and GetMultiple: its
// rows then equal those a load of the order table writes.
TEST_F(SalesOrdersTest, AnInvoiceFromAnOrderWrittenInUpdateModeResynchronisesTheOrder) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  std::string fresh = (platform::testing::TestDir() / "fresh.mdb").string();
  writertest::CreateSyncFile(db);
  writertest::CreateSyncFile(fresh);
  platform::OleDate now;
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  SalesOrders::Create()->GetAll(true, 0, 1, db);
  pugi::xml_document first;
  first.load_string(testing::Response("InvoiceQueryRs",
                                      "<InvoiceRet><TxnID>IV0</TxnID><EditSequence>1</EditSequence>"
                                      "<TxnDate>2024-01-02</TxnDate></InvoiceRet>")
                        .c_str());
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(first), db, "Invoice", now);

  // The invoice goes into QuickBooks against SO1, which then links it.
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("InvoiceAddRq", "requestID", "1");
  b->OpenAggregateOnly("InvoiceAdd");
  b->OpenAggregateOnly("CustomerRef");
  b->CreateElement("FullName", "Abel");
  b->EndAggregate("CustomerRef");
  b->CreateElement("TxnDate", "2024-01-20");
  b->CreateElement("LinkToTxnID", "SO1");
  b->EndAggregate("InvoiceAdd");
  b->EndAggregate("InvoiceAddRq");
  auto added = b->NewSendRequest();
  ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
  auto invoice = RequireFirstResponseElement(*added).first_child();
  ASSERT_TRUE(invoice.child("LinkedTxn")) << platform::xml::OuterXml(invoice);

  qb_->DBInitDynamicRefresh();
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  pugi::xml_document rs;
  rs.load_string(testing::Response("InvoiceQueryRs", platform::xml::OuterXml(invoice)).c_str());
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(rs), db, "Invoice", now);
  qb_->DBUpdateDynamicRefresh();

  // The order's link to the new invoice, beside the one it had.
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT COUNT(*) FROM linkedtxndetail WHERE IDKEY = ? AND TxnType = ?",
                               {Variant("SO1"), Variant("Invoice")}),
            "2");
  // The same rows as a whole load of the order table, links and custom
  // fields asked for as the refresh asks for them.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto load = SalesOrders::Create();
  load->SetIncludeLinkedTxns(true);
  load->SetIncludeDataExtensions(true);
  load->GetAll(true, 0, 1, fresh);
  auto other = writertest::OpenFile(fresh);
  for (const char* sql : {"SELECT * FROM salesorder WHERE TxnID = ?",
                          "SELECT * FROM salesorderlinedetail WHERE IDKEY = ? ORDER BY TxnLineID"}) {
    SCOPED_TRACE(sql);
    auto got = writertest::Rows(*conn, sql, {Variant("SO1")});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got, writertest::Rows(*other, sql, {Variant("SO1")}));
  }
  const std::string links = "SELECT TxnID, TxnType, Amount FROM linkedtxndetail WHERE IDKEY = ? ORDER BY TxnID";
  EXPECT_EQ(writertest::Rows(*conn, links, {Variant("SO1")}), writertest::Rows(*other, links, {Variant("SO1")}));
}

// A Canadian company on a CA3.0 session: the order is numbered and
// completed (the header of the first stage is the unit test's above), and
// the customer brings its tax code.
class CanadianSalesOrdersTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    QbSim::HostInfo host;
    host.country = "CA";
    host.supportedVersions = {"CA2.0", "CA3.0"};
    QbSim::SetHost(path_, host);
    testing::ImportCanadianSaleLists(
        [this](const std::string& rs, const std::string& records) { Import(rs, records); });
    Connect();
  }
};

TEST_F(CanadianSalesOrdersTest, ACaThreeSessionNumbersAnOrderAndRestoresItsVersion) {
  auto& s = SessionState::Current();
  ASSERT_EQ(s.SessionQBXMLVersion, "CA3.0");
  std::string trace = (platform::testing::TestDir() / "trace.txt").string();
  qb_->SetDebugLogPath(trace);
  auto orders = PavimoGlobals::SalesOrders();
  orders->SetAutoGenerateSONumbers(true);
  ASSERT_TRUE(orders->AutoGenerateSONumbers());
  auto o = orders->Add("Abel");
  EXPECT_EQ(o->CDNCustomerTaxCode(), "G");
  EXPECT_EQ(o->BillTo().State(), "QC");
  o->ItemLines().Add("Parts", 2);
  ASSERT_EQ(orders->Commit(o), 0);
  EXPECT_FALSE(o->RefNumber().empty());
  EXPECT_EQ(s.SessionQBXMLVersion, "CA3.0");
  const std::string log = ReadFile(trace);
  auto add = log.find("<SalesOrderAdd>"), mod = log.find("<SalesOrderMod>");
  ASSERT_NE(add, std::string::npos) << log;
  ASSERT_NE(mod, std::string::npos) << log;
  EXPECT_LT(add, mod);
  auto back = std::static_pointer_cast<SalesOrder>(SalesOrders::Create()->GetByTxnID(o->TxnId()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CDNCustomerTaxCode(), "G");
  EXPECT_EQ(back->BillTo().State(), "QC");
}

}  // namespace
}  // namespace Pavimo60
