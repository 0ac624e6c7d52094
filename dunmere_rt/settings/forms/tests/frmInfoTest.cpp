// The notices the user can silence: what silences them, what Ok stores, and
// the settings window's feature-notice box kept in line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/forms/frmInfo.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

// Writes straight to the settings key as text, so a case can plant a value that the notice itself
// would not store, such as "yes".
void Store(std::string_view name, const std::string& value) {
  modRegistry::SetRegValue(platform::Variant(value), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
}

// Shows the notice; true when it came up (then answered with the tick box and Ok).
bool ShowAndAnswer(SettingsModel* settings, const std::string& kind, bool tick, std::string* text = nullptr,
                   bool* infoPicture = nullptr) {
  // Set inside the handler, so it stays false when the notice is silenced and no window opens. The
  // handler has to be queued before ShowMessage, which has the answer by the time it returns.
  bool came = false;
  OnNextModal([&](QWidget* w) {
    came = true;
    auto* notice = qobject_cast<frmInfo*>(w);
    // This leaves only the handler. `came` is already true by then, so the caller still sees the
    // notice as shown, next to the recorded failure.
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Information");
    EXPECT_FALSE(notice->chkShow->isChecked());
    if (text) *text = WindowText(w);
    if (infoPicture) *infoPicture = notice->picInfo->isVisible() && !notice->picExclaim->isVisible();
    // The box works against the stored setting: ticked stores "0" and silences the notice,
    // unticked stores "1".
    notice->chkShow->setChecked(tick);
    EXPECT_TRUE(ClickButton(w, "Ok"));
  });
  frmInfo::ShowMessage(nullptr, settings, "This feature is only supported for QuickBooks 2003 or higher.",
                       "QuickBooks 2003", kind, std::string(notices::kFeatureNotice));
  // An unused handler would stay queued and answer the next window of the same test.
  if (!came) ResetModalHandlers();
  return came;
}

TEST(frmInfo, OnlyZeroSilencesTheNotice) {
  struct Case {
    const char* stored;  // nullptr: no value
    // The missing value has to stay the first case, because the later ones leave a value in the
    // registry.
    bool shown;
  } cases[] = {{nullptr, true}, {"1", true}, {"yes", true}, {"", true}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    if (c.stored) Store(notices::kFeatureNotice, c.stored);
    EXPECT_EQ(ShowAndAnswer(nullptr, "INFO", false), c.shown);
  }
}

TEST(frmInfo, OkStoresTheTickBoxAndKeepsTheSettingsWindowInLine) {
  SettingsModel settings;
  // Starts ticked, so the later change to unticked can only come from the answer to the notice.
  settings.chk2003 = true;
  std::string text;
  bool info = false;
  ASSERT_TRUE(ShowAndAnswer(&settings, "INFO", false, &text, &info));
  EXPECT_EQ(text, "QuickBooks 2003\nThis feature is only supported for QuickBooks 2003 or higher.");
  EXPECT_TRUE(info);
  EXPECT_EQ(modRegistry::GetSetting(notices::kFeatureNotice), "1");
  EXPECT_TRUE(settings.chk2003);

  // A warning, answered "never again": stored "0", the box unticked, never shown again.
  ASSERT_TRUE(ShowAndAnswer(&settings, "WARN", true, nullptr, &info));
  EXPECT_FALSE(info);
  EXPECT_EQ(modRegistry::GetSetting(notices::kFeatureNotice), "0");
  EXPECT_FALSE(settings.chk2003);
  // The setting decides, not the kind: the "0" stored by the warning silences the information
  // notice too.
  EXPECT_FALSE(ShowAndAnswer(&settings, "INFO", false));
}

TEST(frmInfo, TheCloseBoxStoresNothingAndOtherNoticesLeaveTheBoxAlone) {
  SettingsModel settings;
  settings.chk2003 = true;
  OnNextModal([](QWidget* w) {
    // Ticked before closing, so a store on close would show up as "0" below.
    qobject_cast<frmInfo*>(w)->chkShow->setChecked(true);
    w->close();
  });
  frmInfo::ShowMessage(nullptr, &settings, "text", "head", "INFO", std::string(notices::kFeatureNotice));
  EXPECT_EQ(modRegistry::GetSetting(notices::kFeatureNotice), "");
  EXPECT_TRUE(settings.chk2003);

  OnNextModal([](QWidget* w) {
    qobject_cast<frmInfo*>(w)->chkShow->setChecked(true);
    EXPECT_TRUE(ClickButton(w, "Ok"));
  });
  // Ok stores "0" under the name passed in, but the settings box is tied to the feature notice
  // alone and stays ticked.
  frmInfo::ShowMessage(nullptr, &settings, "text", "head", "INFO", "ShowOtherNotice");
  EXPECT_EQ(modRegistry::GetSetting("ShowOtherNotice"), "0");
  EXPECT_TRUE(settings.chk2003);
  // With no handler left over, both windows did open and the checks inside the handlers ran.
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace dunmere_rt::testing
