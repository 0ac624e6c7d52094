// Invoices on the transaction extension of the record engine: request bodies
// by version and edition, the Mod of a loaded invoice, the setter rule, and
// the collection against the simulated QuickBooks (queries into the
// database, a refused query, the lazy line load, the commit). The lines'
// arithmetic and grid cells are InvoiceLinesTest's.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/InvoicesFixture.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::Variant;

using testing::Body;
using testing::Echo;
using testing::Has;
using testing::Occurrences;
using testing::Session;
using testing::Use;

using testing::InvoicesTest;
using testing::kLoadedInvoice;

// The Add body of one New invoice by session: which elements go and which not.
TEST(InvoiceBodies, AddBodyBySession) {
  EnsureLibraryStarted();
  struct Case {
    const char* name;
    Session session;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    std::size_t taxIncluded;  // IsTaxIncluded elements
    bool multiCurrency = false;  // the company file's preference
  };
  const Case cases[] = {
      {"2.0 US", {Currency::FromInt(2)}, {"<PONumber></PONumber>", "<FOB></FOB>", "<Memo></Memo>", "<IsPending>0</IsPending>"},
       {"IsToBeEmailed", "<Other", "ExchangeRate", "AmountIncludesVAT", "Tax1Total"}, 0},
      {"6.0 US", {Currency::FromInt(6)}, {"<IsToBeEmailed>1</IsToBeEmailed>", "<Other>o</Other>"},
       {"ExchangeRate", "Tax1Total"}, 0},
      {"6.0 CA", {Currency::FromInt(6), true, false, "CA"}, {"<Tax1Total>2.50</Tax1Total>"}, {"AmountIncludesVAT"}, 1},
      {"6.0 UK", {Currency::FromInt(6), true, true, "UK"}, {"<Tax1Total>2.50</Tax1Total>"}, {"AmountIncludesVAT"}, 1},
      {"5.0 UK", {Currency::FromInt(5), true, true, "UK"}, {"<AmountIncludesVAT>1</AmountIncludesVAT>"}, {}, 0},
      // The customer's tax code by edition.
      {"6.0 US tax code", {Currency::FromInt(6)},
       {"<CustomerSalesTaxCodeRef><FullName>Tax</FullName></CustomerSalesTaxCodeRef>"}, {"CustomerTaxCodeRef"}, 0},
      {"6.0 CA tax code", {Currency::FromInt(6), true, false, "CA"},
       {"<CustomerTaxCodeRef><FullName>G</FullName></CustomerTaxCodeRef>"}, {"CustomerSalesTaxCodeRef"}, 1},
      {"2.0 CA tax code", {Currency::FromInt(2), true, false, "CA"},
       {"<CustomerTaxCodeRef><FullName>G</FullName></CustomerTaxCodeRef>"}, {"CustomerSalesTaxCodeRef"}, 0},
      // The exchange rate: multicurrency from 8.0 only.
      {"8.0 US multicurrency", {Currency::FromInt(8)}, {"<Other>o</Other><ExchangeRate>1.250000</ExchangeRate>"}, {}, 0,
       true},
      {"8.0 CA multicurrency", {Currency::FromInt(8), true, false, "CA"},
       {"<ExchangeRate>1.250000</ExchangeRate>", "<CustomerTaxCodeRef><FullName>G</FullName></CustomerTaxCodeRef>"},
       {"CustomerSalesTaxCodeRef"}, 1, true},
      {"7.0 US multicurrency", {Currency::FromInt(7)}, {}, {"ExchangeRate"}, 0, true},
      {"8.0 US one currency", {Currency::FromInt(8)}, {}, {"ExchangeRate"}, 0, false},
  };
  pugi::xml_document prefs;
  prefs.load_string(
      "<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
      "</MultiCurrencyPreferences></PreferencesRet>");
  auto multiCurrency = Company::Create();
  multiCurrency->Preferences()->LoadFromDom(prefs.document_element());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use({Currency::FromInt(13), true, false, "CA"});
    auto inv = Invoice::Create();
    inv->SetIsToBeEmailed(true);
    inv->SetOther("o");
    inv->SetAmountIncludesVAT(Variant(true));
    inv->SetIsTaxIncluded(Variant(true));
    inv->SetExchangeRate(Variant(1.25f));
    inv->SetTax1TotalTotal(Currency::FromRaw(25000));
    inv->SalesTaxCodeRef().SetFullName("Tax");
    inv->CDNCustomerTaxCodeRef().SetFullName("G");
    Use(c.session);
    SessionState::Current().Company = c.multiCurrency ? multiCurrency : nullptr;
    std::string add = Body(*inv, false);
    SessionState::Current().Company = nullptr;
    for (const char* p : c.present) EXPECT_TRUE(Has(add, p)) << p << " in " << add;
    for (const char* a : c.absent) EXPECT_FALSE(Has(add, a)) << a << " in " << add;
    EXPECT_EQ(Occurrences(add, "<IsTaxIncluded>"), c.taxIncluded) << add;
    // Never a RefNumber the caller did not set, nor links in an Add it did not add.
    EXPECT_FALSE(Has(add, "RefNumber"));
    EXPECT_FALSE(Has(add, "LinkToTxnID"));
  }
  Use({});
}

// A loaded invoice: its Mod carries no links QuickBooks reported and its
// unchanged line without Quantity or Amount; a new line goes as "-1".
TEST(InvoiceBodies, ModOfALoadedInvoice) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(6)});
  pugi::xml_document d;
  d.load_string(kLoadedInvoice);
  auto inv = Invoice::Create();
  inv->LoadFromDom(d.document_element());
  EXPECT_EQ(inv->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(inv->LinesNotLoaded());
  EXPECT_EQ(inv->TxnNumber(), 42);
  EXPECT_EQ(inv->LinkedTxns().Count(), 2u);
  EXPECT_FALSE(inv->LinkedTxns().Item(Variant("P1"))->IsQuantityLink());
  EXPECT_EQ(inv->LinkedTxns().Item(Variant("P1"))->TxnType(), std::int32_t(qbLinkedPayment));
  // A loaded invoice takes no defaults: no ship date or FOB QuickBooks never had.
  EXPECT_TRUE(inv->ShipDate().IsNone());

  inv->SetMemo(Variant("changed"));
  EXPECT_EQ(inv->ObjectState(), voObjectStateDirty);
  std::string mod = Body(*inv, true);
  EXPECT_TRUE(Has(mod, "<InvoiceMod><TxnID>T1</TxnID><EditSequence>7</EditSequence><CustomerRef>")) << mod;
  EXPECT_FALSE(Has(mod, "LinkToTxnID"));
  EXPECT_FALSE(Has(mod, "<RefNumber>"));
  EXPECT_FALSE(Has(mod, "Tax1Total"));
  EXPECT_TRUE(Has(mod, "<InvoiceLineMod><TxnLineID>L1</TxnLineID><ItemRef><FullName>Labor</FullName></ItemRef>"
                       "<Desc>Work</Desc><Rate>0000025.00000</Rate>"))
      << mod;
  EXPECT_FALSE(Has(mod, "<Quantity>"));
  EXPECT_FALSE(Has(mod, "<Amount>"));

  inv->ItemLines().Add("", 0, "Extra");
  mod = Body(*inv, true);
  EXPECT_TRUE(Has(mod, "<InvoiceLineMod><TxnLineID>-1</TxnLineID><Desc>Extra</Desc>")) << mod;
  EXPECT_EQ(inv->ItemLines().Item(2)->TxnLineId(), "-1");

  // The echo: links, lines and the number whatever the version.
  std::string echo = Echo(*inv);
  EXPECT_TRUE(Has(echo, "<TxnNumber>42</TxnNumber>"));
  EXPECT_EQ(Occurrences(echo, "<LinkedTxn>"), 2u);
  EXPECT_TRUE(Has(echo, "<TxnType>ReceivePayment</TxnType>")) << echo;
  EXPECT_TRUE(Has(echo, "<InvoiceLineRet>"));

  // A link the caller adds goes into an Add (and into a loaded one's Mod).
  auto fresh = Invoice::Create();
  fresh->LinkedTxns().Add("SO-1");
  EXPECT_TRUE(Has(Body(*fresh, false), "<LinkToTxnID>SO-1</LinkToTxnID>"));
  Use({});
}

// The modification rule of a loaded invoice by version.
TEST(InvoiceSetters, RefusedAtTwoPointZeroAndOlder) {
  EnsureLibraryStarted();
  struct Case {
    Currency version;
    bool refNumberRefused;
  };
  for (const Case& c : {Case{Currency::FromInt(2), true}, Case{Currency::FromRaw(21000), false},
                        Case{Currency::FromInt(3), false}}) {
    Use({c.version});
    auto inv = Invoice::Create();
    inv->SetObjectState(voObjectStateClean);
    if (c.refNumberRefused) {
      try {
        inv->SetRefNumber("9");
        FAIL();
      } catch (const ComponentError& e) {
        EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
        EXPECT_EQ(e.Source, "Invoice");
      }
      EXPECT_EQ(inv->ObjectState(), voObjectStateClean);
      inv->SetAmountIncludesVAT(Variant(true));  // no refusal
    } else {
      inv->SetRefNumber("9");
      EXPECT_TRUE(inv->RefNumberSet());
    }
    EXPECT_EQ(inv->ObjectState(), voObjectStateDirty);
    // A New invoice takes every let on every version and stays New.
    auto fresh = Invoice::Create();
    fresh->SetRefNumber("1");
    fresh->SetMemo(Variant("m"));
    EXPECT_EQ(fresh->ObjectState(), voObjectStateNew);
  }
  Use({});
}

// ---------------------------------------------------------------- against the simulator

// A loaded taxable invoice keeps its tax when a line changes: the code it
// was read with decides its taxability at the next recalculation; a
// non-taxable code then takes the tax to 0.
TEST_F(InvoicesTest, ALoadedTaxableInvoiceKeepsItsTaxWhenALineChanges) {
  Import("ItemSalesTaxQueryRs",
         "<ItemSalesTaxRet><ListID>T9</ListID><EditSequence>1</EditSequence><Name>State</Name><IsActive>true"
         "</IsActive><TaxRate>10.0</TaxRate></ItemSalesTaxRet>");
  Import("InvoiceQueryRs",
         "<InvoiceRet><TxnID>T3</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Abel</FullName>"
         "</CustomerRef><TxnDate>2023-11-04</TxnDate><RefNumber>1003</RefNumber><Subtotal>100.00</Subtotal>"
         "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef><SalesTaxPercentage>10.0</SalesTaxPercentage>"
         "<SalesTaxTotal>10.00</SalesTaxTotal><CustomerSalesTaxCodeRef><FullName>Tax</FullName>"
         "</CustomerSalesTaxCodeRef><InvoiceLineRet><TxnLineID>L3</TxnLineID><ItemRef><FullName>Parts</FullName>"
         "</ItemRef><Desc>Parts</Desc><Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount>"
         "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef></InvoiceLineRet></InvoiceRet>");
  auto inv = std::static_pointer_cast<Invoice>(company_->Invoices()->GetByTxnID("T3"));
  ASSERT_TRUE(inv);
  EXPECT_EQ(inv->SalesTaxTotal(), Currency::FromInt(10));  // as read
  inv->ItemLines().Item(1)->SetQuantity(8);
  EXPECT_EQ(inv->Subtotal(), Currency::FromInt(200));
  EXPECT_EQ(inv->SalesTaxTotal(), Currency::FromInt(20));
  inv->SetSalesTaxCode("Non");
  EXPECT_EQ(inv->SalesTaxTotal(), Currency{});
}

TEST_F(InvoicesTest, GetByDateSpanByNameFillsTheInvoiceTablesAndARefusalWritesNothing) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto invoices = Invoices::Create();
  auto target = Variant(std::shared_ptr<platform::Object>(invoices));
  const platform::DispatchArgs args({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                         {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                         {"UseModifiedDate", Variant(false)},
                                         {"smdbpath", Variant(db)}});
  EXPECT_EQ(platform::CallByName(target, "GetByDateSpan", args).ToLong(), 0);
  EXPECT_EQ(invoices->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "invoice"), 2);
  EXPECT_EQ(writertest::Count(*conn, "invoicelinedetail"), 2);

  // Refused: the status in Errors, nothing written.
  StatusAtNextRequest(3260, "No permission");
  writertest::Scalar(*conn, "DELETE FROM invoice", {});
  EXPECT_EQ(platform::CallByName(target, "GetByDateSpan", args).ToLong(), 0);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(std::size_t(1))->Number(), 3260);
  EXPECT_EQ(writertest::Count(*conn, "invoice"), 0);
}

TEST_F(InvoicesTest, QueriesAndTheirRequests) {
  auto invoices = company_->Invoices();
  ASSERT_TRUE(invoices);
  EXPECT_EQ(PavimoGlobals::Invoices().get(), invoices.get());
  EXPECT_EQ(invoices->GetAll(), 2);
  EXPECT_TRUE(Has(invoices->Builder().RequestText(),
                  "<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"));
  EXPECT_TRUE(invoices->ItemExists(Variant("T1")));
  invoices->SetIncludeLinkedTxns(true);
  invoices->GetByRefNumber("1001", "1001", true, 5, 3);
  EXPECT_TRUE(Has(invoices->Builder().RequestText(),
                  "<MaxReturned>5</MaxReturned><RefNumberRangeFilter><FromRefNumber>1001</FromRefNumber>"
                  "<ToRefNumber>1001</ToRefNumber></RefNumberRangeFilter><PaidStatus>NotPaidOnly</PaidStatus>"
                  "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"));
  EXPECT_EQ(invoices->GetByEntity({"A", "B"}, true), err::kWithChildrenOneName);
  EXPECT_EQ(invoices->GetByEntity({}, false), err::kEmptyArray);
  invoices->GetMultiple({"T2"});
  ASSERT_EQ(invoices->Count(), 1);
  EXPECT_EQ(invoices->Item(Variant(1))->TxnId(), "T2");
  // Held already: no request.
  FailNextRequest();
  EXPECT_EQ(invoices->GetByTxnID("T2"), invoices->Member(Variant(1)));
}

// Read without lines, change the memo, read the lines: the lines come, the
// memo and the state stay.
TEST_F(InvoicesTest, TheLazyLineLoadKeepsTheHeader) {
  auto invoices = company_->Invoices();
  ASSERT_EQ(invoices->GetAll(false), 2);
  auto inv = invoices->Item(Variant("T1"));
  EXPECT_TRUE(inv->LinesNotLoaded());
  inv->SetMemo(Variant("edited"));
  ASSERT_EQ(inv->ItemLines().Count(), 1u);
  EXPECT_EQ(inv->ItemLines().Item(1)->Description(), "Work");
  EXPECT_EQ(inv->Memo(), "edited");
  EXPECT_EQ(inv->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(inv->LinkedTxns().Count(), 2u);
  // No answer: the invoice stays as it was, the status in Errors.
  ASSERT_EQ(invoices->GetAll(false), 2);
  auto other = invoices->Item(Variant("T2"));
  StatusAtNextRequest(3260, "No permission");
  EXPECT_EQ(other->ItemLines().Count(), 0u);
  EXPECT_EQ(invoices->Errors()->Item(std::size_t(1))->Number(), 3260);
  EXPECT_EQ(other->Memo(), "second");
  EXPECT_EQ(other->ObjectState(), voObjectStateClean);
}

// Two Dirty members, one QuickBooks no longer holds: the other is committed
// with its line's custom field (kept across the reload), then 0x800403FF.
TEST_F(InvoicesTest, ACommitAppliesEveryAnswerAndSavesTheAcceptedMembersCustomFields) {
  Import("DataExtDefQueryRs",
         "<DataExtDefRet><ListID>DEF-0-Colour</ListID><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
         "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Invoice</AssignToObject></DataExtDefRet>");
  auto invoices = company_->Invoices();
  ASSERT_EQ(invoices->GetAll(), 2);
  auto first = invoices->Item(Variant("T1"));
  auto second = invoices->Item(Variant("T2"));
  first->SetMemo(Variant("first changed"));
  first->ItemLines().Item(1)->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Red"));
  second->SetMemo(Variant("second changed"));
  Invoices::Create()->Delete("T2", false);
  try {
    invoices->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  EXPECT_EQ(first->ObjectState(), voObjectStateClean);
  EXPECT_EQ(first->EditSequence() != "7", true);
  EXPECT_EQ(second->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(second->Errors()->Item(std::size_t(1))->Number(), err::kQuickBooksRefused);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(std::size_t(1))->Field(), "2");

  auto readBack = Invoices::Create();
  readBack->SetIncludeDataExtensions(true);
  auto again = std::static_pointer_cast<Invoice>(readBack->GetByTxnID("T1"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Memo(), "first changed");
  EXPECT_EQ(again->ItemLines().Item(1)->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Red");
}

// The numbering round talks to the session's own file at qbXML 2.1, then
// modifies at the session's version; a refusal leaves the session restored.
TEST_F(InvoicesTest, TheNumberingRoundUsesTheSessionsFileAndRestoresTheSession) {
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  const auto versionText = s.SessionQBXMLVersion;
  const auto processor = s.RequestProcessor;
  // QuickBooks has another file open; the session keeps its own.
  auto host = QbSim::GetHost(path_);
  host.supportedVersions = {"2.0", "2.1", "6.0", "13.0"};
  QbSim::SetHost(path_, host);
  std::string other = (platform::testing::TestDir() / "other.qbw").string();
  QbSim::CreateCompany(other, QbSim::HostInfo{}, "Other Co");
  ::setenv("QBSIM_COMPANY", other.c_str(), 1);

  auto invoices = company_->Invoices();
  invoices->SetAutoGenerateInvoiceNumbers(true);
  ASSERT_TRUE(invoices->AutoGenerateInvoiceNumbers());
  ASSERT_EQ(invoices->GetAll(), 2);
  auto first = invoices->Item(Variant("T1"));
  first->SetMemo(Variant("numbered"));
  EXPECT_EQ(invoices->Commit(first), 0);
  EXPECT_EQ(first->ObjectState(), voObjectStateClean);
  EXPECT_EQ(first->Memo(), "numbered");
  EXPECT_TRUE(Has(QbSim::Dump(path_, "Invoice"), "<Memo>numbered</Memo>"));
  EXPECT_FALSE(Has(QbSim::Dump(other, "Invoice"), "numbered"));
  EXPECT_EQ(s.SessionQBXMLVersionNumber, version);
  EXPECT_EQ(s.SessionQBXMLVersion, versionText);
  EXPECT_EQ(s.RequestProcessor, processor);

  auto second = invoices->Item(Variant("T2"));
  second->SetMemo(Variant("refused"));
  // Its item looked up before, so the next request is the invoice's.
  EXPECT_EQ(second->ItemLines().Item(1)->ItemType(), qbItemService);
  StatusAtNextRequest(3170, "Save refused");
  EXPECT_THROW(invoices->Commit(second), ComponentError);
  EXPECT_EQ(s.SessionQBXMLVersionNumber, version);
  EXPECT_EQ(s.SessionQBXMLVersion, versionText);
  EXPECT_EQ(s.RequestProcessor, processor);
  EXPECT_EQ(second->ObjectState(), voObjectStateDirty);
  EXPECT_FALSE(Has(QbSim::Dump(path_, "Invoice"), "refused"));
  // At 2.1 and older numbering stays off.
  s.SessionQBXMLVersionNumber = Currency::FromRaw(21000);
  invoices->SetAutoGenerateInvoiceNumbers(true);
  EXPECT_FALSE(invoices->AutoGenerateInvoiceNumbers());
  s.SessionQBXMLVersionNumber = version;
}

// The invoice file: the company as a vendor and the invoice's echo under
// one root (terms that do not resolve leave their response out).
TEST_F(InvoicesTest, SaveAsTolvikWritesTheCompanyAndTheInvoice) {
  auto invoices = company_->Invoices();
  ASSERT_EQ(invoices->GetAll(), 2);
  std::string file = (platform::testing::TestDir() / "invoice.xml").string();
  EXPECT_EQ(invoices->Item(Variant("T1"))->SaveAsTolvik(file), 0);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(file.c_str()));
  auto root = d.document_element();
  EXPECT_STREQ(root.name(), "Pavimo");
  auto msgs = root.child("QBXMLMsgsRq");
  EXPECT_TRUE(msgs.child("VendorQueryRs").child("VendorRet"));
  auto ret = msgs.child("InvoiceQueryRs").child("InvoiceRet");
  EXPECT_STREQ(ret.child("TxnID").text().get(), "T1");
  EXPECT_STREQ(msgs.child("InvoiceQueryRs").attribute("requestID").value(), "3");
  EXPECT_TRUE(ret.child("InvoiceLineRet"));
}

// A payment written in update mode brings the invoice it pays up to date,
// through an Invoices of its own with lines and links.
TEST_F(InvoicesTest, APaymentWrittenInUpdateModeRewritesTheInvoiceItPays) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // Both tables were loaded once (an update needs a load before it), the
  // invoices without the one the payment pays.
  auto payment = [](const char* id, const char* invoice) {
    return testing::Response("ReceivePaymentQueryRs",
                             std::string("<ReceivePaymentRet><TxnID>") + id +
                                 "</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-05</TxnDate>"
                                 "<TotalAmount>40.00</TotalAmount><AppliedToTxnRet><TxnID>" +
                                 invoice + "</TxnID><TxnType>Invoice</TxnType><Amount>40.00</Amount>"
                                 "</AppliedToTxnRet></ReceivePaymentRet>");
  };
  platform::OleDate now;
  {
    qb_->SetDatabaseMode(voDatabaseModeOverwrite);
    pugi::xml_document first;
    first.load_string(payment("RP0", "T9").c_str());
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(first), db, "ReceivePayment", now);
    Invoices::Create()->GetMultiple({"T2"}, true, db);
  }
  qb_->DBInitDynamicRefresh();
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  pugi::xml_document d;
  d.load_string(payment("RP1", "T1").c_str());
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), db, "ReceivePayment", now);
  qb_->DBUpdateDynamicRefresh();
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "receivepayment"), 2);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT RefNumber FROM invoice WHERE TxnID = ?", {Variant("T1")}), "1001");
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT COUNT(*) FROM invoicelinedetail WHERE TxnLineID = ?", {Variant("L1")}),
            "1");
  EXPECT_EQ(writertest::Count(*conn, "invoice"), 2);
}

// An invoice made through the global object with two lines and a custom
// field is committed and stands in the company file; the customer's
// address stays where the Add gave none.
TEST_F(InvoicesTest, AnInvoiceWithTwoLinesAndACustomFieldIsCommittedThroughTheGlobalObject) {
  Import("DataExtDefQueryRs",
         "<DataExtDefRet><ListID>DEF-0-Colour</ListID><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
         "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Invoice</AssignToObject></DataExtDefRet>");
  auto invoices = PavimoGlobals::Invoices();
  auto inv = invoices->Add("Abel", "INV-7");
  EXPECT_EQ(inv->BillTo().Line1(), "1 Abel Way");
  EXPECT_EQ(inv->SalesTaxCode(), "Tax");
  inv->ItemLines().Add("Labor", 2);
  inv->ItemLines().Add("Parts", 4, "spare parts");
  EXPECT_EQ(inv->Subtotal(), Currency::FromInt(150));
  inv->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Blue"));
  EXPECT_EQ(invoices->Commit(), 0);
  EXPECT_EQ(inv->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(inv->TxnId().empty());
  ASSERT_EQ(inv->ItemLines().Count(), 2u);
  EXPECT_FALSE(inv->ItemLines().Item(2)->TxnLineId().empty());
  std::string dump = QbSim::Dump(path_, "Invoice");
  for (const char* part : {"<RefNumber>INV-7</RefNumber>", "<DataExtValue>Blue</DataExtValue>", "spare parts",
                           "<Addr1>1 Abel Way</Addr1>"})
    EXPECT_TRUE(Has(dump, part)) << part;
}

// Two New members and a Dirty one refused: the New ones are committed with
// their custom fields, the refusal is kept, then 0x800403FF.
TEST_F(InvoicesTest, TwoNewAndARefusedDirtyInvoiceInOneCommit) {
  Import("DataExtDefQueryRs",
         "<DataExtDefRet><ListID>DEF-0-Colour</ListID><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
         "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Invoice</AssignToObject></DataExtDefRet>");
  auto invoices = company_->Invoices();
  ASSERT_EQ(invoices->GetAll(), 2);
  auto dirty = invoices->Item(Variant("T1"));
  dirty->SetMemo(Variant("refused"));
  EXPECT_EQ(dirty->ItemLines().Item(1)->ItemType(), qbItemService);
  auto a = invoices->Add("Abel");
  a->ItemLines().Add("Labor", 1);
  a->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Green"));
  auto b = invoices->Add("Baker");
  b->ItemLines().Add("Parts", 2);
  b->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Grey"));
  StatusAtNextRequest(3200, "The provided edit sequence is out-of-date");
  try {
    invoices->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  EXPECT_EQ(dirty->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(dirty->Errors()->Item(std::size_t(1))->Number(), err::kQuickBooksRefused);
  ASSERT_EQ(invoices->Errors()->Count(), 1);
  EXPECT_EQ(invoices->Errors()->Item(std::size_t(1))->Field(), "1");
  for (const auto& m : {a, b}) {
    EXPECT_EQ(m->ObjectState(), voObjectStateClean);
    EXPECT_FALSE(m->TxnId().empty());
  }
  std::string dump = QbSim::Dump(path_, "Invoice");
  EXPECT_TRUE(Has(dump, "<DataExtValue>Green</DataExtValue>"));
  EXPECT_TRUE(Has(dump, "<DataExtValue>Grey</DataExtValue>"));
  EXPECT_FALSE(Has(dump, "refused"));
}

}  // namespace
}  // namespace Pavimo60
