// Vendor types and job types: the tree of classes with their own codes, so a
// parent is looked for in their own list only.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/JobType.h"
#include "Pavimo60/namelists/VendorType.h"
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

// "Retail" exists only among the job types and "Supplier" only among the vendor types, and the
// parent checks in the tests rest on that difference.
class VendorTypesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("JobTypeQueryRs",
           "<JobTypeRet><ListID>J1</ListID><EditSequence>1</EditSequence><Name>Commercial</Name>"
           "<FullName>Commercial</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></JobTypeRet>"
           "<JobTypeRet><ListID>J2</ListID><EditSequence>1</EditSequence><Name>Retail</Name>"
           "<FullName>Retail</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></JobTypeRet>");
    Import("VendorTypeQueryRs",
           "<VendorTypeRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Supplier</Name>"
           "<FullName>Supplier</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></VendorTypeRet>");
    Connect();
  }
};

TEST_F(VendorTypesTest, EachListLooksForParentsInItselfOnly) {
  auto jobs = company_->JobTypes();
  auto vendors = company_->VendorTypes();
  ASSERT_EQ(jobs->GetAll(), 2);
  // The new job type shares its name with the top-level J2 but not its key: keys are full names,
  // so "Commercial:Retail" and "Retail" stand side by side.
  auto child = jobs->Add("Retail", true, "Commercial");
  EXPECT_EQ(child->CollectionKey(), "Commercial:Retail");
  EXPECT_EQ(child->Parent(), "Commercial");
  // The parent lists its new child before any commit, and the entry names the list it belongs to;
  // positions count from 1.
  EXPECT_EQ(jobs->JobTypeAt(Variant("Commercial"))->Children()->Item(Variant(1))->List(), voListJobTypes);
  EXPECT_TRUE(child->Validate());

  // "Retail" is a job type, not a vendor type.
  auto vendor = vendors->Add("Local", true, "Retail");
  // Add takes a parent that its list does not know; the refusal comes only with Validate, as the
  // first entry in Errors.
  EXPECT_FALSE(vendor->Validate());
  EXPECT_EQ(vendor->Errors()->Item(std::size_t(1))->Number(), err::kInvalidParent);
  auto underSupplier = vendors->Add("Local", true, "Supplier");
  EXPECT_TRUE(underSupplier->Validate());
  EXPECT_EQ(underSupplier->ParentRef().List(), voListVendorTypes);

  // A result of 0 means that no record failed. The parent's sublevel is 0, so the child's becomes
  // 1.
  EXPECT_EQ(jobs->Commit(), 0);
  EXPECT_EQ(child->FullName(), "Commercial:Retail");
  EXPECT_EQ(child->Sublevel(), 1);
}

TEST_F(VendorTypesTest, BodiesRefusalsAndDelete) {
  auto vendors = company_->VendorTypes();
  auto v = vendors->Add("Freight");
  auto b = xmlBldr::Create();
  b->InsertAddRq(*v, 1);
  // A request spells the flag as 1, while the query answer checked further down spells it as true.
  EXPECT_EQ(b->GetXML().ToString(),
            "<VendorTypeAddRq requestID = \"1\"><VendorTypeAdd><Name>Freight</Name>"
            "<IsActive>1</IsActive></VendorTypeAdd></VendorTypeAddRq>");
  b->Clear();
  b->InsertQueryRs(*v, 1);
  EXPECT_NE(b->GetXML().ToString().find("<IsActive>true</IsActive>"), std::string::npos);
  EXPECT_THROW(v->XMLModify(*b), ComponentError);

  try {
    // A list made with Create is not the company's master list, so Add has to throw. FAIL leaves
    // the test if it does not.
    JobTypes::Create()->Add("Mine");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "JobType");
  }

  auto jobs = company_->JobTypes();
  jobs->GetAll();
  // Delete takes a ListID, whereas ItemExists takes the name. The fresh list afterwards counts 1
  // of the 2 imported types.
  EXPECT_EQ(jobs->Delete("J2"), 0);
  EXPECT_FALSE(jobs->ItemExists(Variant("Retail")));
  EXPECT_EQ(JobTypes::Create()->GetAll(), 1);
  try {
    jobs->Delete("J404");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kDeleteRefused);
    EXPECT_EQ(e.Source, "JobType");
  }
}

}  // namespace
}  // namespace Pavimo60
