// Credit-card charges and credits: reading, Validate, and the collections
// against the simulated QuickBooks (the requests of their queries, Add,
// Delete and Void, the commit that sends a loaded charge only when its lines
// changed, the lazy line load, the tables by name and the names and items a
// load in update mode remembers). Their bodies by session and their lets are cases of the
// tables over the check and the card transactions in ChecksTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/checks/tests/AccountTxnTestSupport.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/ado/Dao.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::Variant;
using namespace testing::account;
using testing::Has;
using testing::Occurrences;
using testing::SendDirect;
using testing::Session;
using testing::Use;

class CreditCardChargesTest : public AccountTxnTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ImportLists();
    Import("CreditCardChargeQueryRs",
           CardRet("Charge", "CH1", "first") + CardRet("Charge", "CH2", "second") + CardRet("Charge", "CH3", "third"));
    Import("CreditCardCreditQueryRs", CardRet("Credit", "CR1", "refund"));
    ConnectToCompany();
  }
};

// Reading: the rate and the address are read, the credit passes the
// charge's tax fields over (the lines, the amount and the tax total read are
// cases of the reading table in ChecksTest.cpp).
TEST_F(CreditCardChargesTest, Reading) {
  SessionState::Current().IsNonUSEdition = true;
  auto charge = std::static_pointer_cast<CreditCardCharge>(LoadedCard(Kind::Charge));
  EXPECT_EQ(charge->ObjectType(), voObjectTypeCreditCardCharge);
  EXPECT_FLOAT_EQ(charge->ExchangeRate(), 1.3333f);
  EXPECT_EQ(charge->Address().Line1(), "1 Abel Way");
  auto credit = testing::Loaded<CreditCardCredit>(
      "<CreditCardCreditRet><TxnID>R1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Visa Card"
      "</FullName></AccountRef><TxnDate>2023-11-01</TxnDate><Amount>5.00</Amount><IsTaxIncluded>true"
      "</IsTaxIncluded><SalesTaxCodeRef><FullName>G</FullName></SalesTaxCodeRef></CreditCardCreditRet>");
  EXPECT_EQ(credit->ObjectType(), voObjectTypeCreditCardCredit);
  EXPECT_EQ(credit->Amount(), Currency::FromInt(5));
  EXPECT_TRUE(credit->LinesNotLoaded());
  SessionState::Current().IsNonUSEdition = false;
}

// Validate: a credit-card account on every charge and credit, the lines of a
// New one and the changed lines of a loaded one; never a raise.
TEST_F(CreditCardChargesTest, Validate) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<CardTransaction>()> make;
    ErrNum error;
    const char* field;
    std::size_t expenses;  // the expense lines left
  };
  auto charges = company_->CreditCardCharges();
  auto credits = company_->CreditCardCredits();
  auto withRent = [](std::shared_ptr<CardTransaction> c) {
    c->ExpenseLines().Add("Rent", Currency::FromInt(10));
    return c;
  };
  const Case cases[] = {
      {"valid", [&] { return withRent(charges->Add("Visa Card")); }, 0, "", 1},
      {"bank account", [&] { return withRent(charges->Add("Checking")); }, err::kNeedCreditCardAccount,
       "CreditCardCharge", 1},
      {"bank account on a credit", [&] { return withRent(credits->Add("Checking")); }, err::kNeedCreditCardAccount,
       "CreditCardCredit", 1},
      {"account that does not resolve", [&] { return withRent(charges->Add("Nope")); },
       err::kNeedCreditCardAccount, "CreditCardCharge", 1},
      {"no account", [&] { return withRent(charges->Add()); }, err::kNeedCreditCardAccount, "CreditCardCharge", 1},
      {"no lines", [&] { return std::shared_ptr<CardTransaction>(charges->Add("Visa Card")); }, err::kNoLines, "0",
       0},
      {"trailing empty lines go",
       [&] {
         auto c = withRent(charges->Add("Visa Card"));
         c->ExpenseLines().Add();
         return c;
       },
       0, "", 1},
      // Loaded: the account always; the lines only once they changed.
      {"loaded, unchanged", [] { return LoadedCard(Kind::Charge); }, 0, "", 1},
      {"loaded, a line added empty",
       [] {
         auto c = LoadedCard(Kind::Credit);
         c->ExpenseLines().Add();
         return c;
       },
       0, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto card = c.make();
    EXPECT_EQ(card->Validate(), c.error == 0);
    EXPECT_EQ(FirstError(*card->Errors()), c.error);
    if (c.error) {
      EXPECT_EQ(FirstField(*card->Errors()), c.field);
    }
    EXPECT_EQ(card->ExpenseLines().Count(), c.expenses);
  }
  // A fixed account validates clean again.
  auto c = withRent(charges->Add("Checking"));
  EXPECT_FALSE(c->Validate());
  c->SetAccount(Variant("Visa Card"));
  EXPECT_TRUE(c->Validate());
  EXPECT_EQ(c->Errors()->Count(), 0);
  // Read without lines: validated without asking for them.
  ASSERT_EQ(charges->GetAll(false), 3);
  auto bare = charges->Item(Variant(1));
  FailNextRequest();
  EXPECT_TRUE(bare->Validate());
  QbSim::ClearFaultPlan(path_);
  EXPECT_TRUE(bare->LinesNotLoaded());
}

// The queries' requests, Add, Delete and Void, and the members by name.
TEST_F(CreditCardChargesTest, QueriesAddDeleteAndVoid) {
  auto charges = company_->CreditCardCharges();
  auto credits = company_->CreditCardCredits();
  ASSERT_TRUE(charges && credits);
  EXPECT_EQ(PavimoGlobals::CreditCardCharges().get(), charges.get());
  EXPECT_EQ(PavimoGlobals::CreditCardCredits().get(), credits.get());
  // GetAll sends the paid status, before IncludeLineItems.
  std::string log = Sent([&] { charges->GetAll(true, 0, 3); });
  EXPECT_TRUE(Has(log, "<CreditCardChargeQueryRq><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true"
                       "</IncludeLineItems></CreditCardChargeQueryRq>"))
      << log;
  log = Sent([&] { EXPECT_EQ(credits->GetAll(), 1); });
  EXPECT_TRUE(Has(log, "<CreditCardCreditQueryRq><IncludeLineItems>true</IncludeLineItems></CreditCardCreditQueryRq>"))
      << log;
  EXPECT_EQ(credits->Item(Variant(1))->Memo(), "refund");
  // Several names with children: refused before anything is sent.
  log = Sent([&] { EXPECT_EQ(charges->GetByEntity({"Abel", "Bolt"}, true), err::kWithChildrenOneName); });
  EXPECT_FALSE(Has(log, "QueryRq")) << log;
  EXPECT_EQ(FirstField(*charges->Errors()), "CreditCardCharge");
  // No GetMultiple and no IncludeLinkedTxns by name.
  auto target = Variant(std::shared_ptr<platform::Object>(charges));
  EXPECT_EQ(Thrown([&] { platform::CallByName(target, "IncludeLinkedTxns", platform::DispatchArgs({Variant(true)})); })
                .Number,
            platform::vb::kObjectDoesntSupport);
  EXPECT_EQ(Thrown([&] { charges->GetMultiple({"CH1"}); }).Number, platform::vb::kObjectDoesntSupport);

  // Add: master only; no account error; its values by name.
  auto raised = Thrown([] { CreditCardCredits::Create()->Add("Visa Card"); });
  EXPECT_EQ(raised.Number, err::kMasterOnly);
  EXPECT_EQ(raised.Source, "CreditCardCredit");
  auto bank = charges->Add("Checking", "Abel", {}, "", "on the bank");
  EXPECT_EQ(bank->ObjectState(), voObjectStateNew);
  EXPECT_EQ(bank->TxnDate(), platform::Clock::NowDate().DatePart());
  EXPECT_FALSE(bank->RefNumberSet());
  auto byName = platform::CallByName(
      Variant(std::shared_ptr<platform::Object>(credits)), "Add",
      platform::DispatchArgs({}, {{"Account", Variant("Visa Card")}, {"RefNumber", Variant("R-9")},
                                  {"Memo", Variant("by name")}}));
  auto credit = std::dynamic_pointer_cast<CreditCardCredit>(byName.ToObject());
  ASSERT_TRUE(credit);
  EXPECT_EQ(credit->RefNumber(), "R-9");
  EXPECT_TRUE(credit->RefNumberSet());
  EXPECT_EQ(credit->Memo(), "by name");

  // Delete and Void by their types' texts.
  log = Sent([&] { EXPECT_EQ(credits->Delete("CR1"), 0); });
  EXPECT_TRUE(Has(log, "<TxnDelType>CreditCardCredit</TxnDelType><TxnID>CR1</TxnID>")) << log;
  log = Sent([&] { EXPECT_EQ(charges->Void("CH2"), 0); });
  EXPECT_TRUE(Has(log, "<TxnVoidType>CreditCardCharge</TxnVoidType><TxnID>CH2</TxnID>")) << log;
  raised = Thrown([&] { credits->Delete("CR1"); });
  EXPECT_EQ(raised.Number, err::kDeleteRefused);
  EXPECT_EQ(raised.Source, "CreditCardCredit");
  // Made by class name.
  auto& factory = platform::ClassFactory::Instance();
  EXPECT_TRUE(std::dynamic_pointer_cast<CreditCardCharges>(factory.Create("Pavimo60.CreditCardCharges")));
  EXPECT_TRUE(std::dynamic_pointer_cast<CreditCardCredits>(factory.Create("Pavimo60.CreditCardCredits")));
}

// Of three loaded charges, one changed in QuickBooks since it was read and
// one with a changed expense line, only the one with the changed line goes
// (with the New one): nothing fails on the stale one. A Dirty one goes too.
TEST_F(CreditCardChargesTest, ACommitSendsALoadedChargeOnlyWhenItChanged) {
  auto charges = company_->CreditCardCharges();
  ASSERT_EQ(charges->GetAll(), 3);
  auto first = charges->Item(Variant(1));
  auto second = charges->Item(Variant(2));
  auto third = charges->Item(Variant(3));
  SendDirect("<CreditCardChargeModRq><CreditCardChargeMod><TxnID>CH2</TxnID><EditSequence>5</EditSequence>"
             "<Memo>changed in QuickBooks</Memo></CreditCardChargeMod></CreditCardChargeModRq>");
  third->ExpenseLines().Item(1)->SetMemo("line changed");
  auto added = charges->Add("Visa Card", "Abel", {}, "N-1", "new");
  added->ExpenseLines().Add("Rent", Currency::FromInt(12));
  ASSERT_TRUE(SessionState::Current().ErrorMode);
  std::string log = Sent([&] {
    EXPECT_EQ(charges->Commit(), 0);
  });
  EXPECT_EQ(Occurrences(log, "<CreditCardChargeModRq"), 1u) << log;
  EXPECT_TRUE(Has(log, "<CreditCardChargeModRq requestID = \"3\">")) << log;
  EXPECT_TRUE(Has(log, "<CreditCardChargeAddRq requestID = \"4\">")) << log;
  EXPECT_EQ(charges->Errors()->Count(), 0);
  EXPECT_NE(third->EditSequence(), "5");
  EXPECT_EQ(second->EditSequence(), "5");
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_EQ(added->Amount(), Currency::FromInt(12));
  const std::string dump = QbSim::Dump(path_, "CreditCardCharge");
  EXPECT_TRUE(Has(dump, "line changed")) << dump;
  EXPECT_TRUE(Has(dump, "changed in QuickBooks")) << dump;
  // Unchanged now: nothing goes; a Dirty one goes alone.
  log = Sent([&] { EXPECT_EQ(charges->Commit(), 0); });
  EXPECT_FALSE(Has(log, "<CreditCardCharge")) << log;
  // The one added goes with its changed line, but not with the number it
  // was added with: QuickBooks holds that already.
  added->ExpenseLines().Item(1)->SetMemo("later");
  log = Sent([&] { EXPECT_EQ(charges->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<CreditCardChargeModRq requestID = \"4\">")) << log;
  EXPECT_TRUE(Has(log, "<TxnDate>2023-11-14</TxnDate><Memo>new</Memo><ExpenseLineMod>")) << log;
  first->SetAmountIncludesVAT(Variant(true));
  log = Sent([&] { EXPECT_EQ(charges->Commit(), 0); });
  EXPECT_EQ(Occurrences(log, "<CreditCardChargeModRq"), 1u) << log;
  EXPECT_TRUE(Has(log, "<CreditCardChargeModRq requestID = \"1\">")) << log;
}

// Read without lines: the first read of either line collection asks the
// master for them, once, keeping the header.
TEST_F(CreditCardChargesTest, TheLazyLineLoad) {
  auto credits = company_->CreditCardCredits();
  ASSERT_EQ(credits->GetAll(false), 1);
  auto credit = credits->Item(Variant(1));
  ASSERT_TRUE(credit->LinesNotLoaded());
  std::string log = Sent([&] { EXPECT_EQ(credit->ItemLines().Count(), 1u); });
  EXPECT_TRUE(Has(log, "<CreditCardCreditQueryRq><TxnID>CR1</TxnID><IncludeLineItems>true</IncludeLineItems>"))
      << log;
  EXPECT_EQ(Sent([&] { EXPECT_EQ(credit->ExpenseLines().Count(), 1u); }).find("QueryRq"), std::string::npos);
  EXPECT_EQ(credit->ObjectState(), voObjectStateClean);
  EXPECT_EQ(credit->Memo(), "refund");
}

// The two tables by name with a database path, as the loader calls them,
// hold the rows a raw query of the same records writes.
TEST_F(CreditCardChargesTest, TheTablesByNameHoldTheRowsOfARawQuery) {
  const std::string byName = (platform::testing::TestDir() / "byname.mdb").string();
  const std::string raw = (platform::testing::TestDir() / "raw.mdb").string();
  writertest::CreateSyncFile(byName);
  writertest::CreateSyncFile(raw);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  for (const char* kind : {"Charge", "Credit"}) {
    SCOPED_TRACE(kind);
    const std::string type = std::string("CreditCard") + kind;
    auto target = Variant(company_->Collection(type + "s"));
    platform::CallByName(target, "IncludeDataExtensions", platform::DispatchArgs({Variant(true)}));
    const platform::DispatchArgs args({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                           {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                           {"smdbpath", Variant(byName)}});
    EXPECT_EQ(platform::CallByName(target, "GetByDateSpan", args).ToLong(), 0);
    pugi::xml_document d;
    d.load_string(SendDirect("<" + type + "QueryRq><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID></" +
                             type + "QueryRq>")
                      .c_str());
    platform::OleDate now;
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), raw, type, now);
  }
  auto a = writertest::OpenFile(byName);
  auto b = writertest::OpenFile(raw);
  for (const char* sql : {"SELECT TxnID, AccountRef_FullName, Memo, Amount FROM creditcardcharge ORDER BY TxnID",
                          "SELECT TxnID, Memo, Amount FROM creditcardcredit ORDER BY TxnID",
                          "SELECT TxnLineID, IDKEY, Amount FROM txnexpenselinedetail ORDER BY IDKEY",
                          "SELECT TxnLineID, IDKEY, Amount FROM txnitemlinedetail ORDER BY IDKEY"}) {
    SCOPED_TRACE(sql);
    auto rows = writertest::Rows(*a, sql, {});
    EXPECT_EQ(rows, writertest::Rows(*b, sql, {}));
    EXPECT_FALSE(rows.empty());
  }
  EXPECT_EQ(writertest::Count(*a, "creditcardcharge"), 3);
  EXPECT_EQ(writertest::Count(*a, "creditcardcredit"), 1);
}

// Checks and charges written in update mode remember the names and items
// their lines name, so the refresh brings those up to date.
TEST_F(CreditCardChargesTest, ChecksAndChargesInUpdateModeRememberTheirNamesAndItems) {
  Import("CheckQueryRs",
         "<CheckRet><TxnID>K1</TxnID><EditSequence>1</EditSequence><AccountRef><ListID>B1</ListID><FullName>"
         "Checking</FullName></AccountRef><TxnDate>2023-11-03</TxnDate><Amount>50.00</Amount><ItemLineRet>"
         "<TxnLineID>KL1</TxnLineID><ItemRef><ListID>I1</ListID><FullName>Labor</FullName></ItemRef><Amount>50.00"
         "</Amount></ItemLineRet></CheckRet>");
  const std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // A load first: an update needs one.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  company_->Checks()->GetAll(true, 0, 1, db);
  company_->CreditCardCharges()->GetAll(true, 0, 1, db);
  struct Case {
    const char* name;
    std::function<void()> load;
    std::vector<std::string> entities, items;
  };
  const Case cases[] = {
      {"checks", [&] { company_->Checks()->GetAll(true, 0, 1, db); }, {}, {"I1"}},
      {"charges", [&] { company_->CreditCardCharges()->GetAll(true, 0, 1, db); }, {"C1:Abel"}, {"I1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qb_->DBInitDynamicRefresh();
    qb_->SetDatabaseMode(voDatabaseModeUpdate);
    c.load();
    auto remembered = modAccess::Remembered();
    for (const auto& e : c.entities)
      EXPECT_NE(std::find(remembered.entities.begin(), remembered.entities.end(), e), remembered.entities.end())
          << e;
    EXPECT_EQ(remembered.items, c.items);
    qb_->DBUpdateDynamicRefresh();
  }
}


// On a Canadian company file a charge and a credit keep their GST and PST
// totals: sent after the lines, stored, read back, and written into a
// Canadian sync database.
TEST(CanadianCardTransactions, TheTaxTotalsAreKept) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string path = (platform::testing::TestDir() / "canada.qbw").string();
  QbSim::HostInfo host;
  host.country = "CA";
  QbSim::CreateCompany(path, host, "Kelvaro Canada");
  QbSim::ImportResponse(path, testing::Response("AccountQueryRs",
                                                "<AccountRet><ListID>A1</ListID><EditSequence>1</EditSequence>"
                                                "<Name>Rent</Name><FullName>Rent</FullName><IsActive>true"
                                                "</IsActive><Sublevel>0</Sublevel><AccountType>Expense"
                                                "</AccountType></AccountRet><AccountRet><ListID>V1</ListID>"
                                                "<EditSequence>1</EditSequence><Name>Visa Card</Name><FullName>Visa "
                                                "Card</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
                                                "<AccountType>CreditCard</AccountType></AccountRet>"));
  auto qb = QBConnection::Create();
  qb->Connect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare, path);
  ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  const std::string db = (platform::testing::TestDir() / "canada.mdb").string();
  writertest::CreateSyncFile(db, QbxmlTemplates::TemplateEdition::Canada);
  auto conn = writertest::OpenFile(db);
  struct Kind {
    std::shared_ptr<CardTransactions> master;
    const char* className;
    const char* table;
  };
  const Kind kinds[] = {{PavimoGlobals::CreditCardCharges(), "Pavimo60.CreditCardCharges", "creditcardcharge"},
                        {PavimoGlobals::CreditCardCredits(), "Pavimo60.CreditCardCredits", "creditcardcredit"}};
  for (const auto& [cards, className, table] : kinds) {
    SCOPED_TRACE(table);
    auto c = cards->AddCard("Visa Card", "", platform::OleDate::FromParts(2024, 1, 15));
    c->ExpenseLines().Add("Rent", Currency::FromInt(100));
    c->SetTax1TotalTotal(Currency::FromInt(5));
    c->SetTax2TotalTotal(Currency::FromRaw(70000));
    EXPECT_EQ(Occurrences(testing::Body(*c), "</ExpenseLineAdd><Tax1Total>5.00</Tax1Total><Tax2Total>7.00</Tax2Total>"),
              1u);
    EXPECT_EQ(cards->Commit(), 0);
    auto fresh = std::dynamic_pointer_cast<TxnCollection>(platform::ClassFactory::Instance().Create(className));
    auto back = std::static_pointer_cast<CardTransaction>(fresh->GetByTxnID(c->TxnId()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Tax1Total(), Currency::FromInt(5));
    EXPECT_EQ(back->Tax2Total(), Currency::FromRaw(70000));
    qb->SetDatabaseMode(voDatabaseModeOverwrite);
    cards->GetAll(true, 0, 1, db);
    EXPECT_EQ(writertest::Scalar(*conn, std::string("SELECT Tax1Total || '/' || Tax2Total FROM ") + table, {}),
              "5.0/7.0");
  }
  qb->CloseConnection();
}

}  // namespace
}  // namespace Pavimo60
