// The collection switches in which transaction types differ, on a collection
// of checks with a profile of its own against the simulated QuickBooks: the
// query by one account and one entity, the bare whole-table GetAll, the
// refused member's message kept whole or cut, the field of a commit of an
// object that is not a member, and the commit that keeps members' keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::Variant;
using testing::Has;

// A check collection with the switches a test turns on.
class SwitchedChecks : public TxnCollection {
 public:
  explicit SwitchedChecks(const schema::TxnProfile& p) : TxnCollection(p) { SetIsMaster(true); }
};

schema::TxnProfile Profile() {
  schema::TxnProfile p = Checks::kProfile;
  p.accountAndEntity = true;
  p.fullTableGetAll = true;
  p.cutsErrorLead = false;
  p.notMemberField = "Object";
  p.commitKeysPositions = false;
  return p;
}

class TxnProfileSwitchesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("AccountQueryRs", testing::AccountRet("B1", "Checking", "Bank") +
                                 testing::AccountRet("A1", "Rent", "Expense"));
    Import("CheckQueryRs",
           "<CheckRet><TxnID>T1</TxnID><EditSequence>7</EditSequence><AccountRef><FullName>Checking</FullName>"
           "</AccountRef><TxnDate>2023-11-01</TxnDate><Amount>20.00</Amount><Memo>first</Memo>"
           "<IsToBePrinted>false</IsToBePrinted><ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>"
           "Rent</FullName></AccountRef><Amount>20.00</Amount></ExpenseLineRet></CheckRet>"
           "<CheckRet><TxnID>T2</TxnID><EditSequence>3</EditSequence><AccountRef><FullName>Checking</FullName>"
           "</AccountRef><TxnDate>2023-11-03</TxnDate><Amount>5.00</Amount><Memo>second</Memo>"
           "<IsToBePrinted>false</IsToBePrinted><ExpenseLineRet><TxnLineID>E2</TxnLineID><AccountRef><FullName>"
           "Rent</FullName></AccountRef><Amount>5.00</Amount></ExpenseLineRet></CheckRet>");
    Connect();
  }
};

TEST_F(TxnProfileSwitchesTest, TheQueryByOneAccountAndOneEntity) {
  const auto profile = Profile();
  auto shared = std::make_shared<SwitchedChecks>(profile);
  auto& checks = *shared;
  std::string log = Sent([&] { checks.GetByAccountAndEntity("Checking", true, "Abel", false, true, 5); });
  EXPECT_TRUE(Has(log, "<CheckQueryRq><MaxReturned>5</MaxReturned><EntityFilter><FullName>Abel</FullName>"
                       "</EntityFilter><AccountFilter><FullNameWithChildren>Checking</FullNameWithChildren>"
                       "</AccountFilter><IncludeLineItems>true</IncludeLineItems></CheckQueryRq>"))
      << log;
  // By name: IncludeLineItems left out asks for the lines, a null value does not.
  auto target = Variant(std::shared_ptr<platform::Object>(shared));
  platform::CallByName(target, "GetByAccountAndEntity",
                       platform::DispatchArgs({}, {{"Account", Variant("Checking")}, {"Entity", Variant("Abel")}}));
  EXPECT_TRUE(Has(checks.Builder().RequestText(), "<IncludeLineItems>true</IncludeLineItems>"));
  platform::CallByName(target, "GetByAccountAndEntity",
                       platform::DispatchArgs({}, {{"Account", Variant("Checking")},
                                                   {"Entity", Variant("Abel")},
                                                   {"IncludeLineItems", Variant::Null()}}));
  EXPECT_FALSE(Has(checks.Builder().RequestText(), "IncludeLineItems"));
  // A type without the query has no such member.
  auto plain = Variant(std::shared_ptr<platform::Object>(Checks::Create()));
  try {
    platform::CallByName(plain, "GetByAccountAndEntity", platform::DispatchArgs({Variant("Checking")}));
    ADD_FAILURE() << "no raise";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kObjectDoesntSupport);
  }
}

// GetAll is one bare request numbered 1: no limit, whatever MaxReturned
// holds, and no switches (so no lines); it loads, or writes nothing when
// refused.
TEST_F(TxnProfileSwitchesTest, GetAllAsTheWholeTable) {
  const auto profile = Profile();
  SwitchedChecks checks(profile);
  checks.SetIncludeDataExtensions(true);
  std::string log = Sent([&] { EXPECT_EQ(checks.GetAll(false, 1), 2); });
  EXPECT_TRUE(Has(log, "<CheckQueryRq requestID = \"1\"></CheckQueryRq></QBXMLMsgsRq>")) << log;
  EXPECT_TRUE(checks.Member(Variant(1))->LinesNotLoaded());
  StatusAtNextRequest(3260, "no permission");
  EXPECT_EQ(checks.GetAll(true, 0, 1, "ADOCON"), 2);
  ASSERT_EQ(checks.Errors()->Count(), 1);
  EXPECT_EQ(checks.Errors()->Item(std::size_t(1))->Number(), 3260);
}

// A refused member keeps QuickBooks' message whole under this switch; the
// usual collection cuts the lead off.
TEST_F(TxnProfileSwitchesTest, TheRefusedMembersMessageWholeOrCut) {
  const char* message = "There was an error when modifying the record. QuickBooks error message: In use.";
  const auto profile = Profile();
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    SwitchedChecks switched(profile);
    TxnCollection& checks = whole ? static_cast<TxnCollection&>(switched) : *SessionState::Current().Company->Checks();
    checks.GetAll();
    ASSERT_EQ(checks.Count(), 2);
    auto c = std::static_pointer_cast<Check>(checks.Member(Variant(2)));
    c->SetMemo(Variant("changed"));
    // The accounts are looked up once, before the fault waits for the commit.
    ASSERT_TRUE(checks.Validate());
    SessionState::Current().ErrorMode = false;
    StatusAtNextRequest(3170, message);
    EXPECT_EQ(checks.Commit(), 1);
    SessionState::Current().ErrorMode = true;
    ASSERT_EQ(c->Errors()->Count(), 1);
    EXPECT_EQ(c->Errors()->Item(std::size_t(1))->Description(), whole ? message : "In use.");
    EXPECT_EQ(c->Errors()->Item(std::size_t(1))->Field(), msg::kQuickBooksField);
    // The commit of all kept the members' keys (empty: loaded checks have
    // none) under the switch, and numbered them otherwise.
    EXPECT_EQ(c->CollectionKey(), whole ? "" : "2");
    EXPECT_EQ(checks.Errors()->Item(std::size_t(1))->Field(), "2");
  }
}

TEST_F(TxnProfileSwitchesTest, TheFieldOfACommitOfAnObjectThatIsNoMember) {
  const auto profile = Profile();
  SwitchedChecks checks(profile);
  auto stranger = testing::Loaded<Check>(
      "<CheckRet><TxnID>X</TxnID><AccountRef><FullName>Checking</FullName></AccountRef>"
      "<IsToBePrinted>false</IsToBePrinted></CheckRet>");
  SessionState::Current().ErrorMode = false;
  EXPECT_EQ(checks.Commit(stranger), 1);
  EXPECT_EQ(checks.Errors()->Item(std::size_t(1))->Field(), "Object");
  EXPECT_EQ(SessionState::Current().Company->Checks()->Commit(stranger), 1);
  EXPECT_EQ(SessionState::Current().Company->Checks()->Errors()->Item(std::size_t(1))->Field(), "Check");
  SessionState::Current().ErrorMode = true;
}

}  // namespace
}  // namespace Pavimo60
