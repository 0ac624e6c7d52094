// Checks on the transaction pattern: reading, Validate, and the collection
// against the simulated QuickBooks (queries and their requests, Add, the
// commit with its answers and custom fields, the lazy line load, a refused
// query, the check table by name). The Add, Mod and echo bodies by session
// and the lets stand here as tables over the check and the two card
// transactions, which share the header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/tests/AccountTxnTestSupport.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtension.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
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

using platform::ComponentError;
using platform::Currency;
using platform::Variant;

using namespace testing::account;
using testing::Has;
using testing::Occurrences;
using testing::Session;
using testing::Use;

std::shared_ptr<Check> Loaded(const char* ret = kLoadedCheck) { return testing::Loaded<Check>(ret); }

// A check with every header value a body can carry, set on a session that
// allows them all; a New one or one loaded from kLoadedCheck.
std::shared_ptr<Check> Edited(bool loaded) {
  Use(kAll);
  auto c = loaded ? Loaded() : Check::Create();
  if (!loaded) {
    c->AccountRef().SetFullName("Checking");
    c->SetPayeeEntity(Variant("Abel"));
    c->SetRefNumber("101");
    c->SetTxnDate(platform::OleDate::FromParts(2023, 12, 1));
    c->Address().SetLine1("1 Main St");
  } else {
    c->SetMemo(Variant("changed"));
  }
  c->Address().SetLine5("Suite 5");
  c->SetIsTaxIncluded(Variant(true));
  c->SetAmountIncludesVAT(Variant(true));
  c->SetExchangeRate(Variant(1.25f));
  c->SetTax1TotalTotal(Currency::FromRaw(25000));
  c->SalesTaxCodeRef().SetFullName("G");
  return c;
}

// ---------------------------------------------------------------- against the simulator

class ChecksTest : public AccountTxnTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ImportLists();
    Import("CheckQueryRs",
           std::string(kLoadedCheck) +
               "<CheckRet><TxnID>T2</TxnID><EditSequence>3</EditSequence><AccountRef><FullName>Checking</FullName>"
               "</AccountRef><TxnDate>2023-11-03</TxnDate><Amount>20.00</Amount><Memo>second</Memo>"
               "<ExpenseLineRet><TxnLineID>E2</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
               "<Amount>20.00</Amount></ExpenseLineRet></CheckRet>");
    ConnectToCompany();
  }
  std::shared_ptr<Check> LoadedFromFile(const std::string& txnId) {
    auto c = std::static_pointer_cast<Check>(company_->Checks()->GetByTxnID(txnId));
    EXPECT_TRUE(c);
    return c;
  }
};

// Reading a check: the lines come with the header (their count, the amount
// and the tax total are cases of the reading table below), a custom field
// QuickBooks shows (owner "0") is kept aside as read.
TEST_F(ChecksTest, ReadingLinesAmountAndCustomFields) {
  std::string ret = kLoadedCheck;
  ret.insert(ret.rfind("</CheckRet>"),
             "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE"
             "</DataExtType><DataExtValue>Red</DataExtValue></DataExtRet>");
  SessionState::Current().IsNonUSEdition = true;
  auto c = Loaded(ret.c_str());
  EXPECT_EQ(c->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(c->LinesNotLoaded());
  EXPECT_EQ(c->AmountAsString(), "One Hundred Fifty  and 0/100");
  EXPECT_FALSE(c->RefNumberSet());
  EXPECT_EQ(c->ApplicationFields()->Count(), 0);
  EXPECT_EQ(c->CustomFieldValues()->Value(Variant("Colour"))->Value().ToString(), "Red");
  EXPECT_EQ(Sent([&] { EXPECT_EQ(c->SaveDataExtensions("T1"), 0); }).find("DataExt"), std::string::npos);
  // A line amount change brings Amount along; a direct assignment lasts
  // until the next one.
  c->SetAmount(Variant(Currency::FromInt(5)));
  EXPECT_EQ(c->Amount(), Currency::FromInt(5));
  c->ExpenseLines().Item(1)->SetAmount(Currency::FromInt(30));
  EXPECT_EQ(c->Amount(), Currency::FromInt(80));

  // A Canadian record: the province as the state; the header's and the
  // line's TaxCodeRef, the address block and the links passed over.
  auto ca = Loaded(
      "<CheckRet><TxnID>T9</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName>"
      "</AccountRef><TxnDate>2023-11-05</TxnDate><Amount>12.00</Amount><Address><Addr1>1 Rue</Addr1>"
      "<Province>QC</Province></Address><AddressBlock><Addr1>1 Rue</Addr1></AddressBlock>"
      "<IsToBePrinted>true</IsToBePrinted><IsTaxIncluded>true</IsTaxIncluded><SalesTaxCodeRef><FullName>G"
      "</FullName></SalesTaxCodeRef><TaxCodeRef><FullName>GST</FullName></TaxCodeRef><LinkedTxnRet><TxnID>X"
      "</TxnID><TxnType>Bill</TxnType><TxnDate>2023-11-05</TxnDate><Amount>1.00</Amount></LinkedTxnRet>"
      "<ExpenseLineRet><TxnLineID>E9</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
      "<Amount>12.00</Amount><TaxCodeRef><FullName>GST</FullName></TaxCodeRef></ExpenseLineRet></CheckRet>");
  EXPECT_EQ(ca->ObjectState(), voObjectStateClean);
  EXPECT_EQ(ca->Address().State(), "QC");
  EXPECT_TRUE(ca->IsTaxIncluded());
  EXPECT_EQ(ca->SalesTaxCode(), "G");
  EXPECT_EQ(ca->Amount(), Currency::FromInt(12));
  EXPECT_EQ(ca->ExpenseLines().Count(), 1u);
  SessionState::Current().IsNonUSEdition = false;
}

// The three types that share the account-transaction header, each with
// its change rule: a test's trace names both.
enum class Type { Check, Charge, Credit };
struct TypeRow {
  const char* name;
  const char* rule;
};
constexpr TypeRow kTypes[] = {{"Check", "Modify"}, {"CreditCardCharge", "InsertOnly"}, {"CreditCardCredit", "InsertOnly"}};
std::string Traced(Type t, const char* name) {
  const TypeRow& row = kTypes[static_cast<int>(t)];
  return std::string(row.name) + " (" + row.rule + "): " + name;
}

// The lets of the header the check and the card transactions share, one
// table over the three types. The type's change rule decides the outcome: a
// loaded check (Modify) takes every let and goes Dirty, but UserData and the
// key; a refused account keeps the old one and the state. A loaded charge or
// credit (InsertOnly) refuses the header's lets but for the three that mark
// it Dirty, and a changed line changes its lines, not its state. A New one of
// either takes its values and stays New (a card's account as named).
class AccountTxnHeaderTest : public AccountTxnTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ImportLists();
    ConnectToCompany();
  }
};

TEST_F(AccountTxnHeaderTest, TheLetsAndWhatTheyMarkByChangeRule) {
  using A = AccountTxn;
  using K = Check;
  using C = CardTransaction;
  auto check = [](A& a) -> K& { return static_cast<K&>(a); };
  auto card = [](A& a) -> C& { return static_cast<C&>(a); };
  auto charge = [](A& a) -> CreditCardCharge& { return static_cast<CreditCardCharge&>(a); };
  struct Case {
    const char* name;
    Type type;
    std::function<void(A&)> let;
    ErrNum error;
    voEnumObjectState state;
    std::function<bool(A&)> holds = nullptr;
    bool onNew = false;
  };
  const auto memoKept = [&](A& c) { return card(c).Memo() == "as read"; };
  const auto canadianTaxTotal = [](A& c) {
    SessionState::Current().IsNonUSEdition = true;
    c.SetTax2TotalTotal(Currency::FromInt(1));
    SessionState::Current().IsNonUSEdition = false;
  };
  const auto onlyTax2Set = [](A& c) { return c.Tax2TotalIsSet() && !c.Tax1TotalIsSet(); };
  const Case cases[] = {
      {"memo", Type::Check, [&](A& c) { check(c).SetMemo(Variant("m")); }, 0, voObjectStateDirty},
      {"memo of a new check", Type::Check, [&](A& c) { check(c).SetMemo(Variant("m")); }, 0, voObjectStateNew,
       nullptr, true},
      {"memo", Type::Charge, [&](A& c) { card(c).SetMemo(Variant("m")); }, err::kFieldCannotBeModified,
       voObjectStateClean, memoKept},
      {"memo", Type::Credit, [&](A& c) { card(c).SetMemo(Variant("m")); }, err::kFieldCannotBeModified,
       voObjectStateClean, memoKept},
      {"user data", Type::Check, [](A& c) { c.SetUserData(Variant("u")); }, 0, voObjectStateClean},
      {"user data", Type::Charge, [](A& c) { c.SetUserData(Variant("u")); }, 0, voObjectStateClean},
      {"collection key", Type::Check, [](A& c) { c.SetCollectionKey("k"); }, 0, voObjectStateClean},
      // The parts: a changed address or line makes a loaded check go out; a
      // card's changed line changes its lines only.
      {"address line", Type::Check, [&](A& c) { check(c).Address().SetLine2("Unit 2"); }, 0, voObjectStateDirty},
      {"expense line", Type::Check, [](A& c) { c.ExpenseLines().Item(1)->SetMemo("m"); }, 0, voObjectStateDirty,
       [](A& c) { return c.OwnState() == voObjectStateClean; }},
      {"expense line", Type::Charge, [](A& c) { c.ExpenseLines().Item(1)->SetMemo("m"); }, 0, voObjectStateClean,
       [](A& c) { return c.ExpenseLines().Changed(); }},
      {"txn date", Type::Check, [](A& c) { c.SetTxnDate(platform::OleDate::FromParts(2024, 1, 2)); }, 0,
       voObjectStateDirty},
      {"txn date", Type::Charge, [](A& c) { c.SetTxnDate(platform::OleDate::FromParts(2024, 1, 2)); },
       err::kFieldCannotBeModified, voObjectStateClean,
       [](A& c) { return c.TxnDate() == platform::OleDate::FromParts(2023, 11, 1); }},
      {"ref number", Type::Check, [](A& c) { c.SetRefNumber("77"); }, 0, voObjectStateDirty,
       [](A& c) { return c.RefNumberSet(); }},
      {"ref number", Type::Charge, [](A& c) { c.SetRefNumber("77"); }, err::kFieldCannotBeModified,
       voObjectStateClean, [](A& c) { return c.RefNumber() == "501" && !c.RefNumberSet(); }},
      {"payee, not looked up", Type::Check, [&](A& c) { check(c).SetPayeeEntity(Variant("Nobody")); }, 0,
       voObjectStateDirty, [&](A& c) { return check(c).PayeeEntity() == "Nobody"; }},
      {"payee", Type::Charge, [&](A& c) { card(c).SetPayeeEntity(Variant("Nobody")); },
       err::kFieldCannotBeModified, voObjectStateClean},
      {"to be printed", Type::Check, [&](A& c) { check(c).SetIsToBePrinted(Variant(true)); }, 0,
       voObjectStateDirty},
      {"amount", Type::Check, [&](A& c) { check(c).SetAmount(Variant(Currency::FromInt(3))); }, 0,
       voObjectStateDirty},
      {"amount", Type::Charge, [&](A& c) { card(c).SetAmount(Variant(Currency::FromInt(3))); },
       err::kFieldCannotBeModified, voObjectStateClean},
      {"exchange rate", Type::Check, [&](A& c) { check(c).SetExchangeRate(Variant(1.5f)); }, 0,
       voObjectStateDirty},
      {"exchange rate", Type::Charge, [&](A& c) { card(c).SetExchangeRate(Variant(1.5f)); },
       err::kFieldCannotBeModified, voObjectStateClean},
      {"tax included", Type::Check, [&](A& c) { check(c).SetIsTaxIncluded(Variant(true)); }, 0,
       voObjectStateDirty},
      {"tax included", Type::Charge, [&](A& c) { charge(c).SetIsTaxIncluded(Variant(true)); },
       err::kFieldCannotBeModified, voObjectStateClean},
      {"amount includes VAT", Type::Charge, [&](A& c) { card(c).SetAmountIncludesVAT(Variant(true)); }, 0,
       voObjectStateDirty},
      {"amount includes VAT", Type::Credit, [&](A& c) { card(c).SetAmountIncludesVAT(Variant(true)); }, 0,
       voObjectStateDirty},
      // The account: a check's is looked up and must be a bank account.
      {"bank account", Type::Check, [&](A& c) { check(c).SetAccount("Savings"); }, 0, voObjectStateDirty,
       [&](A& c) { return check(c).Account() == "Savings" && check(c).AccountRef().ListID() == "B2"; }},
      {"credit-card account", Type::Check, [&](A& c) { check(c).SetAccount("Visa Card"); },
       err::kInvalidTxnAccount, voObjectStateClean, [&](A& c) { return check(c).Account() == "Checking"; }},
      {"unknown account", Type::Check, [&](A& c) { check(c).SetAccount("Nope"); }, err::kInvalidTxnAccount,
       voObjectStateClean, [&](A& c) { return check(c).Account() == "Checking"; }},
      {"empty account", Type::Check, [&](A& c) { check(c).SetAccount(""); }, err::kInvalidTxnAccount,
       voObjectStateClean},
      {"account", Type::Charge, [&](A& c) { card(c).SetAccount(Variant("Checking")); }, err::kFieldCannotBeModified,
       voObjectStateClean, [&](A& c) { return card(c).Account() == "Visa Card"; }},
      {"unknown account on a new charge", Type::Charge, [&](A& c) { card(c).SetAccount(Variant("Nope")); }, 0,
       voObjectStateNew, [&](A& c) { return card(c).Account() == "Nope" && card(c).AccountRef().ListID().empty(); },
       true},
      // The header's sales-tax code the item lines share; the check's let
      // marks before its lookup.
      {"sales tax code", Type::Check, [&](A& c) { check(c).SetSalesTaxCode("Tax"); }, 0, voObjectStateDirty,
       [](A& c) { return c.ItemLines().Item(1)->HeaderTaxCode()->FullName() == "Tax"; }},
      {"unknown sales tax code", Type::Check, [&](A& c) { check(c).SetSalesTaxCode("Nope"); },
       err::kSalesTaxCodeMissing, voObjectStateDirty, [&](A& c) { return check(c).SalesTaxCode().empty(); }},
      {"sales tax code", Type::Charge, [&](A& c) { charge(c).SetSalesTaxCode("Tax"); }, err::kFieldCannotBeModified,
       voObjectStateClean},
      {"sales tax code on a new charge", Type::Charge, [&](A& c) { charge(c).SetSalesTaxCode("Tax"); }, 0,
       voObjectStateNew, [&](A& c) { return c.ItemLines().Count() == 0 && charge(c).SalesTaxCode() == "Tax"; },
       true},
      {"unknown sales tax code on a new charge", Type::Charge, [&](A& c) { charge(c).SetSalesTaxCode("Nope"); },
       err::kSalesTaxCodeMissing, voObjectStateNew, [&](A& c) { return charge(c).SalesTaxCode().empty(); }, true},
      // The tax totals: non-US editions only, under every rule.
      {"tax total on a US edition", Type::Check, [](A& c) { c.SetTax1TotalTotal(Currency::FromInt(1)); },
       err::kNonUSOnly, voObjectStateClean, [](A& c) { return !c.Tax1TotalIsSet(); }},
      {"tax total on a US edition", Type::Charge, [](A& c) { c.SetTax1TotalTotal(Currency::FromInt(1)); },
       err::kNonUSOnly, voObjectStateClean, [](A& c) { return !c.Tax1TotalIsSet(); }},
      {"tax total on a Canadian edition", Type::Check, canadianTaxTotal, 0, voObjectStateDirty, onlyTax2Set},
      {"tax total on a Canadian edition", Type::Charge, canadianTaxTotal, 0, voObjectStateDirty, onlyTax2Set},
  };
  for (const auto& c : cases) {
    const TypeRow& type = kTypes[static_cast<int>(c.type)];
    SCOPED_TRACE(Traced(c.type, c.name));
    std::shared_ptr<A> record;
    if (c.type == Type::Check) {
      record = c.onNew ? std::shared_ptr<A>(company_->Checks()->Add("Checking")) : Loaded();
    } else if (c.onNew) {
      record = company_->CreditCardCharges()->Add("Visa Card");
    } else {
      record = LoadedCard(c.type == Type::Charge ? Kind::Charge : Kind::Credit);
    }
    auto raised = Thrown([&] { c.let(*record); });
    EXPECT_EQ(raised.Number, c.error);
    if (c.error == err::kFieldCannotBeModified) {
      EXPECT_EQ(raised.Source, type.name);
    }
    if (c.error == err::kSalesTaxCodeMissing && c.type != Type::Check) {
      EXPECT_EQ(raised.Source, std::string("Pavimo:") + type.name);
    }
    EXPECT_EQ(record->ObjectState(), c.state);
    if (c.holds) {
      EXPECT_TRUE(c.holds(*record));
    }
  }
}

// Reading, for the three types: the lines with the header, the amount as
// read, then following the lines. QuickBooks' tax total is read on a card
// transaction, not on a check; its flag stays down on both.
TEST_F(AccountTxnHeaderTest, ReadingTheLinesAmountAndTaxTotal) {
  struct Case {
    Type type;
    Currency tax1;
  };
  const Case cases[] = {{Type::Check, Currency{}},
                        {Type::Charge, Currency::FromRaw(99900)},
                        {Type::Credit, Currency::FromRaw(99900)}};
  SessionState::Current().IsNonUSEdition = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(Traced(c.type, "as read"));
    std::shared_ptr<AccountTxn> record;
    if (c.type == Type::Check) record = Loaded();
    else record = LoadedCard(c.type == Type::Charge ? Kind::Charge : Kind::Credit);
    EXPECT_EQ(record->ObjectState(), voObjectStateClean);
    EXPECT_EQ(record->ExpenseLines().Count(), 1u);
    EXPECT_EQ(record->ItemLines().Count(), 1u);
    EXPECT_EQ(record->Tax1Total(), c.tax1);
    EXPECT_FALSE(record->Tax1TotalIsSet());
    const auto amount = [&] {
      return c.type == Type::Check ? static_cast<Check&>(*record).Amount()
                                   : static_cast<CardTransaction&>(*record).Amount();
    };
    EXPECT_EQ(amount(), Currency::FromInt(150));
    record->ExpenseLines().Item(1)->SetAmount(Currency::FromInt(30));
    EXPECT_EQ(amount(), Currency::FromInt(80));
  }
  SessionState::Current().IsNonUSEdition = false;
}

// The bodies of the three types by session: what goes, in which order, and
// what not. A card transaction never sends its address or a printing flag.
TEST_F(AccountTxnHeaderTest, BodiesBySession) {
  const auto& st = SessionState::Current();
  const Session saved{st.SessionQBXMLVersionNumber, st.IsNonUSEdition, st.IsUKEdition, st.Country};
  struct Case {
    const char* name;
    Type type;
    Session session;
    Body body;
    std::vector<std::string> inOrder;
    std::vector<std::string> absent;
    std::size_t taxIncluded = 0;  // IsTaxIncluded elements
    bool multiCurrency = false;   // the company file's preference
  };
  const std::vector<std::string> neverOnACard = {"<Address>", "IsToBePrinted", "never sent"};
  const Case cases[] = {
      {"US 6.0 add", Type::Check, kUS6, Body::Add,
       {"<CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef>",
        "<PayeeEntityRef><FullName>Abel</FullName></PayeeEntityRef>", "<RefNumber>101</RefNumber>",
        "<TxnDate>2023-12-01</TxnDate><Memo></Memo><Address><Addr1>1 Main St</Addr1>", "<Addr5>Suite 5</Addr5>",
        "</Address><IsToBePrinted>0</IsToBePrinted></CheckAdd>"},
       {"SalesTaxCodeRef", "Tax1Total", "AmountIncludesVAT", "ExchangeRate", "<Amount>", "UserData"}},
      {"CA 6.0 add", Type::Check, kCA6, Body::Add,
       {"<IsToBePrinted>0</IsToBePrinted><IsTaxIncluded>1</IsTaxIncluded>",
        "<SalesTaxCodeRef><FullName>G</FullName></SalesTaxCodeRef>", "<Tax1Total>2.50</Tax1Total></CheckAdd>"},
       {"Tax2Total", "AmountIncludesVAT"}, 1},
      {"CA 5.0 add", Type::Check, kCA5, Body::Add, {"<IsToBePrinted>0</IsToBePrinted><Tax1Total>2.50</Tax1Total>"},
       {"SalesTaxCodeRef", "Addr5", "IsTaxIncluded"}},
      // UK: the code in its place, the tax-included flag once at the end
      // (from AmountIncludesVAT, which was set), named by version.
      {"UK 6.0 add", Type::Check, kUK6, Body::Add,
       {"<IsToBePrinted>0</IsToBePrinted><SalesTaxCodeRef>", "<Tax1Total>2.50</Tax1Total>",
        "<IsTaxIncluded>1</IsTaxIncluded></CheckAdd>"},
       {"AmountIncludesVAT"}, 1},
      {"UK 5.0 add", Type::Check, kUK5, Body::Add, {"<Tax1Total>2.50</Tax1Total><AmountIncludesVAT>1</AmountIncludesVAT>"},
       {"SalesTaxCodeRef", "IsTaxIncluded"}},
      {"US 8.0 multicurrency add", Type::Check, kUS8, Body::Add,
       {"<IsToBePrinted>0</IsToBePrinted><ExchangeRate>1.250000</ExchangeRate></CheckAdd>"}, {}, 0, true},
      {"US 7.0 multicurrency add", Type::Check, kUS7, Body::Add, {"<IsToBePrinted>0</IsToBePrinted></CheckAdd>"},
       {"ExchangeRate"}, 0, true},
      {"US 8.0 one currency add", Type::Check, kUS8, Body::Add, {"<IsToBePrinted>0</IsToBePrinted></CheckAdd>"},
       {"ExchangeRate"}},
      // A loaded check: identifiers first, the number it was read with not
      // sent, the address without Addr5, expense lines before item lines.
      {"US 6.0 mod", Type::Check, kUS6, Body::Mod,
       {"<CheckMod><TxnID>T1</TxnID><EditSequence>7</EditSequence><AccountRef>",
        "<TxnDate>2023-11-01</TxnDate><Memo>changed</Memo><Address><Addr1>1 Abel Way</Addr1>",
        "<ExpenseLineMod><TxnLineID>E1</TxnLineID>", "<ItemLineMod><TxnLineID>L1</TxnLineID>", "</CheckMod>"},
       {"<RefNumber>", "Addr5", "SalesTaxCodeRef", "Tax1Total"}},
      {"CA 6.0 mod", Type::Check, kCA6, Body::Mod,
       {"<IsTaxIncluded>1</IsTaxIncluded><SalesTaxCodeRef>", "<ExpenseLineMod>", "<ItemLineMod>",
        "</ItemLineMod><Tax1Total>2.50</Tax1Total></CheckMod>"},
       {"<RefNumber>"}, 1},
      {"US 8.0 multicurrency mod", Type::Check, kUS8, Body::Mod, {"<ExchangeRate>1.250000</ExchangeRate><ExpenseLineMod>"}, {},
       0, true},
      // The echo: what QuickBooks holds, whatever the session; no tax,
      // rate or currency fields.
      {"US 6.0 echo", Type::Check, kUS6, Body::Ret,
       {"<CheckRet><TxnID>T1</TxnID><TimeCreated>2023-11-01</TimeCreated><TimeModified>2023-11-02</TimeModified>"
        "<EditSequence>7</EditSequence><TxnNumber>42</TxnNumber><AccountRef>",
        "<PayeeEntityRef>", "<RefNumber>2001</RefNumber><TxnDate>2023-11-01</TxnDate><Amount>150.00</Amount>"
        "<Memo>changed</Memo><Address>", "<Addr5>Suite 5</Addr5>", "<IsToBePrinted>0</IsToBePrinted>",
        "<ExpenseLineRet>", "<ItemLineRet>", "</CheckRet>"},
       {"SalesTaxCodeRef", "IsTaxIncluded", "ExchangeRate", "Tax1Total", "UserData"}},
      {"CA 6.0 echo", Type::Check, kCA6, Body::Ret, {"<ItemLineRet>"}, {"SalesTaxCodeRef", "Tax1Total", "IsTaxIncluded"}},
      {"charge US 6.0 add", Type::Charge, kUS6, Body::Add,
       {"<CreditCardChargeAdd><AccountRef><FullName>Visa Card</FullName></AccountRef>",
        "<PayeeEntityRef><FullName>Abel</FullName></PayeeEntityRef><TxnDate>2023-12-01</TxnDate>"
        "<RefNumber>101</RefNumber><Memo>m</Memo></CreditCardChargeAdd>"},
       {"SalesTaxCodeRef", "Tax1Total", "AmountIncludesVAT", "ExchangeRate", "<Amount>"}},
      {"charge CA 6.0 add", Type::Charge, kCA6, Body::Add,
       {"<Memo>m</Memo><IsTaxIncluded>1</IsTaxIncluded><SalesTaxCodeRef><FullName>G</FullName></SalesTaxCodeRef>"
        "<Tax1Total>2.50</Tax1Total></CreditCardChargeAdd>"},
       {"Tax2Total", "AmountIncludesVAT"}, 1, false},
      {"charge CA 5.0 add", Type::Charge, kCA5, Body::Add, {"<Memo>m</Memo><Tax1Total>2.50</Tax1Total>"},
       {"SalesTaxCodeRef", "IsTaxIncluded"}},
      // UK: the code in its place, one tax-inclusion element at the end,
      // from AmountIncludesVAT, named by version.
      {"charge UK 6.0 add", Type::Charge, kUK6, Body::Add,
       {"<Memo>m</Memo><SalesTaxCodeRef>", "<Tax1Total>2.50</Tax1Total><IsTaxIncluded>1</IsTaxIncluded>"
        "</CreditCardChargeAdd>"},
       {"AmountIncludesVAT"}, 1},
      {"charge UK 5.0 add", Type::Charge, kUK5, Body::Add,
       {"<Tax1Total>2.50</Tax1Total><AmountIncludesVAT>1</AmountIncludesVAT></CreditCardChargeAdd>"},
       {"SalesTaxCodeRef", "IsTaxIncluded"}},
      {"charge US 8.0 multicurrency add", Type::Charge, kUS8, Body::Add,
       {"<Memo>m</Memo><ExchangeRate>1.250000</ExchangeRate></CreditCardChargeAdd>"}, {}, 0, true},
      {"charge US 8.0 one currency add", Type::Charge, kUS8, Body::Add, {"<Memo>m</Memo></CreditCardChargeAdd>"},
       {"ExchangeRate"}},
      // Loaded: the header as read (no RefNumber), the lines in their modify
      // form, at 5.0 too; the tax total read is not sent, the one set is.
      {"charge US 5.0 mod", Type::Charge, kUS5, Body::Mod,
       {"<CreditCardChargeMod><TxnID>C1</TxnID><EditSequence>5</EditSequence><AccountRef>",
        "<TxnDate>2023-11-01</TxnDate><Memo>as read</Memo><ExpenseLineMod><TxnLineID>E1</TxnLineID>",
        "<ItemLineMod><TxnLineID>L1</TxnLineID>", "</ItemLineMod></CreditCardChargeMod>"},
       {"<RefNumber>", "Tax1Total"}},
      {"charge CA 6.0 mod", Type::Charge, kCA6, Body::Mod,
       {"<Memo>as read</Memo><IsTaxIncluded>0</IsTaxIncluded><ExpenseLineMod>",
        "</ItemLineMod><Tax1Total>2.50</Tax1Total></CreditCardChargeMod>"},
       {"<RefNumber>", "9.99", "SalesTaxCodeRef"}, 1},
      {"charge US 6.0 echo", Type::Charge, kUS6, Body::Ret,
       {"<CreditCardChargeRet><TxnID>C1</TxnID><TimeCreated>2023-11-01</TimeCreated><TimeModified>2023-11-02"
        "</TimeModified><EditSequence>5</EditSequence><TxnNumber>42</TxnNumber><AccountRef>",
        "<PayeeEntityRef>", "<TxnDate>2023-11-01</TxnDate><Amount>150.00</Amount><RefNumber>501</RefNumber>"
        "<Memo>as read</Memo><ExpenseLineRet>", "<ItemLineRet>", "</ItemLineRet></CreditCardChargeRet>"},
       {"Tax1Total", "ExchangeRate"}},
      {"charge UK 6.0 echo", Type::Charge, kUK6, Body::Ret, {"</ItemLineRet></CreditCardChargeRet>"},
       {"AmountIncludesVAT"}},
      // The credit: no code or flag in its Add and Mod; its tax-inclusion
      // element at the end of its echo.
      {"credit CA 6.0 add", Type::Credit, kCA6, Body::Add,
       {"<CreditCardCreditAdd><AccountRef>", "<Memo>m</Memo><Tax1Total>2.50</Tax1Total></CreditCardCreditAdd>"},
       {"SalesTaxCodeRef"}},
      {"credit UK 6.0 add", Type::Credit, kUK6, Body::Add, {"<Memo>m</Memo><Tax1Total>2.50</Tax1Total>"},
       {"AmountIncludesVAT", "SalesTaxCodeRef"}},
      {"credit US 5.0 mod", Type::Credit, kUS5, Body::Mod,
       {"<CreditCardCreditMod><TxnID>C1</TxnID><EditSequence>5</EditSequence>", "<ExpenseLineMod>",
        "</ItemLineMod></CreditCardCreditMod>"},
       {"<RefNumber>"}},
      {"credit UK 6.0 echo", Type::Credit, kUK6, Body::Ret,
       {"</ItemLineRet><IsTaxIncluded>1</IsTaxIncluded></CreditCardCreditRet>"}, {}, 1},
      {"credit UK 5.0 echo", Type::Credit, kUK5, Body::Ret,
       {"</ItemLineRet><AmountIncludesVAT>1</AmountIncludesVAT></CreditCardCreditRet>"}, {}},
      {"credit US 6.0 echo", Type::Credit, kUS6, Body::Ret, {"<Memo>as read</Memo><ExpenseLineRet>"},
       {"AmountIncludesVAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Traced(c.type, c.name));
    const bool loaded = c.body != Body::Add;
    std::shared_ptr<AccountTxn> record;
    if (c.type == Type::Check) record = Edited(loaded);
    else record = EditedCard(c.type == Type::Charge ? Kind::Charge : Kind::Credit, loaded);
    Use(c.session);
    MultiCurrency(c.multiCurrency);
    std::string text = Write(*record, c.body);
    MultiCurrency(false);
    EXPECT_EQ(MissingInOrder(text, c.inOrder), "") << text;
    for (const auto& a : c.absent) EXPECT_FALSE(Has(text, a)) << a << " in " << text;
    if (c.type != Type::Check) {
      for (const auto& a : neverOnACard) EXPECT_FALSE(Has(text, a)) << a << " in " << text;
    }
    EXPECT_EQ(Occurrences(text, "<IsTaxIncluded>"), c.taxIncluded) << text;
  }
  // QuickBooks takes a check's Mod from qbXML 6.0 on.
  auto check = Edited(true);
  Use(kUS5);
  EXPECT_EQ(Thrown([&] { Write(*check, Body::Mod); }).Number, err::kInternal);
  Use(saved);
}

// Validate: the account and the printing rule on every check, the lines
// (checked and trimmed) only on a New or Dirty one.
TEST_F(ChecksTest, Validate) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Check>(Checks&)> make;
    ErrNum error;            // the first error, 0 for a valid check
    const char* field;       // its field
    std::size_t items, expenses;  // the lines left
  };
  auto withRent = [](Checks& cs, const std::string& ref, bool print) {
    auto c = cs.Add("Checking", "Abel", {}, ref, print);
    c->ExpenseLines().Add("Rent", Currency::FromInt(10));
    return c;
  };
  const Case cases[] = {
      {"valid", [&](Checks& cs) { return withRent(cs, "", false); }, 0, "", 0, 1},
      {"to be printed without a number", [&](Checks& cs) { return withRent(cs, "", true); }, 0, "", 0, 1},
      {"a number and to be printed", [&](Checks& cs) { return withRent(cs, "101", true); },
       err::kCheckNumberToPrint, "Check", 0, 1},
      {"credit-card account",
       [&](Checks& cs) {
         auto c = withRent(cs, "", false);
         c->AccountRef().SetFullName("Visa Card");
         return c;
       },
       err::kCheckNeedsBankAccount, "Check", 0, 1},
      {"account that does not resolve",
       [&](Checks& cs) {
         auto c = withRent(cs, "", false);
         c->AccountRef().SetFullName("Nope");
         return c;
       },
       err::kBadAccount, "Check", 0, 1},
      {"no lines", [](Checks& cs) { return cs.Add("Checking", "", {}, "", false); }, err::kNoLines, "0", 0, 0},
      {"two empty expense lines",
       [](Checks& cs) {
         auto c = cs.Add("Checking", "", {}, "", false);
         c->ExpenseLines().Add();
         c->ExpenseLines().Add();
         return c;
       },
       err::kNoLines, "2", 0, 0},
      {"trailing empty item lines go",
       [](Checks& cs) {
         auto c = cs.Add("Checking", "", {}, "", false);
         c->ItemLines().Add("Labor", 1);
         c->ItemLines().Add();
         c->ItemLines().Add();
         return c;
       },
       0, "", 1, 0},
      // A loaded check: the header rules still hold, its lines are left.
      {"loaded with a number and to be printed",
       [](Checks&) {
         auto c = Loaded();
         c->ExpenseLines().Add();
         c->SetIsToBePrinted(Variant(true));
         c->SetObjectState(voObjectStateClean);
         return c;
       },
       err::kCheckNumberToPrint, "Check", 1, 2},
  };
  auto checks = company_->Checks();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = c.make(*checks);
    EXPECT_EQ(check->Validate(), c.error == 0);
    EXPECT_EQ(FirstError(*check->Errors()), c.error);
    if (c.error) {
      EXPECT_EQ(FirstField(*check->Errors()), c.field);
    }
    EXPECT_EQ(check->ItemLines().Count(), c.items);
    EXPECT_EQ(check->ExpenseLines().Count(), c.expenses);
  }
}

TEST_F(ChecksTest, QueriesAndTheirRequests) {
  auto checks = company_->Checks();
  ASSERT_TRUE(checks);
  EXPECT_EQ(PavimoGlobals::Checks().get(), checks.get());
  std::string log = Sent([&] { EXPECT_EQ(checks->GetAll(true, 0, 2), 2); });
  // GetAll never sends a paid status; the dated query does, after its filter.
  EXPECT_TRUE(Has(log, "<CheckQueryRq><IncludeLineItems>true</IncludeLineItems></CheckQueryRq>")) << log;
  log = Sent([&] {
    checks->GetByDateSpan(platform::OleDate::FromParts(2023, 1, 1), {}, true, false, 0, 2);
  });
  EXPECT_TRUE(Has(log, "<ModifiedDateRangeFilter><FromModifiedDate>2023-01-01T00:00:00</FromModifiedDate>"
                       "</ModifiedDateRangeFilter><PaidStatus>PaidOnly</PaidStatus></CheckQueryRq>"))
      << log;
  log = Sent([&] { checks->GetByRefNumber("2001", ""); });
  EXPECT_TRUE(Has(log, "<RefNumberRangeFilter><FromRefNumber>2001</FromRefNumber><ToRefNumber></ToRefNumber>"))
      << log;
  // The name queries empty the members first, then refuse a bad list.
  ASSERT_EQ(checks->GetAll(), 2);
  EXPECT_EQ(checks->GetByEntity({}, false), err::kEmptyArray);
  EXPECT_EQ(checks->Count(), 0);
  EXPECT_EQ(FirstField(*checks->Errors()), "GetByEntity");
  ASSERT_EQ(checks->GetAll(), 2);
  EXPECT_EQ(checks->GetByAccount({"Checking", "Savings"}, true), err::kWithChildrenOneName);
  EXPECT_EQ(checks->Count(), 0);
  EXPECT_EQ(FirstField(*checks->Errors()), "Check");
  // The name queries take MaxReturned and never send it.
  log = Sent([&] { EXPECT_EQ(checks->GetByAccount({"Checking"}, false, true, 10), 2); });
  EXPECT_TRUE(Has(log, "<CheckQueryRq><AccountFilter>")) << log;
  EXPECT_FALSE(Has(log, "MaxReturned")) << log;
  // The single-name queries answer 0; Count tells what they loaded.
  log = Sent([&] { EXPECT_EQ(checks->GetBySingleEntity("Abel", true), 0); });
  EXPECT_TRUE(Has(log, "<EntityFilter><FullNameWithChildren>Abel</FullNameWithChildren></EntityFilter>")) << log;
  EXPECT_EQ(checks->Count(), 1);
  EXPECT_EQ(checks->GetBySingleAccount("Checking", false), 0);
  EXPECT_EQ(checks->Count(), 2);
  // Held already: no request.
  auto held = checks->Item(Variant(1));
  FailNextRequest();
  EXPECT_EQ(checks->GetByTxnID(held->TxnId()), held);
  QbSim::ClearFaultPlan(path_);
  // By name with the parameter names the loader and clients use.
  auto target = Variant(std::shared_ptr<platform::Object>(checks));
  EXPECT_EQ(platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"IncludeLineItems", Variant(false)}}))
                .ToLong(),
            2);
  EXPECT_TRUE(checks->Item(Variant(1))->LinesNotLoaded());
  EXPECT_EQ(platform::CallByName(target, "Item", platform::DispatchArgs({Variant(2)})).As<Check>(),
            checks->Item(Variant(2)));
  EXPECT_FALSE(platform::CallByName(target, "ItemExists", platform::DispatchArgs({Variant(3)})).ToBool());
  platform::CallByName(target, "Remove", platform::DispatchArgs({Variant(1)}));
  EXPECT_EQ(checks->Count(), 1);
}

// Add: master only; IsToBePrinted by default; the address lines given; a
// number with the default print flag fails Validate; a wrong account adds
// nothing.
TEST_F(ChecksTest, Add) {
  EXPECT_EQ(Thrown([] { Checks::Create()->Add("Checking"); }).Number, err::kMasterOnly);
  auto checks = company_->Checks();
  auto c = checks->Add("Checking", "Abel", {}, "", true, "rent", "1 Main St", "", "", "Springfield", "IL", "62701",
                       "USA");
  EXPECT_EQ(c->ObjectState(), voObjectStateNew);
  EXPECT_TRUE(c->IsToBePrinted());
  EXPECT_EQ(c->AccountRef().ListID(), "B1");
  EXPECT_EQ(c->Address().Line1(), "1 Main St");
  EXPECT_EQ(c->Address().PostalCode(), "62701");
  EXPECT_FALSE(c->Address().IsListAddress());
  EXPECT_EQ(c->TxnDate(), platform::Clock::NowDate().DatePart());
  EXPECT_EQ(checks->Count(), 1);
  EXPECT_EQ(Thrown([&] { checks->Add("Visa Card"); }).Number, err::kInvalidTxnAccount);
  EXPECT_EQ(checks->Count(), 1);
  // By name, with its own default.
  auto target = Variant(std::shared_ptr<platform::Object>(checks));
  auto byName = platform::CallByName(target, "Add",
                                     platform::DispatchArgs({}, {{"Account", Variant("Savings")},
                                                                 {"RefNumber", Variant("101")}}));
  auto numbered = std::dynamic_pointer_cast<Check>(byName.ToObject());
  ASSERT_TRUE(numbered);
  numbered->ExpenseLines().Add("Rent", Currency::FromInt(1));
  EXPECT_FALSE(numbered->Validate());
  EXPECT_EQ(FirstError(*numbered->Errors()), err::kCheckNumberToPrint);
}

// A New, a Dirty and an unchanged Clean check: one Add numbered 1, one Mod
// numbered 2, nothing for the third; each answer read back into its member.
TEST_F(ChecksTest, CommitSendsTheNewAndTheChangedChecks) {
  auto checks = company_->Checks();
  auto added = checks->Add("Checking", "Abel", {}, "", false, "new");
  added->ExpenseLines().Add("Rent", Currency::FromInt(12));
  auto dirty = LoadedFromFile("T1");
  auto clean = LoadedFromFile("T2");
  ASSERT_EQ(checks->Count(), 3);
  dirty->SetMemo(Variant("changed"));
  std::string log = Sent([&] { EXPECT_EQ(checks->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<CheckAddRq requestID = \"1\">")) << log;
  EXPECT_TRUE(Has(log, "<CheckModRq requestID = \"2\">")) << log;
  EXPECT_FALSE(Has(log, "requestID = \"3\"")) << log;
  for (const auto& c : {added, dirty, clean}) EXPECT_EQ(c->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(added->TxnId().empty());
  EXPECT_EQ(added->Amount(), Currency::FromInt(12));
  EXPECT_NE(dirty->EditSequence(), "7");
  EXPECT_EQ(clean->EditSequence(), "3");
  EXPECT_TRUE(Has(QbSim::Dump(path_, "Check"), "<Memo>changed</Memo>"));
  // A Clean check whose lines changed goes as a Mod as well.
  clean->ExpenseLines().Item(1)->SetMemo("line changed");
  log = Sent([&] { EXPECT_EQ(checks->Commit(), 0); });
  EXPECT_EQ(Occurrences(log, "<CheckModRq requestID = "), 1u) << log;
  EXPECT_TRUE(Has(log, "<CheckModRq requestID = \"3\">")) << log;
}

// A commit raises for its own send only: after a refused query, one with
// nothing to send returns 0 and raises nothing.
TEST_F(ChecksTest, ACommitWithNothingToSendIgnoresAnEarlierQuerysStatus) {
  auto checks = company_->Checks();
  ASSERT_EQ(checks->GetAll(), 2);
  StatusAtNextRequest(3260, "No permission");
  checks->GetByRefNumber("1", "9");
  EXPECT_EQ(checks->Builder().ErrNumber(), 3260);
  EXPECT_EQ(FirstError(*checks->Errors()), 3260);
  ASSERT_TRUE(SessionState::Current().ErrorMode);
  EXPECT_EQ(Sent([&] { EXPECT_EQ(checks->Commit(), 0); }).find("CheckModRq"), std::string::npos);
  EXPECT_EQ(checks->Errors()->Count(), 0);
}

// A changed check QuickBooks refuses (deleted there since it was read) gets
// the refusal in its own Errors while the New one goes; the accepted
// member's custom field is saved before the raise, the refused one's not.
// (Below qbXML 6.0 a changed check stops the whole commit: a case of the
// transaction collections' rules.)
TEST_F(ChecksTest, ARefusedMemberLeavesTheOthersAndTheirCustomFields) {
  constexpr const char* kGuid = "{6F1A2B3C-0000-4D5E-8F90-ABCDEF012345}";
  Import("DataExtDefQueryRs", std::string("<DataExtDefRet><ListID>DEF-G-Audit</ListID><OwnerID>") + kGuid +
                                  "</OwnerID><DataExtName>Audit</DataExtName><DataExtType>STR255TYPE"
                                  "</DataExtType><AssignToObject>Check</AssignToObject></DataExtDefRet>");
  qb_->RegisterDataExtensionsGUID(kGuid);
  auto checks = company_->Checks();
  auto dirty = LoadedFromFile("T1");
  EXPECT_EQ(Checks::Create()->Delete("T1"), 0);
  dirty->SetMemo(Variant("refused"));
  dirty->ApplicationFields()->Value(Variant("Audit"))->SetValue(Variant("dirty"));
  auto added = checks->Add("Checking", "Abel", {}, "", false);
  added->ExpenseLines().Add("Rent", Currency::FromInt(5));
  added->ApplicationFields()->Value(Variant("Audit"))->SetValue(Variant("added"));
  EXPECT_EQ(Thrown([&] { checks->Commit(); }).Number, err::kCommitErrors);
  EXPECT_EQ(dirty->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(FirstError(*dirty->Errors()), err::kQuickBooksRefused);
  ASSERT_EQ(checks->Errors()->Count(), 1);
  EXPECT_EQ(FirstField(*checks->Errors()), "1");
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  std::string dump = QbSim::Dump(path_, "Check");
  EXPECT_TRUE(Has(dump, "<DataExtValue>added</DataExtValue>")) << dump;
  EXPECT_FALSE(Has(dump, "dirty"));
  EXPECT_FALSE(Has(dump, "refused"));
}

// Read without lines: the first read of either line collection asks for
// them and keeps the header's unsaved edits; a commit never asks.
TEST_F(ChecksTest, TheLazyLineLoadKeepsTheHeaderAndStaysOutOfACommit) {
  auto checks = company_->Checks();
  ASSERT_EQ(checks->GetAll(false), 2);
  auto first = checks->Item(Variant(1));
  auto second = checks->Item(Variant(2));
  ASSERT_TRUE(first->LinesNotLoaded());
  second->SetMemo(Variant("edited unseen"));
  first->SetMemo(Variant("edited"));
  std::string log = Sent([&] { EXPECT_EQ(first->ExpenseLines().Count(), 1u); });
  EXPECT_TRUE(Has(log, "<TxnID>T1</TxnID><IncludeLineItems>true</IncludeLineItems>")) << log;
  EXPECT_EQ(first->ItemLines().Count(), 1u);
  EXPECT_EQ(first->Memo(), "edited");
  EXPECT_EQ(first->ObjectState(), voObjectStateDirty);
  // The second check's lines were never read: it validates without them
  // and goes as a Mod without a query inside the commit.
  log = Sent([&] { EXPECT_EQ(checks->Commit(), 0); });
  EXPECT_FALSE(Has(log, "CheckQueryRq")) << log;
  EXPECT_EQ(Occurrences(log, "<CheckModRq"), 2u) << log;
  EXPECT_EQ(second->ObjectState(), voObjectStateClean);
  // QuickBooks kept the lines a Mod without lines left alone.
  EXPECT_EQ(second->ExpenseLines().Count(), 1u);
}

// Delete and Void by TxnID: a refusal raises with QuickBooks' message, an
// accepted one removes the member when asked.
TEST_F(ChecksTest, DeleteAndVoid) {
  auto checks = Checks::Create();  // any collection may delete and void
  ASSERT_EQ(checks->GetAll(), 2);
  EXPECT_EQ(checks->Void("T2"), 0);
  EXPECT_EQ(checks->Count(), 1);
  EXPECT_EQ(checks->Delete("T1", false), 0);
  EXPECT_EQ(checks->Count(), 1);
  EXPECT_EQ(Thrown([&] { checks->Delete("T1"); }).Number, err::kDeleteRefused);
}

// The check table by name into SQLite, as the loader calls it: the rows
// QuickBooks holds; a refused query writes nothing and keeps its status.
TEST_F(ChecksTest, TheCheckTableByNameAndARefusalWritesNothing) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto checks = company_->Checks();
  auto target = Variant(std::shared_ptr<platform::Object>(checks));
  platform::CallByName(target, "IncludeDataExtensions", platform::DispatchArgs({Variant(true)}));
  const platform::DispatchArgs args({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                         {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                         {"smdbpath", Variant(db)}});
  EXPECT_EQ(platform::CallByName(target, "GetByDateSpan", args).ToLong(), 0);
  EXPECT_EQ(checks->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  auto rows = writertest::Rows(*conn, "SELECT TxnID, Memo, Amount FROM \"check\" ORDER BY TxnID", {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "T1");
  EXPECT_EQ(rows[0][1], "as read");
  EXPECT_EQ(rows[1][1], "second");
  EXPECT_EQ(writertest::Count(*conn, "txnexpenselinedetail"), 2);
  EXPECT_EQ(writertest::Count(*conn, "txnitemlinedetail"), 1);

  StatusAtNextRequest(3260, "No permission");
  writertest::Scalar(*conn, "DELETE FROM \"check\"", {});
  EXPECT_EQ(platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}})).ToLong(),
            0);
  EXPECT_EQ(FirstError(*checks->Errors()), 3260);
  EXPECT_EQ(writertest::Count(*conn, "check"), 0);
}

}  // namespace
}  // namespace Pavimo60
