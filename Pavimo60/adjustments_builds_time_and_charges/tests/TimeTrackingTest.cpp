// Time tracking: the duration texts, the bodies by session, the lets and
// Validate, and the collection against a generated company (its queries,
// Add, the commit of a changed duration).
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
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
    "<TimeTrackingRet><TxnID>T1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>12</TxnNumber>"
    "<TxnDate>2023-11-01</TxnDate><EntityRef><ListID>E1</ListID><FullName>Ed Worker</FullName></EntityRef>"
    "<CustomerRef><FullName>Abel</FullName></CustomerRef><ItemServiceRef><FullName>Consulting</FullName>"
    "</ItemServiceRef><Rate>95.00</Rate><Duration>PT8H0M0S</Duration><Notes>as read</Notes>"
    "<BillableStatus>HasBeenBilled</BillableStatus><DataExtRet><OwnerID>0</OwnerID><DataExtName>X</DataExtName>"
    "<DataExtValue>1</DataExtValue></DataExtRet><NewerElement>ignored</NewerElement></TimeTrackingRet>";

std::shared_ptr<TimeTracking> Loaded(const char* ret = kLoaded) { return testing::Loaded<TimeTracking>(ret); }

// QuickBooks' own form with seconds is read; a refused text leaves the entry.
TEST(TimeTrackingDuration, ReadsEveryQuickBooksFormAndRefusesTheRest) {
  struct Case {
    const char* text;
    int hours, minutes;  // -1: refused
    ErrNum error;
  };
  const Case cases[] = {
      {"PT1H30M", 1, 30, 0},     {"PT8H0M0S", 8, 0, 0},     {"PT10H120M", 10, 120, 0},
      {"PT30M", 0, 30, 0},       {"PT1H", 1, 0, 0},         {"PT2H15M59S", 2, 15, 0},
      {"1:30", -1, 0, 13},       {"", -1, 0, 13},           {"pt1h30m", -1, 0, 13},
      {"PT", -1, 0, 13},         {"PT30M1H", -1, 0, 13},    {"PT1H30", -1, 0, 13},
      {"PT40000H", -1, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = TimeTracking::Create();
    t->SetHours(Variant(std::int16_t(7)));
    t->SetMinutes(Variant(std::int16_t(7)));
    EXPECT_EQ(Raised([&] { t->SetDuration(c.text); }), c.error);
    if (c.hours < 0) {
      EXPECT_EQ(t->Hours(), 7);
      EXPECT_EQ(t->Minutes(), 7);
      continue;
    }
    EXPECT_EQ(t->Hours(), c.hours);
    EXPECT_EQ(t->Minutes(), c.minutes);
    // Written back without seconds and without a carry.
    EXPECT_EQ(t->Duration(), "PT" + std::to_string(c.hours) + "H" + std::to_string(c.minutes) + "M");
  }
}

// The billable state by session: IsBillable up to 5.0, BillableStatus above;
// Rate is never sent; the Mod leads with TxnID and EditSequence; the echo
// carries both flags.
TEST(TimeTrackingBodies, BillableStateBySessionAndTheOtherBodies) {
  struct Case {
    bool billable, billed;
    const char* at5;
    const char* at6;
  };
  const Case cases[] = {
      {false, false, "<IsBillable>false</IsBillable>", "<BillableStatus>NotBillable</BillableStatus>"},
      {true, false, "<IsBillable>true</IsBillable>", "<BillableStatus>Billable</BillableStatus>"},
      {true, true, "<IsBillable>true</IsBillable>", "<BillableStatus>HasBeenBilled</BillableStatus>"},
      {false, true, "<IsBillable>false</IsBillable>", "<BillableStatus>NotBillable</BillableStatus>"},
  };
  for (const auto& c : cases) {
    Use({Currency::FromInt(6)});
    auto t = TimeTracking::Create();
    t->SetTxnDate(platform::OleDate::FromParts(2023, 11, 1));
    t->EntityRef().SetFullName("Ed Worker");
    t->ItemServiceRef().SetFullName("Consulting");
    t->SetDuration("PT1H5M");
    t->SetIsBillable(Variant(c.billable));
    t->SetIsBilled(c.billed);
    t->SetRate(Variant(Currency::FromInt(95)));
    Use({Currency::FromInt(5)});
    std::string at5 = Body(*t);
    EXPECT_TRUE(Has(at5, "<TimeTrackingAdd><TxnDate>2023-11-01</TxnDate><EntityRef><FullName>Ed Worker</FullName>"
                         "</EntityRef><ItemServiceRef><FullName>Consulting</FullName></ItemServiceRef>"
                         "<Duration>PT1H5M</Duration><Notes></Notes>" +
                             std::string(c.at5) + "</TimeTrackingAdd>"))
        << at5;
    Use({Currency::FromInt(6)});
    std::string at6 = Body(*t);
    EXPECT_TRUE(Has(at6, std::string("<Notes></Notes>") + c.at6 + "</TimeTrackingAdd>")) << at6;
    EXPECT_FALSE(Has(at6, "Rate")) << at6;
    EXPECT_FALSE(Has(at6, "IsBilled")) << at6;
  }
  Use({Currency::FromInt(6)});
  auto loaded = Loaded();
  EXPECT_TRUE(loaded->IsBillable());
  EXPECT_TRUE(loaded->IsBilled());
  EXPECT_EQ(loaded->Hours(), 8);
  EXPECT_EQ(loaded->ObjectState(), voObjectStateClean);
  EXPECT_EQ(loaded->CollectionKey(), "");
  std::string mod = Body(*loaded, true);
  // References ListID first, as read.
  EXPECT_TRUE(Has(mod, "<TimeTrackingMod><TxnID>T1</TxnID><EditSequence>7</EditSequence><TxnDate>2023-11-01"
                       "</TxnDate><EntityRef><ListID>E1</ListID></EntityRef>"))
      << mod;
  EXPECT_TRUE(Has(mod, "<Duration>PT8H0M</Duration>")) << mod;
  EXPECT_FALSE(Has(mod, "Rate")) << mod;
  std::string echo = Echo(*loaded);
  EXPECT_TRUE(Has(echo, "<Notes>as read</Notes><IsBillable>true</IsBillable><IsBilled>true</IsBilled>")) << echo;
  // IsBillable alone sets only that flag.
  auto flagged = Loaded("<TimeTrackingRet><TxnID>T2</TxnID><IsBillable>true</IsBillable></TimeTrackingRet>");
  EXPECT_TRUE(flagged->IsBillable());
  EXPECT_FALSE(flagged->IsBilled());
}

// ---------------------------------------------------------------- against the simulator

class TimeTrackingTest : public TimeChargesTest {};

// Each reference let names what it could not find; an empty name keeps the
// value (the payroll item's clears it); every let marks a loaded entry.
TEST_F(TimeTrackingTest, TheLetsAndWhatTheyMark) {
  auto t = TimeTracking::Create();
  t->SetEntity("Ed Worker");
  testing::ExpectRefused(*t, {
      {&TimeTracking::SetEntity, "Nobody Known", err::kEntityMissing},
      {&TimeTracking::SetCustomer, "Nobody Known", err::kInvalidCustomer},
      {&TimeTracking::SetClass, "No Such Class", err::kClassMissing},
      {&TimeTracking::SetItemService, "No Such Item", err::kItemMissing},
      {&TimeTracking::SetItemService, "Part 100", err::kUnsupportedItemType},
      {&TimeTracking::SetPayrollItemWage, "No Such Wage", err::kItemMissing},
  });
  EXPECT_EQ(t->Entity(), "Ed Worker");
  EXPECT_EQ(Raised([&] { t->SetEntity(""); }), 0);
  EXPECT_EQ(t->Entity(), "Ed Worker");
  t->SetItemService("Consulting");
  t->SetClass("Office");
  t->SetPayrollItemWage("Salary");
  EXPECT_EQ(t->PayrollItemWage(), "Salary");
  t->SetPayrollItemWage("");
  EXPECT_EQ(t->PayrollItemWage(), "");
  EXPECT_EQ(t->ObjectState(), voObjectStateNew);

  // A loaded entry: a new duration marks it; IsBilled below 6.0 marks it
  // and then refuses.
  auto loaded = Loaded();
  loaded->SetDuration("PT2H0M");
  EXPECT_EQ(loaded->ObjectState(), voObjectStateDirty);
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromInt(5);
  auto other = Loaded();
  EXPECT_EQ(Raised([&] { other->SetIsBilled(false); }), err::kFeatureNotSupported);
  EXPECT_EQ(other->ObjectState(), voObjectStateDirty);
  s.SessionQBXMLVersionNumber = version;
}

// Validate starts from empty Errors; a loaded entry is not tested.
TEST_F(TimeTrackingTest, Validate) {
  auto t = TimeTracking::Create();
  EXPECT_FALSE(t->Validate());
  EXPECT_FALSE(t->Validate());
  ASSERT_EQ(t->Errors()->Count(), 1);
  EXPECT_EQ(FirstError(*t->Errors()), err::kEntityMissing);
  EXPECT_EQ(FirstField(*t->Errors()), "Entity");
  t->SetEntity("Ed Worker");
  EXPECT_TRUE(t->Validate());
  EXPECT_EQ(t->Errors()->Count(), 0);
  auto gone = Loaded("<TimeTrackingRet><TxnID>T9</TxnID><EntityRef><FullName>Left Long Ago</FullName></EntityRef>"
                     "<Duration>PT1H0M0S</Duration></TimeTrackingRet>");
  EXPECT_TRUE(gone->Validate());
}

// The whole file: every entry with its hours; the queries carry no line,
// link or custom-field switch; the entity filter is the type's own.
TEST_F(TimeTrackingTest, QueriesFillEveryEntryWithItsHours) {
  auto entries = company_->TimeTrackings();
  ASSERT_TRUE(entries);
  EXPECT_EQ(PavimoGlobals::TimeTrackings().get(), entries.get());
  // The whole table in one bare request, a limit or not.
  std::string log = Sent([&] { entries->GetAll(5); });
  EXPECT_TRUE(Has(log, "<TimeTrackingQueryRq requestID = \"1\"></TimeTrackingQueryRq>")) << log;
  log = Sent([&] { entries->GetAll(); });
  EXPECT_TRUE(Has(log, "<TimeTrackingQueryRq requestID = \"1\"></TimeTrackingQueryRq>")) << log;
  std::string dump = Dump("TimeTracking");
  const auto stored = Occurrences(dump, "<TimeTrackingRet>");
  ASSERT_GT(stored, 0u);
  ASSERT_EQ(std::size_t(entries->Count()), stored);
  for (const auto& m : *entries) {
    auto& t = static_cast<TimeTracking&>(*m);
    EXPECT_GE(t.Hours(), 1) << t.TxnId();
    EXPECT_EQ(t.ObjectState(), voObjectStateClean);
  }
  // Unkeyed: reached by position only.
  EXPECT_FALSE(entries->ItemExists(Variant(entries->Item(Variant(1))->TxnId())));
  const std::string entity = entries->Item(Variant(1))->Entity();
  // 0 whatever it loaded, called directly as by name.
  log = Sent([&] { EXPECT_EQ(entries->GetByEntity({entity}, true), 0); });
  EXPECT_GT(entries->Count(), 0);
  EXPECT_TRUE(Has(log, "<TimeTrackingEntityFilter><FullNameWithChildren>" + entity)) << log;
  EXPECT_FALSE(Has(log, "IncludeLineItems")) << log;
  EXPECT_FALSE(Has(log, "OwnerID")) << log;
  auto target = Variant(std::shared_ptr<platform::Object>(entries));
  for (const char* absent : {"IncludeDataExtensions", "GetMultiple", "Void", "GetByAccount"})
    EXPECT_EQ(Raised([&] { platform::CallByName(target, absent, platform::DispatchArgs({Variant(true)})); }),
              platform::vb::kObjectDoesntSupport)
        << absent;
}

// A loaded entry with a new duration goes as a Mod beside the added one; an
// unchanged one sends nothing, and one whose entity no longer resolves does
// not hold the others back.
TEST_F(TimeTrackingTest, CommitSendsTheChangedDurationAndTheNewEntry) {
  Import("TimeTrackingQueryRs",
         "<TimeTrackingRet><TxnID>TT-GONE</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-01</TxnDate>"
         "<EntityRef><FullName>Left Long Ago</FullName></EntityRef><Duration>PT1H0M0S</Duration>"
         "</TimeTrackingRet>");
  auto entries = company_->TimeTrackings();
  ASSERT_GT(entries->GetAll(), 2);
  std::shared_ptr<TimeTracking> changed;
  std::size_t at = 0;
  for (const auto& m : *entries) {
    ++at;
    if (m->TxnId() == "TT-GONE") continue;
    changed = std::static_pointer_cast<TimeTracking>(m);
    break;
  }
  ASSERT_TRUE(changed);
  changed->SetDuration("PT3H15M");
  platform::OleDate date;
  auto added = entries->Add(2, 30, "Ed Worker", &date, "Abel", "Consulting", Currency::FromInt(95), "", "Salary",
                            "new work", true);
  EXPECT_EQ(date, platform::Clock::NowDate().DatePart());
  EXPECT_EQ(added->ObjectState(), voObjectStateNew);
  const std::string n = std::to_string(entries->Count());
  std::string log = Sent([&] { EXPECT_EQ(entries->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<TimeTrackingModRq requestID = \"" + std::to_string(at) + "\">")) << log;
  EXPECT_TRUE(Has(log, "<Duration>PT3H15M</Duration>")) << log;
  EXPECT_TRUE(Has(log, "<TimeTrackingAddRq requestID = \"" + n + "\">")) << log;
  EXPECT_EQ(Occurrences(log, "TimeTrackingModRq requestID") + Occurrences(log, "TimeTrackingAddRq requestID"), 2u)
      << log;
  EXPECT_EQ(changed->ObjectState(), voObjectStateClean);
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(added->TxnId().empty());
  std::string dump = Dump("TimeTracking");
  EXPECT_TRUE(Has(dump, "<Notes>new work</Notes>")) << dump;
  EXPECT_TRUE(Has(dump, "PT3H15M")) << dump;
  // Master only.
  EXPECT_EQ(Raised([] { TimeTrackings::Create()->Add(); }), err::kMasterOnly);
}

// A refusal whose message holds quotes is read by its attributes: the
// member gets QuickBooks' whole message, the collection its position.
TEST_F(TimeTrackingTest, ARefusalIsReadByItsAttributes) {
  auto entries = company_->TimeTrackings();
  platform::OleDate date;
  auto t = entries->Add(1, 0, "Ed Worker", &date);
  StatusAtNextRequest(3140, "There is an invalid reference to \"Ed Worker\" in the TimeTracking.");
  EXPECT_EQ(Raised([&] { entries->Commit(); }), err::kCommitErrors);
  EXPECT_EQ(FirstField(*entries->Errors()), "1");
  EXPECT_EQ(FirstDescription(*t->Errors()), "There is an invalid reference to \"Ed Worker\" in the TimeTracking.");
  EXPECT_EQ(t->ObjectState(), voObjectStateNew);
}

}  // namespace
}  // namespace Pavimo60
