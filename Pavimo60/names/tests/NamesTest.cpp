// Vendors, employees and other names on the record engine: the versioned
// setter rule, the bodies by edition and version, and the collections
// against the simulated QuickBooks (balance filter, pending keys, one commit
// answered member by member, open bills, address-only changes).
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/names/tests/NamesTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::Variant;
using namestest::AddBody;
using namestest::ModBody;
using namestest::SetVersion;

// Checks the setters, XML bodies and collections of vendors, employees and other names. The plain
// tests compare errors, states and body texts while they switch the session version and edition
// flags, which the whole process shares and which they put back at the end. The fixture tests
// import a small company, connect, change members, commit, and often read the result back through
// a fresh collection, so that values still held in memory can't pass for saved ones. Nodes
// returned by the parsing helper point into the caller's document, which must outlive them.
pugi::xml_node Parse(pugi::xml_document& d, const std::string& text) {
  d.load_string(text.c_str());
  return d.document_element();
}


// One table of the rule: session version x state x the setter's minimum.
TEST(NameSetterRule, VersionStateAndMinimum) {
  EnsureLibraryStarted();
  struct Case {
    int version;
    bool clean;
    const char* setter;  // which field is set
    ErrNum raised;       // 0: stored
    voEnumObjectState after;
  };
  // The number in brackets is the setter's minimum version, written as a label; the code picks the
  // setter by the start of the text. Notes at version 2 is refused on a held vendor and stored on
  // a New one. A minimum of 99 is beyond even version 13, so an opening balance can be set while
  // the vendor is New and not later. Mobile is stricter: at 2 it is refused on a New employee too,
  // with a different error.
  const Case cases[] = {
      {2, true, "Notes(3.0)", err::kFieldCannotBeModified, voObjectStateClean},
      {2, false, "Notes(3.0)", 0, voObjectStateNew},
      {3, true, "Notes(3.0)", 0, voObjectStateDirty},
      {2, true, "CompanyName(1.0)", 0, voObjectStateDirty},
      {13, true, "OpeningBalance(99)", err::kFieldCannotBeModified, voObjectStateClean},
      {2, false, "OpeningBalance(99)", 0, voObjectStateNew},
      {2, true, "BirthDate(2.0)", 0, voObjectStateDirty},
      {2, false, "Mobile(needs 3.0)", err::kFeatureNotSupported, voObjectStateNew},
      {3, true, "Mobile(needs 3.0)", 0, voObjectStateDirty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " at " + std::to_string(c.version) + (c.clean ? " Clean" : " New"));
    SetVersion(c.version);
    auto v = Vendor::Create();
    auto e = Employee::Create();
    // Both objects are made for each row, and this reference picks the one whose state is checked.
    // The choice must match the setter called below: a new employee field has to be named here
    // too, or the test would look at the untouched vendor.
    Record& r = std::string(c.setter).rfind("BirthDate", 0) == 0 || std::string(c.setter).rfind("Mobile", 0) == 0
                    ? static_cast<Record&>(*e)
                    : static_cast<Record&>(*v);
    if (c.clean) r.SetObjectState(voObjectStateClean);
    auto set = [&] {
      std::string s = c.setter;
      if (s.rfind("Notes", 0) == 0) v->SetNotes(Variant("n"));
      else if (s.rfind("CompanyName", 0) == 0) v->SetCompanyName(Variant("Acme"));
      else if (s.rfind("OpeningBalance", 0) == 0) v->SetOpeningBalance(Variant(Currency::FromInt(5)));
      else if (s.rfind("BirthDate", 0) == 0) e->SetBirthDate(Variant(platform::OleDate(40000)));
      else e->SetMobile(Variant("555"));
    };
    EXPECT_EQ(namestest::Raised(set), c.raised);
    EXPECT_EQ(r.ObjectState(), c.after);
  }
  // The value is not compared: the same value still marks a held vendor.
  SetVersion(13);
  auto v = Vendor::Create();
  v->SetObjectState(voObjectStateClean);
  // Storing the name the vendor already has is enough to make it Dirty. This differs from
  // AltContact on a customer, where the same value leaves the record Clean, so the two can't be
  // treated alike.
  v->SetCompanyName(Variant(v->CompanyName()));
  EXPECT_EQ(v->ObjectState(), voObjectStateDirty);
  SetVersion(0);
}

TEST(EmployeeBodies, IdentityElementByEdition) {
  EnsureLibraryStarted();
  struct Case {
    bool nonUS, uk, au;
    const char* element;  // none: not sent
  };
  // One property goes out under a different element in each edition. The UK and Australian rows
  // set the non-US flag as well, so the body has to look at the narrower flags before it falls
  // back to SIN. In the Australian row the number must not appear under any name.
  const Case cases[] = {{false, false, false, "<SSN>123-45-6789</SSN>"},
                        {true, false, false, "<SIN>123-45-6789</SIN>"},
                        {true, true, false, "<NiNumber>123-45-6789</NiNumber>"},
                        {true, false, true, nullptr}};
  auto& s = SessionState::Current();
  SetVersion(3);
  for (const auto& c : cases) {
    s.IsNonUSEdition = c.nonUS;
    s.IsUKEdition = c.uk;
    s.IsAustralianEdition = c.au;
    auto e = Employee::Create();
    e->SetName("Pat");
    e->SetSSN("123-45-6789");
    std::string body = AddBody(*e);
    if (c.element) {
      EXPECT_NE(body.find(c.element), std::string::npos) << body;
    } else {
      EXPECT_EQ(body.find("123-45-6789"), std::string::npos) << body;
    }
    // Never in a Mod.
    e->SetObjectState(voObjectStateDirty);
    EXPECT_EQ(ModBody(*e).find("123-45-6789"), std::string::npos);
  }
  s.IsNonUSEdition = s.IsUKEdition = s.IsAustralianEdition = false;
  SetVersion(0);
}

// Two earnings lines name the same wage item, one with an amount and one with a percentage, so a
// lookup by name can't reach both. The address has no third line and the sick hours carry an
// accrual period; the checks below rely on these details.
constexpr const char* kEmployeeRet =
    "<EmployeeRet><ListID>E1</ListID><EditSequence>7</EditSequence><Name>Pat Lee</Name><IsActive>true</IsActive>"
    "<FirstName>Pat</FirstName><LastName>Lee</LastName><SSN>123-45-6789</SSN>"
    "<EmployeeAddress><Addr1>1 Main</Addr1><City>Springfield</City></EmployeeAddress>"
    "<EmployeePayrollInfo><PayPeriod>Biweekly</PayPeriod>"
    "<Earnings><PayrollItemWageRef><ListID>W1</ListID><FullName>Regular Pay</FullName></PayrollItemWageRef>"
    "<Rate>20.00</Rate></Earnings>"
    "<Earnings><PayrollItemWageRef><ListID>W1</ListID><FullName>Regular Pay</FullName></PayrollItemWageRef>"
    "<RatePercent>12.5%</RatePercent></Earnings>"
    "<SickHours><HoursAvailable>PT8H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck</AccrualPeriod>"
    "<IsResettingHoursEachNewYear>true</IsResettingHoursEachNewYear></SickHours>"
    "</EmployeePayrollInfo></EmployeeRet>";

TEST(EmployeeBodies, PayrollReadTwiceAndWrittenByVersion) {
  EnsureLibraryStarted();
  pugi::xml_document d;
  auto ret = Parse(d, kEmployeeRet);
  auto e = Employee::Create();
  e->LoadFromDom(ret);
  // Loading must replace the payroll lines rather than append to them: a list that was not emptied
  // first would hold four lines here instead of two.
  e->LoadFromDom(ret);
  // Read twice, one set; two lines of one wage item both kept, the second
  // reached by its position only.
  auto& earnings = e->EarningsTypes();
  ASSERT_EQ(earnings.Count(), 2u);
  // The name is matched without regard to case and gives the first of the two lines, the one with
  // 20.00.
  EXPECT_EQ(earnings.Item(Variant("regular pay"))->Rate(), Currency::FromInt(20));
  EXPECT_TRUE(earnings.Item(Variant(2))->RateIsPercent());
  // Currency counts in ten-thousandths, so 12.5% is held as 12.5 x 10000 = 125000, with the flag
  // above telling that it is a percentage. The Mod body writes the same value as 12.50, without
  // the sign.
  EXPECT_EQ(earnings.Item(Variant(2))->Rate(), Currency::FromRaw(125000));
  EXPECT_EQ(e->ObjectState(), voObjectStateClean);
  // EveryPaycheck is read as 2, and setting 2 on the new employee further down writes
  // EveryPaycheck again.
  EXPECT_EQ(e->SickTime().AccrualPeriod(), 2);
  EXPECT_EQ(e->IdentityNumber(), "123-45-6789");

  SetVersion(2);
  // The load left the employee Clean, so the state is forced to Dirty before the Mod bodies are
  // written.
  e->SetObjectState(voObjectStateDirty);
  std::string v2 = ModBody(*e);
  EXPECT_NE(v2.find("<EmployeePayrollInfoMod><PayPeriod>Biweekly</PayPeriod><Earnings>"), std::string::npos) << v2;
  EXPECT_NE(v2.find("<RatePercent>12.50</RatePercent>"), std::string::npos);
  EXPECT_NE(v2.find("<IsUsingTimeDataToCreatePaychecks>false</IsUsingTimeDataToCreatePaychecks>"), std::string::npos);
  // The element below 3.0 begins with IsUsing, so it doesn't contain the text searched for here.
  // The two forms exclude each other: at version 3 the same employee gets the newer element with
  // the word NotSet in place of false.
  EXPECT_EQ(v2.find("UseTimeDataToCreatePaychecks>"), std::string::npos);
  // The accrual read from QuickBooks is not sent back.
  EXPECT_EQ(v2.find("SickHours"), std::string::npos);
  EXPECT_EQ(v2.find("Addr3"), std::string::npos);
  // The employee is left as it is and just the session version changes, which shows that the form
  // of the body is decided when it is written and not when the record is loaded.
  SetVersion(3);
  std::string v3 = ModBody(*e);
  EXPECT_NE(v3.find("<UseTimeDataToCreatePaychecks>NotSet</UseTimeDataToCreatePaychecks>"), std::string::npos);
  EXPECT_EQ(v3.find("IsUsingTimeData"), std::string::npos);

  // A new employee: no Name from 3.0, an accrual with a period goes out whole.
  auto n = Employee::Create();
  n->SetName("New Hire");
  // Setting the period is enough to send the vacation accrual: the three durations go out as zero
  // hours and the yearly reset as 0, not as a word. The sick hours read above had a period too and
  // were held back, so what counts is that the accrual was set here.
  n->VacationTime().SetAccraulPeriod(2);
  std::string add = AddBody(*n);
  EXPECT_EQ(add.find("<Name>"), std::string::npos);
  EXPECT_EQ(add.find("EmployeeAddress"), std::string::npos) << "an empty address is not sent";
  EXPECT_NE(add.find("<VacationHours><HoursAvailable>PT0H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck"
                     "</AccrualPeriod><HoursAccrued>PT0H0M0S</HoursAccrued><MaximumHours>PT0H0M0S</MaximumHours>"
                     "<IsResettingHoursEachNewYear>0</IsResettingHoursEachNewYear></VacationHours>"),
            std::string::npos)
      << add;
  SetVersion(0);
}

// ---------------------------------------------------------------- against the simulator

class NamesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The balances 50, 150 and 300 lie on both sides of the 100 used by the filter tests, and the
    // vendor with 300 is inactive, so the filter and the status can be told apart. Bolt Co has the
    // one open bill, and the other name is inactive too.
    Import("VendorQueryRs",
           "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name><IsActive>true</IsActive>"
           "<Balance>50.00</Balance></VendorRet>"
           "<VendorRet><ListID>V2</ListID><EditSequence>1</EditSequence><Name>Bolt Co</Name><IsActive>true</IsActive>"
           "<Balance>150.00</Balance></VendorRet>"
           "<VendorRet><ListID>V3</ListID><EditSequence>1</EditSequence><Name>Crane Ltd</Name>"
           "<IsActive>false</IsActive><Balance>300.00</Balance></VendorRet>");
    Import("BillQueryRs",
           "<BillRet><TxnID>B1</TxnID><TxnNumber>1</TxnNumber><VendorRef><ListID>V2</ListID><FullName>Bolt Co"
           "</FullName></VendorRef><APAccountRef><FullName>Accounts Payable</FullName></APAccountRef>"
           "<TxnDate>2023-11-01</TxnDate><DueDate>2023-12-01</DueDate><RefNumber>INV-9</RefNumber>"
           "<AmountDue>150.00</AmountDue><IsPaid>false</IsPaid></BillRet>");
    Import("OtherNameQueryRs",
           "<OtherNameRet><ListID>O1</ListID><EditSequence>1</EditSequence><Name>Owner</Name>"
           "<IsActive>false</IsActive><OtherNameAddress><City>Old Town</City></OtherNameAddress></OtherNameRet>");
    // Two field definitions are imported, of which Rating belongs to vendors and Region to
    // customers. The vendor collection must list Rating alone.
    Import("DataExtDefQueryRs",
           "<DataExtDefRet><ListID>DEF-0-Rating</ListID><OwnerID>0</OwnerID><DataExtName>Rating</DataExtName>"
           "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Vendor</AssignToObject></DataExtDefRet>"
           "<DataExtDefRet><ListID>DEF-0-Region</ListID><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
           "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefRet>");
    Connect();
  }
};

TEST_F(NamesTest, ACleanMemberSavesItsChangedCustomFieldsAtCommit) {
  auto vendors = company_->Vendors();
  EXPECT_EQ(vendors->CustomFieldNames(), std::vector<std::string>{"Rating"});
  ASSERT_EQ(vendors->GetAll(), 3);
  auto acme = vendors->VendorAt(Variant("Acme"));
  // Changing a custom field does not touch the state of the vendor. Commit must therefore look at
  // the custom fields of Clean members too; if it went by the state alone, Gold would be lost
  // without an error.
  acme->CustomFieldValues()->Value(Variant("Rating"))->SetValue(Variant("Gold"));
  EXPECT_EQ(acme->ObjectState(), voObjectStateClean);
  EXPECT_EQ(vendors->Commit(), 0);
  auto readBack = Vendors::Create();
  // The switch has to be set before the query, because the custom fields come with the answer only
  // when they are asked for.
  readBack->SetIncludeDataExtensions(true);
  auto found = std::dynamic_pointer_cast<Vendor>(readBack->GetByFullName("Acme", {}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->CustomFieldValues()->Value(Variant("Rating"))->Value().ToString(), "Gold");
}

TEST_F(NamesTest, BalanceFilterAndQueriesByIds) {
  auto vendors = company_->Vendors();
  EXPECT_EQ(vendors->GetAll(), 3);
  // Above 100 are Bolt Co with 150 and Crane Ltd with 300, which makes 2, since GetAll includes
  // inactive vendors. GetActive with the same filter drops Crane and gives 1.
  EXPECT_EQ(vendors->GetAll(0, qbGreaterThan, Currency::FromInt(100)), 2);
  EXPECT_NE(vendors->Builder().RequestText().find(
                "<TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100.00</Amount></TotalBalanceFilter>"),
            std::string::npos);
  EXPECT_EQ(vendors->GetActive(0, qbGreaterThan, Currency::FromInt(100)), 1);
  // This call returns a status, where 0 means success, while GetAll returns the number of records.
  // The two vendors found are counted separately.
  EXPECT_EQ(vendors->GetByListIDs({"V1", "V3"}), 0);
  EXPECT_EQ(vendors->Count(), 2);
  try {
    vendors->GetByListIDs({});
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kEmptyArray);
  }
  // The empty list was refused before the collection was cleared, so the vendors of the last query
  // are still there.
  EXPECT_EQ(vendors->Count(), 2);
  // By name, with the loader's named arguments.
  auto byName = std::static_pointer_cast<platform::Dispatchable>(Vendors::Create());
  byName->Invoke("IncludeDataExtensions", platform::DispatchArgs({Variant(true)}));
  // The named arguments reach the same filter as the typed call: below 100 there is just Acme with
  // 50. The first parameter, the maximum, is left out.
  EXPECT_EQ(byName->Invoke("GetAll", platform::DispatchArgs({}, {{"BalanceFilter", Variant(std::int32_t(qbLessThan))},
                                                                 {"Balance", Variant(Currency::FromInt(100))}}))
                .ToLong(),
            1);
  EXPECT_TRUE(byName->Invoke("IncludeDataExtensions", {}).ToBool());
  // Without a session the global getters refuse.
  qb_->CloseConnection();
  try {
    PavimoGlobals::Vendors();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNotConnected);
  }
}

TEST_F(NamesTest, OneCommitAnswersEveryMemberInPlace) {
  auto vendors = company_->Vendors();
  ASSERT_EQ(vendors->GetAll(), 3);
  auto first = vendors->Add("Zed Supplies");
  auto second = vendors->Add("Zed Supplies");
  // Both vendors have the same name and can stand side by side because each gets a pending key of
  // its own. Until the commit a New vendor must be reached through that key, as the removal below
  // does.
  EXPECT_NE(first->CollectionKey(), second->CollectionKey());
  EXPECT_EQ(first->CollectionKey().rfind("Pending", 0), 0u);
  vendors->Remove(Variant(second->CollectionKey()));
  // New, Dirty, New: the last one's name is held already (3100).
  auto acme = vendors->VendorAt(Variant("Acme"));
  acme->SetPhone(Variant("555-0100"));
  auto taken = vendors->Add("Bolt Co");
  // The key is copied before the commit, so that the entry in the collection's error list can be
  // matched with the member it speaks of.
  const std::string takenKey = taken->CollectionKey();
  try {
    vendors->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  // Every member where it stood; the accepted New one under its name.
  EXPECT_EQ(vendors->Count(), 5);
  EXPECT_EQ(vendors->Member(Variant(4)).get(), first.get());
  EXPECT_EQ(vendors->Member(Variant(5)).get(), taken.get());
  EXPECT_EQ(first->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(first->ListID().empty());
  EXPECT_EQ(vendors->VendorAt(Variant("Zed Supplies")).get(), first.get());
  EXPECT_EQ(acme->ObjectState(), voObjectStateClean);
  EXPECT_EQ(acme->Phone(), "555-0100");
  EXPECT_EQ(taken->ObjectState(), voObjectStateNew);
  EXPECT_EQ(taken->Errors()->Item(std::size_t(1))->Number(), err::kNameExists);
  // Errors are kept on two levels: the member has the reason, a name already in use, while the
  // collection has one general entry whose field is the pending key of the member that failed.
  ASSERT_EQ(vendors->Errors()->Count(), 1);
  EXPECT_EQ(vendors->Errors()->Item(std::size_t(1))->Number(), err::kCommitFailed);
  EXPECT_EQ(vendors->Errors()->Item(std::size_t(1))->Field(), takenKey);
}

TEST_F(NamesTest, OpenBillsAndARefusedQuery) {
  auto vendors = company_->Vendors();
  ASSERT_EQ(vendors->GetAll(), 3);
  auto bolt = vendors->VendorAt(Variant("Bolt Co"));
  EXPECT_FALSE(bolt->HaveOpenBillsAndCredits());
  try {
    // Reading the bills before they were fetched raises an error instead of giving an empty list,
    // so a caller can't take bills not yet asked for as none owed.
    bolt->OpenBills();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCallGetBillsAndCredits);
  }
  EXPECT_EQ(bolt->GetBillsAndCredits(), 0);
  ASSERT_EQ(bolt->OpenBills()->Count(), 1u);
  auto bill = bolt->OpenBills()->Item(Variant("B1"));
  EXPECT_EQ(bill->AmountDue(), Currency::FromInt(150));
  EXPECT_EQ(bill->APAccount(), "Accounts Payable");
  EXPECT_EQ(bolt->OpenCredits()->Count(), 0u);
  EXPECT_EQ(vendors->VendorAt(Variant("Acme"))->GetBillsAndCredits("Accounts Payable"), 0);
  // A refused query is no empty list of bills.
  StatusAtNextRequest(3250, "This feature is not enabled");
  // The status comes back as the return value and is recorded on the vendor, without an exception.
  // The bill found earlier is gone and the list can be read but is empty, so the status has to be
  // checked before the count is believed.
  EXPECT_EQ(bolt->GetBillsAndCredits(), 3250);
  ASSERT_EQ(bolt->Errors()->Count(), 1);
  EXPECT_EQ(bolt->Errors()->Item(std::size_t(1))->Number(), 3250);
  EXPECT_EQ(bolt->OpenBills()->Count(), 0u);
}

TEST_F(NamesTest, OtherNamesSendAnAddressChangeAndLoadEveryRecordBySpan) {
  auto others = company_->OtherNames();
  // The owner ID is part of the request, so this must be set before the query is sent.
  others->SetIncludeDataExtensions(true);
  // An inactive record, by a span, with the owner IDs.
  EXPECT_EQ(others->GetByDateSpan(platform::OleDate(), platform::OleDate()), 1);
  std::string rq = others->Builder().RequestText();
  EXPECT_NE(rq.find("<ActiveStatus>All</ActiveStatus>"), std::string::npos);
  EXPECT_NE(rq.find("<OwnerID>0</OwnerID>"), std::string::npos);
  auto owner = others->OtherNameAt(Variant("Owner"));
  EXPECT_EQ(owner->ObjectState(), voObjectStateClean);
  // The city belongs to the address, yet the record itself reports Dirty, and this is what gets it
  // into the commit. After the commit both must be settled again, or the next commit would send
  // the change once more.
  owner->Address().SetCity("New Town");
  EXPECT_EQ(owner->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(others->Commit(), 0);
  EXPECT_EQ(owner->ObjectState(), voObjectStateClean);
  auto fresh = OtherNames::Create();
  ASSERT_EQ(fresh->GetAll(), 1);
  EXPECT_EQ(fresh->OtherNameAt(Variant(1))->Address().City(), "New Town");
  // A new one: IsActive as a word.
  auto added = others->Add("Landlord");
  EXPECT_NE(AddBody(*added).find("<IsActive>true</IsActive>"), std::string::npos);
}

TEST_F(NamesTest, AVendorAndAnEmployeeAreAddedRenamedCommittedAndReadBack) {
  auto vendors = company_->Vendors();
  auto v = vendors->Add("Delta Parts", "Delta Parts Inc");
  ASSERT_EQ(vendors->Commit(), 0);
  // The new name becomes the key at once, while QuickBooks hears of it at the second commit. The
  // fresh collection then finds the same ListID and the old company name, so the record was
  // changed in place and not added a second time.
  ASSERT_TRUE(vendors->Rename(v, "Delta Components"));
  EXPECT_EQ(v->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(vendors->VendorAt(Variant("Delta Components")).get(), v.get());
  ASSERT_EQ(vendors->Commit(), 0);
  auto readBack = Vendors::Create();
  ASSERT_TRUE(readBack->GetByFullName("Delta Components", {}));
  EXPECT_EQ(readBack->VendorAt(Variant(1))->CompanyName(), "Delta Parts Inc");
  EXPECT_EQ(readBack->VendorAt(Variant(1))->ListID(), v->ListID());

  auto employees = company_->Employees();
  auto e = employees->Add("Pat Lee", true, "", "Pat", "", "Lee");
  e->SetSSN("123-45-6789");
  try {
    // An employee's name is its key from the start, so a second one with the same name, even in
    // another case, is refused by Add itself. New vendors behave differently: they wait under
    // pending keys, and a double name is found at the commit.
    employees->Add("pat lee");
    FAIL();
  } catch (const ComponentError& err) {
    EXPECT_EQ(err.Number, platform::vb::kKeyAlreadyExists);
  }
  EXPECT_EQ(employees->Commit(), 0);
  EXPECT_EQ(employees->Member(Variant(1)).get(), e.get());
  EXPECT_EQ(e->ObjectState(), voObjectStateClean);
  auto fresh = Employees::Create();
  ASSERT_EQ(fresh->GetAll(), 1);
  EXPECT_EQ(fresh->EmployeeAt(Variant("Pat Lee"))->LastName(), "Lee");
}

}  // namespace
}  // namespace Pavimo60
