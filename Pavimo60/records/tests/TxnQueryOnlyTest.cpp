// The query-only switch of a transaction collection: it reads as any other,
// and every member that would write to QuickBooks is missing (438), by name
// and called directly; it never becomes the master.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using platform::Variant;

// Checks read through a collection that may only read.
const schema::TxnProfile kReader = [] {
  schema::TxnProfile p = Checks::kProfile;
  p.queryOnly = true;
  return p;
}();

class CheckReader : public TxnCollection {
 public:
  CheckReader() : TxnCollection(kReader) {}
};

using testing::Raised;

class TxnQueryOnlyTest : public testing::SessionTest {};

TEST_F(TxnQueryOnlyTest, ReadsButHasNoWritingMembers) {
  Import("CheckQueryRs",
         "<CheckRet><TxnID>T1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>Checking</FullName>"
         "</AccountRef><TxnDate>2023-11-03</TxnDate><Amount>20.00</Amount></CheckRet>");
  Connect();
  auto reader = std::make_shared<CheckReader>();
  reader->SetIsMaster(true);
  EXPECT_FALSE(reader->IsMaster());
  EXPECT_EQ(reader->GetAll(), 1);
  auto target = Variant(std::shared_ptr<platform::Object>(reader));
  EXPECT_EQ(platform::CallByName(target, "Count", platform::DispatchArgs()).ToLong(), 1);
  const struct {
    const char* member;
    platform::DispatchArgs args;
  } missing[] = {
      {"Add", platform::DispatchArgs()},
      {"Delete", platform::DispatchArgs({Variant("T1")})},
      {"Void", platform::DispatchArgs({Variant("T1")})},
      {"Commit", platform::DispatchArgs()},
      {"Commit2", platform::DispatchArgs()},
      {"GetMultiple", platform::DispatchArgs({}, {{"TxnIds", Variant("T1")}})},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.member);
    EXPECT_EQ(Raised([&] { platform::CallByName(target, m.member, m.args); }),
              platform::vb::kObjectDoesntSupport);
  }
  // Called directly the same: nothing is sent and the member stays.
  EXPECT_EQ(Raised([&] { reader->Delete("T1"); }), platform::vb::kObjectDoesntSupport);
  EXPECT_EQ(Raised([&] { reader->Commit(); }), platform::vb::kObjectDoesntSupport);
  EXPECT_EQ(reader->Count(), 1);
  EXPECT_EQ(reader->Member(Variant(1))->TxnId(), "T1");
}

}  // namespace
}  // namespace Pavimo60
