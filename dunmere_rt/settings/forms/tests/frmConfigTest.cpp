// The settings window over the real settings model and the registry stand-in:
// what a choice stores, the rules that enable and clear controls, messages of
// the check shown over the window, and Cancel bringing the stored values back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <fstream>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/forms/frmConfig.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

std::string Setting(std::string_view name) { return modRegistry::GetSetting(name); }

class frmConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 09:30 on a Sunday; the start time the window shows comes from this clock.
    platform::Clock::SetDate(platform::OleDate::FromParts(2024, 3, 10, 9, 30, 0));
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    std::ofstream(db_) << "x";
  }
  void TearDown() override { ResetModalHandlers(); }

  // The user picks a refresh-rate entry.
  static void ChooseRate(frmConfig& w, int index) {
    w.fpRefreshRate->setCurrentIndex(index);
    emit w.fpRefreshRate->activated(index);
  }

  std::string db_;
};

TEST_F(frmConfigTest, ARefreshRateIsStoredAsItsIntervalInMinutes) {
  // The open Access database is offered for the schedule as soon as it is switched on.
  G().gIsAccess = true;
  G().gDatabasePath = db_;
  SettingsModel settings;
  settings.LoadConfig(true);
  frmConfig w(settings);
  w.show();
  w.chkDBRefresh->click();
  ASSERT_EQ(w.vaSpread1->rowCount(), 1);
  EXPECT_EQ(w.vaSpread1->item(0, 1)->text().toStdString(), db_);
  EXPECT_EQ(w.vaSpread1->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_FALSE(w.frDB->isEnabled()) << "the schedule holds the kind";
  EXPECT_TRUE(w.Frame8->isEnabled());

  struct Case {
    const char* entry;
    const char* minutes;
  } cases[] = {{"1:30 Hours", "90"}, {"15 mins", "15"}, {"1 Hours", "60"}, {"23:30 Hours", "1410"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    int index = w.fpRefreshRate->findText(c.entry);
    ASSERT_GE(index, 0);
    ChooseRate(w, index);
    EXPECT_TRUE(w.dtpStartTime->isEnabled());
    w.Command2->click();  // "Save": stores and stays open
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Setting("RefreshMultiplier"), c.minutes);
    EXPECT_EQ(Setting("RefreshRate"), std::to_string(index));
    EXPECT_EQ(Setting("TimeinMin"), c.entry);
  }
  EXPECT_EQ(Setting("DoRefresh"), "1");
  EXPECT_EQ(Setting("Database"), "Access");
  EXPECT_EQ(Setting("StartTime"), "09:30:00");
  std::vector<platform::registry::NamedValue> listed;
  platform::registry::EnumValues(platform::registry::Root::LocalMachine, SettingsModel::DatabasesKey(), listed);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Active");
  EXPECT_EQ(listed[0].value.data, db_);

  // "At log-on" greys the auto-run box and the start time; any other entry unticks the box again.
  ChooseRate(w, 1);
  EXPECT_FALSE(w.dtpStartTime->isEnabled());
  EXPECT_EQ(w.chkAutoRun->checkState(), Qt::PartiallyChecked);
  w.chkAutoRun->click();
  EXPECT_EQ(settings.chkAutoRun, 1);
  ChooseRate(w, 3);
  EXPECT_EQ(w.chkAutoRun->checkState(), Qt::Unchecked);
  EXPECT_EQ(settings.chkAutoRun, 0);

  w.cmdOk->click();  // "Save and Close"
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(Setting("RefreshMultiplier"), "10");
  EXPECT_EQ(G().gRefreshMinutes, 10);
}

TEST_F(frmConfigTest, CheckMessagesStandOverTheWindowAndCancelBringsBackTheStoredSettings) {
  SettingsModel settings;
  settings.LoadConfig(true);
  frmConfig w(settings);
  w.show();
  w.SSTab1->setCurrentIndex(1);

  // The item names stay (greyed) when their range is switched off; the customer names are emptied.
  w.chkUseItemNameFilter->click();
  EXPECT_TRUE(w.txtItemfrom->isEnabled());
  w.txtItemfrom->setText("A");
  emit w.txtItemfrom->textEdited("A");
  w.chkUseItemNameFilter->click();
  EXPECT_FALSE(w.txtItemfrom->isEnabled());
  EXPECT_EQ(w.txtItemfrom->text().toStdString(), "A");
  w.chkUseNamefilter->click();
  w.txtToName->setText("Z");
  emit w.txtToName->textEdited("Z");
  EXPECT_EQ(settings.txtToName, "Z");

  // A range without its first name: the message stands over the settings window, which stays open.
  std::string told;
  QWidget* owner = nullptr;
  OnNextModal([&](QWidget* box) {
    told = WindowText(box);
    owner = box->parentWidget();
    EXPECT_TRUE(ClickButton(box, "OK"));
  });
  w.cmdOk->click();
  EXPECT_EQ(told, "Please enter valid data in the 'from name' field.");
  EXPECT_EQ(owner, &w);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Setting("Mistrel"), "") << "nothing stored";

  w.txtFromName->setText("M");
  emit w.txtFromName->textEdited("M");
  w.optUseDateFilter->click();
  EXPECT_TRUE(w.DTPsdate->isEnabled());
  w.DTPsdate->setDate(QDate(2024, 3, 10));
  w.DTPedate->setDate(QDate(2024, 3, 1));
  w.Command2->click();
  // The reversed range was put right without a word.
  EXPECT_EQ(Setting("Filter-Transaction-StartDate"), "2024-03-01");
  EXPECT_EQ(Setting("Filter-Transaction-EndDate"), "2024-03-10");
  EXPECT_EQ(w.DTPsdate->date(), QDate(2024, 3, 1));
  EXPECT_EQ(Setting("Filter-CustFromName"), "M");

  // Edits after the save are thrown away by Cancel: the model holds the stored values again.
  w.chkUseNamefilter->click();
  EXPECT_TRUE(w.txtFromName->text().isEmpty());
  w.optGetall->click();
  EXPECT_FALSE(w.DTPsdate->isEnabled());
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(settings.chkUseNamefilter);
  EXPECT_EQ(settings.txtFromName, "M");
  EXPECT_EQ(settings.txtToName, "Z");
  EXPECT_FALSE(settings.optGetall);
  EXPECT_EQ(w.txtFromName->text().toStdString(), "M");
}

TEST_F(frmConfigTest, LoadTabOpensTheChosenTabAndTheTrayBoxIsReported) {
  SettingsModel settings;
  settings.LoadConfig(true);
  frmConfig w(settings);
  std::vector<bool> tray;
  w.onTaskbarChanged = [&](bool ticked) { tray.push_back(ticked); };
  EXPECT_EQ(w.windowTitle().toStdString(), "Configure Dunmere");
  ASSERT_EQ(w.SSTab1->count(), 4);
  EXPECT_EQ(w.SSTab1->tabText(1).toStdString(), "Filters");
  EXPECT_EQ(w.Frame4->title().toStdString(), "Startup && System Tray");
  // The alert box names the size above which Populate warns (50.01 MB warns, 50.00 does not).
  EXPECT_EQ(w.chkFileSizeAlert->text().toStdString(), "Alert me of QuickBooks file size greater than 50 MB.");
  // Each tab as a picture a person can look at.
  w.show();
  for (int tab = 0; tab < w.SSTab1->count(); ++tab) {
    w.SSTab1->setCurrentIndex(tab);
    EXPECT_TRUE(w.grab().save(QString::fromStdString(ScreenshotPath("settings-tab-" + std::to_string(tab) + ".png"))));
  }
  w.hide();

  int tabShown = -1;
  OnNextModal([&](QWidget* win) {
    tabShown = w.SSTab1->currentIndex();
    EXPECT_EQ(win, &w);
    w.chkTaskbar->click();
    QTimer::singleShot(0, w.Command1, &QPushButton::click);  // Cancel
  });
  EXPECT_EQ(w.LoadTab(1), QDialog::Rejected);
  EXPECT_EQ(tabShown, 1);
  // Ticked by the user, then unticked again by Cancel's return to the stored value.
  EXPECT_EQ(tray, (std::vector<bool>{true, false}));
  EXPECT_FALSE(settings.chkTaskbar);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST_F(frmConfigTest, AnUnconfiguredScheduledServerDatabaseOffersTheServerDialog) {
  SettingsModel settings;
  settings.LoadConfig(true);
  frmConfig w(settings);
  w.show();
  w.chkDBRefresh->click();
  ChooseRate(w, w.fpRefreshRate->findText("2 Hours"));

  // Choosing the SQL Server kind opens the server dialog at once.
  std::string firstTitle;
  OnNextModal([&](QWidget* dialog) {
    firstTitle = dialog->windowTitle().toStdString();
    EXPECT_TRUE(ClickButton(dialog, "Cancel"));
  });
  w.optScheduleSqlDb->click();
  EXPECT_EQ(firstTitle, "Advanced Option: Database Connection");
  EXPECT_FALSE(w.cmdAddDB->isEnabled());

  // Saving without a configured database asks; Yes opens the dialog again, and the save fails still.
  std::string question, secondTitle;
  ClickOnNextModal("Yes", &question);
  OnNextModal([&](QWidget* dialog) {
    secondTitle = dialog->windowTitle().toStdString();
    EXPECT_TRUE(ClickButton(dialog, "Cancel"));
  });
  w.cmdOk->click();
  EXPECT_EQ(question, "You have not configured your SQL Server database.\n\nDo you want to configure it now?");
  EXPECT_EQ(secondTitle, "Advanced Option: Database Connection");
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Setting("DoRefresh"), "");
  EXPECT_FALSE(settings.showConnection) << "the window's hook lasts for the save only";
  EXPECT_EQ(PendingModalHandlers(), 0);
}

// The scheduled databases' list shows each path whole, a long one too (the
// list scrolls sideways for it), under the platform's fonts.
TEST_F(frmConfigTest, TheScheduledDatabasesShowTheirPathsWhole) {
  SettingsModel settings;
  settings.LoadConfig(true);
  settings.vaSpread1.Append("/SRV/BOOKS.MDB", true);
  settings.vaSpread1.Append("/HOME/ACCOUNTS/SHARED/COMPANY FILES/2026/NORTHERN BRANCH OFFICE/"
                            "RECONCILED AND CLOSED PERIODS/NORTHERN BRANCH OFFICE BOOKS FOR THE YEAR.MDB",
                            false);
  frmConfig w(settings);
  w.show();
  EXPECT_EQ(ExpectNoCutCellsInWindow(&w, "settings-window.png"), 2);
}

// Each tick box, option and name box shows its setting and writes it back
// when clicked or typed into; the schedule's server kinds also offer the
// server dialog.
TEST_F(frmConfigTest, EachControlShowsItsSettingAndWritesItBack) {
  SettingsModel settings;
  settings.LoadConfig(true);
  std::vector<std::string> offered;
  settings.showConnection = [&](const std::string& kind) { offered.push_back(kind); };
  frmConfig w(settings);
  w.show();
  settings.chkUseNamefilter = settings.chkUseItemNameFilter = true;
  w.Refresh();

  struct Tick {
    QCheckBox* box;
    bool* field;
  };
  for (auto [box, field] : {Tick{w.chkDBRefresh, &settings.chkDBRefresh},
                            Tick{w.chkUseItemNameFilter, &settings.chkUseItemNameFilter},
                            Tick{w.chkUseNamefilter, &settings.chkUseNamefilter},
                            Tick{w.chkFileSizeAlert, &settings.chkFileSizeAlert},
                            Tick{w.chkShowTaskBarWin, &settings.chkShowTaskBarWin}, Tick{w.chk2003, &settings.chk2003},
                            Tick{w.ckMistrel, &settings.ckMistrel}, Tick{w.chkAutoQB, &settings.chkAutoQB},
                            Tick{w.chkTaskbar, &settings.chkTaskbar}}) {
    SCOPED_TRACE(box->objectName().toStdString());
    for (bool v : {false, true}) {
      *field = v;
      w.Refresh();
      EXPECT_EQ(box->isChecked(), v);
    }
    box->click();
    EXPECT_FALSE(*field);
    box->click();
    EXPECT_TRUE(*field);
  }

  using Group = std::vector<std::pair<QRadioButton*, bool*>>;
  auto check = [&](const Group& g) {
    for (std::size_t on = 0; on < g.size(); ++on) {
      SCOPED_TRACE(g[on].first->objectName().toStdString());
      for (std::size_t i = 0; i < g.size(); ++i) *g[i].second = i == on;
      w.Refresh();
      for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i].first->isChecked(), i == on);
    }
    for (std::size_t on = 0; on < g.size(); ++on) {
      SCOPED_TRACE(g[on].first->objectName().toStdString());
      g[on].first->click();
      for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(*g[i].second, i == on);
    }
  };
  // The database tab's kind while no schedule holds it, then the schedule's groups.
  settings.chkDBRefresh = false;
  w.Refresh();
  check({{w.optAccess, &settings.optAccess}, {w.optSQLServer, &settings.optSQLServer},
         {w.optMySQL, &settings.optMySQL}, {w.optOracle, &settings.optOracle}});
  check({{w.optOverwrite, &settings.optOverwrite}, {w.optAppend, &settings.optAppend}});
  settings.chkDBRefresh = true;
  w.Refresh();
  check({{w.optScheduleAccessDb, &settings.optScheduleAccessDb}, {w.optScheduleSqlDb, &settings.optScheduleSqlDb},
         {w.optScheduleMySqlDb, &settings.optScheduleMySqlDb},
         {w.optScheduleOracleDb, &settings.optScheduleOracleDb}});
  EXPECT_EQ(offered, (std::vector<std::string>{"SQLSERVER", "MYSQL"}));
  check({{w.optAllTable, &settings.optAllTable}, {w.OptSelectTable, &settings.OptSelectTable}});
  check({{w.optGetall, &settings.optGetall}, {w.optUseDateFilter, &settings.optUseDateFilter}});
  check({{w.optTransDate, &settings.optTransDate}, {w.optModifiedDate, &settings.optModifiedDate}});

  for (auto [box, field] : {std::pair{w.txtItemfrom, &settings.txtItemfrom}, std::pair{w.txtItemto, &settings.txtItemto},
                            std::pair{w.txtFromName, &settings.txtFromName}, std::pair{w.txtToName, &settings.txtToName}}) {
    SCOPED_TRACE(box->objectName().toStdString());
    *field = "Ab";
    w.Refresh();
    EXPECT_EQ(box->text().toStdString(), "Ab");
    QTest::keyClicks(box, "c");
    EXPECT_EQ(*field, "Abc");
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
