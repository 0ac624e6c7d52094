// The connection retry window over the real operations: its countdown on the
// fixed clock, the retry of Populate after 30 seconds, and giving up.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/forms/frmstatus.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

// The main window's part: the operations' retry calls go to the window.
class RetryWindowUi : public ScriptedUi {
 public:
  explicit RetryWindowUi(frmstatus& w) : window(w) {}
  void ShowRetryWindow(int attempt) override {
    ScriptedUi::ShowRetryWindow(attempt);
    window.ShowAct(attempt);
  }
  void SetRetryCountdown(const std::string& text) override {
    ScriptedUi::SetRetryCountdown(text);
    window.SetCountdown(text);
  }
  void HideRetryWindow() override {
    ScriptedUi::HideRetryWindow();
    window.hide();
  }
  frmstatus& window;
};

class frmstatusTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    window_ = std::make_unique<frmstatus>();
    window_->onTick = [this] { ops_->RetryTick(); };
    window_->onCancel = [this] { ops_->CancelRetry(); };
    auto ui = std::make_shared<RetryWindowUi>(*window_);
    ui_ = ui;
    G().ui = ui;
    ops_->isProxyServerInstalled = [] { return true; };
  }
  void TearDown() override {
    window_.reset();
    OperationsTest::TearDown();
  }
  // What the connection step does when the proxy product cannot reach QuickBooks.
  void ProxyRefused() {
    bool again = false;
    ops_->ConnectFailed(int(0x8004041Cu), "proxy", true, again);
  }

  std::unique_ptr<frmstatus> window_;
};

TEST_F(frmstatusTest, CountsDownOnTheClockThenRunsPopulateAgain) {
  CreateDatabase();
  grid_.SetTicked(grid_.FindRow("Company"), true);
  ops_->gConnectAttempts = 2;
  ProxyRefused();

  frmstatus& w = *window_;
  ASSERT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.tmrConnecttry->isActive());
  EXPECT_EQ(w.tmrConnecttry->interval(), 1000);
  EXPECT_EQ(WindowText(&w), "Unable to connect to quickBooks company file.\nRetrying connection after 30 seconds.\n"
                            "Connection Attempt - \n2\n(Expired: 0 seconds)");
  EXPECT_TRUE(w.lblconnecting->isHidden());

  platform::Clock::Advance(std::chrono::seconds(12));
  w.tmrConnecttry_Timer();
  EXPECT_EQ(w.lblsecLeft->text().toStdString(), "(Expired: 12 seconds)");
  platform::Clock::Advance(std::chrono::seconds(17));
  w.tmrConnecttry_Timer();
  EXPECT_EQ(w.lblsecLeft->text().toStdString(), "(Expired: 29 seconds)");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Status("Company"), "");

  // The 30th second: the window goes and Populate runs again, this time connecting.
  platform::Clock::Advance(std::chrono::seconds(1));
  w.tmrConnecttry_Timer();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.tmrConnecttry->isActive());
  EXPECT_FALSE(ops_->RetryPending());
  EXPECT_EQ(Status("Company"), "Populated");
  EXPECT_EQ(Count("company"), 1);
}

TEST_F(frmstatusTest, CancelAndTheCloseBoxGiveUpTheRetry) {
  CreateDatabase();
  grid_.SetTicked(grid_.FindRow("Company"), true);
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox);
    ops_->gConnectAttempts = 1;
    ProxyRefused();
    ASSERT_TRUE(window_->isVisible());
    ASSERT_TRUE(ops_->RetryPending());
    if (closeBox)
      window_->close();
    else
      ASSERT_TRUE(ClickButton(window_.get(), "Cancel"));
    EXPECT_FALSE(window_->isVisible());
    EXPECT_FALSE(window_->tmrConnecttry->isActive());
    EXPECT_FALSE(ops_->RetryPending());
    // Nothing runs when the wait would have been over.
    platform::Clock::Advance(std::chrono::seconds(31));
    window_->tmrConnecttry_Timer();
    EXPECT_EQ(Status("Company"), "");
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
