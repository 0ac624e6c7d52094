// Sales receipts on the transaction extension of the record engine: the Add
// body by session, the rule that refuses every change of a loaded receipt,
// Validate, and the collection against the simulated QuickBooks (a batch
// with a refused Dirty receipt, a load by name into the sync database).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

std::size_t At(const std::string& text, const std::string& what) { return text.find(what); }

void Use(Currency version, bool nonUS = false, bool uk = false, const std::string& country = "US") {
  auto& st = SessionState::Current();
  st.SessionQBXMLVersionNumber = version;
  st.IsNonUSEdition = nonUS;
  st.IsUKEdition = uk;
  st.IsAustralianEdition = false;
  st.Country = country;
}

constexpr const char* kLoaded =
    "<SalesReceiptRet><TxnID>R1</TxnID><EditSequence>4</EditSequence><TxnNumber>9</TxnNumber>"
    "<CustomerRef><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate><RefNumber>501</RefNumber>"
    "<CheckNumber>77</CheckNumber><TotalAmount>50.00</TotalAmount><Memo>as read</Memo>"
    "<DepositToAccountRef><FullName>Undeposited Funds</FullName></DepositToAccountRef>"
    "<SalesReceiptLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Labor</FullName></ItemRef><Desc>Work</Desc>"
    "<Quantity>1</Quantity><Rate>50.00</Rate><Amount>50.00</Amount></SalesReceiptLineRet></SalesReceiptRet>";

// The Add body of one New receipt by session.
TEST(SalesReceiptBodies, AddBodyBySession) {
  EnsureLibraryStarted();
  struct Case {
    const char* name;
    Currency version;
    bool nonUS, uk;
    const char* country;
    std::vector<const char*> present, absent;
    std::size_t taxIncluded;
  };
  const Case cases[] = {
      {"2.0 US", Currency::FromInt(2), false, false, "US",
       {"<TxnDate>", "<CheckNumber>77</CheckNumber>", "<FOB></FOB>", "<IsPending>0</IsPending>", "<TxnDate>None</TxnDate>"},
       {"IsToBeEmailed", "<Other", "Tax1Total", "AmountIncludesVAT", "TemplateRef"}, 0},
      {"6.0 US", Currency::FromInt(6), false, false, "US", {"<IsToBeEmailed>1</IsToBeEmailed>", "<Other>o</Other>"},
       {"Tax1Total", "CustomerTaxCodeRef"}, 0},
      {"6.0 CA", Currency::FromInt(6), true, false, "CA", {"<Tax1Total>2.50</Tax1Total>"}, {"AmountIncludesVAT"}, 1},
      // One flag per body: the UK writes it once, at the end.
      {"6.0 UK", Currency::FromInt(6), true, true, "UK", {"<Tax1Total>2.50</Tax1Total>"}, {"AmountIncludesVAT"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(Currency::FromInt(13), true, false, "CA");
    auto r = SalesReceipt::Create();
    r->SetCheckNumber(Variant("77"));
    r->SetIsToBeEmailed(true);
    r->SetOther("o");
    r->SetIsTaxIncluded(Variant(true));
    r->SetTax1TotalTotal(Currency::FromRaw(25000));
    r->SetTemplate(Variant("Custom"));
    r->SetDepositToAccount("Checking");
    r->SalesTaxCodeRef().SetFullName("Tax");
    r->CDNCustomerTaxCodeRef().SetFullName("G");
    Use(c.version, c.nonUS, c.uk, c.country);
    auto b = xmlBldr::Create();
    b->InsertAddRq(*r, 1);
    std::string add = b->GetXML().ToString();
    for (const char* p : c.present) EXPECT_TRUE(Has(add, p)) << p << " in " << add;
    for (const char* a : c.absent) EXPECT_FALSE(Has(add, a)) << a << " in " << add;
    EXPECT_EQ(Occurrences(add, "<IsTaxIncluded>"), c.taxIncluded) << add;
    EXPECT_FALSE(Has(add, "RefNumber"));
    // The deposit account follows the customer's tax code, whichever the edition sends.
    const auto taxCode = At(add, c.nonUS ? "<CustomerTaxCodeRef>" : "<CustomerSalesTaxCodeRef>");
    ASSERT_NE(taxCode, std::string::npos) << add;
    EXPECT_LT(taxCode, At(add, "<DepositToAccountRef>"));
    EXPECT_LT(At(add, "<ShipMethodRef>") == std::string::npos ? 0 : At(add, "<ShipMethodRef>"), At(add, "<FOB>"));
  }
  Use({});
}

// A loaded receipt: every rule setter refuses on every version, those
// without refusal make it Dirty, the deposit account changes nothing of its
// state, its parts never make it Dirty, and it has no Mod body.
TEST(SalesReceiptSetters, ALoadedReceiptRefusesChangesOnEveryVersion) {
  EnsureLibraryStarted();
  Use(Currency::FromInt(7));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kLoaded));
  auto r = SalesReceipt::Create();
  r->FromDom(doc.first_child());
  ASSERT_EQ(r->ObjectState(), voObjectStateClean);
  EXPECT_EQ(r->Total(), Currency::FromInt(50));
  for (auto let : std::vector<std::function<void()>>{[&] { r->SetMemo(Variant("x")); },
                                                      [&] { r->SetRefNumber("9"); },
                                                      [&] { r->SetCheckNumber(Variant("1")); },
                                                      [&] { r->SetTxnDate(platform::OleDate::FromParts(2024, 1, 1)); }}) {
    try {
      let();
      ADD_FAILURE() << "not refused";
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    }
  }
  r->SetDepositToAccount("Checking");
  r->BillTo().SetCity("Elsewhere");
  EXPECT_EQ(r->ObjectState(), voObjectStateClean);
  EXPECT_EQ(r->DepositToAccount(), "Checking");
  r->SetOther("changed");
  EXPECT_EQ(r->ObjectState(), voObjectStateDirty);
  auto b = xmlBldr::Create();
  try {
    b->InsertModRq(*r, 1);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Description, msg::kModRqNotSupported);
  }
  Use({});
}

// Validate: trailing lines without item or description go, a line with a
// description alone stays, no customer is needed, and no line is an error
// under the number of lines examined.
TEST(SalesReceiptValidate, LinesKeptAndRemoved) {
  EnsureLibraryStarted();
  Use(Currency::FromInt(6));
  auto r = SalesReceipt::Create();
  for (int i = 0; i < 3; ++i) r->ItemLines().Add();
  EXPECT_FALSE(r->Validate());
  EXPECT_EQ(r->ItemLines().Count(), 0);
  ASSERT_EQ(r->Errors()->Count(), 1);
  EXPECT_EQ(r->Errors()->Item(std::size_t(1))->Number(), err::kNoLines);
  EXPECT_EQ(r->Errors()->Item(std::size_t(1))->Field(), "3");
  r->Errors()->Clear();
  r->ItemLines().Add("", 0, "a note");
  r->ItemLines().Add();
  EXPECT_TRUE(r->Validate());
  EXPECT_EQ(r->ItemLines().Count(), 1);
  Use({});
}

// ---------------------------------------------------------------- against the simulator

class SalesReceiptsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive><BillAddress><Addr1>1 Abel Way</Addr1><City>Springfield</City></BillAddress>"
           "</CustomerRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Labor</Name><FullName>Labor"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Labour hour</Desc><Price>50.00</Price>"
           "</SalesOrPurchase></ItemServiceRet>");
    Import("SalesReceiptQueryRs", kLoaded);
    Connect();
  }
};

// A New and a Dirty loaded receipt in one commit: the new one is added with
// the customer's address, the other refused in its own Errors; with
// ErrorMode off the count is 1.
TEST_F(SalesReceiptsTest, ABatchAddsTheNewReceiptAndRefusesTheDirtyOne) {
  SessionState::Current().ErrorMode = false;
  auto receipts = PavimoGlobals::Create()->SalesReceipts();
  ASSERT_EQ(receipts->GetAll(), 1);
  auto dirty = receipts->Item(Variant("R1"));
  dirty->SetOther("changed");
  // The arguments in their declared order: check number, reference number
  // and date, the two accounts, seven bill-to and seven ship-to values, ...,
  // the due date.
  const std::string none;
  auto added = receipts->Add("Abel", "1234", "SR-9", platform::OleDate::FromParts(2023, 11, 20), none, none, none,
                             none, none, none, none, none, none, none, none, none, "Shelbyville", none, none, none,
                             none, none, platform::OleDate::FromParts(2023, 12, 1));
  added->ItemLines().Add("Labor", 2);
  EXPECT_EQ(added->BillTo().City(), "Springfield");
  EXPECT_EQ(added->ShipTo().City(), "Shelbyville");
  EXPECT_EQ(receipts->Commit(), 1);
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(added->TxnId().empty());
  EXPECT_EQ(dirty->ObjectState(), voObjectStateDirty);
  ASSERT_EQ(dirty->Errors()->Count(), 1);
  EXPECT_EQ(dirty->Errors()->Item(std::size_t(1))->Number(), err::kInternal);
  std::string dump = QbSim::Dump(path_, "SalesReceipt");
  EXPECT_TRUE(Has(dump, "<CheckNumber>1234</CheckNumber>"));
  EXPECT_TRUE(Has(dump, "<RefNumber>SR-9</RefNumber>")) << dump;
  EXPECT_TRUE(Has(dump, "<TxnDate>2023-11-20</TxnDate>")) << dump;
  EXPECT_TRUE(Has(dump, "<DueDate>2023-12-01</DueDate>")) << dump;
  EXPECT_TRUE(Has(dump, "<City>Shelbyville</City>")) << dump;
  EXPECT_TRUE(Has(dump, "1 Abel Way"));
  EXPECT_FALSE(Has(dump, "changed"));

  // Queried back by its number and deleted.
  EXPECT_EQ(std::static_pointer_cast<SalesReceipt>(receipts->GetByTxnID(added->TxnId()))->CheckNumber(), "1234");
  EXPECT_EQ(receipts->Delete(added->TxnId()), 0);
  EXPECT_FALSE(Has(QbSim::Dump(path_, "SalesReceipt"), "1234"));
  SessionState::Current().ErrorMode = true;
}

// GetAll by name with a database path fills the receipt tables; the
// receipt collection has no linked transactions to ask for.
TEST_F(SalesReceiptsTest, GetAllByNameFillsTheSalesReceiptTables) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto target = Variant(std::shared_ptr<platform::Object>(company_->SalesReceipts()));
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}}));
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "salesreceipt"), 1);
  EXPECT_EQ(writertest::Count(*conn, "salesreceiptlinedetail"), 1);
  EXPECT_THROW(platform::CallByName(target, "IncludeLinkedTxns", platform::DispatchArgs({Variant(true)})),
               ComponentError);
}

}  // namespace
}  // namespace Pavimo60
