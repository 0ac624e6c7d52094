// The start-up of the library on a thread, and PVEnum as a client uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace Pavimo60 {
namespace {

using namespace modQBObjLib;

// Runs the body and returns the number of the ComponentError it raised, or 0 when it returned
// normally. An exception of another type is not caught and fails the test.
platform::ErrNum ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}

TEST(EnumStartup, NothingIsThereBeforeTheFirstLibraryObject) {
  // The expectations up to the factory hold only on a thread where no library object has been made
  // yet.
  EXPECT_FALSE(LibraryStartedOnThisThread());
  EXPECT_EQ(ThreadEnumerations()->Count(), 0);
  // Without tables the conversions report their usual bad-value and bad-string errors, while
  // asking for the table itself gives the object-not-set error.
  EXPECT_EQ(ErrorOf([] { EnumToText(1, voeObjectState); }), platform::HResult(0x800403EFu));
  EXPECT_EQ(ErrorOf([] { TextToEnum("New", voeObjectState); }), platform::HResult(0x800403F0u));
  EXPECT_EQ(ErrorOf([] { EnumTable(voeObjectState); }), platform::vb::kObjectVariableNotSet);

  // A table made by class name is a first library object too.
  platform::ClassFactory factory;
  RegisterEnumClasses(factory);
  // Creation by class name must start the library just as PVEnum::Create does; the EnumToText call
  // that raised an error above then returns "New".
  EXPECT_TRUE(std::dynamic_pointer_cast<PVEnum>(factory.Create("pavimo60.pvenum")));
  EXPECT_TRUE(LibraryStartedOnThisThread());
  EXPECT_EQ(EnumToText(1, voeObjectState), "New");
}

TEST(EnumStartup, RunsOnceForTheFirstObjectAndMainAgainOnlyResetsTheSwitches) {
  auto mine = PVEnum::Create();
  ASSERT_TRUE(LibraryStartedOnThisThread());
  // Held by reference, so the expectations after Main() read the live switches and not a copy
  // taken here.
  auto& switches = SessionState::Current();
  EXPECT_TRUE(switches.DBUseTxns);
  EXPECT_TRUE(switches.ErrorMode);
  EXPECT_FALSE(switches.DatabaseRecursiveUpdates);
  EXPECT_EQ(ThreadEnumerations()->Count(), 56);

  // This second handle to the log is compared with DBLog at the end, to show that running Main()
  // again did not replace the log.
  auto log = switches.DBLog;
  ASSERT_TRUE(log);
  EXPECT_EQ(log->MaxKB(), 100);
  EXPECT_EQ(log->Source(), "ModAccess");
  EXPECT_TRUE(log->LogPath().ends_with("\\Kelvaro\\PavimoDB.Log")) << log->LogPath();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(platform::shell::CommonAppDataFolder()) /
                                      "Kelvaro" / "PavimoDB.Log"));

  // A client changes the switches and a table; a second object leaves both.
  switches.DBUseTxns = false;
  switches.ErrorMode = false;
  switches.DatabaseRecursiveUpdates = true;
  auto accountTypes = EnumTable(voeAccountType);
  // The table has 16 built-in rows, so this one becomes the 17th.
  accountTypes->Add(99, "Client Row");
  // Both kinds of library object are made, since each creation path asks for the start-up and
  // either could reset the switches by mistake.
  auto second = PVEnum::Create();
  auto descriptor = rptDescriptor::Create();
  EXPECT_FALSE(switches.DBUseTxns);
  EXPECT_FALSE(switches.ErrorMode);
  EXPECT_TRUE(switches.DatabaseRecursiveUpdates);

  // Running the routine again resets the switches and nothing else.
  Main();
  EXPECT_TRUE(switches.DBUseTxns);
  EXPECT_TRUE(switches.ErrorMode);
  EXPECT_FALSE(switches.DatabaseRecursiveUpdates);
  EXPECT_EQ(ThreadEnumerations()->Count(), 56);
  // The same table object with 17 rows, 16 built in and the client's one, shows that the tables
  // were not rebuilt.
  EXPECT_EQ(EnumTable(voeAccountType), accountTypes);
  EXPECT_EQ(accountTypes->Count(), 17);
  EXPECT_EQ(TextToEnum("ClientRow", voeAccountType), 99);
  EXPECT_EQ(EnumTable(voeReport)->Count(), 89);
  EXPECT_EQ(switches.DBLog, log);
}

TEST(EnumStartup, EachThreadHasItsOwnTables) {
  // Both threads start together; one adds a row, then both look while both
  // threads' tables are alive.
  struct Seen {
    // Each thread writes only its own Seen and the test reads both after the joins, so no lock is
    // needed. The two addresses are compared but not dereferenced, as their objects may be gone by
    // then.
    int tables = 0, accountTypes = 0, reports = 0, fields = 0;
    bool clientRow = false;
    const void* table = nullptr;
    const void* log = nullptr;
  };
  // Each latch waits for both threads. The first lets nobody look before the row is added; the
  // second keeps both sets of tables alive until both addresses are taken, as a freed address
  // could be reused and make two tables look like one.
  std::latch phase1(2), phase2(2);
  auto runPhased = [&](bool addRow, Seen& seen) {
    PVEnum::Create();
    if (addRow) EnumTable(voeAccountType)->Add(99, "Client Row");
    phase1.arrive_and_wait();
    seen.tables = ThreadEnumerations()->Count();
    seen.accountTypes = EnumTable(voeAccountType)->Count();
    seen.reports = EnumTable(voeReport)->Count();
    seen.fields = EnumTable(voeFieldNames)->Count();
    seen.clientRow = EnumTable(voeAccountType)->ItemExists("ClientRow");
    seen.table = EnumTable(voeAccountType).get();
    seen.log = SessionState::Current().DBLog.get();
    phase2.arrive_and_wait();
    // Must stay behind the second latch, so that this thread's context lasts until the other
    // thread has finished looking.
    platform::ThreadContext::EndCurrent();
  };
  Seen a, b;
  // std::thread hands on copies of its arguments, and those cannot bind to the Seen& parameter;
  // std::ref passes the real object.
  std::thread ta(runPhased, true, std::ref(a));
  std::thread tb(runPhased, false, std::ref(b));
  ta.join();
  tb.join();
  EXPECT_EQ(a.tables, 56);
  EXPECT_EQ(b.tables, 56);
  EXPECT_EQ(a.reports, 89);
  EXPECT_EQ(b.reports, 89);
  EXPECT_EQ(a.fields, 35);
  EXPECT_EQ(b.fields, 35);
  EXPECT_EQ(a.accountTypes, 17);
  EXPECT_TRUE(a.clientRow);
  // Only the 16 built-in rows: the row added on the other thread before the first latch must not
  // show here.
  EXPECT_EQ(b.accountTypes, 16);
  EXPECT_FALSE(b.clientRow);
  EXPECT_NE(a.table, b.table);
  // Both must be set, because a single null log would also satisfy the inequality below.
  EXPECT_TRUE(a.log && b.log);
  EXPECT_NE(a.log, b.log);
  // This thread has not started the library at all.
  EXPECT_FALSE(LibraryStartedOnThisThread());
}

TEST(EnumStartup, AClientRowAddedBeforeATableIsReadComesAfterItsRows) {
  EnsureLibraryStarted();
  auto t = EnumTable(voeAccountType);
  // The built-in rows have to be in place before this row goes in; otherwise it would take
  // position 1 and not 17.
  t->Add(99, "Client Row");
  EXPECT_EQ(t->Count(), 17);
  EXPECT_EQ(t->Item(1)->Description(), "Accounts Payable");
  EXPECT_EQ(t->Item(17)->Code(), 99);
  // A built-in key is already taken, in any case.
  EXPECT_EQ(ErrorOf([&] { EnumTable(voeMonth)->Add(13, "MAY"); }), platform::vb::kKeyAlreadyExists);
  // The refused Add must leave nothing behind.
  EXPECT_EQ(EnumTable(voeMonth)->Count(), 12);
}

TEST(PVEnumTable, KeysPositionsAndCodes) {
  auto t = PVEnum::Create();
  EXPECT_EQ(t->Count(), 0);
  // Positions 1 to 5 receive the codes 0, 1, 7, 1 and 3, so a lookup that confuses position with
  // code gives a wrong answer below.
  t->Add(0, "Zero");
  t->Add(1, "Accounts Receivable");
  t->Add(7, "12", "Twelve");
  t->Add(1, "Second One");
  t->Add(3, "");

  // Keys ignore spaces and letter case; numbers are positions.
  for (const char* key : {"Accounts Receivable", "AccountsReceivable", "accountsreceivable", " Accounts  Receivable "})
    EXPECT_EQ(t->Item(key)->Code(), 1) << key;
  EXPECT_EQ(t->Item(1)->Code(), 0);
  EXPECT_EQ(t->ItemByCode(1)->Description(), "Accounts Receivable");  // the first of two
  EXPECT_EQ(t->Item("12")->Code(), 7);   // a text of digits is a key
  // Any numeric type counts as a position: the third row has code 7, and 2.0 below reaches the
  // second row.
  EXPECT_EQ(t->Item(std::int16_t(3))->Code(), 7);
  EXPECT_EQ(t->Item(2.0)->Code(), 1);
  EXPECT_EQ(t->Item("")->Code(), 3);     // the empty display text is a key like any other
  EXPECT_EQ(t->Item("12")->XMLTag(), "Twelve");
  EXPECT_EQ(t->Item("Second One")->XMLTag(), "SecondOne");

  // Misses: the collection's errors from Item, False from ItemExists.
  EXPECT_EQ(ErrorOf([&] { t->Item("Missing"); }), platform::vb::kInvalidProcedureCall);
  EXPECT_EQ(ErrorOf([&] { t->Item(0); }), platform::vb::kSubscriptOutOfRange);
  // With five rows, 0 and 6 are the nearest misses on either side.
  EXPECT_EQ(ErrorOf([&] { t->Item(6); }), platform::vb::kSubscriptOutOfRange);
  for (const platform::Variant& k : {platform::Variant("Missing"), platform::Variant(0), platform::Variant(6),
                                     platform::Variant(), platform::Variant::Null()})
    EXPECT_FALSE(t->ItemExists(k));
  // In turn a key in another letter case, the last valid position, and the key of the row with the
  // empty text.
  for (const platform::Variant& k : {platform::Variant("zero"), platform::Variant(5), platform::Variant("")})
    EXPECT_TRUE(t->ItemExists(k));

  // A key present, also by case or blanks, or a second empty text, is refused.
  for (const char* dup : {"ZERO", "Accounts Receivable ", " "})
    EXPECT_EQ(ErrorOf([&] { t->Add(9, dup); }), platform::vb::kKeyAlreadyExists) << dup;
  EXPECT_EQ(t->Count(), 5);

  // Written out instead of using ErrorOf, because the source and description are checked as well
  // as the number.
  try {
    t->ItemByCode(42);
    ADD_FAILURE();
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::HResult(0x800403EBu));
    EXPECT_EQ(e.Source, "Pavimo: TypeCodes");
    EXPECT_EQ(e.Description, "Unknown Code");
  }
}

TEST(PVEnumTable, CollectionKeyRule) {
  EXPECT_EQ(MakeCollectionKey("Cost Of Goods Sold"), "CostOfGoodsSold");
  EXPECT_EQ(MakeCollectionKey("a\tb c"), "a\tbc");  // only the space goes
  EXPECT_EQ(MakeCollectionKey(""), "");
  // A number is a position, so it passes through unchanged; only text is reduced.
  EXPECT_EQ(MakeCollectionKey(platform::Variant(12)), platform::Variant(12));
  EXPECT_EQ(MakeCollectionKey(platform::Variant("x y")), platform::Variant("xy"));
}

TEST(PVEnumTable, ReportDescriptorsAsValues) {
  // Of the five flags the first and the fourth are set; they are read back below as NeedAccount
  // and NoDateAllowed.
  auto d = NewReportDescriptor(7, "My Report", ReportTypeJob, qbRptGrpJobsAndTime, true, false,
                               false, true, false, "");
  auto t = PVEnum::Create();
  t->AddObject(d);
  EXPECT_EQ(t->Item("myreport"), d);
  EXPECT_EQ(d->XMLTag(), "");  // no fallback on the descriptor itself
  EXPECT_EQ(TagOf(*d), "MyReport");
  auto r = std::dynamic_pointer_cast<rptDescriptor>(d);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->NeedAccount());
  EXPECT_TRUE(r->NoDateAllowed());
  EXPECT_EQ(r->ReportType(), ReportTypeJob);
  // 40000 is above the 16-bit limit of 32767 and must raise an overflow instead of wrapping to a
  // negative code.
  EXPECT_EQ(ErrorOf([] { NewReportDescriptor(40000, "X", ReportTypeJob, qbRptGrpJobsAndTime, false,
                                             false, false, false, false, ""); }),
            platform::vb::kOverflow);
  EXPECT_EQ(ErrorOf([&] { t->AddObject(nullptr); }), platform::vb::kObjectVariableNotSet);
}

}  // namespace
}  // namespace Pavimo60
