// The schedule window shows the schedule's own state line and stays out of the way.
#include <gtest/gtest.h>

#include <QLabel>

#include "dunmere_rt/cmdline/RefreshSchedule.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/operations/forms/frmShowHelp.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

// A host that is neither populating nor refreshing and does no work when asked, so the schedule
// can be built without a running program behind it.
struct IdleHost : ScheduleHost {
  bool Populating() const override { return false; }
  bool Refreshing() const override { return false; }
  int PrepareScheduledDatabase(const std::string&) override { return 0; }
  bool RunScheduledRefresh() override { return true; }
  void RunLogonRefresh() override {}
  void ShowMessage(const std::string&, int) override {}
};

TEST(frmShowHelp, ShowsTheScheduleLineWithoutBlockingAndOkHidesIt) {
  IdleHost host;
  RefreshSchedule schedule(host);
  frmShowHelp w;
  EXPECT_EQ(w.windowTitle().toStdString(), "Refresh Scheduled");
  EXPECT_EQ(w.Label4->text().toStdString(), "Counter:");

  // Each rate selects another wording: "7" adds the total in hours (90 / 60 = 1.5), "3" gives the
  // bare count, and "1" names the logon and shows no numbers.
  struct Case {
    const char* rate;
    std::int16_t elapsed, total;
    const char* line;
  } cases[] = {
      {"7", 30, 90, "      Time Remaining 30/90 (1.5 HR) "},
      {"3", 4, 10, "      Time Remaining 4/10"},
      {"1", 0, 0, "    Refresh scheduled to run when you log on to windows."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The rate is not an argument of ScheduleText, so it has to be in the settings before the
    // call.
    modRegistry::SetRegValue(platform::Variant(std::string(c.rate)), modRegistry::kRegSz, modRegistry::kSettingsKey,
                             "RefreshRate");
    // The one window serves all the cases, so the later passes also show that it comes back after
    // Ok has hidden it. A blocking call would hang here, because Ok is clicked only afterwards.
    w.showRef(schedule.ScheduleText(c.elapsed, c.total));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(w.Label4->text().toStdString(), c.line);
    ASSERT_TRUE(ClickButton(&w, "Ok"));
    EXPECT_FALSE(w.isVisible());
  }
  const std::string text = WindowText(&w);
  EXPECT_NE(text.find("Click on the Scheduler tab and uncheck the box that says 'Schedule Database Refresh'."),
            std::string::npos);
}

}  // namespace
}  // namespace dunmere_rt::testing
