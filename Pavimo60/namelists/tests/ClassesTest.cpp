// Classes and customer types against the simulated QuickBooks: a tree of
// three levels loaded with its keys and links, Add under a parent, the parent
// check of validation and commit, and the bodies.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerType.h"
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
using testing::FirstError;

std::string HierRet(const std::string& type, const std::string& id, const std::string& name,
                    const std::string& parent, int sublevel) {
  std::string full = parent.empty() ? name : parent + ":" + name;
  std::string r = "<" + type + "Ret><ListID>" + id + "</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated>"
                  "<TimeModified>2024-01-05T10:00:00</TimeModified><EditSequence>17</EditSequence>"
                  "<Name>" + name + "</Name><FullName>" + full + "</FullName><IsActive>true</IsActive>";
  if (!parent.empty()) r += "<ParentRef><FullName>" + parent + "</FullName></ParentRef>";
  r += "<Sublevel>" + std::to_string(sublevel) + "</Sublevel></" + type + "Ret>";
  return r;
}

class ClassesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A tree of three levels, and a child whose parent the load never sees.
    Import("ClassQueryRs", HierRet("Class", "C1", "East", "", 0) + HierRet("Class", "C2", "Retail", "East", 1) +
                               HierRet("Class", "C3", "Shop", "East:Retail", 2));
    Import("CustomerTypeQueryRs", HierRet("CustomerType", "T1", "Trade", "", 0));
    Connect();
    master_ = SessionState::Current().Company->Classes();
  }
  std::shared_ptr<Classes> master_;
};

TEST_F(ClassesTest, ALoadKeysEveryEntryByItsFullNameAndLinksEachChildOnce) {
  auto list = Classes::Create();
  ASSERT_EQ(list->GetAll(), 3);
  list->GetAll();  // a second load links afresh
  auto east = list->ClassAt(Variant("east"));
  auto retail = list->ClassAt(Variant("East:Retail"));
  auto shop = list->ClassAt(Variant("East:Retail:Shop"));
  EXPECT_EQ(shop->Name(), "Shop");
  EXPECT_EQ(shop->Parent(), "East:Retail");
  EXPECT_EQ(shop->Sublevel(), 2);
  EXPECT_TRUE(shop->SupportsChildren());
  ASSERT_EQ(east->Children()->Count(), 1);
  EXPECT_EQ(east->Children()->Item(Variant(1))->FullName(), "East:Retail");
  EXPECT_EQ(east->Children()->Item(Variant(1))->List(), voListClasses);
  ASSERT_EQ(retail->Children()->Count(), 1);
  EXPECT_EQ(retail->Children()->Item(Variant(1))->FullName(), "East:Retail:Shop");
  EXPECT_EQ(shop->Children()->Count(), 0);

  // A single read adds the entry without linking it.
  auto fresh = Classes::Create();
  fresh->GetByFullName("East");
  auto leaf = fresh->GetByFullName("East:Retail:Shop");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(fresh->ClassAt(Variant("East"))->Children()->Count(), 0);
}

TEST_F(ClassesTest, AddUnderAParentLinksItAndCommitsTheParentByName) {
  master_->GetAll();
  auto added = master_->Add("Kiosk", true, "East:Retail");
  EXPECT_EQ(added->CollectionKey(), "East:Retail:Kiosk");
  EXPECT_EQ(added->Sublevel(), 0);  // only QuickBooks reports the depth
  EXPECT_EQ(added->ObjectState(), voObjectStateNew);
  EXPECT_EQ(master_->ClassAt(Variant("East:Retail"))->Children()->Count(), 2);
  auto top = master_->Add("West");
  EXPECT_EQ(top->CollectionKey(), "West");

  auto b = xmlBldr::Create();
  b->InsertAddRq(*added, 1);
  EXPECT_EQ(b->GetXML().ToString(),
            "<ClassAddRq requestID = \"1\"><ClassAdd><Name>Kiosk</Name><IsActive>1</IsActive>"
            "<ParentRef><FullName>East:Retail</FullName></ParentRef></ClassAdd></ClassAddRq>");

  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(added->ListID().empty());
  EXPECT_EQ(added->FullName(), "East:Retail:Kiosk");
  EXPECT_EQ(added->Sublevel(), 2);
  EXPECT_EQ(Classes::Create()->GetAll(), 5);
  EXPECT_THROW(master_->Add("Kiosk", true, "east:retail"), ComponentError);  // key held
}

TEST_F(ClassesTest, TheParentCheckLooksInTheMasterThenInQuickBooks) {
  // A parent that is itself New passes without asking QuickBooks.
  auto north = master_->Add("North");
  auto sub = master_->Add("Depot", true, "North");
  FailNextRequest();
  EXPECT_TRUE(sub->Validate());
  QbSim::ClearFaultPlan(path_);

  // Not held: QuickBooks is asked, and found it is kept in the master.
  auto underEast = master_->Add("Depot", true, "East");
  EXPECT_TRUE(underEast->Validate());
  EXPECT_TRUE(master_->ItemExists(Variant("East")));

  auto lost = master_->Add("Depot", true, "Nowhere");
  EXPECT_FALSE(lost->Validate());
  ASSERT_EQ(lost->Errors()->Count(), 1);
  EXPECT_EQ(FirstError(*lost->Errors()), err::kInvalidParent);
  EXPECT_EQ(lost->Errors()->Item(std::size_t(1))->Field(), "Parent");

  // The name rules and the parent check both report.
  auto both = master_->Add("", true, "Nowhere Else");
  EXPECT_FALSE(both->Validate());
  EXPECT_EQ(both->Errors()->Count(), 2);
  EXPECT_EQ(FirstError(*both->Errors()), err::kNameNull);
  EXPECT_TRUE(master_->Add(std::string(31, 'n'))->Validate());
  EXPECT_EQ(FirstError(*[&] { auto m = master_->Add(std::string(32, 'n')); m->Validate(); return m->Errors(); }()),
            err::kNameTooLong);
}

// A commit walks the master collection; a later member's parent lookup asks
// QuickBooks through that same collection and must not wipe what the walk
// had collected for earlier members.
TEST_F(ClassesTest, AParentLookupDuringCommitKeepsTheErrorsAlreadyCollected) {
  auto invalid = master_->Add(std::string(40, 'x'));
  auto orphan = master_->Add("Depot", true, "Nowhere");
  auto good = master_->Add("South");
  try {
    master_->Commit();
    FAIL() << "a commit that left errors raises in error mode";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "Class");
  }
  auto& errs = *master_->Errors();
  std::vector<std::string> fields;
  for (const auto& e : errs)
    if (e->Number() == err::kValidateFailed) fields.push_back(e->Field());
  EXPECT_EQ(fields, (std::vector<std::string>{std::string(40, 'x'), "Nowhere:Depot"}));
  EXPECT_EQ(good->ObjectState(), voObjectStateClean);
  EXPECT_EQ(invalid->ObjectState(), voObjectStateNew);
  EXPECT_EQ(FirstError(*orphan->Errors()), err::kInvalidParent);
}

TEST_F(ClassesTest, EchoAndModifyOfClassesAndCustomerTypes) {
  auto classes = Classes::Create();
  classes->GetAll();
  auto b = xmlBldr::Create();
  b->InsertQueryRs(*classes->ClassAt(Variant("East:Retail")), 1);
  EXPECT_EQ(b->GetXML().ToString(),
            "<ClassQueryRs requestID = \"1\"><ClassRet><ListID>C2</ListID>"
            "<TimeCreated>2024-01-05</TimeCreated><TimeModified>2024-01-05</TimeModified>"
            "<EditSequence>17</EditSequence><Name>Retail</Name><FullName>East:Retail</FullName>"
            "<IsActive>true</IsActive><ParentRef><FullName>East</FullName></ParentRef>"
            "<Sublevel>1</Sublevel></ClassRet></ClassQueryRs>");
  try {
    classes->ClassAt(Variant(1))->XMLModify(*b);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: Class");
    EXPECT_EQ(e.Description, "XMLModify not allowed");
  }

  // Customer types: the same tree, their own list type, "1" in the echo.
  auto types = SessionState::Current().Company->CustomerTypes();
  auto wholesale = types->Add("Wholesale", true, "Trade");
  EXPECT_EQ(wholesale->ParentRef().List(), voListCustomerTypes);
  EXPECT_TRUE(wholesale->Validate());  // Trade is asked of QuickBooks as a customer type
  EXPECT_FALSE(types->Add("Other", true, "East")->Validate());  // East is a class
  b->Clear();
  b->InsertQueryRs(*types->CustomerTypeAt(Variant("Trade")), 1);
  EXPECT_NE(b->GetXML().ToString().find("<IsActive>1</IsActive>"), std::string::npos);
  EXPECT_THROW(CustomerTypes::Create()->Add("Mine"), ComponentError);  // not the master
}

}  // namespace
}  // namespace Pavimo60
