// The simple name lists as the loader and the database library reach them:
// made by class name, called by name with sMDBPath, their responses written
// into a real sync database; and the Company's masters.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using platform::Variant;

// One list under the different names it is reached by. The fixture and both tests walk the same
// rows, so a list added to the table is imported, loaded, written to the database and looked up in
// the Company without further code.
struct ListCase {
  const char* className;  // as the loader creates it
  const char* property;   // the Company's collection
  // Key into the Company's Lists. It can differ from the XML name: customer messages are held
  // under CustomerMessage, but answer as CustomerMsgQueryRs and fill the table customermsg.
  const char* listsKey;
  const char* rsName;
  const char* records;
  const char* table;
  // Must equal the number of Ret records in the row, since it is compared both with the table's
  // row count and with what GetAll returns.
  int count;
};

// Payment methods, classes and to-dos each include an inactive record, so their count of 2 would
// drop to 1 if a load filtered on IsActive.
const ListCase kLists[] = {
    {"Pavimo60.PaymentMethods", "PaymentMethods", "PaymentMethod", "PaymentMethodQueryRs",
     "<PaymentMethodRet><ListID>P1</ListID><EditSequence>1</EditSequence><Name>Cash</Name>"
     "<IsActive>true</IsActive></PaymentMethodRet>"
     "<PaymentMethodRet><ListID>P2</ListID><EditSequence>1</EditSequence><Name>Check</Name>"
     "<IsActive>false</IsActive></PaymentMethodRet>",
     "paymentmethod", 2},
    {"Pavimo60.CustomerMessages", "CustomerMessages", "CustomerMessage", "CustomerMsgQueryRs",
     "<CustomerMsgRet><ListID>M1</ListID><EditSequence>1</EditSequence><Name>Thanks</Name>"
     "<IsActive>true</IsActive></CustomerMsgRet>",
     "customermsg", 1},
    {"Pavimo60.Classes", "Classes", "Class", "ClassQueryRs",
     "<ClassRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>East</Name><FullName>East</FullName>"
     "<IsActive>true</IsActive><Sublevel>0</Sublevel></ClassRet>"
     "<ClassRet><ListID>C2</ListID><EditSequence>1</EditSequence><Name>Shop</Name><FullName>East:Shop</FullName>"
     "<IsActive>false</IsActive><ParentRef><ListID>C1</ListID><FullName>East</FullName></ParentRef>"
     "<Sublevel>1</Sublevel></ClassRet>",
     "class", 2},
    {"Pavimo60.CustomerTypes", "CustomerTypes", "CustomerType", "CustomerTypeQueryRs",
     "<CustomerTypeRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Trade</Name>"
     "<FullName>Trade</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></CustomerTypeRet>",
     "customertype", 1},
    {"Pavimo60.VendorTypes", "VendorTypes", "VendorType", "VendorTypeQueryRs",
     "<VendorTypeRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Supplier</Name>"
     "<FullName>Supplier</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></VendorTypeRet>",
     "vendortype", 1},
    {"Pavimo60.JobTypes", "JobTypes", "JobType", "JobTypeQueryRs",
     "<JobTypeRet><ListID>J1</ListID><EditSequence>1</EditSequence><Name>Commercial</Name>"
     "<FullName>Commercial</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></JobTypeRet>",
     "jobtype", 1},
    {"Pavimo60.SalesReps", "SalesReps", "SalesRep", "SalesRepQueryRs",
     "<SalesRepRet><ListID>R1</ListID><EditSequence>1</EditSequence><Initial>AL</Initial>"
     "<IsActive>true</IsActive><SalesRepEntityRef><ListID>E1</ListID><FullName>Ann Lee</FullName>"
     "</SalesRepEntityRef></SalesRepRet>",
     "salesrep", 1},
    {"Pavimo60.ToDoList", "ToDoList", "ToDo", "ToDoQueryRs",
     "<ToDoRet><ListID>D1</ListID><EditSequence>1</EditSequence><Notes>Call the bank</Notes>"
     "<IsActive>true</IsActive><IsDone>false</IsDone><ReminderDate>2024-03-01</ReminderDate></ToDoRet>"
     "<ToDoRet><ListID>D2</ListID><EditSequence>1</EditSequence><Notes>File taxes</Notes>"
     "<IsActive>false</IsActive><IsDone>true</IsDone></ToDoRet>",
     "todo", 2},
};

class NameListsTest : public testing::SessionTest {
 protected:
  // The order matters: the base SetUp creates the company file and sets path_, Import writes into
  // that file, and Connect then opens it.
  void SetUp() override {
    SessionTest::SetUp();
    for (const auto& c : kLists) Import(c.rsName, c.records);
    Connect();
  }
};

TEST_F(NameListsTest, EveryListLoadsByNameIntoTheSyncDatabase) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // Set once on the connection, ahead of the loop, so that it is in place for each GetAll that
  // writes to the database.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto conn = writertest::OpenFile(db);
  for (const auto& c : kLists) {
    SCOPED_TRACE(c.className);
    auto made = platform::ClassFactory::Instance().Create(c.className);
    // The cast yields null for an object that is no ListCollection, and the assertion stops the
    // test before list is used. The variant below holds the same object, so list shows what the
    // calls by name did to it.
    auto list = std::dynamic_pointer_cast<ListCollection>(made);
    ASSERT_NE(list, nullptr);
    Variant target{made};
    auto r = platform::CallByName(target, "GetAll",
                                  platform::DispatchArgs({}, {{"sMDBPath", Variant(db)}}));
    EXPECT_EQ(r.ToLong(), 0);
    // With a path the records go to the table and not into the collection: for payment methods the
    // call returns 0 and leaves 0 members, while paymentmethod gains 2 rows.
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->Errors()->Count(), 0);
    EXPECT_EQ(writertest::Count(*conn, c.table), c.count);
    // Without a path the same call loads the members; inactive ones too.
    EXPECT_EQ(platform::CallByName(target, "GetAll").ToLong(), c.count);
  }
  // Row counts alone would not show that values arrived. A sales rep is checked by Initial, as its
  // record has no Name, and the child class by a full name that includes its parent.
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT Initial FROM salesrep WHERE ListID = ?", {Variant("R1")}),
            "AL");
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT FullName FROM class WHERE ListID = ?", {Variant("C2")}),
            "East:Shop");
}

// Reaches each master by two routes, the Company's property name and the key in Lists. Comparing
// the shared pointers checks that both lead to one object, not to two equal collections.
TEST_F(NameListsTest, TheCompanyHoldsEachMasterInItsLists) {
  auto company = SessionState::Current().Company;
  for (const auto& c : kLists) {
    SCOPED_TRACE(c.property);
    auto list = std::dynamic_pointer_cast<ListCollection>(company->Collection(c.property));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsMaster());
    EXPECT_EQ(std::dynamic_pointer_cast<ListCollection>(company->Lists()->Item(Variant(c.listsKey))), list);
  }
  // The test has added no members to the masters, so there is no entry of its own that could fail
  // validation.
  EXPECT_TRUE(company->ValidateAll());
}

}  // namespace
}  // namespace Pavimo60
