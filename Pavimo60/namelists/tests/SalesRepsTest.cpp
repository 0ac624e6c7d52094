// Sales representatives against the simulated QuickBooks: keyed by their
// initials, their entity checked in QuickBooks before a commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/SalesRep.h"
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

// Copies the error numbers out in collection order, so one comparison checks how many errors there
// are, which ones and their order.
std::vector<ErrNum> Numbers(pvErrors& e) {
  std::vector<ErrNum> out;
  for (const auto& x : e) out.push_back(x->Number());
  return out;
}

class SalesRepsTest : public testing::SessionTest {
 protected:
  // The records go in before Connect, and master_ is taken after it from the company of the
  // current session. Besides the three kinds of record that may stand behind a sales rep, a
  // customer is imported: Buyer Inc exists in QuickBooks but is refused as an entity, which is a
  // different error from a name that is not there at all.
  void SetUp() override {
    SessionTest::SetUp();
    Import("EmployeeQueryRs", "<EmployeeRet><ListID>E1</ListID><Name>Ann Lee</Name></EmployeeRet>");
    Import("VendorQueryRs", "<VendorRet><ListID>V1</ListID><Name>Agency Co</Name></VendorRet>");
    Import("OtherNameQueryRs", "<OtherNameRet><ListID>O1</ListID><Name>Pat Doe</Name></OtherNameRet>");
    Import("CustomerQueryRs", "<CustomerRet><ListID>C1</ListID><Name>Buyer Inc</Name></CustomerRet>");
    Import("SalesRepQueryRs",
           "<SalesRepRet><ListID>R1</ListID><EditSequence>1</EditSequence><Initial>AL</Initial>"
           "<IsActive>true</IsActive><SalesRepEntityRef><ListID>E1</ListID><FullName>Ann Lee</FullName>"
           "</SalesRepEntityRef></SalesRepRet>");
    Connect();
    master_ = SessionState::Current().Company->SalesReps();
  }
  // The company's own collection, which accepts Add and Commit. One made with SalesReps::Create
  // refuses Add with kMasterOnly.
  std::shared_ptr<SalesReps> master_;
};

TEST_F(SalesRepsTest, ValidationChecksTheInitialsAndTheEntityInQuickBooks) {
  // Each row lists the exact errors in the order expected. The limits are tried from both sides:
  // five initials pass and six fail, an entity of 31 characters passes the length check and one of
  // 32 does not. A length error or an empty entity does not end the validation, so those rows also
  // carry the not-found error.
  struct Case {
    const char* initial;
    std::string entity;
    std::vector<ErrNum> errors;
  } cases[] = {
      {"AB", "Ann Lee", {}},
      {"AB", "Agency Co", {}},
      {"AB", "Pat Doe", {}},
      {"ABCDE", "Ann Lee", {}},
      {"ABCDEF", "Ann Lee", {err::kInitialsLength}},
      {"", "Ann Lee", {err::kNameNull}},
      {"AB", "Buyer Inc", {err::kSalesRepEntityInvalid}},
      {"AB", "Nobody", {err::kSalesRepEntityNotFound}},
      {"AB", "", {err::kSalesRepNameRequired, err::kSalesRepEntityNotFound}},
      {"AB", std::string(31, 'n'), {err::kSalesRepEntityNotFound}},
      {"AB", std::string(32, 'n'), {err::kSalesRepEntityLength, err::kSalesRepEntityNotFound}},
  };
  for (const auto& c : cases) {
    auto rep = SalesRep::Create();
    rep->SetInitial(c.initial);
    rep->SetEntity(Variant(c.entity));
    EXPECT_EQ(rep->Validate(), c.errors.empty()) << c.initial << " / " << c.entity;
    EXPECT_EQ(Numbers(*rep->Errors()), c.errors) << c.initial << " / " << c.entity;
  }

  // An entity given by ListID alone is asked for by that ListID.
  auto byId = SalesRep::Create();
  byId->SetInitial("ID");
  byId->EntityRef().SetListID("V1");
  EXPECT_TRUE(byId->Validate());
  // Changing the reference does not validate again. Errors still holds the empty result of the
  // last Validate until the next call replaces it.
  byId->EntityRef().SetListID("C1");
  EXPECT_EQ(Numbers(*byId->Errors()), std::vector<ErrNum>{});
  byId->Validate();
  EXPECT_EQ(Numbers(*byId->Errors()), std::vector<ErrNum>{err::kSalesRepEntityInvalid});

  // A lookup that cannot reach QuickBooks is not a missing entity.
  auto rep = SalesRep::Create();
  rep->SetInitial("X");
  rep->SetEntity(Variant("Ann Lee"));
  FailNextRequest();
  EXPECT_THROW(rep->Validate(), ComponentError);
}

// Issue 26: a lookup QuickBooks refused (other than "no match") raised out
// of validation; validation never raises, and the entity was not found.
TEST_F(SalesRepsTest, ARefusedEntityLookupReportsTheEntityNotFound) {
  auto rep = SalesRep::Create();
  rep->SetInitial("X");
  rep->SetEntity(Variant("Ann Lee"));
  // The status applies to the next request alone, which is why the second Validate below succeeds
  // with the same, unchanged rep.
  StatusAtNextRequest(3260);
  EXPECT_FALSE(rep->Validate());
  EXPECT_EQ(Numbers(*rep->Errors()), std::vector<ErrNum>{err::kSalesRepEntityNotFound});
  EXPECT_EQ(rep->Errors()->Item(std::size_t(1))->Field(), "SalesRepEntityRef");
  EXPECT_TRUE(rep->Validate());  // asked again, QuickBooks answers
}

TEST_F(SalesRepsTest, ReadAddCommitAndTheInsertOnlyEntity) {
  auto list = SalesReps::Create();
  ASSERT_EQ(list->GetAll(), 1);
  // The key lookup ignores letter case: "al" finds the rep whose initials are AL.
  auto al = list->SalesRepAt(Variant("al"));
  EXPECT_EQ(al->Initial(), "AL");
  EXPECT_EQ(al->Name(), "");
  EXPECT_EQ(al->FullName(), "AL");
  EXPECT_EQ(al->Entity(), "Ann Lee");
  EXPECT_EQ(al->EntityRef().ListID(), "E1");
  // A request sent now would fail, so a passing Validate proves that the loaded rep was accepted
  // without a lookup. The unused fault is then cleared, or it would hit a later request.
  FailNextRequest();
  EXPECT_TRUE(al->Validate());  // Clean: nothing asked
  QbSim::ClearFaultPlan(path_);
  try {
    al->SetEntity(Variant("Pat Doe"));
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(e.Source, "SalesRep");
  }
  // The refused setter must leave the old entity in place, not just raise.
  EXPECT_EQ(al->Entity(), "Ann Lee");

  auto b = xmlBldr::Create();
  b->InsertAddRq(*al, 1);  // both name and ListID: the name alone goes
  EXPECT_EQ(b->GetXML().ToString(),
            "<SalesRepAddRq requestID = \"1\"><SalesRepAdd><Initial>AL</Initial><IsActive>true</IsActive>"
            "<SalesRepEntityRef><FullName>Ann Lee</FullName></SalesRepEntityRef></SalesRepAdd></SalesRepAddRq>");
  EXPECT_THROW(al->XMLModify(*b), ComponentError);

  // PD names an entity of an accepted kind and BI names a customer. The commit raises because of
  // BI, yet PD has been added by then and is Clean, while BI stays New. QuickBooks then holds two
  // reps, AL and PD.
  auto pd = master_->Add("PD", false, "Pat Doe");
  auto bad = master_->Add("BI", true, "Buyer Inc");
  // The builder still holds the request for AL, so it is emptied before it is used for another
  // member.
  b->Clear();
  b->InsertAddRq(*pd, 1);
  EXPECT_NE(b->GetXML().ToString().find("<IsActive>false</IsActive>"), std::string::npos);
  EXPECT_THROW(master_->Commit(), ComponentError);
  EXPECT_EQ(pd->ObjectState(), voObjectStateClean);
  EXPECT_EQ(pd->Entity(), "Pat Doe");
  EXPECT_EQ(bad->ObjectState(), voObjectStateNew);
  EXPECT_EQ(SalesReps::Create()->GetAll(), 2);

  auto mine = SalesReps::Create();
  mine->GetByFullName("ZZ");
  try {
    mine->Add("M");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "SalesRep");
  }
  // The refusal is raised and not also stored: Errors is empty, even after the lookup of ZZ, which
  // matches no rep.
  EXPECT_EQ(mine->Errors()->Count(), 0);
}

}  // namespace
}  // namespace Pavimo60
