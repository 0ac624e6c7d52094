// Credit memos on the sales-document layer: the Add, Mod and Ret bodies by
// session, the change rule, and the collection against the
// simulated QuickBooks (temporary keys before and after a commit, the
// batch with a Clean memo whose lines changed and a refused member, the
// queries and their elements, the re-read of lines that keeps the links,
// a round trip through the global object); Validate is a case of
// SalesDocumentValidateTest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<CreditMemoRet><TxnID>CM1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>12</TxnNumber>"
    "<CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
    "<RefNumber>CR-1</RefNumber><BillAddress><Addr1>1 Main St</Addr1></BillAddress>"
    "<Subtotal>100.00</Subtotal><ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
    "<SalesTaxPercentage>10.00</SalesTaxPercentage><SalesTaxTotal>10.00</SalesTaxTotal>"
    "<TotalAmount>110.00</TotalAmount><CreditRemaining>60.00</CreditRemaining><Memo>as read</Memo>"
    "<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>"
    "<LinkedTxn><TxnID>P9</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2023-11-05</TxnDate>"
    "<Amount>-50.00</Amount></LinkedTxn>"
    "<CreditMemoLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Desc>Part</Desc>"
    "<Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount>"
    "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef></CreditMemoLineRet></CreditMemoRet>";

std::shared_ptr<CreditMemo> Loaded() { return testing::Loaded<CreditMemo>(kLoaded); }

// The three bodies of one memo by session. The New memo is filled on a
// session that accepts every let, then written on the one of the case.
TEST(CreditMemoBodies, AddModAndRetBySession) {
  auto make = [] {
    auto m = CreditMemo::Create();
    testing::FillHeaderForBodies(*m, "Credit");
    m->SetTax1TotalTotal(Currency::FromRaw(25000));
    m->SetTax2TotalTotal(Currency::FromRaw(12500));
    m->ItemLines().Add("", 0, "Part")->ItemRef().SetFullName("Parts");
    return m;
  };
  testing::ForEachBodyCase({
      {"US 6.0", {Currency::FromInt(6)}, {
       {"<CustomerSalesTaxCodeRef><FullName>Tax</FullName>", "<IsToBeEmailed>1</IsToBeEmailed>", "<Other>o</Other>",
        "<TemplateRef><FullName>Credit</FullName>", "<ShipAddress><Addr1>2 Dock Rd</Addr1>"},
       {"Tax1Total", "CustomerTaxCodeRef", "RefNumber", "<TxnDate>", "LinkToTxnID", "AmountIncludesVAT"},
       {"<CustomerRef>", "<TemplateRef>", "<BillAddress>", "<ShipAddress>", "<IsPending>", "<PONumber>", "<FOB>",
        "<Memo>", "<IsToBePrinted>", "<IsToBeEmailed>", "<CustomerSalesTaxCodeRef>", "<Other>",
        "<CreditMemoLineAdd>"},
       0}},
      {"CA 6.0", {Currency::FromInt(6), true, false, "CA"}, {
       {"<CustomerTaxCodeRef><FullName>G</FullName>", "<Tax1Total>2.50</Tax1Total>", "<Tax2Total>1.25</Tax2Total>",
        "<IsTaxIncluded>1</IsTaxIncluded>"},
       {"CustomerSalesTaxCodeRef", "AmountIncludesVAT"},
       {"<IsToBeEmailed>", "<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<Other>", "<CreditMemoLineAdd>",
        "<Tax1Total>", "<Tax2Total>"},
       1}},
      // One flag per body, in its place; the body ends with the second tax total.
      {"UK 6.0", {Currency::FromInt(6), true, true, "UK"}, {
       {"<IsTaxIncluded>1</IsTaxIncluded>", "</Tax2Total></CreditMemoAdd>"},
       {"AmountIncludesVAT"},
       {"<IsTaxIncluded>", "<CustomerTaxCodeRef>", "<CreditMemoLineAdd>", "<Tax2Total>"},
       1}},
      {"US 2.0", {Currency::FromInt(2)}, {
       {"<CustomerRef>", "<BillAddress>", "<Memo></Memo>", "<FOB></FOB>", "<IsPending>0</IsPending>"},
       {"TemplateRef", "IsToBeEmailed", "<Other>", "IsTaxIncluded"},
       {"<CustomerRef>", "<BillAddress>", "<PONumber>", "<Memo>", "<CreditMemoLineAdd>"},
       0}},
  }, make, [](const testing::BodyCase& c) {
    // A loaded memo with a link: on 2.0 it refuses the change; later its Mod
    // starts with its ID and edit sequence, sends the template empty (which
    // clears it), its lines as Mods, and never a link.
    auto loaded = Loaded();
    ASSERT_EQ(loaded->LinkedTxns().Count(), 1u);
    EXPECT_FALSE(Has(testing::Body(*loaded), "TemplateRef"));  // an Add sends only a template that is set
    if (c.session.version <= Currency::FromInt(2)) {
      EXPECT_THROW(loaded->SetMemo(Variant("changed")), ComponentError);
      return;
    }
    loaded->SetMemo(Variant("changed"));
    const std::string mod = testing::Body(*loaded, true);
    EXPECT_TRUE(Has(mod, "<CreditMemoMod><TxnID>CM1</TxnID><EditSequence>7</EditSequence><CustomerRef>")) << mod;
    EXPECT_TRUE(Has(mod, "<TemplateRef><FullName></FullName></TemplateRef>")) << mod;
    EXPECT_TRUE(Has(mod, "<Memo>changed</Memo>")) << mod;
    EXPECT_TRUE(Has(mod, "<CreditMemoLineMod><TxnLineID>L1</TxnLineID>")) << mod;
    EXPECT_FALSE(Has(mod, "LinkToTxnID")) << mod;
    EXPECT_FALSE(Has(mod, "LinkedTxn")) << mod;

    // The echo: what QuickBooks reported, links included, CreditRemaining not.
    const std::string ret = testing::Echo(*loaded);
    EXPECT_TRUE(Has(ret, "<TimeCreated>2023-11-01</TimeCreated>")) << ret;
    EXPECT_TRUE(Has(ret, "<SalesTaxTotal>10.00</SalesTaxTotal><TotalAmount>110.00</TotalAmount><Memo>")) << ret;
    EXPECT_TRUE(Has(ret, "<LinkedTxn>")) << ret;
    EXPECT_LT(ret.find("<LinkedTxn>"), ret.find("<CreditMemoLineRet>")) << ret;
    for (const char* a : {"CreditRemaining", "TemplateRef", "IsToBeEmailed"})
      EXPECT_FALSE(Has(ret, a)) << a << " in " << ret;
  });
}

// The change rule of a loaded memo by version, the lets without it, and a
// state that is the memo's own.
TEST(CreditMemoSetters, TheRuleTheTemplateAndAStateOfItsOwn) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(2)});
  auto m = Loaded();
  EXPECT_EQ(m->CollectionKey(), "CM1");  // a loaded memo goes by its TxnID
  EXPECT_EQ(m->Total(), Currency::FromInt(110));
  EXPECT_EQ(m->CreditRemaining(), Currency::FromInt(60));
  try {
    m->SetMemo(Variant("x"));
    ADD_FAILURE() << "not refused";
  } catch (const ComponentError& x) {
    EXPECT_EQ(x.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(x.Source, "CreditMemo");
  }
  EXPECT_EQ(m->Memo(), "as read");
  m->SetTemplate("Credit");
  EXPECT_EQ(m->Template(), "Credit");
  // Addresses and lines do not count in its state.
  m->BillTo().SetCity("Elsewhere");
  m->ItemLines().Item(1)->SetDescription("Changed");
  EXPECT_EQ(m->ObjectState(), voObjectStateClean);
  EXPECT_THROW(m->SetOther("x"), ComponentError);  // from qbXML 6.0
  Use({Currency::FromInt(3)});
  m->SetMemo(Variant("x"));
  EXPECT_EQ(m->ObjectState(), voObjectStateDirty);
  EXPECT_THROW(m->SetTax1TotalTotal(Currency::FromInt(1)), ComponentError);  // non-US only
  Use({});
}

// ---------------------------------------------------------------- against the simulator

class CreditMemosTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("TermsQueryRs",
           "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
           "<IsActive>true</IsActive><StdDueDays>30</StdDueDays></StandardTermsRet>");
    Import("CustomerQueryRs", testing::AddressedCustomerAbel("<TermsRef><FullName>Net 30</FullName></TermsRef>"));
    Import("SalesTaxCodeQueryRs", testing::kSalesTaxCodes);
    Import("ItemSalesTaxQueryRs",
           "<ItemSalesTaxRet><ListID>X1</ListID><EditSequence>1</EditSequence><Name>State</Name><IsActive>true"
           "</IsActive><TaxRate>10.0</TaxRate></ItemSalesTaxRet>");
    Import("ItemServiceQueryRs", testing::kPartsItem);
    Import("AccountQueryRs",
           "<AccountRet><ListID>A1</ListID><EditSequence>1</EditSequence><Name>Receivables</Name><FullName>Receivables"
           "</FullName><IsActive>true</IsActive><AccountType>AccountsReceivable</AccountType></AccountRet>"
           "<AccountRet><ListID>A2</ListID><EditSequence>1</EditSequence><Name>Checking</Name><FullName>Checking"
           "</FullName><IsActive>true</IsActive><AccountType>Bank</AccountType></AccountRet>");
    Import("CreditMemoQueryRs", kLoaded + testing::SecondSaleRet("CreditMemo", "CM2", "CR-2"));
    Connect();
  }
  // The number at the end of a temporary key ("CreditMemo12" gives 12).
  static long Number(const std::string& key) {
    return std::stol(key.substr(std::string("CreditMemo").size()));
  }
};

// Two Adds get consecutive temporary keys (an Add that raises takes none);
// Item by either key gives its memo before and after the commit, which
// gives each QuickBooks' TxnID and leaves the key. Only a customer: its
// addresses, terms and tax settings stay, and the terms set no due date.
TEST_F(CreditMemosTest, TemporaryKeysHoldBeforeAndAfterTheCommit) {
  auto memos = PavimoGlobals::Create()->CreditMemos();
  ASSERT_TRUE(memos);
  EXPECT_EQ(memos.get(), company_->CreditMemos().get());
  auto first = memos->Add("Abel", {}, {}, "Receivables");
  EXPECT_THROW(memos->Add("Nobody"), ComponentError);
  EXPECT_THROW(memos->Add("Abel", {}, {}, "Checking"), ComponentError);  // no receivables account
  auto second = memos->Add("Abel");
  const std::string k1 = first->CollectionKey(), k2 = second->CollectionKey();
  ASSERT_EQ(k1.rfind("CreditMemo", 0), 0u) << k1;
  EXPECT_EQ(first->TxnId(), k1);
  EXPECT_EQ(Number(k2), Number(k1) + 1);
  EXPECT_EQ(memos->Count(), 2);
  EXPECT_EQ(first->BillTo().Line1(), "1 Abel Way");
  EXPECT_EQ(first->ShipTo().City(), "Shelbyville");
  EXPECT_EQ(first->Terms(), "Net 30");
  EXPECT_TRUE(first->DueDate().IsNone());
  EXPECT_EQ(first->SalesTaxItem(), "State");
  EXPECT_EQ(first->TxnDate(), platform::Clock::NowDate().DatePart());
  // A held memo is found by its temporary TxnID without a request.
  FailNextRequest();
  EXPECT_EQ(memos->GetByTxnID(k1), first);
  QbSim::SetFaultPlan(path_, {});

  first->ItemLines().Add("Parts", 2);
  second->ItemLines().Add("Parts", 1);
  EXPECT_EQ(first->SalesTaxTotal(), Currency::FromInt(5));
  EXPECT_EQ(memos->Commit(), 0);
  for (const auto& [m, k] : {std::pair{first, k1}, std::pair{second, k2}}) {
    EXPECT_EQ(m->CollectionKey(), k);
    EXPECT_NE(m->TxnId(), k);
    EXPECT_EQ(m->ObjectState(), voObjectStateClean);
    EXPECT_EQ(memos->Item(Variant(k)), m);
  }
  const std::string dump = QbSim::Dump(path_, "CreditMemo");
  EXPECT_TRUE(Has(dump, "<TxnID>" + first->TxnId() + "</TxnID>")) << dump;
  EXPECT_TRUE(Has(dump, "9 Dock Rd")) << dump;

  // A query replaces them by what it read, keyed by TxnID.
  EXPECT_EQ(memos->GetAll(), 4);
  EXPECT_TRUE(memos->ItemExists(Variant(first->TxnId())));
  EXPECT_EQ(memos->Item(Variant("CM2"))->Memo(), "second");
  EXPECT_FALSE(memos->ItemExists(Variant(k1)));
  EXPECT_FALSE(memos->ItemExists(Variant("CM9")));
  EXPECT_THROW(CreditMemos::Create()->Add("Abel"), ComponentError);  // not the master
}

// The customer brings its US sales-tax code and tax item on a Canadian
// session too (an invoice takes the customer's tax code there instead).
TEST_F(CreditMemosTest, TheCustomersUSTaxSettingsComeOnEveryEdition) {
  auto& s = SessionState::Current();
  s.IsNonUSEdition = true;
  auto m = company_->CreditMemos()->Add("Abel");
  s.IsNonUSEdition = false;
  EXPECT_EQ(m->SalesTaxCode(), "Tax");
  EXPECT_EQ(m->SalesTaxItem(), "State");
  EXPECT_EQ(m->SalesTaxPercentage(), Currency::FromInt(10));
  EXPECT_TRUE(m->CDNCustomerTaxCode().empty());
}

// One batch: a Clean memo whose line changed goes as a Mod; one read without
// lines and left alone sends nothing (and its lines are not read for it); a
// New memo without a customer is named by its own key; the member QuickBooks
// refuses is filed under its request number.
TEST_F(CreditMemosTest, ABatchSendsChangedLinesAndFilesARefusalUnderItsRequestNumber) {
  SessionState::Current().ErrorMode = false;
  auto memos = company_->CreditMemos();
  ASSERT_EQ(memos->GetAll(), 2);
  auto first = memos->Item(Variant("CM1"));
  auto second = memos->Item(Variant("CM2"));
  first->ItemLines().Item(1)->SetDescription("Returned part");
  ASSERT_EQ(first->ObjectState(), voObjectStateClean);
  second->SetMemo(Variant("gone"));
  CreditMemos::Create()->Delete("CM2", false);
  auto invalid = memos->Add();
  auto added = memos->Add("Abel");
  added->ItemLines().Add("Parts", 1);
  EXPECT_EQ(memos->Commit(), 2);
  auto& errors = *memos->Errors();
  ASSERT_EQ(errors.Count(), 2u);
  EXPECT_EQ(errors.Item(std::size_t(1))->Number(), err::kValidateFailed);
  EXPECT_EQ(errors.Item(std::size_t(1))->Field(), invalid->CollectionKey());
  EXPECT_EQ(errors.Item(std::size_t(2))->Number(), err::kCommitFailed);
  EXPECT_EQ(errors.Item(std::size_t(2))->Field(), "2");
  ASSERT_EQ(second->Errors()->Count(), 1u);
  EXPECT_EQ(second->Errors()->Item(std::size_t(1))->Number(), err::kQuickBooksRefused);
  EXPECT_FALSE(second->Errors()->Item(std::size_t(1))->Description().empty());
  EXPECT_EQ(memos->Item(Variant("CM2")), second);  // keys left as they were
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(Has(QbSim::Dump(path_, "CreditMemo"), "Returned part"));

  // Read without lines and untouched: nothing to send, no query either.
  ASSERT_EQ(memos->GetAll(false), 2);
  FailNextRequest();
  EXPECT_EQ(memos->Commit(), 0);
  QbSim::SetFaultPlan(path_, {});
  EXPECT_TRUE(memos->Item(Variant(1))->LinesNotLoaded());
  SessionState::Current().ErrorMode = true;
}

// The queries write their elements in their order; no entity filter on the
// date queries, no MaxReturned on the name queries, no GetMultiple.
TEST_F(CreditMemosTest, QueriesWriteTheirElementsInOrder) {
  auto memos = company_->CreditMemos();
  auto request = [&] { return memos->Builder().RequestText(); };
  memos->SetIncludeLinkedTxns(true);
  memos->GetAll(true, 5, 3);
  EXPECT_TRUE(Has(request(), "<CreditMemoQueryRq><MaxReturned>5</MaxReturned><PaidStatus>NotPaidOnly</PaidStatus>"
                             "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                             "</CreditMemoQueryRq>"))
      << request();
  memos->GetAll(false, 0, 3);
  EXPECT_TRUE(Has(request(), "</PaidStatus><IncludeLinkedTxns>true</IncludeLinkedTxns></CreditMemoQueryRq>"))
      << request();
  memos->GetByRefNumber("CR-1", "CR-2", true, 0, 2);
  EXPECT_TRUE(Has(request(), "</RefNumberRangeFilter><PaidStatus>PaidOnly</PaidStatus><IncludeLineItems>"))
      << request();
  auto target = Variant(std::shared_ptr<platform::Object>(memos));
  platform::CallByName(target, "GetByDateSpan",
                       platform::DispatchArgs({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                                   {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                                   {"UseModifiedDate", Variant(true)},
                                                   {"Entity", Variant("Abel")}}));
  EXPECT_TRUE(Has(request(), "<ModifiedDateRangeFilter>")) << request();
  EXPECT_FALSE(Has(request(), "EntityFilter")) << request();
  memos->GetByEntity({"Abel"}, false, true, 10);
  EXPECT_FALSE(Has(request(), "MaxReturned")) << request();
  EXPECT_TRUE(Has(request(), "</EntityFilter><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>"))
      << request();
  EXPECT_EQ(memos->Count(), 2);
  auto plain = CreditMemos::Create();
  plain->SetIncludeLinkedTxns(true);
  auto found = std::static_pointer_cast<CreditMemo>(plain->GetByTxnID("CM1"));
  ASSERT_TRUE(found);
  EXPECT_TRUE(Has(plain->Builder().RequestText(), "<TxnID>CM1</TxnID><IncludeLineItems>true</IncludeLineItems>"
                                                  "<IncludeLinkedTxns>true</IncludeLinkedTxns></CreditMemoQueryRq>"))
      << plain->Builder().RequestText();
  EXPECT_EQ(found->LinkedTxns().Count(), 1u);
  EXPECT_EQ(plain->Item(Variant("CM1")), found);
  EXPECT_THROW(memos->GetMultiple({"CM1"}), ComponentError);
}

// Read without lines but with links: the first ItemLines read fetches the
// lines and keeps the links the memo holds. A loaded taxable memo keeps its
// tax when a line changes.
TEST_F(CreditMemosTest, TheReReadOfLinesKeepsTheLinksAndTheTaxability) {
  auto memos = company_->CreditMemos();
  memos->SetIncludeLinkedTxns(true);
  ASSERT_EQ(memos->GetAll(false), 2);
  auto m = memos->Item(Variant("CM1"));
  ASSERT_TRUE(m->LinesNotLoaded());
  ASSERT_EQ(m->LinkedTxns().Count(), 1u);
  ASSERT_EQ(m->ItemLines().Count(), 1u);
  EXPECT_EQ(m->ItemLines().Item(1)->Description(), "Part");
  EXPECT_EQ(m->LinkedTxns().Count(), 1u);
  EXPECT_EQ(m->ObjectState(), voObjectStateClean);
  m->ItemLines().Item(1)->SetQuantity(8);
  EXPECT_EQ(m->Subtotal(), Currency::FromInt(200));
  EXPECT_EQ(m->SalesTaxTotal(), Currency::FromInt(20));
  EXPECT_EQ(m->Total(), Currency::FromInt(110));  // QuickBooks' figure until it answers again
}

// Through the global object: added, committed, queried back on a plain
// collection, voided and deleted by name.
TEST_F(CreditMemosTest, AddedCommittedQueriedBackVoidedAndDeleted) {
  auto memos = PavimoGlobals::Create()->CreditMemos();
  auto m = memos->Add("Abel", "CR-9", platform::OleDate::FromParts(2023, 12, 1), {}, "7 New St");
  m->ItemLines().Add("Parts", 3);
  EXPECT_EQ(m->BillTo().Line1(), "7 New St");
  EXPECT_EQ(m->BillTo().City(), "Springfield");
  EXPECT_EQ(memos->Commit(m), 0);
  const std::string id = m->TxnId();
  auto plain =
      std::dynamic_pointer_cast<CreditMemos>(platform::ClassFactory::Instance().Create("Pavimo60.CreditMemos"));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->IsMaster());
  auto back = std::static_pointer_cast<CreditMemo>(plain->GetByTxnID(id));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->RefNumber(), "CR-9");
  EXPECT_EQ(back->ItemLines().Count(), 1u);
  EXPECT_NE(back->Total(), Currency{});

  auto target = Variant(std::shared_ptr<platform::Object>(memos));
  EXPECT_EQ(platform::CallByName(target, "Void", platform::DispatchArgs({Variant(id), Variant(false)})).ToLong(), 0);
  EXPECT_EQ(memos->Count(), 1);
  EXPECT_EQ(platform::CallByName(target, "Delete", platform::DispatchArgs({Variant(id)})).ToLong(), 0);
  EXPECT_EQ(memos->Count(), 0);
  EXPECT_EQ(CreditMemos::Create()->GetByTxnID(id), nullptr);
  try {
    memos->Delete(id);
    ADD_FAILURE() << "not refused";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kDeleteRefused);
    EXPECT_EQ(e.Source, "CreditMemo");
  }
}

// The table by name with a database path: the memo, its lines and its links.
TEST_F(CreditMemosTest, GetByDateSpanByNameFillsTheCreditMemoTables) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto memos = company_->CreditMemos();
  memos->SetIncludeLinkedTxns(true);
  auto target = Variant(std::shared_ptr<platform::Object>(memos));
  platform::CallByName(target, "GetByDateSpan",
                       platform::DispatchArgs({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                                   {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                                   {"smdbpath", Variant(db)}}));
  EXPECT_EQ(memos->Count(), 0);  // written, not loaded
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "creditmemo"), 2);
  EXPECT_EQ(writertest::Count(*conn, "creditmemolinedetail"), 2);
  EXPECT_EQ(writertest::Count(*conn, "linkedtxndetail"), 1);
}

}  // namespace
}  // namespace Pavimo60
