// The catalogue's deleted-record types through the program: a sweep asks
// QuickBooks for each kind by the type the catalogue gives it.
#include <gtest/gtest.h>

#include "Pavimo60/dbwriter/DeletedItems.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {
namespace {

class DeletedRecords : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Connect();
  }
  // Deletes a list record in QuickBooks.
  void DeleteList(const char* type, const char* listId) {
    auto b = xmlBldr::Create();
    b->NewClear();
    b->OpenAggregateOnly("ListDelRq");
    b->CreateElement("ListDelType", type);
    b->CreateElement("ListID", listId);
    b->EndAggregate("ListDelRq");
    ASSERT_NE(b->NewSendRequest(), nullptr);
    ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
  }
};

// Wage payroll items are a list: their deletions are asked for as list
// deletions, so the sweep finds them.
TEST_F(DeletedRecords, AWagePayrollItemsDeletionIsFound) {
  Import("PayrollItemWageQueryRs",
         "<PayrollItemWageRet><ListID>80000001-1700000001</ListID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
         "<TimeModified>2023-11-01T10:00:00</TimeModified><EditSequence>1700000001</EditSequence>"
         "<Name>Hourly</Name><IsActive>true</IsActive><WageType>HourlyRegular</WageType></PayrollItemWageRet>");
  DeleteList("PayrollItemWage", "80000001-1700000001");

  auto deleted = DeletedItems::Create();
  EXPECT_EQ(deleted->GetAll(modAccess::TableToDeletedType("payrollitemwage")), 1);
  EXPECT_EQ(deleted->Item(platform::Variant(1))->ListOrTxnId(), "80000001-1700000001");
  EXPECT_EQ(deleted->Item(platform::Variant(1))->DeletedObjectType(), 37);
}

// A sweep without a type asks for every list and transaction type by the
// names QuickBooks takes: a customer message's is its short tag.
TEST_F(DeletedRecords, ASweepWithoutATypeFindsEachKindByItsName) {
  Import("CustomerMsgQueryRs",
         "<CustomerMsgRet><ListID>80000002-1700000002</ListID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
         "<TimeModified>2023-11-01T10:00:00</TimeModified><EditSequence>1700000002</EditSequence>"
         "<Name>Thanks</Name><IsActive>true</IsActive></CustomerMsgRet>");
  DeleteList("CustomerMsg", "80000002-1700000002");

  auto deleted = DeletedItems::Create();
  ASSERT_EQ(deleted->GetAll(0), 1);
  EXPECT_EQ(deleted->RefusedStatus(), 0) << deleted->RefusedMessage();
  EXPECT_EQ(deleted->Item(platform::Variant(1))->DeletedObjectType(), 30);
}

}  // namespace
}  // namespace Pavimo60
