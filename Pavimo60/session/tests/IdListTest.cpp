/*
 * Exercises pvIdList as an ordered collection in which each text is its own key, then checks that
 * the class can be made by name through a class factory. Refusals are compared by error number
 * through RaisedBy, and the count is read afterwards to show that a refused call changed nothing.
 */
#include <gtest/gtest.h>

#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/pvIdList.h"
#include "platform/runtime/ClassFactory.h"

using namespace Pavimo60;
using platform::ComponentError;
using platform::Variant;

namespace {
// Gives the number of the ComponentError that fn raises, or 0 when it raises none; other exception
// types pass through.
platform::ErrNum RaisedBy(auto fn) {
  try {
    fn();
  } catch (const ComponentError& e) {
    return e.Number;
  }
  return 0;
}
}  // namespace

TEST(IdList, OrderedTextsKeyedByThemselves) {
  auto list = pvIdList::Create();
  EXPECT_EQ(list->Count(), 0);
  list->Add("80000001-1234567890");
  list->Add("Checking:Main");
  EXPECT_EQ(list->Item(1), "80000001-1234567890");
  EXPECT_EQ(list->Item("checking:MAIN"), "Checking:Main");  // returned as added

  EXPECT_EQ(RaisedBy([&] { list->Add("CHECKING:main"); }), platform::vb::kKeyAlreadyExists);
  EXPECT_EQ(list->Count(), 2);

  list->Remove(1);
  // Removing position 1 closes the gap, so the former second entry is now first.
  EXPECT_EQ(list->Item(1), "Checking:Main");
  EXPECT_EQ(list->Count(), 1);

  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  // Clear has to drop the keys along with the texts, or this would raise kKeyAlreadyExists.
  list->Add("Checking:Main");  // allowed again after Clear
  EXPECT_EQ(list->Count(), 1);
}

TEST(IdList, MissingEntries) {
  auto list = pvIdList::Create();
  list->Add("A");
  struct Case { Variant index; platform::ErrNum number; } cases[] = {
      {Variant(0), platform::vb::kSubscriptOutOfRange},
      {Variant(2), platform::vb::kSubscriptOutOfRange},
      {Variant("B"), platform::vb::kInvalidProcedureCall},
  };
  for (auto& c : cases) {
    EXPECT_EQ(RaisedBy([&] { list->Item(c.index); }), c.number) << c.index.ToString();
    EXPECT_EQ(RaisedBy([&] { list->Remove(c.index); }), c.number) << c.index.ToString();
  }
  // An empty text is refused as a key with a different error from a duplicate.
  EXPECT_EQ(RaisedBy([&] { list->Add(""); }), platform::vb::kInvalidProcedureCall);
  EXPECT_EQ(list->Count(), 1);
}

TEST(IdList, CreatableByClassName) {
  platform::ClassFactory factory;
  Pavimo60::RegisterClasses(factory);
  // The cast gives null if the factory made an object of another class, so this checks more than
  // registration.
  EXPECT_TRUE(std::dynamic_pointer_cast<pvIdList>(factory.Create("Pavimo60.pvIdList")));
  EXPECT_TRUE(factory.IsRegistered("Pavimo60.LogFile"));
  EXPECT_TRUE(factory.IsRegistered("Pavimo60.pvTimeInterval"));
}
