// The global object before and after a connect, and its conversions that
// never raise.
#include <gtest/gtest.h>

#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/tests/ObjModelTestSupport.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;

// Pins the refusal by number, source and text together, so a change to any of the three shows up.
// Other exception types are not caught here and fail the calling test. FAIL() returns from this
// helper alone, so the caller carries on after it.
void ExpectNotConnected() {
  try {
    PavimoGlobals::Company();
    FAIL() << "Company answered without a session";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNotConnected);
    EXPECT_EQ(e.Source, "Pavimo");
    EXPECT_EQ(e.Description, "QBConnect has not been called, or it failed");
  }
}

TEST(PavimoGlobals, BeforeAndAfterConnect) {
  objmodeltest::OpenCompany();
  ExpectNotConnected();
  // What works without a session.
  auto qb = PavimoGlobals::QBConnection();
  // Compares pointers: asking again must hand out the same connection object, not an equal one.
  EXPECT_EQ(PavimoGlobals::QBConnection(), qb);
  EXPECT_EQ(PavimoGlobals::Create()->QBConnection(), qb);  // every instance agrees
  EXPECT_GT(PavimoGlobals::QBEnumerations()->Count(), 0);
  EXPECT_EQ(PavimoGlobals::qbNullDate(), platform::OleDate());
  EXPECT_NO_THROW(PavimoGlobals::GetDataPath());

  EXPECT_EQ(PavimoGlobals::QBConnect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare), 0);
  auto company = PavimoGlobals::Company();
  ASSERT_TRUE(company);
  EXPECT_EQ(company, qb->Company());
  EXPECT_EQ(company->CompanyName(), "Kelvaro Test Co");

  qb->CloseConnection();
  ExpectNotConnected();
}

// The environment names a file that was never created and the connect passes no file of its own,
// so it has nothing to open.
TEST(PavimoGlobals, AFailedConnectLeavesNoSession) {
  ::setenv("QBSIM_COMPANY", (platform::testing::TestDir() / "missing.qbw").c_str(), 1);
  EXPECT_THROW(PavimoGlobals::QBConnect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare),
               ComponentError);
  ExpectNotConnected();
}

// A refused company query does not fail the connect. Company() then returns an empty pointer
// instead of raising kNotConnected, and the error appears when a collection is asked for.
TEST(PavimoGlobals, ASessionWithoutACompanyHasNoCollections) {
  auto path = objmodeltest::OpenCompany();
  // Request 1 is the host query, 2 the company query.
  QbSim::SetFaultPlan(path, {{2, QbSim::Fault::Kind::Status, 3250, "", 0}});
  PavimoGlobals::QBConnect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare);
  EXPECT_FALSE(PavimoGlobals::Company());
  try {
    PavimoGlobals::Accounts();
    FAIL() << "a collection without a company";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kObjectVariableNotSet);
  }
}

// An unknown value, name or table gives an empty string or 0 instead of an error. Names match
// without regard to case, so "accounts receivable" still gives 2, and the XML form of 2 drops the
// space.
TEST(PavimoGlobals, ConversionsNeverRaise) {
  PavimoGlobals::Create();
  EXPECT_EQ(PavimoGlobals::EStr(2, voeAccountType), "Accounts Receivable");
  EXPECT_EQ(PavimoGlobals::EStr(99999, voeAccountType), "");
  EXPECT_EQ(PavimoGlobals::EStr(2, 57), "");
  EXPECT_EQ(PavimoGlobals::EStr(2, 0), "");
  EXPECT_EQ(PavimoGlobals::eVal("accounts receivable", voeAccountType), 2);
  EXPECT_EQ(PavimoGlobals::eVal("no such type", voeAccountType), 0);
  EXPECT_EQ(PavimoGlobals::eVal("Accounts Receivable", 99), 0);
  EXPECT_EQ(PavimoGlobals::EXMLStr(2, voeAccountType), "AccountsReceivable");
  EXPECT_EQ(PavimoGlobals::EXMLStr(-40000, voeAccountType), "");
}

}  // namespace
}  // namespace Pavimo60
