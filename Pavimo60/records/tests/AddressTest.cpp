// Address: what it writes by edition, version and owner; its length checks;
// reading, the state rule, the version gates and copying.
#include <gtest/gtest.h>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;

enum class Edition { US, CA, UK, AU };

// Changes the shared session state, which stays as set after the call, so each test chooses its
// session before it relies on one. CA sets IsNonUSEdition alone, while UK and AU set it together
// with their own flag.
void Session(double version, Edition ed = Edition::US) {
  auto& s = SessionState::Current();
  s.SessionQBXMLVersionNumber = platform::Currency::FromDouble(version);
  s.IsNonUSEdition = ed != Edition::US;
  s.IsUKEdition = ed == Edition::UK;
  s.IsAustralianEdition = ed == Edition::AU;
}

// Switches the session to 13.0 US before the lets, because SetLine5 raises in a session as old as
// 1.1. This replaces the caller's session, so a test that needs another one calls Session again
// afterwards. Line3 is set empty so that the write cases show an empty line keeping its element.
std::shared_ptr<Address> Filled() {
  Session(13.0);
  auto a = Address::Create();
  a->SetLine1("1 Main St");
  a->SetLine2("Suite 2");
  a->SetLine3("");
  a->SetLine4("c/o Ann");
  a->SetLine5("Back");
  a->SetNote("Ring twice");
  a->SetCity("Springfield");
  a->SetState("ON");
  a->SetPostalCode("K1A");
  a->SetCountry("Canada");
  return a;
}

// addr5 only asks for Addr5; version and owner can still rule it out. gtest takes name as the
// test's suffix, so it must be unique and hold only letters, digits or underscores.
struct WriteCase {
  const char* name;
  double version;
  Edition edition;
  std::int32_t ownerType;
  bool addr5;
  const char* expected;
};

class Writes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writes, ElementsByEditionVersionAndOwner) {
  const auto& c = GetParam();
  auto a = Filled();
  a->SetOwnerType(c.ownerType);
  Session(c.version, c.edition);
  auto b = xmlBldr::Create();
  a->WriteXml(*b, c.addr5);
  EXPECT_EQ(b->GetXML().ToString(), c.expected);
}

// Adjacent string literals join at compile time, so the argument of TAIL must itself be a literal
// to land in both tags.
#define COMMON_HEAD "<Addr1>1 Main St</Addr1><Addr2>Suite 2</Addr2>"
#define LINES34 "<Addr3></Addr3><Addr4>c/o Ann</Addr4>"
#define TAIL(state) "<City>Springfield</City><" state ">ON</" state "><PostalCode>K1A</PostalCode>"

// No case expects the Note that Filled sets. The two Addr5 cases differ in their version alone: at
// 6.0 the element is written, at 5.0 it is not. The employee case asks for it at 13.0 and still
// gets no Addr3, Addr4, Addr5 or Country.
INSTANTIATE_TEST_SUITE_P(
    Address, Writes,
    ::testing::Values(
        WriteCase{"US", 6.0, Edition::US, 0, false, COMMON_HEAD LINES34 TAIL("State") "<Country>Canada</Country>"},
        WriteCase{"CanadaProvince", 3.0, Edition::CA, 0, false,
                  COMMON_HEAD LINES34 TAIL("Province") "<Country>Canada</Country>"},
        WriteCase{"UKCounty", 2.0, Edition::UK, 0, false, COMMON_HEAD LINES34 TAIL("County") "<Country>Canada</Country>"},
        WriteCase{"AUCounty", 2.0, Edition::AU, 0, false, COMMON_HEAD LINES34 TAIL("County") "<Country>Canada</Country>"},
        WriteCase{"Addr5From60", 6.0, Edition::US, 0, true,
                  COMMON_HEAD LINES34 "<Addr5>Back</Addr5>" TAIL("State") "<Country>Canada</Country>"},
        WriteCase{"Addr5NotBefore60", 5.0, Edition::US, 0, true,
                  COMMON_HEAD LINES34 TAIL("State") "<Country>Canada</Country>"},
        WriteCase{"EmployeeShortForm", 13.0, Edition::US, voObjectTypeEmployee, true, COMMON_HEAD TAIL("State")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Address, AnEmptyAddressWritesEveryElementEmpty) {
  Session(6.0);
  auto b = xmlBldr::Create();
  Address::Create()->WriteXml(*b, false);
  EXPECT_EQ(b->GetXML().ToString(),
            "<Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><City></City><State></State>"
            "<PostalCode></PostalCode><Country></Country>");
}

// Lengths are tested at their edges: Line1 passes with 41 characters and fails with 42. Line2 goes
// in with 42 and passes, since its leading line feed is gone and 41 remain. Line5 and the Note
// pass with 300.
TEST(Address, ValidateCountsCharactersAndDropsALeadingLineFeed) {
  Session(6.0);
  auto a = Address::Create();
  a->SetLine1(std::string(41, 'a'));
  a->SetLine2("\n" + std::string(41, 'b'));
  std::string city;
  for (int i = 0; i < 31; ++i) city += "\xC3\xA9";  // é: 31 characters, 62 bytes
  a->SetCity(city);
  a->SetLine5(std::string(300, 'x'));
  a->SetNote(std::string(300, 'x'));
  EXPECT_TRUE(a->Validate());
  EXPECT_EQ(a->Line2(), std::string(41, 'b'));
  EXPECT_EQ(a->ObjectState(), voObjectStateNew);

  a->SetLine1(std::string(42, 'a'));
  a->SetPostalCode(std::string(14, '1'));
  EXPECT_FALSE(a->Validate());
  // Only the two new faults are listed, in the order Line1, Postal Code; Item counts from 1.
  ASSERT_EQ(a->Errors()->Count(), 2);
  EXPECT_EQ(a->Errors()->Item(std::size_t(1))->Field(), "Line1");
  EXPECT_EQ(a->Errors()->Item(std::size_t(1))->Number(), err::kAddressLength);
  EXPECT_EQ(a->Errors()->Item(std::size_t(2))->Field(), "Postal Code");
}

// The 60 characters of Addr1 exceed the limit of 41, yet the address is valid while Clean. Setting
// the short city "Hull" makes it Dirty, and the long line then fails. Province fills State even in
// a US session, and the unknown Future element does no harm.
TEST(Address, ReadingLeavesItCleanAndValidUntilALet) {
  Session(6.0);
  pugi::xml_document d;
  platform::xml::Parse(d,
                       "<BillAddress><Addr1>" + std::string(60, 'a') +
                           "</Addr1><City>Ottawa</City><Province>ON</Province><Future>x</Future>"
                           "<Note>n</Note></BillAddress>");
  auto a = Address::Create();
  a->SetCountry("Canada");
  a->FromDom(d.first_child());
  EXPECT_EQ(a->State(), "ON");
  EXPECT_EQ(a->Country(), "Canada");  // no child: kept
  EXPECT_EQ(a->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(a->Validate());
  a->SetCity("Hull");
  EXPECT_EQ(a->ObjectState(), voObjectStateDirty);
  EXPECT_FALSE(a->Validate());
}

TEST(Address, IsEmptyIgnoresTheNote) {
  Session(6.0);
  auto a = Address::Create();
  a->SetNote("only a note");
  EXPECT_TRUE(a->IsEmpty());
  a->SetCountry("US");
  EXPECT_FALSE(a->IsEmpty());
}

TEST(Address, OlderSessionsGateLinesAndCopy) {
  auto from = Filled();
  Session(1.1);
  EXPECT_THROW(from->Line4(), ComponentError);
  EXPECT_THROW(from->SetLine5("x"), ComponentError);
  auto to = Address::Create();
  // Starts Clean so that the Dirty state below can only come from the copy.
  to->SetObjectState(voObjectStateClean);
  from->CopyAddress(*to);  // leaves out exactly what this session cannot take
  EXPECT_EQ(to->Line1(), "1 Main St");
  EXPECT_EQ(to->Country(), "Canada");
  EXPECT_EQ(to->ObjectState(), voObjectStateDirty);
  // Back to 13.0 before the lines are looked at, because Line4 raises at 1.1.
  Session(13.0);
  EXPECT_EQ(to->Line4(), "");
  EXPECT_EQ(to->Line5(), "");
}

// CopyErrorsTo finds the 35-character city without a call to Validate here. The label goes into
// the Description alone; Number and Field stay as they are.
TEST(Address, CopyErrorsToPrefixesTheOwnersLabel) {
  Session(6.0);
  auto a = Address::Create();
  a->SetCity(std::string(35, 'c'));
  auto owner = pvErrors::Create();
  a->CopyErrorsTo("Ship To", *owner);
  ASSERT_EQ(owner->Count(), 1);
  auto e = owner->Item(std::size_t(1));
  EXPECT_EQ(e->Number(), err::kAddressLength);
  EXPECT_EQ(e->Field(), "City");
  EXPECT_EQ(e->Description(), "Ship To Address city cannot exceed 31 characters.");
}

}  // namespace
}  // namespace Pavimo60
