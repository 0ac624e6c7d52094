// Estimates on the sales-document layer: the Add, Mod and Ret bodies by
// session, the change rule, and the collection against the
// simulated QuickBooks (queries and the lazy line load, commits with line
// custom fields, a round trip through the global object); the totals of a
// loaded taxable estimate are a case of SalesDocumentTotalsTest, Validate
// of SalesDocumentValidateTest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtension.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<EstimateRet><TxnID>E1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>12</TxnNumber>"
    "<CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
    "<RefNumber>Q-1</RefNumber><BillAddress><Addr1>1 Main St</Addr1></BillAddress><IsActive>true</IsActive>"
    "<Subtotal>100.00</Subtotal><ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
    "<SalesTaxPercentage>10.00</SalesTaxPercentage><SalesTaxTotal>10.00</SalesTaxTotal>"
    "<TotalAmount>110.00</TotalAmount><Memo>as read</Memo>"
    "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>"
    "<LinkedTxn><TxnID>I9</TxnID><TxnType>Invoice</TxnType><TxnDate>2023-11-05</TxnDate>"
    "<Amount>100.00</Amount></LinkedTxn>"
    "<EstimateLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Desc>Part</Desc>"
    "<Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount>"
    "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef></EstimateLineRet></EstimateRet>";

std::shared_ptr<Estimate> Loaded(const char* ret = kLoaded) {
  pugi::xml_document doc;
  doc.load_string(ret);
  auto e = Estimate::Create();
  e->FromDom(doc.first_child());
  return e;
}

// The three bodies of one estimate by session. The New estimate is filled
// on a session that accepts every let, then written on the one of the case.
TEST(EstimateBodies, AddModAndRetBySession) {
  auto make = [] {
    auto e = Estimate::Create();
    testing::FillHeaderForBodies(*e, "Quote");
    e->SetTax1TotalTotal(Currency::FromRaw(25000));
    // No company here: the item is named once the arithmetic is done.
    auto line = e->ItemLines().Add("", 0, "Part");
    line->SetQuantity(2);
    line->SetMarkupIsPercent(true);
    line->SetMarkup(10);
    line->ItemRef().SetFullName("Parts");
    return e;
  };
  testing::ForEachBodyCase({
      {"US 6.0", {Currency::FromInt(6)}, {
       {"<IsActive>1</IsActive>", "<CustomerSalesTaxCodeRef><FullName>Tax</FullName>",
        "<IsToBeEmailed>1</IsToBeEmailed>", "<Other>o</Other>", "<TemplateRef><FullName>Quote</FullName>",
        "<MarkupRatePercent>"},
       {"ShipAddress", "Tax1Total", "CustomerTaxCodeRef", "IsToBePrinted", "RefNumber", "<Addr5>"},
       {"<CustomerRef>", "<TemplateRef>", "<BillAddress>", "<IsActive>", "<PONumber>", "<FOB>",
        "<Memo>", "<IsToBeEmailed>", "<CustomerSalesTaxCodeRef>", "<Other>", "<EstimateLineAdd>"},
       0}},
      {"CA 6.0", {Currency::FromInt(6), true, false, "CA"}, {
       {"<CustomerTaxCodeRef><FullName>G</FullName>", "<Tax1Total>2.50</Tax1Total>",
        "<IsTaxIncluded>1</IsTaxIncluded>"},
       {"CustomerSalesTaxCodeRef", "Tax2Total", "ShipAddress", "AmountIncludesVAT"},
       {"<IsToBeEmailed>", "<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<Other>", "<EstimateLineAdd>", "<Tax1Total>"},
       1}},
      // One flag per body: the UK writes it in its place, never again at the end.
      {"UK 6.0", {Currency::FromInt(6), true, true, "UK"}, {
       {"<IsTaxIncluded>1</IsTaxIncluded>", "<Tax1Total>2.50</Tax1Total>"},
       {"AmountIncludesVAT", "ShipAddress"},
       {"<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<EstimateLineAdd>"},
       1}},
      {"US 7.0", {Currency::FromInt(7)}, {
       {"<ShipAddress><Addr1>2 Dock Rd</Addr1>"}, {"IsTaxIncluded"},
       {"<BillAddress>", "<ShipAddress>", "<IsActive>"},
       0}},
      {"US 2.0", {Currency::FromInt(2)}, {
       {"<CustomerRef>", "<BillAddress>", "<Memo></Memo>", "<FOB></FOB>"},
       {"IsActive", "TemplateRef", "IsToBeEmailed", "<Other>", "ShipAddress", "Other1"},
       {"<CustomerRef>", "<BillAddress>", "<PONumber>", "<Memo>", "<EstimateLineAdd>"},
       0}},
  }, make, [](const testing::BodyCase& c) {
    // The Mod of a loaded estimate: its ID and edit sequence first, the
    // template sent empty (it clears what QuickBooks holds), lines as Mods.
    auto loaded = Loaded();
    if (c.session.version < Currency::FromInt(3)) {
      EXPECT_THROW(loaded->SetMemo(Variant("changed")), ComponentError);
      return;
    }
    loaded->SetMemo(Variant("changed"));
    const std::string mod = testing::Body(*loaded, true);
    EXPECT_TRUE(Has(mod, "<EstimateMod><TxnID>E1</TxnID><EditSequence>7</EditSequence><CustomerRef>")) << mod;
    EXPECT_TRUE(Has(mod, "<TemplateRef><FullName></FullName></TemplateRef>")) << mod;
    EXPECT_TRUE(Has(mod, "<EstimateLineMod><TxnLineID>L1</TxnLineID>")) << mod;
    EXPECT_FALSE(Has(mod, "LinkedTxn")) << mod;

    // The echo: what QuickBooks reports, without the add-only elements.
    const std::string ret = testing::Echo(*loaded);
    EXPECT_TRUE(Has(ret, "<TimeCreated>2023-11-01</TimeCreated>")) << ret;
    EXPECT_TRUE(Has(ret, "<TotalAmount>110.00</TotalAmount>")) << ret;
    EXPECT_TRUE(Has(ret, "<EstimateLineRet><ItemRef><FullName>Parts</FullName>")) << ret;
    for (const char* a : {"TemplateRef", "IsActive", "ShipAddress", "IsToBeEmailed", "LinkedTxn"})
      EXPECT_FALSE(Has(ret, a)) << a << " in " << ret;
  });
}

// The change rule of a loaded estimate by version, the lets without it, and
// the version gates of their own.
TEST(EstimateSetters, TheRuleAndTheGates) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(2)});
  auto e = Loaded();
  EXPECT_TRUE(e->IsActive());
  try {
    e->SetMemo(Variant("x"));
    ADD_FAILURE() << "not refused";
  } catch (const ComponentError& x) {
    EXPECT_EQ(x.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(x.Source, "Estimate");
  }
  EXPECT_EQ(e->Memo(), "as read");
  for (auto gated : std::vector<std::function<void()>>{[&] { e->SetOther("x"); },
                                                        [&] { (void)e->ShipTo(); },
                                                        [&] { e->SetTax1TotalTotal(Currency::FromInt(1)); }})
    EXPECT_THROW(gated(), ComponentError);
  e->SetTemplate("Quote");  // no rule at all
  EXPECT_EQ(e->ObjectState(), voObjectStateClean);
  Use({Currency::FromInt(3)});
  e->SetMemo(Variant("x"));
  EXPECT_EQ(e->ObjectState(), voObjectStateDirty);
  // A new estimate stays New and is active.
  auto fresh = Estimate::Create();
  EXPECT_TRUE(fresh->IsActive());
  fresh->SetMemo(Variant("x"));
  EXPECT_EQ(fresh->ObjectState(), voObjectStateNew);
  Use({});
}

// ---------------------------------------------------------------- against the simulator

class EstimatesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("CustomerQueryRs", testing::AddressedCustomerAbel());
    Import("SalesTaxCodeQueryRs", testing::kSalesTaxCodes);
    Import("ItemSalesTaxQueryRs", testing::kStateTaxItem);
    Import("ItemServiceQueryRs", std::string(testing::kPartsItem) + testing::kHaulingItem);
    Import("AccountQueryRs", testing::kFreightAccount);
    Import("EstimateQueryRs", kLoaded + testing::SecondSaleRet("Estimate", "E2", "Q-2"));
    Import("DataExtDefQueryRs", testing::ColourDefinition({"Estimate"}));
    Connect();
  }
  std::string Colour(const std::string& txnId, std::size_t line) {
    auto readBack = Estimates::Create();
    readBack->SetIncludeDataExtensions(true);
    auto e = std::static_pointer_cast<Estimate>(readBack->GetByTxnID(txnId));
    if (!e || e->ItemLines().Count() < line) return "<none>";
    return e->ItemLines().Item(line)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString();
  }
};

// The queries write their elements in their order; the links only from
// qbXML 3.0; no entity filter on the date queries; no GetMultiple, no Void.
TEST_F(EstimatesTest, QueriesAndTheirRequests) {
  auto estimates = company_->Estimates();
  ASSERT_TRUE(estimates);
  EXPECT_EQ(PavimoGlobals::Estimates().get(), estimates.get());
  estimates->SetIncludeLinkedTxns(true);
  estimates->GetByRefNumber("Q-1", "Q-1", true, 5, 3);
  EXPECT_TRUE(Has(estimates->Builder().RequestText(),
                  "<EstimateQueryRq><MaxReturned>5</MaxReturned><RefNumberRangeFilter><FromRefNumber>Q-1"
                  "</FromRefNumber><ToRefNumber>Q-1</ToRefNumber></RefNumberRangeFilter><PaidStatus>NotPaidOnly"
                  "</PaidStatus><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                  "</EstimateQueryRq>"))
      << estimates->Builder().RequestText();
  estimates->GetByDateSpan(platform::OleDate::FromParts(2023, 1, 1), platform::OleDate::FromParts(2024, 1, 1), true,
                           false, 0, 1, {}, "Abel");
  const std::string span = estimates->Builder().RequestText();
  EXPECT_TRUE(Has(span, "<ModifiedDateRangeFilter>")) << span;
  EXPECT_FALSE(Has(span, "EntityFilter")) << span;
  EXPECT_TRUE(Has(span, "</ModifiedDateRangeFilter><IncludeLinkedTxns>true</IncludeLinkedTxns>")) << span;
  estimates->GetByEntity({"Abel"}, false, true, 10);
  EXPECT_FALSE(Has(estimates->Builder().RequestText(), "MaxReturned"));
  EXPECT_EQ(estimates->Count(), 2);

  auto& s = SessionState::Current();
  const Currency version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromInt(2);
  estimates->GetAll();
  EXPECT_FALSE(Has(estimates->Builder().RequestText(), "IncludeLinkedTxns"));
  s.SessionQBXMLVersionNumber = version;

  auto target = Variant(std::shared_ptr<platform::Object>(estimates));
  EXPECT_THROW(estimates->GetMultiple({"E1"}), ComponentError);
  EXPECT_THROW(platform::CallByName(target, "Void", platform::DispatchArgs({Variant("E1")})), ComponentError);
  EXPECT_EQ(estimates->Count(), 2);
}

// Read without lines: the first ItemLines read fetches them, with the links
// only when the collection asks for them.
TEST_F(EstimatesTest, TheLazyLineLoadAsksWhatTheQueriesAsk) {
  auto estimates = company_->Estimates();
  ASSERT_EQ(estimates->GetAll(false), 2);
  auto first = estimates->Item(Variant("E1"));
  auto second = estimates->Item(Variant("E2"));
  ASSERT_TRUE(first->LinesNotLoaded());
  EXPECT_EQ(first->LinkedTxns().Count(), 0u);
  ASSERT_EQ(first->ItemLines().Count(), 1u);
  EXPECT_EQ(first->ItemLines().Item(1)->Description(), "Part");
  EXPECT_FALSE(first->LinesNotLoaded());
  EXPECT_EQ(first->LinkedTxns().Count(), 0u);  // not asked for
  estimates->SetIncludeLinkedTxns(true);
  ASSERT_TRUE(second->LinesNotLoaded());
  ASSERT_EQ(second->ItemLines().Count(), 1u);
  EXPECT_EQ(second->ItemLines().Item(1)->Description(), "Parts");
}

// Through the global object: added with only a customer (its addresses and
// tax settings kept, active), a line's expense-account warning, committed with a line's custom field, queried
// back, changed in a line alone (a Mod), deleted.
TEST_F(EstimatesTest, AddedCommittedQueriedBackAndDeletedThroughTheGlobalObject) {
  auto estimates = PavimoGlobals::Create()->Estimates();
  ASSERT_TRUE(estimates);
  auto e = estimates->Add("Abel");
  EXPECT_EQ(e->BillTo().Line1(), "1 Abel Way");
  EXPECT_EQ(e->BillTo().City(), "Springfield");
  EXPECT_EQ(e->ShipTo().Line1(), "9 Dock Rd");
  EXPECT_EQ(e->SalesTaxItem(), "State");
  EXPECT_TRUE(e->IsActive());
  std::vector<std::pair<std::int32_t, std::string>> warnings;
  auto connection = e->Warning.Connect([&](std::int32_t code, std::string text) { warnings.emplace_back(code, text); });
  e->ItemLines().Add("Parts", 2);
  EXPECT_TRUE(warnings.empty());
  e->ItemLines().Add("Hauling", 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].first, 1);
  EXPECT_EQ(warnings[0].second, "This item is associated with an expense account");
  e->ItemLines().Remove(2);
  e->ItemLines().Add("Parts", 1)->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Red"));
  EXPECT_EQ(e->SalesTaxTotal(), Currency::FromRaw(75000));
  EXPECT_EQ(estimates->Commit(e), 0);
  ASSERT_FALSE(e->TxnId().empty());
  EXPECT_EQ(e->ObjectState(), voObjectStateClean);
  // The reloaded second line holds the value, saved under its new line ID.
  EXPECT_EQ(e->ItemLines().Item(2)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Red");
  EXPECT_EQ(Colour(e->TxnId(), 2), "Red");
  const std::string dump = QbSim::Dump(path_, "Estimate");
  const auto at = dump.find("<TxnID>" + e->TxnId() + "</TxnID>");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string record = dump.substr(at, dump.find("</EstimateRet>", at) - at);
  EXPECT_TRUE(Has(record, "<IsActive>1</IsActive>")) << record;
  EXPECT_TRUE(Has(record, "9 Dock Rd")) << record;

  // A change in a line alone sends a Mod.
  e->ItemLines().Item(1)->SetDescription("Rebuilt");
  EXPECT_EQ(estimates->Commit(), 0);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "Estimate"), "Rebuilt"));

  testing::ExpectReadBackAndDeleted<Estimates, Estimate>(*estimates, e->TxnId(), "Pavimo60.Estimates", 2);
}

// A Canadian company: the customer brings its tax code (not the US sales-tax
// code), the Add carries it with the GST total, and the estimate read back
// in the Canadian layout holds the code, the tax totals and the province.
class CanadianEstimatesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    QbSim::HostInfo host;
    host.country = "CA";
    host.supportedVersions = {"CA2.0", "CA3.0", "CA6.0"};
    QbSim::SetHost(path_, host);
    testing::ImportCanadianSaleLists(
        [this](const std::string& rs, const std::string& records) { Import(rs, records); });
    Connect();
  }
};

TEST_F(CanadianEstimatesTest, TheCustomersTaxCodeGoesAndComesBack) {
  ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  auto estimates = PavimoGlobals::Estimates();
  auto e = estimates->Add("Abel");
  EXPECT_EQ(e->CDNCustomerTaxCode(), "G");
  EXPECT_EQ(e->SalesTaxCode(), "");
  EXPECT_EQ(e->BillTo().State(), "QC");
  e->ItemLines().Add("Parts", 2);
  e->SetTax1TotalTotal(Currency::FromRaw(25000));
  ASSERT_EQ(estimates->Commit(e), 0);
  auto back = std::static_pointer_cast<Estimate>(Estimates::Create()->GetByTxnID(e->TxnId()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CDNCustomerTaxCode(), "G");
  EXPECT_EQ(back->Tax1Total(), Currency::FromRaw(25000));
  EXPECT_EQ(back->BillTo().State(), "QC");
  EXPECT_EQ(back->ItemLines().Count(), 1u);
}

}  // namespace
}  // namespace Pavimo60
