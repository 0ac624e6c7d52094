/*
 * Checks the refresh-rate list, the countdown text and SettingsModel::ValidateSettings without a
 * real user interface. The validation test is a table: each case changes a fresh model, supplies
 * the answers to its questions, and states the expected result, the last message and, where
 * useful, the after-effects on the model or on G(). The loop at the end runs the cases in turn,
 * and its order matters: the old thread context ends first, then the headless UI goes into G(),
 * and only then does a case change the model or G().
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt;
using platform::OleDate;

namespace {
// An entry that is not in the list gives the list's size, 52, and no error, so a mistyped entry
// text in a case would select a row past the end.
int IndexOf(const std::string& entry) {
  auto& e = RefreshRateEntries();
  return int(std::find(e.begin(), e.end(), entry) - e.begin());
}
// An OleDate counts in days, so a time of day is a fraction: 9:00 is 32400 / 86400 = 0.375, with
// day part 0.
OleDate TimeOfDay(int h, int m) { return OleDate((h * 3600 + m * 60) / 86400.0); }
}  // namespace

TEST(SettingsValidation, RefreshRateEntriesAndTheirIntervals) {
  auto& e = RefreshRateEntries();
  ASSERT_EQ(e.size(), 52u);
  EXPECT_EQ(e[0], "Day");
  EXPECT_EQ(e[1], "time I log on to windows.");
  EXPECT_EQ(e[2], "5 mins");
  EXPECT_EQ(e[51], "23:30 Hours");
  struct Case {
    const char* entry;
    int minutes;
  } cases[] = {{"23:30 Hours", 1410}, {"1 Hours", 60}, {"1:30 Hours", 90}, {"2 Hours", 120},
               {"15 mins", 15},       {"5 mins", 5},   {"30 mins", 30}};
  for (auto& c : cases) EXPECT_EQ(RefreshIntervalMinutes(c.entry), c.minutes) << c.entry;
  // The start time has passed, so the wait runs to the next day. From 10:00:45 to 9:00 it is
  // exactly 22:59:15, yet 23 hours are expected: the seconds of the current time must not shorten
  // the wait.
  EXPECT_EQ(TimeUntilStart(OleDate::FromParts(2024, 3, 10, 10, 0, 45), TimeOfDay(9, 0)), "23 Hours 0 mins");
  EXPECT_EQ(TimeUntilStart(OleDate::FromParts(2024, 3, 10, 16, 45, 0), TimeOfDay(10, 0)), "17 Hours 15 mins");
}

TEST(SettingsValidation, Cases) {
  // At 10:00 the 11:00 start set by schedule still lies ahead, while 9:00 has passed and comes
  // round again in 23 hours, the figure quoted in the expected message.
  platform::Clock::SetDate(OleDate::FromParts(2024, 3, 10, 10, 0, 0));
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  std::string company = (platform::testing::TestDir() / "c.QBW").string();
  std::ofstream(company) << "x";

  struct Case {
    const char* name;
    std::function<void(SettingsModel&)> set;
    std::vector<MsgResult> answers;
    bool valid;
    // A null pointer leaves the messages unchecked, as opposed to an empty text, which demands
    // that none was shown.
    const char* message;  // the last message shown, "" none
    std::function<void(SettingsModel&)> check;
  };
  // A complete Access schedule that passes as it stands, for the cases to vary or spoil. It has to
  // run first in a case's set, as it overwrites the rate and the start time.
  auto schedule = [&](SettingsModel& m, const char* entry) {
    m.chkDBRefresh = true;
    m.fpRefreshRate = IndexOf(entry);
    m.dtpStartTime = TimeOfDay(11, 0);
    m.vaSpread1.Append(db, true);
  };
  // The 9:05:30 case expects 9:05 in gStartTime, so accepting a start time drops its seconds.
  std::vector<Case> cases = {
      {"reversed dates are swapped silently",
       [](SettingsModel& m) {
         m.optGetall = false;
         m.DTPsdate = OleDate::FromParts(2024, 3, 10);
         m.DTPedate = OleDate::FromParts(2024, 3, 1);
       },
       {}, true, "",
       [](SettingsModel& m) {
         EXPECT_EQ(m.DTPsdate, OleDate::FromParts(2024, 3, 1));
         EXPECT_EQ(m.DTPedate, OleDate::FromParts(2024, 3, 10));
       }},
      {"customer range needs its from name", [](SettingsModel& m) { m.chkUseNamefilter = true, m.txtToName = "Z"; },
       {}, false, "Please enter valid data in the 'from name' field.", nullptr},
      {"customer range with an empty to name", [](SettingsModel& m) { m.chkUseNamefilter = true, m.txtFromName = "A"; },
       {}, true, "", nullptr},
      {"item range needs its from name", [](SettingsModel& m) { m.chkUseItemNameFilter = true; }, {}, false,
       "Please enter valid data in the 'from name' in this field.", nullptr},
      {"schedule without a rate", [&](SettingsModel& m) { schedule(m, "Day"), m.fpRefreshRate = -1; }, {}, false,
       "Please select the time when you want to refresh the database.", nullptr},
      {"23:30 Hours", [&](SettingsModel& m) { schedule(m, "23:30 Hours"); }, {}, true, "",
       [](SettingsModel&) { EXPECT_EQ(G().gRefreshMinutes, 1410); }},
      {"15 mins", [&](SettingsModel& m) { schedule(m, "15 mins"); }, {}, true, "",
       [](SettingsModel&) { EXPECT_EQ(G().gRefreshMinutes, 15); }},
      {"at log-on ticks auto-run and keeps the interval",
       [&](SettingsModel& m) { schedule(m, "time I log on to windows."), G().gRefreshMinutes = 42; }, {}, true, "",
       [](SettingsModel& m) {
         EXPECT_EQ(m.chkAutoRun, 1);
         // The case put 42 there before validating; finding it unchanged shows that a log-on
         // schedule writes no interval.
         EXPECT_EQ(G().gRefreshMinutes, 42);
       }},
      {"a daily start time already past, answered No",
       [&](SettingsModel& m) { schedule(m, "Day"), m.dtpStartTime = TimeOfDay(9, 0); }, {MsgResult::No}, false,
       "The scheduled start time for the database refresh is less than that of your system time.\nThis means "
       "that your next database refresh would be available not before 23 Hours 0 mins.\n\nDo you want to keep "
       "this start time?",
       nullptr},
      {"a daily start time already past, answered Yes",
       [&](SettingsModel& m) { schedule(m, "Day"), m.dtpStartTime = OleDate((9 * 3600 + 5 * 60 + 30) / 86400.0); },
       {MsgResult::Yes}, true, nullptr,
       [](SettingsModel&) { EXPECT_EQ(G().gStartTime, TimeOfDay(9, 5)); }},
      {"SQL Server without a stored database name",
       [&](SettingsModel& m) {
         schedule(m, "Day");
         m.optScheduleAccessDb = false;
         m.optScheduleSqlDb = true;
       },
       {MsgResult::Yes}, false,
       "You have not configured your SQL Server database.\n\nDo you want to configure it now?", nullptr},
      {"SQL Server with a database name and no server name",
       [&](SettingsModel& m) {
         schedule(m, "Day");
         m.optScheduleAccessDb = false;
         m.optScheduleSqlDb = true;
         modRegistry::SetRegValue(platform::Variant("sync"), 1, modRegistry::kSettingsKey, "DatabaseName");
       },
       {}, true, "", nullptr},
      {"Access list empty",
       [&](SettingsModel& m) { schedule(m, "Day"), m.vaSpread1.Clear(); }, {}, false,
       "You have not selected a database from the database list to perform refresh.\n\nIf the database list is "
       "empty, please click on Add Database button and add a database.",
       nullptr},
      {"Access list without a tick",
       [&](SettingsModel& m) { schedule(m, "Day"), m.vaSpread1.Rows()[0].ticked = false; }, {}, false,
       "You have not selected a database from the database list to perform refresh.", nullptr},
      {"selected tables with none ticked, Yes takes all (schedule off too)",
       [](SettingsModel& m) { m.OptSelectTable = true, m.optAllTable = false; }, {MsgResult::Yes}, true, nullptr,
       [](SettingsModel& m) { EXPECT_TRUE(m.optAllTable && !m.OptSelectTable); }},
      {"selected tables with none ticked, No",
       [](SettingsModel& m) { m.OptSelectTable = true, m.optAllTable = false; }, {MsgResult::No}, false, nullptr,
       nullptr},
      {"auto-connect unticked forgets the company file", [&](SettingsModel&) { G().gCompanyPath = company; }, {},
       true, "", [](SettingsModel&) { EXPECT_EQ(G().gCompanyPath, ""); }},
      {"auto-connect ticked without a company file", [](SettingsModel& m) { m.chkAutoQB = true; }, {}, false,
       "Please select a QuickBooks company file.", nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the thread's state before anything is put into G(), so that one case's globals do not
    // reach the next.
    platform::ThreadContext::EndCurrent();
    // The stored database name has to be blanked by hand, or the one written by the SQL Server
    // case would still be there for the cases after it.
    modRegistry::SetRegValue(platform::Variant(""), 1, modRegistry::kSettingsKey, "DatabaseName");
    auto ui = std::make_shared<HeadlessUi>();
    G().ui = ui;
    ui->answers = c.answers;
    // The defaults must pass validation by themselves: the case with auto-connect unticked leaves
    // the model untouched and expects true.
    SettingsModel m;
    c.set(m);
    EXPECT_EQ(m.ValidateSettings(), c.valid);
    if (c.message) {
      if (*c.message) {
        // ASSERT, not EXPECT, because back() on an empty list is undefined. A failure here ends
        // the whole test, so the cases after it do not run.
        ASSERT_FALSE(ui->shown.empty());
        EXPECT_EQ(ui->shown.back().text, c.message);
      } else {
        EXPECT_TRUE(ui->shown.empty()) << ui->shown.front().text;
      }
    }
    if (c.check) c.check(m);
  }
}
