// Assembly builds: the add body, the item let, reading past the component
// lines, and the collection against a generated company (Add, a changed
// loaded build refused in its own Errors while a new one goes, a build
// QuickBooks refused sent again once corrected, the queries).
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/tests/TimeChargesTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<BuildAssemblyRet><TxnID>B-1</TxnID><EditSequence>2</EditSequence><TxnNumber>4</TxnNumber>"
    "<ItemInventoryAssemblyRef><ListID>K1</ListID><FullName>Kit</FullName></ItemInventoryAssemblyRef>"
    "<TxnDate>2023-11-01</TxnDate><RefNumber>B7</RefNumber><IsPending>false</IsPending>"
    "<QuantityToBuild>2</QuantityToBuild><QuantityCanBuild>5</QuantityCanBuild>"
    "<ComponentItemLineRet><ItemRef><FullName>Part 100</FullName></ItemRef><QuantityNeeded>4</QuantityNeeded>"
    "</ComponentItemLineRet></BuildAssemblyRet>";

// Empty texts still go; the quantity in its pattern; no item, no reference.
TEST(AssemblyBuildBodies, TheAddBodyAndAReadBuild) {
  Use({Currency::FromInt(6)});
  auto b = AssemblyBuild::Create();
  b->SetTxnDate(platform::OleDate::FromParts(2023, 11, 1));
  b->SetQuantityToBuild(Variant(3.0f));
  std::string body = Body(*b);
  EXPECT_TRUE(Has(body, "<BuildAssemblyAdd><TxnDate>2023-11-01</TxnDate><RefNumber></RefNumber><Memo></Memo>"
                        "<QuantityToBuild>0000003.00000</QuantityToBuild></BuildAssemblyAdd>"))
      << body;
  EXPECT_TRUE(b->Validate());
  auto loaded = Loaded<AssemblyBuild>(kLoaded);
  EXPECT_EQ(loaded->Item(), "Kit");
  EXPECT_EQ(loaded->QuantityCanBuild(), 5.0f);
  EXPECT_EQ(loaded->CollectionKey(), "");
  EXPECT_EQ(loaded->ObjectState(), voObjectStateClean);
  loaded->SetMemo(Variant("changed"));
  EXPECT_EQ(loaded->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(Raised([&] { Body(*loaded, true); }), err::kInternal);
}

class AssemblyBuildTest : public TimeChargesTest {};

TEST_F(AssemblyBuildTest, AddAndTheItemLet) {
  auto builds = company_->AssemblyBuilds();
  ASSERT_TRUE(builds);
  platform::OleDate date;
  auto b = builds->Add("Kit", date, "", "memo", 2);
  EXPECT_EQ(date, platform::Clock::NowDate().DatePart());
  EXPECT_EQ(b->TxnDate(), date);
  EXPECT_TRUE(Has(Body(*b), "<ItemInventoryAssemblyRef><FullName>Kit</FullName></ItemInventoryAssemblyRef>"));
  for (const char* item : {"Part 100", "No Such Item"}) {
    SCOPED_TRACE(item);
    platform::OleDate d;
    EXPECT_EQ(Raised([&] { builds->Add(item, d, "", "", 1); }), err::kItemMissing);
  }
  EXPECT_EQ(Raised([&] { b->SetItem(""); }), err::kItemMissing);
  EXPECT_EQ(b->Item(), "Kit");
  EXPECT_EQ(builds->Count(), 1);
  platform::OleDate d;
  EXPECT_EQ(Raised([&] { AssemblyBuilds::Create()->Add("Kit", d, "", "", 1); }), err::kMasterOnly);
}

// The whole table in one bare request; a new build goes and is read back.
// (A commit holding a changed build, and a build QuickBooks refused, are
// cases of the transaction collections' rules.)
TEST_F(AssemblyBuildTest, ANewBuildGoesAndIsReadBack) {
  auto builds = company_->AssemblyBuilds();
  std::string log = Sent([&] { EXPECT_GT(builds->GetAll(10), 0); });
  EXPECT_TRUE(Has(log, "<BuildAssemblyQueryRq requestID = \"1\"></BuildAssemblyQueryRq>")) << log;
  platform::OleDate date;
  auto added = builds->Add("Kit", date, "BLD-1", "", 1);
  const std::string position = std::to_string(builds->Count());
  log = Sent([&] { EXPECT_EQ(builds->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<BuildAssemblyAddRq requestID = \"" + position + "\">")) << log;
  EXPECT_FALSE(Has(log, "BuildAssemblyModRq")) << log;
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(Has(Dump("BuildAssembly"), "<RefNumber>BLD-1</RefNumber>"));
}

// The four queries; the others do not exist; the macro query filters on
// the modified date when asked.
TEST_F(AssemblyBuildTest, TheQueries) {
  auto builds = company_->AssemblyBuilds();
  auto target = Variant(std::shared_ptr<platform::Object>(builds));
  std::string log = Sent([&] {
    platform::CallByName(target, "GetByDateMacro",
                         platform::DispatchArgs({}, {{"DateMacro", Variant(8)}, {"UseModifiedDate", Variant(true)}}));
  });
  EXPECT_TRUE(Has(log, "<ModifiedDateRangeFilter><DateMacro>LastFiscalYear</DateMacro></ModifiedDateRangeFilter>"))
      << log;
  ASSERT_GT(builds->GetAll(), 0);
  const std::string id = builds->Item(Variant(1))->TxnId();
  builds->Clear();
  log = Sent([&] { EXPECT_TRUE(builds->GetByTxnID(id, true)); });
  EXPECT_TRUE(Has(log, "<BuildAssemblyQueryRq><TxnID>" + id + "</TxnID></BuildAssemblyQueryRq>")) << log;
  for (const char* absent : {"GetByEntity", "GetMultiple", "IncludeDataExtensions", "Void"})
    EXPECT_EQ(Raised([&] { platform::CallByName(target, absent, platform::DispatchArgs({Variant(true)})); }),
              platform::vb::kObjectDoesntSupport)
        << absent;
}

}  // namespace
}  // namespace Pavimo60
