// Accounts against the simulated QuickBooks: a chart of three levels with
// numbers, its hand-over into the sync database, and the add of a
// sub-account.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

// Builds one account element of a simulated answer. An empty parentId leaves out the parent
// reference and an empty number its element. The balance is used for TotalBalance too, so a
// parent's total does not include its children. Texts go in unescaped and must not hold markup
// characters such as an ampersand.
std::string AccountRet(const std::string& id, const std::string& name, const std::string& full,
                       int sublevel, const std::string& type, const std::string& number,
                       const std::string& balance, const std::string& parentId = {},
                       const std::string& parentName = {}) {
  std::string parent;
  if (!parentId.empty())
    parent = "<ParentRef><ListID>" + parentId + "</ListID><FullName>" + parentName +
             "</FullName></ParentRef>";
  return "<AccountRet><ListID>" + id + "</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated>"
         "<TimeModified>2024-01-05T10:00:00</TimeModified><EditSequence>1</EditSequence><Name>" +
         name + "</Name><FullName>" + full + "</FullName><IsActive>true</IsActive>" + parent +
         "<Sublevel>" + std::to_string(sublevel) + "</Sublevel><AccountType>" + type +
         "</AccountType>" + (number.empty() ? "" : "<AccountNumber>" + number + "</AccountNumber>") +
         "<Balance>" + balance + "</Balance><TotalBalance>" + balance + "</TotalBalance></AccountRet>";
}

// Assets (1000) > Bank (1100) > Checking (1110), Bank > Petty Cash, and
// Utilities > Telephone without numbers.
const std::string kChart =
    AccountRet("A1", "Assets", "Assets", 0, "Bank", "1000", "100.00") +
    AccountRet("A2", "Bank", "Assets:Bank", 1, "Bank", "1100", "10.00", "A1", "Assets") +
    AccountRet("A3", "Checking", "Assets:Bank:Checking", 2, "Bank", "1110", "1.00", "A2",
               "Assets:Bank") +
    AccountRet("A4", "Petty Cash", "Assets:Petty Cash", 1, "Bank", "", "5.00", "A1", "Assets") +
    AccountRet("U1", "Utilities", "Utilities", 0, "Expense", "", "0.00") +
    AccountRet("U2", "Telephone", "Utilities:Telephone", 1, "Expense", "", "42.50", "U1",
               "Utilities");

// Each test starts connected, with the six-account chart imported. master_ is the company's own
// collection, used for adds, commits and the roll-up; lists made with Accounts::Create are
// separate from it.
class AccountsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("AccountQueryRs", kChart);
    Connect();
    // The company is taken from the current session, so this follows Connect.
    master_ = SessionState::Current().Company->Accounts();
  }
  std::shared_ptr<Accounts> master_;
};

// Builds the "number · name" key from the library's own separator constant, so the tests do not
// repeat the character.
std::string Dot(const std::string& number, const std::string& name) {
  return number + " " + kAccountNumberDot + " " + name;
}

TEST_F(AccountsTest, AChartOfThreeLevelsLoadsWithFullNamesChildrenAndNumbers) {
  auto list = Accounts::Create();
  ASSERT_EQ(list->GetAll(), 6);
  auto checking = list->AccountAt(Variant("Assets:Bank:Checking"));
  ASSERT_NE(checking, nullptr);
  EXPECT_EQ(checking->Sublevel(), 2);
  EXPECT_EQ(checking->Parent(), "Assets:Bank");
  EXPECT_EQ(checking->AccountType(), qbBank);
  EXPECT_EQ(checking->ObjectState(), voObjectStateClean);
  // The account number comes first, then the bare name, not the full path.
  EXPECT_EQ(checking->NameWithNumber(), Dot("1110", "Checking"));

  auto bank = list->AccountAt(Variant("Assets:Bank"));
  // Children holds direct children only. Bank has just Checking, and Assets below has two, Bank
  // and Petty Cash, although Checking also lies beneath it.
  ASSERT_EQ(bank->Children()->Count(), 1);
  EXPECT_EQ(bank->Children()->Item(Variant(1))->FullName(), "Assets:Bank:Checking");
  EXPECT_EQ(list->AccountAt(Variant("Assets"))->Children()->Count(), 2);
  // Without a number the name stands alone, with no separator.
  EXPECT_EQ(list->AccountAt(Variant("Utilities"))->NameWithNumber(), "Utilities");

  // "number · name" finds by the number alone, whatever the name says.
  EXPECT_EQ(list->AccountAt(Variant(Dot("1110", "Checking"))), checking);
  EXPECT_EQ(list->AccountAt(Variant(Dot("1110", "Anything"))), checking);
  EXPECT_TRUE(list->ItemExists(Variant(Dot("1100", "Bank"))));
  // An unknown number gives null, while an unknown full name, tested further down, raises. Callers
  // must be ready for both.
  EXPECT_EQ(list->Item(Variant(Dot("9999", "Nowhere"))), nullptr);
  EXPECT_FALSE(list->ItemExists(Variant(Dot("9999", "Nowhere"))));
  // With nothing before the separator the key is malformed: ItemExists just answers false, but
  // Item raises 5.
  EXPECT_FALSE(list->ItemExists(Variant(std::string(kAccountNumberDot) + " Bank")));
  try {
    list->Item(Variant(std::string(kAccountNumberDot) + " Bank"));
    FAIL() << "an empty number is an invalid key";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, 5);
  }
  EXPECT_THROW(list->Item(Variant("Assets:Nowhere")), ComponentError);
  EXPECT_FALSE(list->ItemExists(Variant("Assets:Nowhere")));

  // Roll-up through the company's accounts: 100 + 10 + 1 + 5.
  master_->GetAll();
  // The fixture gives Assets a TotalBalance of 100.00, so 116 can only come from adding up the
  // accounts below it. That includes Checking, two levels down.
  EXPECT_EQ(master_->AccountAt(Variant("Assets"))->RollUpBalances(), Currency::FromInt(116));
}

TEST_F(AccountsTest, ANarrowQueryKeepsFullNamesFromTheTopAndLinksNoMissingParent) {
  auto list = Accounts::Create();
  // Only the sub-accounts of the bank: their parents are not in the answer.
  ASSERT_EQ(list->GetByNameRange("Assets:Bank:A", "Assets:Bank:Z"), 1);
  auto checking = list->AccountAt(Variant(1));
  EXPECT_EQ(checking->FullName(), "Assets:Bank:Checking");
  EXPECT_EQ(checking->CollectionKey(), "Assets:Bank:Checking");
}

TEST_F(AccountsTest, ParentsNamedByListIDAloneAreFoundInTheSameAnswer) {
  // None of these accounts has a FullName, and parents are given by ListID alone, so the paths
  // must be built by following the links: P3 to P2 to P1 gives Top:Mid:Leaf. P4 points at P9,
  // which is absent from the answer.
  auto fixture = testing::Response("AccountQueryRs",
      "<AccountRet><ListID>P1</ListID><Name>Top</Name><Sublevel>0</Sublevel><AccountType>Bank</AccountType></AccountRet>"
      "<AccountRet><ListID>P2</ListID><Name>Mid</Name><ParentRef><ListID>P1</ListID></ParentRef>"
      "<Sublevel>1</Sublevel><AccountType>Bank</AccountType></AccountRet>"
      "<AccountRet><ListID>P3</ListID><Name>Leaf</Name><ParentRef><ListID>P2</ListID></ParentRef>"
      "<Sublevel>2</Sublevel><AccountType>Bank</AccountType></AccountRet>"
      "<AccountRet><ListID>P4</ListID><Name>Stray</Name><ParentRef><ListID>P9</ListID></ParentRef>"
      "<Sublevel>1</Sublevel><AccountType>Bank</AccountType></AccountRet>");
  pugi::xml_document doc;
  doc.load_string(fixture.c_str());
  auto list = Accounts::Create();
  // The response element is loaded straight into the list, so no request is involved.
  list->LoadFromDom(doc.child("QBXML").child("QBXMLMsgsRs").child("AccountQueryRs"));
  ASSERT_EQ(list->Count(), 4);
  auto leaf = list->AccountAt(Variant("Top:Mid:Leaf"));
  EXPECT_EQ(leaf->Parent(), "Top:Mid");
  EXPECT_EQ(list->AccountAt(Variant("Top:Mid"))->Children()->Count(), 1);
  // Positions count from 1, so 4 is the last account. With its parent missing it keeps its bare
  // name and still loads.
  EXPECT_EQ(list->AccountAt(Variant(4))->FullName(), "Stray");
}

TEST_F(AccountsTest, TypedQueriesNameNoStatusAndRefuseAnUnknownType) {
  auto list = Accounts::Create();
  list->GetProfitAndLossAccounts();
  std::string rq = list->Builder().RequestText();
  // The type directly follows the request's opening tag, which shows that neither a status nor a
  // limit is written. The five types must also appear in this order.
  EXPECT_NE(rq.find("<AccountQueryRq><AccountType>Income</AccountType>"
                    "<AccountType>CostOfGoodsSold</AccountType><AccountType>Expense</AccountType>"
                    "<AccountType>OtherIncome</AccountType><AccountType>OtherExpense</AccountType>"
                    "</AccountQueryRq>"),
            std::string::npos)
      << rq;
  list->GetByAccountType(qbCostOfGoodsSold, 5);
  // A limit, when given, is written before the type.
  EXPECT_NE(list->Builder().RequestText().find(
                "<MaxReturned>5</MaxReturned><AccountType>CostOfGoodsSold</AccountType>"),
            std::string::npos);
  // The next request is set to fail, so getting the enum error for both codes shows that the type
  // is checked before anything is sent.
  FailNextRequest();  // nothing may be sent
  for (int code : {0, 17}) {
    try {
      list->GetByAccountType(qbEnumAccountType(code));
      FAIL() << code;
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kInvalidEnumValue);
    }
  }
  // By name, as the loader calls it.
  QbSim::ClearFaultPlan(path_);
  auto target = Variant(std::shared_ptr<platform::Object>(list));
  // The argument is passed by name as a plain 32-bit number, so this also covers the conversion to
  // the enum.
  platform::CallByName(target, "GetByAccountType",
                       platform::DispatchArgs({}, {{"AccountType", Variant(std::int32_t(qbExpense))}}));
  EXPECT_NE(list->Builder().RequestText().find("<AccountType>Expense</AccountType>"),
            std::string::npos);
}

TEST_F(AccountsTest, GetAllWithADatabasePathFillsTheAccountTable) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // The mode is set before the query, since it governs how the query writes to the database.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto list = Accounts::Create();
  auto target = Variant(std::shared_ptr<platform::Object>(list));
  // The path is passed by name, in lower case, and the call returns 0.
  EXPECT_EQ(platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}}))
                .ToLong(),
            0);
  // With a database path the records go to the table and not into the collection, so the list
  // stays empty while the table gets all six rows.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "account"), 6);
  // The full path is stored, not just the account's own name.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT FullName FROM account WHERE ListID = ?", {Variant("A3")}),
            "Assets:Bank:Checking");
}

TEST_F(AccountsTest, ASubAccountIsAddedAndCommitted) {
  // The chart is loaded first so that the parent "Assets:Bank" can be found by the add below.
  master_->GetAll();
  platform::OleDate today = platform::Clock::NowDate().DatePart();
  // A credit opening balance without a date.
  auto savings = master_->Add(qbBank, "Savings", "Assets:Bank", "", "Reserve", true, "1120",
                              Currency::FromInt(-250));
  // The level is worked out from the parent: Assets:Bank is at 1, so Savings is at 2. The key is
  // likewise the parent's full name plus the new name.
  EXPECT_EQ(savings->Sublevel(), 2);
  EXPECT_EQ(savings->CollectionKey(), "Assets:Bank:Savings");
  // The new account joins its parent's children at once, before any commit: Checking and now
  // Savings.
  EXPECT_EQ(master_->AccountAt(Variant("Assets:Bank"))->Children()->Count(), 2);
  // The same name under the same parent gives a key already held, so the second add raises.
  EXPECT_THROW(master_->Add(qbBank, "Savings", "Assets:Bank"), ComponentError);

  // The echo of a New account names a date but does not give it one.
  auto echo = xmlBldr::Create();
  echo->InsertQueryRs(*savings, 1);
  EXPECT_TRUE(savings->OpeningBalanceDate().IsNone());

  auto b = xmlBldr::Create();
  // Unlike the echo above, building the add request does change the account: the missing opening
  // date becomes today's, as checked after the text.
  b->InsertAddRq(*savings, 1);
  // The text is compared whole, so element order counts. The flag is written as a digit, the
  // parent goes by full name, and the empty bank number is still sent as an empty element.
  EXPECT_EQ(b->GetXML().ToString(),
            "<AccountAddRq requestID = \"1\"><AccountAdd><Name>Savings</Name><IsActive>1</IsActive>"
            "<ParentRef><FullName>Assets:Bank</FullName></ParentRef><AccountType>Bank</AccountType>"
            "<AccountNumber>1120</AccountNumber><BankNumber></BankNumber><Desc>Reserve</Desc>"
            "<OpenBalance>-250.00</OpenBalance><OpenBalanceDate>" +
                today.ToIsoDate() + "</OpenBalanceDate></AccountAdd></AccountAddRq>");
  EXPECT_EQ(savings->OpeningBalanceDate(), today);

  // Commit returns 0 on success, and the same object then becomes clean and receives its ListID.
  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(savings->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(savings->ListID().empty());
  EXPECT_TRUE(master_->ItemExists(Variant("Assets:Bank:Savings")));
  // A new list holds nothing yet, so the account has to be read back from the simulated company
  // and not from master_.
  auto fresh = Accounts::Create();
  auto read = std::dynamic_pointer_cast<Account>(fresh->GetByFullName("Assets:Bank:Savings"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Number(), "1120");
  EXPECT_EQ(read->Sublevel(), 2);
  // The number of an account read from QuickBooks cannot be changed. The active flag can be set,
  // but doing so does not mark the account as modified.
  EXPECT_THROW(read->SetNumber(Variant("1121")), ComponentError);
  read->SetIsActive(false);
  EXPECT_EQ(read->ObjectState(), voObjectStateClean);

  // A zero opening balance sends neither the balance nor its date.
  auto plain = master_->Add(qbExpense, "Postage", "Utilities");
  // The builder still holds the Savings request, whose OpenBalance would make the search below
  // succeed, so it is emptied first.
  b->Clear();
  b->InsertAddRq(*plain, 1);
  EXPECT_EQ(b->GetXML().ToString().find("OpenBalance"), std::string::npos);
}

TEST_F(AccountsTest, ValidationCollectsEveryFault) {
  master_->GetAll();
  // The first two rows pin the limits from both sides: number 7 passes and 8 fails, bank number 25
  // and 26, description 29 and 30. The later rows each break one rule: a parent of another type, a
  // parent not held, and a name of 32.
  struct Case {
    qbEnumAccountType type;
    std::string name, parent, number, bank, desc;
    std::vector<ErrNum> errors;
  } cases[] = {
      {qbBank, "Fine", "Assets", "1234567", std::string(25, 'b'), std::string(29, 'd'), {}},
      {qbBank, "Long", "", "12345678", std::string(26, 'b'), std::string(30, 'd'),
       {err::kAccountNumberLength, err::kBankNumberLength, err::kAccountDescLength}},
      {qbExpense, "Wrong type", "Assets:Bank", "", "", "", {err::kParentAccountType}},
      {qbBank, "Orphan", "Nowhere", "", "", "", {err::kInvalidParent}},
      {qbBank, std::string(32, 'n'), "", "", "", "", {err::kNameTooLong}},
  };
  for (const auto& c : cases) {
    // Add takes bank number and description before the account number, unlike the order of the
    // struct. It accepts the faulty values; they are reported by Validate.
    auto a = master_->Add(c.type, c.name, c.parent, c.bank, c.desc, true, c.number);
    EXPECT_EQ(a->Validate(), c.errors.empty()) << c.name;
    // The count is asserted before the loop reads the errors by position, so a shorter list stops
    // the test here. Errors must come in the order listed, counted from 1.
    ASSERT_EQ(a->Errors()->Count(), std::int32_t(c.errors.size())) << c.name;
    for (std::size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(a->Errors()->Item(i + 1)->Number(), c.errors[i]) << c.name;
    // Each case is taken out again, so the next one starts from the chart alone.
    master_->Remove(Variant(a->CollectionKey()));
  }
  // Made outside the collection, so the missing name is met by Validate itself and not by an add.
  auto unnamed = Account::Create();
  EXPECT_FALSE(unnamed->Validate());
  EXPECT_EQ(FirstError(*unnamed->Errors()), err::kNameNull);
}

TEST_F(AccountsTest, AnUnnamedTypeReadsAsABankAndAnUnknownOneFailsTheRead) {
  // The backslashes keep the question marks and the following angle bracket from being read as a
  // trigraph; the answer carries three plain question marks as the type.
  QbSim::ImportResponse(path_, testing::Response("AccountQueryRs",
      "<AccountRet><ListID>Q1</ListID><Name>Odd</Name><FullName>Odd</FullName><Sublevel>0</Sublevel>"
      "<AccountType>?\?\?</AccountType></AccountRet>"));
  auto list = Accounts::Create();
  auto odd = std::dynamic_pointer_cast<Account>(list->GetByListID("Q1"));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->AccountType(), qbBank);

  auto fixture = testing::Response("AccountQueryRs",
      "<AccountRet><ListID>Q2</ListID><Name>Bad</Name><AccountType>Spaceship</AccountType></AccountRet>");
  pugi::xml_document doc;
  doc.load_string(fixture.c_str());
  auto a = Account::Create();
  // The unknown type raises from the read itself, so it is not quietly taken for a bank as the
  // question marks are.
  EXPECT_THROW(a->LoadFromDom(doc.child("QBXML").child("QBXMLMsgsRs").child("AccountQueryRs").first_child()),
               ComponentError);
  EXPECT_EQ(a->Name(), "Bad");  // what was read before stays
}

TEST_F(AccountsTest, AnAccountWithCustomFieldsReadsThem) {
  // An answer asked with an owner carries the account's custom fields; reading
  // them must neither fail the account nor lose them.
  auto fixture = testing::Response("AccountQueryRs",
      "<AccountRet><ListID>Q3</ListID><Name>Tagged</Name><FullName>Tagged</FullName><Sublevel>0</Sublevel>"
      "<AccountType>Bank</AccountType><DataExtRet><OwnerID>0</OwnerID><DataExtName>Branch</DataExtName>"
      "<DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue></DataExtRet></AccountRet>");
  pugi::xml_document doc;
  doc.load_string(fixture.c_str());
  auto a = Account::Create();
  a->LoadFromDom(doc.child("QBXML").child("QBXMLMsgsRs").child("AccountQueryRs").first_child());
  EXPECT_EQ(a->Name(), "Tagged");
  // A count of 1 shows that the field was kept and not merely skipped without an error.
  EXPECT_EQ(a->CustomFieldValues()->Count(), 1);
}

}  // namespace
}  // namespace Pavimo60
