// The version and edition gates against the thread's session state.
#include <gtest/gtest.h>

#include <functional>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using namespace modQBObjLib;

// All three gate inputs are set on every call, the flags falling back to false, so a second call
// in one test does not inherit a flag from the first.
void Session(double version, bool nonUS = false, bool personal = false) {
  auto& s = SessionState::Current();
  s.SessionQBXMLVersionNumber = platform::Currency::FromDouble(version);
  s.IsNonUSEdition = nonUS;
  s.PersonalDataAccessAllowed = personal;
}

// 0 when the call passes, else the number it raised.
platform::ErrNum Outcome(const std::function<void()>& call) {
  // Errors of other types are left to escape, so the framework reports them instead of their
  // passing for a gate's answer.
  try {
    call();
    return 0;
  } catch (const ComponentError& e) {
    return e.Number;
  }
}

// One row of the gate table: the session to set up, the gate to call and the expected error
// number, 0 meaning that it passes. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct GateCase {
  const char* name;
  double version;
  bool nonUS, personal;
  std::function<void()> call;
  platform::ErrNum expected;
};

class Gates : public ::testing::TestWithParam<GateCase> {};

TEST_P(Gates, PassOrRaise) {
  const auto& c = GetParam();
  // The session has to be set first, because the gate reads it when it is called.
  Session(c.version, c.nonUS, c.personal);
  EXPECT_EQ(Outcome(c.call), c.expected);
}

// The version gate compares the whole number asked for with the session's version: 2.1 passes for
// 2, and 5.0 fails for 6. The personal data flag counts from version 2.0; at 0 and 1.1 the gate
// passes although the flag is false. The non-US gate asks about the edition when given true and
// lets any session through when given false, as the 13.0 US rows show.
INSTANTIATE_TEST_SUITE_P(
    Session, Gates,
    ::testing::Values(
        GateCase{"V20Needs2", 2.0, false, false, [] { RequireQBXMLVersion(2); }, 0},
        GateCase{"V20Needs3", 2.0, false, false, [] { RequireQBXMLVersion(3); }, err::kFeatureNotSupported},
        GateCase{"V21PassesFor2", 2.1, false, false, [] { RequireQBXMLVersion(2); }, 0},
        GateCase{"V50FailsFor6", 5.0, false, false, [] { RequireQBXMLVersion(6); }, err::kFeatureNotSupported},
        GateCase{"NoSessionNeeds2", 0, false, false, [] { RequireQBXMLVersion(2); }, err::kFeatureNotSupported},
        GateCase{"NoSessionPersonalPasses", 0, false, false, [] { RequirePersonalDataAccess(); }, 0},
        GateCase{"V1xPersonalNotConsulted", 1.1, false, false, [] { RequirePersonalDataAccess(); }, 0},
        GateCase{"V20PersonalClosed", 2.0, true, false, [] { RequirePersonalDataAccess(); }, err::kPersonalDataDenied},
        GateCase{"V20PersonalOpen", 2.0, false, true, [] { RequirePersonalDataAccess(); }, 0},
        GateCase{"NoSessionNonUS", 0, false, false, [] { RequireNonUSVersion(true); }, err::kNonUSOnly},
        GateCase{"USNonUS", 13.0, false, false, [] { RequireNonUSVersion(true); }, err::kNonUSOnly},
        GateCase{"CANonUS", 3.0, true, false, [] { RequireNonUSVersion(true); }, 0},
        GateCase{"USNoCheck", 13.0, false, false, [] { RequireNonUSVersion(false); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Sources are compared exactly, including the small first letter in the non-US gate's "pavimo". A
// gate that fails to raise reaches FAIL, which leaves the whole test, so the gates after it are
// not tried.
TEST(VersionGates, RaisedErrorsCarryTheirSourceAndText) {
  Session(1.0);
  try {
    RequireQBXMLVersion(2);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Source, "Pavimo");
    EXPECT_EQ(e.Description, "The version of QuickBooks you are running does not support this feature.");
  }
  Session(2.0);
  try {
    RequirePersonalDataAccess();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Source, "Pavimo, S_MSG_ACCESS_DENIED");
  }
  try {
    RequireNonUSVersion(true);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Source, "pavimo");
    EXPECT_EQ(e.Description, "This property is only supported for non-US versions of QuickBooks.");
  }
}

// A new object passes at 1.1 although version 2 is asked for, and it stays new. Clean and dirty
// ones must meet the version first: a refusal leaves the state untouched, and a pass at 2.0 turns
// clean into dirty.
TEST(VersionGates, MarkDirtyIfVersionByState) {
  Session(1.1);
  voEnumObjectState state = voObjectStateNew;
  EXPECT_EQ(Outcome([&] { MarkDirtyIfVersion(2, state); }), 0);
  EXPECT_EQ(state, voObjectStateNew);
  state = voObjectStateClean;
  EXPECT_EQ(Outcome([&] { MarkDirtyIfVersion(2, state); }), err::kFeatureNotSupported);
  EXPECT_EQ(state, voObjectStateClean);
  state = voObjectStateDirty;
  EXPECT_EQ(Outcome([&] { MarkDirtyIfVersion(2, state); }), err::kFeatureNotSupported);
  Session(2.0);
  state = voObjectStateClean;
  EXPECT_EQ(Outcome([&] { MarkDirtyIfVersion(2, state); }), 0);
  EXPECT_EQ(state, voObjectStateDirty);
}

// Both calls append to one builder, so the result shows that the element name is chosen anew at
// each call: AmountIncludesVAT at 5.5, IsTaxIncluded at 6.0. The flag is written as 1 or 0.
TEST(VersionGates, TaxIncludedElementByVersion) {
  Session(5.5);
  auto b = xmlBldr::Create();
  WriteTaxIncluded(*b, true);
  Session(6.0);
  WriteTaxIncluded(*b, false);
  EXPECT_EQ(b->GetXML().ToString(), "<AmountIncludesVAT>1</AmountIncludesVAT><IsTaxIncluded>0</IsTaxIncluded>");
}

// The accepted types are a set with gaps, not a range: 32, 35 and 43 lie between accepted numbers
// and are refused.
TEST(VersionGates, TransactionObjectTypes) {
  for (int t : {22, 23, 27, 29, 33, 34, 36, 38, 39, 40, 41, 42, 44, 48, 50, 51, 52})
    EXPECT_TRUE(IsTxnObjectType(t)) << t;
  for (int t : {0, 1, 14, 32, 35, 43, 59, 69, 71, 1000}) EXPECT_FALSE(IsTxnObjectType(t)) << t;
}

}  // namespace
}  // namespace Pavimo60
