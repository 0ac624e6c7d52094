// The data-file size alert: its buttons and tick box, with the real size
// check storing the answer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/forms/frmmessage.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"

namespace dunmere_rt::testing {
namespace {

// The main window's part: the alert the operations ask for is this window.
class AlertWindowUi : public ScriptedUi {
 public:
  AlertResult ShowFileSizeAlert(const std::string& text) override {
    alerts.push_back(text);
    frmmessage alert;
    return alert.ShowAlert(text);
  }
};

// Answers the next alert: the tick box as given, then the button ("" for the close box).
void AnswerAlert(bool tick, const QString& button, std::string* shown = nullptr) {
  OnNextModal([=](QWidget* w) {
    auto* alert = qobject_cast<frmmessage*>(w);
    ASSERT_NE(alert, nullptr);
    if (shown) *shown = WindowText(w);
    EXPECT_FALSE(alert->chkDontShow->isChecked());
    EXPECT_TRUE(alert->cmdSetfilter->isVisible());
    alert->chkDontShow->setChecked(tick);
    if (button.isEmpty())
      w->close();
    else
      EXPECT_TRUE(ClickButton(w, button));
  });
}

TEST(frmmessage, EachWayOutGivesItsAnswerAndTheTickBox) {
  struct Case {
    const char* button;  // "" is the close box
    bool tick;
    AlertAnswer answer;
  } cases[] = {
      {"Continue", false, AlertAnswer::Continue},
      {"Continue", true, AlertAnswer::Continue},
      {"Cancel", false, AlertAnswer::Cancel},
      {"Cancel", true, AlertAnswer::Cancel},
      {"", false, AlertAnswer::Cancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.tick ? " ticked" : ""));
    frmmessage alert;
    EXPECT_EQ(alert.windowTitle().toStdString(), "Alert file size!");
    std::string shown;
    AnswerAlert(c.tick, QString::fromUtf8(c.button), &shown);
    AlertResult r = alert.ShowAlert(msg::FileSizeAlert("62.5"));
    EXPECT_EQ(r.answer, c.answer);
    EXPECT_EQ(r.dontShowAgain, c.tick);
    EXPECT_EQ(shown, msg::FileSizeAlert("62.5"));
  }
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST(frmmessage, SetFilterTellsWhatToDoAndLeavesTheAlertOpen) {
  frmmessage alert;
  int filterOpened = 0;
  alert.onSetFilter = [&] {
    EXPECT_TRUE(alert.isVisible());
    ++filterOpened;
  };
  std::string info;
  // Clicked from the event loop, not from inside the handler, so that the
  // message box it opens is answered in turn.
  OnNextModal([](QWidget* w) { QTimer::singleShot(0, w, [w] { EXPECT_TRUE(ClickButton(w, "Set Filter")); }); });
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    info = box->text().toStdString();
    EXPECT_TRUE(ClickButton(w, "OK"));
  });
  ClickOnNextModal("Continue");
  AlertResult r = alert.ShowAlert(msg::FileSizeAlert("118.27"));
  EXPECT_EQ(info, msg::kSetFilterInfo);
  EXPECT_EQ(filterOpened, 1);
  EXPECT_EQ(r.answer, AlertAnswer::Continue);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST_F(OperationsTest, frmmessageCancelTickedStopsPopulateAndTheAlertForGood) {
  auto ui = std::make_shared<AlertWindowUi>();
  ui_ = ui;
  G().ui = ui;
  ops_->mCompanyPath = (platform::testing::TestDir() / "big.qbw").string();
  { std::ofstream(ops_->mCompanyPath).put('x'); }
  std::filesystem::resize_file(ops_->mCompanyPath, 62 * 1024 * 1024 + 512 * 1024);

  std::string shown;
  AnswerAlert(true, "Cancel", &shown);
  EXPECT_FALSE(ops_->CheckDataFileSize());
  EXPECT_EQ(shown, msg::FileSizeAlert("62.5"));
  EXPECT_EQ(modRegistry::GetSetting("ALERTFILESIZE"), "DONTSHOW");
  EXPECT_FALSE(settings_.chkFileSizeAlert);

  // The next large file goes on without asking.
  EXPECT_TRUE(ops_->CheckDataFileSize());
  EXPECT_EQ(ui->alerts.size(), 1u);
  ResetModalHandlers();
}

}  // namespace
}  // namespace dunmere_rt::testing
