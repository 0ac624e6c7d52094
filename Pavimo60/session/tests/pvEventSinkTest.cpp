// The line-to-transaction event sink and the Company's Lists set.
#include <gtest/gtest.h>

#include "Pavimo60/session/tests/ObjModelTestSupport.h"
#include "Pavimo60/session/pvEventSink.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

// Raise calls the connected handler before it returns, and here its own result is empty. Once the
// sink is disabled the event is dropped, so the count of seen events stays at 1.
TEST(pvEventSink, RaisesSynchronouslyUnlessDisabled) {
  auto sink = pvEventSink::Create();
  std::vector<std::pair<int, std::string>> seen;
  auto c = sink->voEvent.Connect([&](voEnumEventTypes& id, std::string& param) {
    seen.emplace_back(id, param);
  });
  EXPECT_FALSE(sink->Disabled());
  EXPECT_TRUE(sink->Raise(voEventNoQuantity, "Widget").IsEmpty());
  ASSERT_EQ(seen.size(), 1u);  // the handler has run when Raise returns
  EXPECT_EQ(seen[0], std::make_pair(int(voEventNoQuantity), std::string("Widget")));
  sink->SetDisabled(true);
  sink->Raise(voEventAmountChange, "");
  EXPECT_EQ(seen.size(), 1u);
}

// Keys match without regard to case, and positions count from 1 in the order of adding, so 0 and 3
// are both out of range for two lists.
TEST(Lists, KeyedByListAndOrdered) {
  auto lists = Lists::Create();
  auto accounts = std::make_shared<objmodeltest::AccountList>();
  auto other = std::make_shared<objmodeltest::AccountList>();
  lists->AddObject(accounts, "Account");
  lists->AddObject(other, "Customer");
  EXPECT_EQ(lists->Count(), 2);
  EXPECT_EQ(lists->Item(Variant("account")), accounts);
  EXPECT_EQ(lists->Item(Variant(2)), other);
  try {
    // "ACCOUNT" collides with "Account" even though another list is offered, and the refused call
    // must leave the count at 2.
    lists->AddObject(other, "ACCOUNT");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kKeyAlreadyExists);
  }
  EXPECT_EQ(lists->Count(), 2);
  EXPECT_THROW(lists->Item(Variant("Vendor")), ComponentError);
  EXPECT_THROW(lists->Item(Variant(3)), ComponentError);
  EXPECT_THROW(lists->Item(Variant(0)), ComponentError);
}

}  // namespace
}  // namespace Pavimo60
