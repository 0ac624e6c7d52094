// The tray notice: its tick box stops it for good.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/main_window/frmnotify.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

// The handler has to be armed before the notice opens, so each test step calls this first and
// ShowNotice after it. The text checks and the click on Ok run inside the handler, while the
// notice is up.
void AnswerNotice(bool tick) {
  OnNextModal([tick](QWidget* w) {
    auto* notice = qobject_cast<frmnotify*>(w);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Taskbar option");
    EXPECT_EQ(WindowText(w),
              "Although you have closed the program window, Dunmere RT will continue to be active in the taskbar "
              "(near the clock). To quit the program, right - click  on the icon and click on exit.");
    notice->Check1->setChecked(tick);
    EXPECT_TRUE(ClickButton(w, "Ok"));
  });
}

TEST(frmnotify, OkWithTheBoxTickedStopsTheNotice) {
  AnswerNotice(false);
  frmnotify::ShowNotice(nullptr);
  // With the box unticked nothing is stored, and the empty setting still reads as show.
  EXPECT_EQ(modRegistry::GetSetting("ShowInSysTray"), "");
  EXPECT_TRUE(modGeneralInfo::IsShowInSysTray());

  AnswerNotice(true);
  frmnotify::ShowNotice(nullptr);
  EXPECT_EQ(modRegistry::GetSetting("ShowInSysTray"), "false");
  EXPECT_FALSE(modGeneralInfo::IsShowInSysTray());
  // Zero handlers left means both calls of ShowNotice did open a notice, so the checks inside the
  // handler ran twice.
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace dunmere_rt::testing
