/*
 * Pins the error numbers and texts that callers compare with, then what raising does, then how the
 * error list stores and finds its entries. The table tests compare constants directly. The list
 * tests fill a pvErrors of their own, with and without keys, and read it back by position or by
 * key, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"

using namespace Pavimo60;
using namespace Pavimo60::modQBObjLib;
using platform::ComponentError;
using platform::Variant;

TEST(ErrorTable, SpotChecks) {
  // Offsets on the component base read back as the negative numbers callers compare with.
  EXPECT_EQ(err::kQuickBooksNotInstalled, -2147221504);
  // The value is 1000 above the one before it: -2147221504 + 1000 = -2147220504.
  EXPECT_EQ(err::kNotConnected, -2147220504);
  EXPECT_EQ(err::kNameNull, -2147220492);
  EXPECT_EQ(err::kNonUSOnly, platform::kComponentErrorBase + 1032);
  EXPECT_EQ(err::kXmlParserMissing, platform::kComponentErrorBase + 1999);
  EXPECT_EQ(err::kNotATerm, platform::kComponentErrorBase + 10000);
  // This number is a small positive one with no component base added, unlike its neighbours.
  EXPECT_EQ(err::kRegistryKey, 1001);
  // The published enumeration agrees with the table.
  EXPECT_EQ(qErrorValidateFailed, err::kValidateFailed);
  EXPECT_EQ(qErrorBadAccount, err::kBadAccount);
  EXPECT_EQ(qErrorNeedCustomer, err::kNeedCustomer);
  EXPECT_EQ(qErrorNeedVendor, err::kNeedVendor);
  EXPECT_EQ(qErrorAccountRequired, err::kAccountRequired);
  EXPECT_EQ(err::kSalesRepEntityNotFound, platform::HResult(0x8004089Cu));
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
  // addresses.
  EXPECT_STREQ(msg::kNotConnected, "QBConnect has not been called, or it failed");
  EXPECT_STREQ(msg::kValidateFailed,
               "Indicated object failed validation.  Check object's errors for details.");
  EXPECT_STREQ(msg::kInvalidCharacter, "This field cantains an invalid character.");
  EXPECT_STREQ(src::kDisplayQBForm, "pavimo:QBConnection:DisplayQBForm");
}

TEST(ErrorRaising, RaiseObjectErrorNamesTheObject) {
  try {
    // The caller gives only an object name and a text: the number comes out as kInternal and the
    // name gets the prefix "Pavimo: ".
    RaiseObjectError("Invoice", msg::kUnknownObjectState);
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: Invoice");
    EXPECT_EQ(e.Description, "Unknown Object State");
    return;
  }
  // Reached only when nothing was raised, because the handler returns after its checks. An
  // exception of another type leaves the test body and is reported by gtest as a failure.
  FAIL() << "RaiseObjectError returned";
}

TEST(ErrorRaising, UnknownFieldIsIgnored) {
  EXPECT_NO_THROW(ReportUnknownField("Customer", "Unknown Field: NewElement"));
}

TEST(ErrorList, AddKeepsDuplicatesUnkeyed) {
  auto errors = pvErrors::Create();
  EXPECT_EQ(errors->Count(), 0);
  // Add takes no key, so the entry's key stays empty and the same error can be listed twice
  // without a clash.
  auto e = errors->Add(err::kNameNull, "Name", msg::kNameNull);
  EXPECT_EQ(e->Key(), "");
  EXPECT_EQ(e->CollectionKey(), "");
  EXPECT_EQ(e->Number(), -2147220492);
  EXPECT_EQ(e->Field(), "Name");
  EXPECT_EQ(e->Description(), "Name cannot be null");
  errors->Add(err::kNameNull, "Name", msg::kNameNull);
  EXPECT_EQ(errors->Count(), 2);
  // Compares pointers: the list must hand back the very object Add returned, not a copy.
  EXPECT_EQ(errors->Item(1), e);
  EXPECT_EQ(errors->Item(Variant(2))->Field(), "Name");

  errors->Clear();
  EXPECT_EQ(errors->Count(), 0);
  EXPECT_THROW(errors->Item(1), ComponentError);
}

TEST(ErrorList, KeyedEntriesAndTheirErrors) {
  auto errors = pvErrors::Create();
  auto first = pvError::Create();
  first->SetKey("0");
  first->SetNumber(3100);  // a QuickBooks status stays as QuickBooks gave it
  first->SetDescription("name in use");
  EXPECT_EQ(errors->AddObject(first), 1);
  // The text "0" finds the entry by key, while the number 0 further down is a position and fails.
  EXPECT_EQ(errors->Item("0"), first);
  EXPECT_EQ(errors->Item("0")->Number(), 3100);

  auto second = pvError::Create();
  second->SetKey("0");
  try {
    errors->AddObject(second);
    // FAIL records the failure and returns from the test, so the handler below cannot swallow it.
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kKeyAlreadyExists);
  }
  // The refused duplicate must leave the list as it was.
  EXPECT_EQ(errors->Count(), 1);

  // With one entry held, 1 is the sole valid position, so 0 and 2 test both sides of the range.
  struct Case { Variant index; platform::ErrNum number; } bad[] = {
      {Variant(0), platform::vb::kSubscriptOutOfRange},
      {Variant(2), platform::vb::kSubscriptOutOfRange},
      {Variant("1"), platform::vb::kInvalidProcedureCall},  // a text is a key, not a position
  };
  for (auto& c : bad) {
    try {
      errors->Item(c.index);
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << c.index.ToString();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, c.number) << c.index.ToString();
    }
    EXPECT_THROW(errors->Remove(c.index), ComponentError);
  }
  // Three failed Remove calls have been made by now, and none may have taken the entry out.
  EXPECT_EQ(errors->Count(), 1);
  errors->Remove("0");
  EXPECT_EQ(errors->Count(), 0);
}
