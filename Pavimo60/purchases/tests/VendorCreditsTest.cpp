// Vendor credits on the transaction extension of the record engine: the Add
// and echo bodies by session, the refused Mod, the amount from both line
// collections, validation, and the collection against the simulated
// QuickBooks (a batch of a new and a changed loaded credit, the round trip
// through the global object, custom-field values held aside).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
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
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<VendorCreditRet><TxnID>VC1</TxnID><TimeCreated>2024-01-15T10:00:00</TimeCreated>"
    "<TimeModified>2024-01-15T10:00:00</TimeModified><EditSequence>3</EditSequence><TxnNumber>9</TxnNumber>"
    "<VendorRef><ListID>V1</ListID><FullName>Acme</FullName></VendorRef>"
    "<APAccountRef><FullName>Accounts Payable</FullName></APAccountRef><TxnDate>2024-01-15</TxnDate>"
    "<CreditAmount>40.00</CreditAmount><RefNumber>CR-1</RefNumber><Memo>returned</Memo>"
    "<OpenAmount>25.00</OpenAmount>"
    "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>Supplies</FullName></AccountRef>"
    "<Amount>40.00</Amount></ExpenseLineRet></VendorCreditRet>";

// The same credit with a value of a QuickBooks custom field.
std::string WithCustomField() {
  std::string s = kLoaded;
  s.insert(s.rfind("</VendorCreditRet>"),
           "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE</DataExtType>"
           "<DataExtValue>Red</DataExtValue></DataExtRet>");
  return s;
}

std::shared_ptr<VendorCredit> Loaded() { return testing::Loaded<VendorCredit>(kLoaded); }

TEST(VendorCreditBodies, AddBodyBySessionEchoAndNoMod) {
  EnsureLibraryStarted();
  auto fresh = [] {
    Use({Currency::FromInt(13), true, false, "CA"});
    auto v = VendorCredit::Create();
    v->VendorRef().SetFullName("Acme");
    v->APAccountRef().SetFullName("Accounts Payable");
    v->SetAmountIncludesVAT(Variant(true));
    v->SetTax1TotalTotal(Currency::FromInt(2));
    v->ItemLines().Add("", 0, "item line");
    v->ExpenseLines().Add("", Currency::FromInt(10), "expense line");
    return v;
  };
  struct Case {
    const char* name;
    Session session;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const Case cases[] = {
      {"13.0 US", {Currency::FromInt(13)},
       {"<VendorRef><FullName>Acme</FullName></VendorRef><APAccountRef>", "<Memo></Memo><ExpenseLineAdd>",
        "</ExpenseLineAdd><ItemLineAdd>"},
       {"<RefNumber>", "Tax1Total", "AmountIncludesVAT", "IsTaxIncluded", "ExchangeRate"}},
      {"1.1 US", {Currency::FromRaw(11000)}, {"<TxnDate>"}, {"APAccountRef"}},
      {"6.0 CA", {Currency::FromInt(6), true, false, "CA"}, {"</ItemLineAdd><Tax1Total>2.00</Tax1Total>"},
       {"AmountIncludesVAT", "IsTaxIncluded"}},
      {"5.0 UK", {Currency::FromInt(5), true, true, "UK"}, {"<AmountIncludesVAT>1</AmountIncludesVAT>"}, {}},
      {"6.0 UK", {Currency::FromInt(6), true, true, "UK"}, {"<IsTaxIncluded>1</IsTaxIncluded>"}, {"AmountIncludesVAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = fresh();
    Use(c.session);
    std::string body = Body(*v);
    for (const char* p : c.present) EXPECT_TRUE(Has(body, p)) << p << " in " << body;
    for (const char* a : c.absent) EXPECT_FALSE(Has(body, a)) << a << " in " << body;
  }
  Use({Currency::FromInt(13)});
  auto undated = fresh();
  undated->SetTxnDate(OleDate());
  EXPECT_TRUE(Has(Body(*undated), "<TxnDate>None</TxnDate>"));

  // Loaded: read as sent (the amount too), every let accepted, and no Mod body.
  auto v = Loaded();
  EXPECT_EQ(v->Amount(), Currency::FromInt(40));
  EXPECT_EQ(v->OpenAmount(), Currency::FromInt(25));
  std::string echo = [&] {
    auto b = xmlBldr::Create();
    b->InsertQueryRs(*v, 1);
    return b->GetXML().ToString();
  }();
  EXPECT_TRUE(Has(echo, "<CreditAmount>40.00</CreditAmount><RefNumber>CR-1</RefNumber><Memo>returned</Memo>"
                        "<ExpenseLineRet>"))
      << echo;
  EXPECT_TRUE(Has(echo, "</ExpenseLineRet><OpenAmount>25.00</OpenAmount>"));
  EXPECT_FALSE(Has(echo, "APAccountRef"));
  Use({Currency::FromInt(2)});
  v->SetMemo(Variant("changed"));
  EXPECT_EQ(v->ObjectState(), voObjectStateDirty);
  auto b = xmlBldr::Create();
  try {
    b->InsertModRq(*v, 1);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Description, msg::kModRqNotSupported);
  }
  // A read replaces loaded lines on every version (a commit's reload at 2.0).
  pugi::xml_document again;
  again.load_string(kLoaded);
  EXPECT_NO_THROW(v->LoadFromDom(again.document_element()));
  EXPECT_EQ(v->ExpenseLines().Count(), 1u);
  EXPECT_EQ(v->ObjectState(), voObjectStateClean);
  // A changed line leaves a loaded credit Clean; its amount follows.
  auto other = Loaded();
  Use({Currency::FromInt(13)});
  other->ExpenseLines().Item(1)->SetAmount(Currency::FromInt(30));
  EXPECT_EQ(other->ObjectState(), voObjectStateClean);
  EXPECT_EQ(other->Amount(), Currency::FromInt(30));
}

// The amount from both kinds of lines, and what Validate keeps.
TEST(VendorCreditValidate, AmountAndLines) {
  EnsureLibraryStarted();
  Use({Currency::FromInt(13)});
  auto v = VendorCredit::Create();
  v->ExpenseLines().Add("", Currency::FromInt(10));
  v->ExpenseLines().Add("", Currency::FromInt(4));
  EXPECT_EQ(v->Amount(), Currency::FromInt(14));
  v->ExpenseLines().Remove(1);
  EXPECT_EQ(v->Amount(), Currency::FromInt(4));

  struct Case {
    const char* name;
    bool vendor;
    int itemLines;     // lines with a description only
    bool accountLine;  // an expense line with an account
    std::vector<ErrNum> errors;
    std::vector<const char*> fields;
  } cases[] = {
      {"vendor and an expense line", true, 0, true, {}, {}},
      {"a description alone is no item line", true, 2, true, {}, {}},
      {"nothing at all", true, 0, false, {err::kNoLines}, {"0"}},
      {"no vendor", false, 0, true, {err::kVendorRequired}, {"Vendor"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto vc = VendorCredit::Create();
    if (c.vendor) vc->VendorRef().SetFullName("Acme");
    for (int i = 0; i < c.itemLines; ++i) vc->ItemLines().Add("", 0, "text");
    if (c.accountLine) vc->ExpenseLines().Add().get()->AccountRef().SetFullName("Supplies");
    EXPECT_EQ(vc->Validate(), c.errors.empty());
    ASSERT_EQ(vc->Errors()->Count(), std::int32_t(c.errors.size()));
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(vc->Errors()->Item(i + 1)->Number(), c.errors[i]);
      EXPECT_EQ(vc->Errors()->Item(i + 1)->Field(), c.fields[i]);
    }
    EXPECT_EQ(vc->ItemLines().Count(), 0u);  // trailing item lines without an item go
  }
}

// ---------------------------------------------------------------- against the simulator

class VendorCreditsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "</VendorRet>");
    Import("AccountQueryRs", testing::AccountRet("A1", "Accounts Payable", "AccountsPayable") +
                                 testing::AccountRet("A2", "Supplies", "Expense"));
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>Parts"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Price>5.00</Price></SalesOrPurchase>"
           "</ItemServiceRet>");
    Import("VendorCreditQueryRs", kLoaded);
    Connect();
  }
};

// The resolving lets against the company file.
TEST_F(VendorCreditsTest, VendorAndPayablesAccountLets) {
  auto credits = company_->VendorCredits();
  auto v = credits->Add();
  struct Case {
    const char* name;
    std::function<void(VendorCredit&)> let;
    ErrNum error;
  } cases[] = {
      {"vendor", [](VendorCredit& c) { c.SetVendor("Acme"); }, 0},
      {"no vendor", [](VendorCredit& c) { c.SetVendor(""); }, err::kVendorMissing},
      {"unknown vendor", [](VendorCredit& c) { c.SetVendor("Nobody"); }, err::kVendorMissing},
      {"payables", [](VendorCredit& c) { c.SetAPAccount("Accounts Payable"); }, 0},
      {"expense account", [](VendorCredit& c) { c.SetAPAccount("Supplies"); }, err::kNeedAPAccount},
      {"no account", [](VendorCredit& c) { c.SetAPAccount(""); }, err::kBadAccount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.error) {
      c.let(*v);
      continue;
    }
    try {
      c.let(*v);
      FAIL();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, c.error);
      EXPECT_EQ(e.Source, "Pavimo:VendorCredit");
    }
  }
  EXPECT_EQ(v->Vendor(), "Acme");
  EXPECT_EQ(v->APAccount(), "Accounts Payable");
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromRaw(11000);
  EXPECT_THROW(v->SetAPAccount("Accounts Payable"), ComponentError);
  EXPECT_THROW(credits->SetIncludeLinkedTxns(false), ComponentError);
  s.SessionQBXMLVersionNumber = version;
}

// A value of a QuickBooks custom field read with a credit is held aside:
// no error, and a commit of the credit's own fields leaves it unsent.
TEST_F(VendorCreditsTest, ACustomFieldValueReadFromQuickBooksIsHeldAside) {
  pugi::xml_document d;
  d.load_string(WithCustomField().c_str());
  auto v = VendorCredit::Create();
  v->LoadFromDom(d.document_element());
  EXPECT_EQ(v->ObjectState(), voObjectStateClean);
  EXPECT_EQ(v->Errors()->Count(), 0);
  EXPECT_EQ(v->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Red");
  v->CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Blue"));
  FailNextRequest();  // nothing may be sent
  EXPECT_EQ(v->SaveDataExtensions("VC1"), 0);
}

// One commit of a New credit and a changed loaded one: the new one is added,
// the other refused in its own Errors (and named in the collection's).
TEST_F(VendorCreditsTest, ABatchAddsTheNewCreditAndRefusesTheChangedOne) {
  auto credits = company_->VendorCredits();
  ASSERT_EQ(credits->GetAll(), 1);
  auto dirty = credits->Item(Variant(1));
  dirty->SetMemo(Variant("changed"));
  OleDate date;
  auto fresh = credits->Add("Acme", &date, "CR-9", "new credit");
  EXPECT_EQ(date, platform::Clock::NowDate().DatePart());
  fresh->ExpenseLines().Add("Supplies", Currency::FromInt(12));
  try {
    credits->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  EXPECT_EQ(fresh->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(fresh->TxnId().empty());
  EXPECT_EQ(fresh->Amount(), Currency::FromInt(12));
  EXPECT_EQ(dirty->ObjectState(), voObjectStateDirty);
  ASSERT_EQ(dirty->Errors()->Count(), 1);
  EXPECT_EQ(dirty->Errors()->Item(std::size_t(1))->Description(), msg::kModRqNotSupported);
  ASSERT_EQ(credits->Errors()->Count(), 1);
  EXPECT_EQ(credits->Errors()->Item(std::size_t(1))->Field(), "1");
  std::string dump = QbSim::Dump(path_, "VendorCredit");
  EXPECT_TRUE(Has(dump, "<RefNumber>CR-9</RefNumber>"));
  EXPECT_FALSE(Has(dump, "changed"));
  // The collection's Validate names nobody: the reasons stand in the members.
  auto empty = credits->Add("Acme");
  EXPECT_FALSE(credits->Validate());
  EXPECT_EQ(credits->Errors()->Count(), 0);
  EXPECT_EQ(empty->Errors()->Item(std::size_t(1))->Number(), err::kNoLines);
}

// A credit with an item line and an expense line made through the global
// object is committed, read back with both kinds of lines and deleted.
TEST_F(VendorCreditsTest, ACreditIsAddedCommittedReadBackAndDeletedThroughTheGlobalObject) {
  auto credits = PavimoGlobals::VendorCredits();
  ASSERT_EQ(credits.get(), company_->VendorCredits().get());
  auto v = credits->Add("Acme", nullptr, "CR-2");
  v->SetAPAccount("Accounts Payable");
  v->ItemLines().Add("Parts", 1)->SetAmount(Currency::FromInt(5));
  v->ExpenseLines().Add("Supplies", Currency::FromInt(10));
  EXPECT_EQ(v->Amount(), Currency::FromInt(15));
  EXPECT_EQ(credits->Commit(), 0);
  ASSERT_FALSE(v->TxnId().empty());

  auto readBack = VendorCredits::Create();
  ASSERT_EQ(readBack->GetByRefNumber("CR-2", "CR-2", false), 1);
  auto again = readBack->Item(Variant(1));
  EXPECT_TRUE(again->LinesNotLoaded());
  // The first read of either kind of lines reads both, through the master.
  ASSERT_EQ(again->ExpenseLines().Count(), 1u);
  EXPECT_EQ(again->ItemLines().Count(), 1u);
  EXPECT_EQ(again->Amount(), Currency::FromInt(15));
  EXPECT_EQ(again->APAccount(), "Accounts Payable");

  EXPECT_EQ(credits->Delete(v->TxnId()), 0);
  EXPECT_FALSE(Has(QbSim::Dump(path_, "VendorCredit"), "CR-2"));
}

// The loader's way: IncludeLinkedTxns, then GetAll by name with a database
// path; the credit and its expense line reach their tables, and no member
// is made.
TEST_F(VendorCreditsTest, GetAllByNameFillsTheVendorCreditTables) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto credits = VendorCredits::Create();
  auto target = Variant(std::shared_ptr<platform::Object>(credits));
  platform::CallByName(target, "IncludeLinkedTxns", platform::DispatchArgs({Variant(true)}, {}));
  EXPECT_TRUE(credits->IncludeLinkedTxns());
  const platform::DispatchArgs args({}, {{"IncludeLineItems", Variant(true)}, {"smdbpath", Variant(db)}});
  EXPECT_EQ(platform::CallByName(target, "GetAll", args).ToLong(), 0);
  EXPECT_TRUE(Has(credits->Builder().RequestText(),
                  "<IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true</IncludeLinkedTxns>"));
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "vendorcredit"), 1);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT IDKEY FROM txnexpenselinedetail WHERE TxnLineID = ?", {Variant("E1")}),
            "VC1");
}

}  // namespace
}  // namespace Pavimo60
