// Statement charges: the bodies, the version gate of a loaded charge, the
// amount arithmetic and the item, customer, account and class lets, and the
// collection against a generated company (queries asking for links, a paid
// charge changed, committed and read again, the table by name and its links
// kept by a refresh by date).
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/tests/TimeChargesTestSupport.h"
#include "Pavimo60/company/DataExtension.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<ChargeRet><TxnID>C-1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated><EditSequence>5</EditSequence>"
    "<TxnNumber>3</TxnNumber><CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef>"
    "<TxnDate>2023-11-01</TxnDate><RefNumber>R7</RefNumber><ItemRef><FullName>Hourly</FullName></ItemRef>"
    "<Quantity>2</Quantity><Rate>12.50</Rate><Amount>25.00</Amount><BalanceRemaining>15.00</BalanceRemaining>"
    "<Desc>as read</Desc><ARAccountRef><FullName>Accounts Receivable</FullName></ARAccountRef><IsPaid>false</IsPaid>"
    "<LinkedTxn><TxnID>P-1</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2023-11-02</TxnDate>"
    "<LinkType>AMTTYPE</LinkType><Amount>-10.00</Amount></LinkedTxn></ChargeRet>";

std::shared_ptr<StatementCharge> Loaded() { return testing::Loaded<StatementCharge>(kLoaded); }

// The Add body in its order; Quantity only when not 1; RefNumber once set
// (an empty one too); the Mod leads with TxnID and EditSequence; no echo.
TEST(StatementChargeBodies, AddModAndEcho) {
  Use({Currency::FromInt(6)});
  struct Case {
    std::int64_t quantity;
    bool refSet;
    const char* quantityText;  // null: none
  };
  const Case cases[] = {{1, false, nullptr}, {2, true, "<Quantity>0000002.0000</Quantity>"}};
  for (const auto& c : cases) {
    auto charge = StatementCharge::Create();
    charge->CustomerRef().SetFullName("Abel");
    charge->SetTxnDate(platform::OleDate::FromParts(2023, 11, 1));
    charge->ItemRef().SetFullName("Hourly");
    charge->SetQuantity(Currency::FromInt(c.quantity));
    charge->SetRate(Currency::FromRaw(125000));
    charge->SetDescription(Variant("Hourly work"));
    charge->ARAccountRef().SetFullName("Accounts Receivable");
    charge->SetBalanceRemaining(Currency::FromInt(99));
    if (c.refSet) charge->SetRefNumber("");
    std::string body = Body(*charge);
    const std::string quantity = c.quantityText ? c.quantityText : "";
    const std::string rate = c.quantity == 1 ? "12.50" : "25.00";
    EXPECT_TRUE(Has(body, "<ChargeAdd><CustomerRef><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01"
                          "</TxnDate>" +
                              std::string(c.refSet ? "<RefNumber></RefNumber>" : "") +
                              "<ItemRef><FullName>Hourly</FullName></ItemRef>" + quantity +
                              "<Rate>12.50</Rate><Amount>" + rate +
                              "</Amount><Desc>Hourly work</Desc><ARAccountRef><FullName>Accounts Receivable"
                              "</FullName></ARAccountRef></ChargeAdd>"))
        << body;
    EXPECT_FALSE(Has(body, "BalanceRemaining")) << body;
  }
  auto loaded = Loaded();
  EXPECT_EQ(loaded->CollectionKey(), "C-1");
  EXPECT_TRUE(Has(Body(*loaded, true), "<ChargeMod><TxnID>C-1</TxnID><EditSequence>5</EditSequence><CustomerRef>"));
  EXPECT_FALSE(Has(Echo(*loaded), "<TxnID>"));
}

// A loaded charge: every let that changes what a Mod sends is refused at
// qbXML 2.0 and marks it above; the balance is kept without a mark. Reading
// it again replaces its links.
TEST(StatementChargeBodies, TheVersionGateAndASecondRead) {
  struct Case {
    const char* what;
    std::function<void(StatementCharge&)> let;
  };
  const Case lets[] = {
      {"TxnDate", [](StatementCharge& c) { c.SetTxnDate(platform::OleDate::FromParts(2023, 12, 1)); }},
      {"Quantity", [](StatementCharge& c) { c.SetQuantity(Currency::FromInt(3)); }},
      {"Rate", [](StatementCharge& c) { c.SetRate(Currency::FromInt(3)); }},
      {"Amount", [](StatementCharge& c) { c.SetAmount(Currency::FromInt(3)); }},
      {"Description", [](StatementCharge& c) { c.SetDescription(Variant("changed")); }},
      {"BilledDate", [](StatementCharge& c) { c.SetBilledDate(Variant(platform::OleDate::FromParts(2023, 12, 1))); }},
      {"DueDate", [](StatementCharge& c) { c.SetDueDate(Variant(platform::OleDate::FromParts(2023, 12, 1))); }},
  };
  for (const auto& c : lets) {
    SCOPED_TRACE(c.what);
    Use({Currency::FromInt(2)});
    auto refused = Loaded();
    EXPECT_EQ(Raised([&] { c.let(*refused); }), err::kFieldCannotBeModified);
    EXPECT_EQ(refused->ObjectState(), voObjectStateClean);
    Use({Currency::FromInt(3)});
    auto marked = Loaded();
    c.let(*marked);
    EXPECT_EQ(marked->ObjectState(), voObjectStateDirty);
  }
  auto charge = Loaded();
  charge->SetBalanceRemaining(Currency::FromInt(1));
  EXPECT_EQ(charge->ObjectState(), voObjectStateClean);
  pugi::xml_document d;
  d.load_string(kLoaded);
  EXPECT_EQ(Raised([&] { charge->LoadFromDom(d.document_element()); }), 0);
  EXPECT_EQ(charge->LinkedTxns().Count(), 1u);
}

// ---------------------------------------------------------------- against the simulator

class StatementChargeTest : public TimeChargesTest {
 protected:
  // A payment of `amount` applied to the charge, as QuickBooks records one.
  void Pay(const std::string& chargeId, const char* amount) {
    auto b = xmlBldr::Create();
    b->NewClear();
    b->OpenAggregate("ReceivePaymentAddRq", "requestID", "1");
    b->OpenAggregateOnly("ReceivePaymentAdd");
    b->OpenAggregateOnly("CustomerRef");
    b->CreateElement("FullName", "Abel");
    b->EndAggregate("CustomerRef");
    b->CreateElement("TotalAmount", amount);
    b->OpenAggregateOnly("AppliedToTxnAdd");
    b->CreateElement("TxnID", chargeId);
    b->CreateElement("PaymentAmount", amount);
    b->EndAggregate("AppliedToTxnAdd");
    b->EndAggregate("ReceivePaymentAdd");
    b->EndAggregate("ReceivePaymentAddRq");
    b->NewSendRequest();
    ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
  }
  // A committed charge of 2 × 12.50 to Abel; its TxnID.
  std::string Committed() {
    auto charges = company_->StatementCharges();
    auto c = charges->Add("", "Abel", "", "Hourly", "", {}, {}, Currency::FromInt(2));
    EXPECT_EQ(charges->Commit(), 0);
    return c->TxnId();
  }
};

// The item brings rate, description and quantity; Quantity and Rate give
// Amount; Amount gives Rate. A refused item changes nothing.
TEST_F(StatementChargeTest, TheAmountArithmeticAndTheLets) {
  auto c = StatementCharge::Create();
  c->SetItem("Hourly");
  EXPECT_EQ(c->Rate(), Currency::FromRaw(125000));
  EXPECT_EQ(c->Quantity(), Currency::FromInt(1));
  EXPECT_EQ(c->Amount(), Currency::FromRaw(125000));
  EXPECT_EQ(c->Description(), "Hourly work");
  c->SetQuantity(Currency::FromInt(3));
  EXPECT_EQ(c->Amount(), Currency::FromRaw(375000));
  struct AmountCase {
    std::int64_t quantity;
    Currency rate, quantityAfter;
  };
  const AmountCase amounts[] = {{0, Currency::FromInt(100), Currency::FromInt(1)},
                                {3, Currency::FromRaw(333333), Currency::FromInt(3)}};
  for (const auto& a : amounts) {
    auto fresh = StatementCharge::Create();
    fresh->SetQuantity(Currency::FromInt(a.quantity));
    fresh->SetAmount(Currency::FromInt(100));
    EXPECT_EQ(fresh->Quantity(), a.quantityAfter);
    EXPECT_EQ(fresh->Rate(), a.rate);
    EXPECT_EQ(fresh->Amount(), Currency::FromInt(100));
  }
  auto percent = StatementCharge::Create();
  percent->SetItem("Surcharge");
  EXPECT_EQ(percent->Rate(), Currency{});
  EXPECT_EQ(percent->Amount(), Currency{});
  testing::ExpectRefused(*c, {
      {&StatementCharge::SetItem, "Loyalty", err::kUnsupportedItemType},
      {&StatementCharge::SetItem, "Kit", err::kUnsupportedItemType},
      {&StatementCharge::SetItem, "Nothing Known", err::kInvalidItem},
      {&StatementCharge::SetItem, "", err::kInvalidItem},
      {&StatementCharge::SetCustomer, "Nobody Known", err::kInvalidCustomer},
      {&StatementCharge::SetARAccount, "Checking", err::kNeedARAccount},
      {&StatementCharge::SetARAccount, "No Account", err::kInvalidTxnAccount},
      {&StatementCharge::SetClass, "No Such Class", err::kClassMissing},
  });
  EXPECT_EQ(c->Item(), "Hourly");
  EXPECT_EQ(c->Amount(), Currency::FromRaw(375000));
  c->SetCustomer("Abel");
  c->SetCustomer("");
  EXPECT_EQ(c->Customer(), "Abel");
  c->SetClass("Office");
  c->SetClass("");
  EXPECT_EQ(c->Class(), "");
}

// Every query asks for the links when the switch is on, the dated one too;
// none asks for line items. Loaded charges are reached by position.
TEST_F(StatementChargeTest, QueriesAskForLinksWhenSwitchedOn) {
  auto charges = company_->StatementCharges();
  ASSERT_TRUE(charges);
  EXPECT_EQ(PavimoGlobals::StatementCharges().get(), charges.get());
  charges->SetIncludeLinkedTxns(true);
  std::string log = Sent([&] { EXPECT_GT(charges->GetAll(), 0); });
  EXPECT_TRUE(Has(log, "<ChargeQueryRq><IncludeLinkedTxns>true</IncludeLinkedTxns></ChargeQueryRq>")) << log;
  log = Sent([&] { charges->GetByDateSpan(platform::OleDate::FromParts(2000, 1, 1), {}); });
  EXPECT_TRUE(Has(log, "</TxnDateRangeFilter><IncludeLinkedTxns>true</IncludeLinkedTxns>")) << log;
  log = Sent([&] { charges->GetByEntity({"Abel"}, false, true, 5); });
  EXPECT_TRUE(Has(log, "</EntityFilter><IncludeLinkedTxns>true</IncludeLinkedTxns>")) << log;
  EXPECT_FALSE(Has(log, "MaxReturned")) << log;
  EXPECT_FALSE(Has(log, "IncludeLineItems")) << log;
  ASSERT_GT(charges->GetAll(), 0);
  const std::string id = charges->Item(Variant(1))->TxnId();
  EXPECT_FALSE(charges->ItemExists(Variant(id)));
  EXPECT_EQ(charges->Item(Variant(1))->CollectionKey(), id);
  // Too old a session for links.
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromInt(2);
  EXPECT_EQ(Raised([&] { StatementCharges::Create()->SetIncludeLinkedTxns(true); }), err::kFeatureNotSupported);
  s.SessionQBXMLVersionNumber = version;
}

// A charge a payment was applied to: its quantity changed, it commits and
// is read again twice, its link read each time and never twice.
TEST_F(StatementChargeTest, APaidChargeChangedCommitsAndReadsAgainTwice) {
  const std::string id = Committed();
  ASSERT_FALSE(id.empty());
  Pay(id, "10.00");
  auto charges = company_->StatementCharges();
  charges->SetIncludeLinkedTxns(true);
  auto charge = charges->Item(Variant(1));
  EXPECT_EQ(charge->ARAccount(), "Accounts Receivable");  // the company's default
  charges->GetMe(*charge);
  ASSERT_EQ(charges->Errors()->Count(), 0);
  ASSERT_EQ(charge->LinkedTxns().Count(), 1u);
  EXPECT_EQ(charge->BalanceRemaining(), Currency::FromInt(15));
  charge->SetQuantity(Currency::FromInt(3));
  ASSERT_EQ(charge->ObjectState(), voObjectStateDirty);
  std::string log = Sent([&] { EXPECT_EQ(charges->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<ChargeModRq requestID = \"1\">")) << log;
  EXPECT_TRUE(Has(log, "<Quantity>0000003.0000</Quantity><Rate>12.50</Rate><Amount>37.50</Amount>")) << log;
  EXPECT_EQ(charge->ObjectState(), voObjectStateClean);
  EXPECT_EQ(charge->LinkedTxns().Count(), 1u);
  for (int i = 0; i < 2; ++i) {
    charges->GetMe(*charge);
    EXPECT_EQ(charges->Errors()->Count(), 0);
    EXPECT_EQ(charge->LinkedTxns().Count(), 1u);
  }
  EXPECT_EQ(charge->Quantity(), Currency::FromInt(3));
  EXPECT_TRUE(Has(Dump("Charge"), "<Amount>37.50</Amount>"));
  // Changed only where the gate is not asked, a charge sends nothing.
  charge->SetBalanceRemaining(Currency::FromInt(1));
  log = Sent([&] { EXPECT_EQ(charges->Commit(), 0); });
  EXPECT_FALSE(Has(log, "ChargeModRq")) << log;
}

// A commit leaves the custom fields to each charge's own save.
TEST_F(StatementChargeTest, ACommitSavesNoCustomFields) {
  constexpr const char* kGuid = "{6F1A2B3C-0000-4D5E-8F90-ABCDEF012345}";
  Import("DataExtDefQueryRs", std::string("<DataExtDefRet><ListID>DEF-G-Audit</ListID><OwnerID>") + kGuid +
                                  "</OwnerID><DataExtName>Audit</DataExtName><DataExtType>STR255TYPE"
                                  "</DataExtType><AssignToObject>Charge</AssignToObject></DataExtDefRet>");
  qb_->RegisterDataExtensionsGUID(kGuid);
  auto charges = company_->StatementCharges();
  auto c = charges->Add("", "Abel", "", "Hourly");
  c->ApplicationFields()->Value(Variant("Audit"))->SetValue(Variant("kept aside"));
  ASSERT_EQ(charges->Commit(), 0);
  EXPECT_FALSE(Has(Dump("Charge"), "kept aside"));
  EXPECT_EQ(c->SaveDataExtensions(c->TxnId()), 0);
  EXPECT_TRUE(Has(Dump("Charge"), "<DataExtValue>kept aside</DataExtValue>"));
}

// The charge table by name with its links; a refresh by date asks for the
// links again, so the rows of the first load keep theirs.
TEST_F(StatementChargeTest, TheTableByNameAndARefreshByDateKeepsTheLinks) {
  const std::string id = Committed();
  Pay(id, "10.00");
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  auto charges = company_->StatementCharges();
  auto target = Variant(std::shared_ptr<platform::Object>(charges));
  platform::CallByName(target, "IncludeLinkedTxns", platform::DispatchArgs({Variant(true)}));
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}}));
  auto conn = writertest::OpenFile(db);
  const auto stored = Occurrences(Dump("Charge"), "<ChargeRet>");
  EXPECT_EQ(std::size_t(writertest::Count(*conn, "charge")), stored);
  // The links of every transaction share one detail table, keyed by their owner.
  const std::string sql = "SELECT count(*) FROM linkedtxndetail WHERE IDKEY = ?";
  EXPECT_EQ(writertest::Scalar(*conn, sql, {Variant(id)}), "1");
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  platform::CallByName(target, "GetByDateSpan",
                       platform::DispatchArgs({}, {{"FromDate", Variant(platform::OleDate::FromParts(2000, 1, 1))},
                                                   {"ToDate", Variant(platform::OleDate::FromParts(2100, 1, 1))},
                                                   {"UseModifiedDate", Variant(true)},
                                                   {"smdbpath", Variant(db)}}));
  EXPECT_EQ(charges->Errors()->Count(), 0);
  EXPECT_EQ(writertest::Scalar(*conn, sql, {Variant(id)}), "1");
  EXPECT_EQ(std::size_t(writertest::Count(*conn, "charge")), stored);
}

}  // namespace
}  // namespace Pavimo60
