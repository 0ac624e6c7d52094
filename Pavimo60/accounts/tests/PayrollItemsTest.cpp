// Wage and non-wage payroll items against the simulated QuickBooks.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

class PayrollItemsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The accounts the items below refer to. Payroll Expenses is also the name the tests pass to
    // Add, which refuses an account it cannot find.
    Import("AccountQueryRs",
           "<AccountRet><ListID>A9</ListID><Name>Payroll Expenses</Name><FullName>Payroll Expenses</FullName>"
           "<Sublevel>0</Sublevel><AccountType>Expense</AccountType></AccountRet>"
           "<AccountRet><ListID>A8</ListID><Name>Payroll Liabilities</Name><FullName>Payroll Liabilities</FullName>"
           "<Sublevel>0</Sublevel><AccountType>OtherCurrentLiability</AccountType></AccountRet>");
    // W1 has every field the read test looks at. W2 is inactive, has no account and gives its kind
    // as one word, so it covers the sparse record.
    Import("PayrollItemWageQueryRs",
           "<PayrollItemWageRet><ListID>W1</ListID><TimeCreated>2024-01-05T10:30:00</TimeCreated>"
           "<EditSequence>1</EditSequence><Name>Salary</Name><IsActive>true</IsActive>"
           "<WageType>SalaryRegular</WageType><ExpenseAccountRef><ListID>A9</ListID>"
           "<FullName>Payroll Expenses</FullName></ExpenseAccountRef></PayrollItemWageRet>"
           "<PayrollItemWageRet><ListID>W2</ListID><EditSequence>1</EditSequence><Name>Old hourly</Name>"
           "<IsActive>false</IsActive><WageType>Hourly</WageType></PayrollItemWageRet>");
    // N2 spells its kind with a space and has no account references, in contrast to N1, which has
    // both.
    Import("PayrollItemNonWageQueryRs",
           "<PayrollItemNonWageRet><ListID>N1</ListID><EditSequence>1</EditSequence><Name>Health</Name>"
           "<IsActive>true</IsActive><NonWageType>Deduction</NonWageType><ExpenseAccountRef><ListID>A9</ListID>"
           "<FullName>Payroll Expenses</FullName></ExpenseAccountRef><LiabilityAccountRef><ListID>A8</ListID>"
           "<FullName>Payroll Liabilities</FullName></LiabilityAccountRef></PayrollItemNonWageRet>"
           "<PayrollItemNonWageRet><ListID>N2</ListID><EditSequence>1</EditSequence><Name>Bank</Name>"
           "<IsActive>true</IsActive><NonWageType>Direct Deposit</NonWageType></PayrollItemNonWageRet>");
    Connect();
    // Taken after Connect, because it comes from the current session's company. Adds and commits
    // go through this list; a list made with Create refuses to commit.
    master_ = SessionState::Current().Company->PayrollItemWages();
  }
  std::shared_ptr<PayrollItemWages> master_;
};

TEST_F(PayrollItemsTest, WageItemsReadWithTheirKindAndAccount) {
  auto list = PayrollItemWages::Create();
  // Both items count, so GetAll brings in the inactive one too.
  ASSERT_EQ(list->GetAll(), 2);
  auto salary = list->PayrollItemWageAt(Variant("Salary"));
  EXPECT_EQ(salary->WageType(), qbWageTypeSalaryRegular);
  EXPECT_EQ(salary->ExpenseAccount(), "Payroll Expenses");
  EXPECT_EQ(salary->ExpenseAccountRef().ListID(), "A9");
  // The first word alone, as early versions wrote it, is the regular kind.
  EXPECT_EQ(list->PayrollItemWageAt(Variant("Old hourly"))->WageType(), qbWageTypeHourlyRegular);
  // An item read from QuickBooks refuses changes to its kind and its account. The account is
  // refused even when the value is the one it already has, and the kind is read again below to
  // show that the failed call left it alone.
  EXPECT_THROW(salary->SetWageType(Variant(std::int32_t(qbWageTypeBonus))), ComponentError);
  EXPECT_THROW(salary->SetExpenseAccount("Payroll Expenses"), ComponentError);
  EXPECT_EQ(salary->WageType(), qbWageTypeSalaryRegular);

  // The echo writes the date alone and the account not at all.
  auto b = xmlBldr::Create();
  b->InsertQueryRs(*salary, 1);
  std::string echo = b->GetXML().ToString();
  EXPECT_NE(echo.find("<TimeCreated>2024-01-05</TimeCreated>"), std::string::npos) << echo;
  EXPECT_NE(echo.find("<WageType>SalaryRegular</WageType>"), std::string::npos) << echo;
  // The account was read, as checked above, so its absence here comes from the echo leaving it out
  // and not from an empty field.
  EXPECT_EQ(echo.find("ExpenseAccountRef"), std::string::npos) << echo;
}

TEST_F(PayrollItemsTest, AWageItemIsAddedWithItsExpenseAccount) {
  auto overtime = master_->Add("Overtime", "Payroll Expenses", qbWageTypeHourlyOverTime);
  auto b = xmlBldr::Create();
  b->InsertAddRq(*overtime, 1);
  // The account is sent by full name alone, without its ListID, and the request number is the
  // second argument of InsertAddRq.
  EXPECT_EQ(b->GetXML().ToString(),
            "<PayrollItemWageAddRq requestID = \"1\"><PayrollItemWageAdd><Name>Overtime</Name>"
            "<IsActive>true</IsActive><WageType>HourlyOvertime</WageType><ExpenseAccountRef>"
            "<FullName>Payroll Expenses</FullName></ExpenseAccountRef></PayrollItemWageAdd>"
            "</PayrollItemWageAddRq>");
  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(overtime->ObjectState(), voObjectStateClean);

  // An unknown account and an empty one are both refused by Add itself, with the same number, and
  // not left for the commit to find.
  for (const char* account : {"No Such Account", ""}) {
    try {
      master_->Add("Bonus", account, qbWageTypeBonus);
      FAIL() << account;
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kInvalidTxnAccount);
      EXPECT_EQ(e.Source, "Pavimo:PayrollItemWage");
    }
  }
  // Neither failed Add may leave a half-made member behind, or the later commit would meet it.
  EXPECT_FALSE(master_->ItemExists(Variant("Bonus")));

  // No kind: the commit refuses before anything is sent.
  master_->Add("Kindless", "Payroll Expenses");
  // The next request is set to fail, so if the commit sent anything the error would come from
  // there. Getting the invalid enum number shows that the check came first.
  FailNextRequest();
  try {
    master_->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInvalidEnumValue);
  }
}

// A member refused once is validated afresh and sent again.
TEST_F(PayrollItemsTest, AMemberRefusedOnceIsSentAgain) {
  // W1 in QuickBooks is already named Salary, so this add can never succeed and both commits below
  // have to raise.
  auto twin = master_->Add("Salary", "Payroll Expenses", qbWageTypeSalaryRegular);
  EXPECT_THROW(master_->Commit(), ComponentError);
  // Errors are counted from 1. The first commit puts the name clash on the member itself.
  EXPECT_EQ(twin->Errors()->Item(std::size_t(1))->Number(), err::kNameExists);
  EXPECT_THROW(master_->Commit(), ComponentError);
  // The second commit sent it: the refusal is QuickBooks', not validation's.
  ASSERT_EQ(master_->Errors()->Count(), 1);
  // The list holds just this one error, so nothing from the first commit was carried over.
  EXPECT_EQ(master_->Errors()->Item(std::size_t(1))->Number(), err::kCommitFailed);
  EXPECT_THROW(PayrollItemWages::Create()->Commit(nullptr), ComponentError);  // not the master
}

TEST_F(PayrollItemsTest, NonWageItemsAreReadOnlyAndReachTheDatabase) {
  auto company = SessionState::Current().Company;
  auto list = company->PayrollItemNonWages();
  ASSERT_EQ(list->GetAll(), 2);
  EXPECT_EQ(list->ListType(), voListPayrollItemNonWage);
  auto health = list->PayrollItemNonWageAt(Variant("Health"));
  EXPECT_EQ(health->NonWageType(), qbNonWageDeduction);
  EXPECT_EQ(health->ExpenseAccount(), "Payroll Expenses");
  EXPECT_EQ(health->LiabilityAccount(), "Payroll Liabilities");
  auto bank = list->PayrollItemNonWageAt(Variant("Bank"));
  // The text "Direct Deposit", with its space, still maps to the kind.
  EXPECT_EQ(bank->NonWageType(), qbNonWageDirectDeposit);
  // A missing account reference reads as an empty name and raises nothing.
  EXPECT_EQ(bank->LiabilityAccount(), "");
  auto b = xmlBldr::Create();
  // The two writers differ: an insert quietly writes nothing and returns 0, while a modify raises
  // an error.
  EXPECT_EQ(bank->XMLInsert(*b), 0);
  EXPECT_EQ(b->GetXML().ToString(), "");
  EXPECT_THROW(bank->XMLModify(*b), ComponentError);
  EXPECT_EQ(static_cast<pvList&>(*list).Commit(), 0);

  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // The mode has to be set before the calls that pass a path. With a path, GetAll returns 0
  // because the records go to the file and not into the list.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  EXPECT_EQ(list->GetAll(0, db), 0);  // written to the database; the members emptied first
  // The list held two members from the first GetAll, so 0 shows that they were cleared.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(PayrollItemWages::Create()->GetAll(0, db), 0);
  auto conn = writertest::OpenFile(db);
  // Counted in the file itself, since the return values above say nothing of how many rows were
  // written. The two wage rows include the inactive item.
  EXPECT_EQ(writertest::Count(*conn, "payrollitemnonwage"), 2);
  EXPECT_EQ(writertest::Count(*conn, "payrollitemwage"), 2);
}

}  // namespace
}  // namespace Pavimo60
