// The question before the web browser starts: the answer and, on request, the
// setting that stops the question.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/settings/forms/frmInternet.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

void Answer(bool tick, const QString& button) {
  OnNextModal([=](QWidget* w) {
    auto* q = qobject_cast<frmInternet*>(w);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Launch web browser?");
    EXPECT_FALSE(q->Check1->isChecked());
    q->Check1->setChecked(tick);
    if (button.isEmpty())
      w->close();
    else
      EXPECT_TRUE(ClickButton(w, button));
  });
}

TEST(frmInternet, CancelAndTheCloseBoxRefuseAndStoreNothing) {
  Answer(false, "ok");
  EXPECT_TRUE(frmInternet::Ask(nullptr));
  EXPECT_TRUE(G().gInternetAllowed);

  // An earlier yes does not carry over; a tick with Cancel is not kept.
  Answer(true, "Cancel");
  EXPECT_FALSE(frmInternet::Ask(nullptr));
  EXPECT_FALSE(G().gInternetAllowed);
  Answer(false, "");
  EXPECT_FALSE(frmInternet::Ask(nullptr));
  EXPECT_FALSE(modGeneralInfo::IsAutoConnect());
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST(frmInternet, OkAllowsAndTheTickBoxStopsTheQuestion) {
  Answer(false, "ok");
  EXPECT_TRUE(frmInternet::Ask(nullptr));
  EXPECT_FALSE(modGeneralInfo::IsAutoConnect());

  Answer(true, "ok");
  EXPECT_TRUE(frmInternet::Ask(nullptr));
  EXPECT_EQ(modRegistry::GetSetting("AutoConnect"), "True");
  EXPECT_TRUE(modGeneralInfo::IsAutoConnect());
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace dunmere_rt::testing
