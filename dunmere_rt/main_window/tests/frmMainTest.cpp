// The main window under the offscreen platform, against a generated company
// in the simulated QuickBooks and a real sync database: opening fills the
// grid, Select All and Populate show statuses and progress, the tray and its
// menu, the exit rules and the schedule's clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/database/forms/frmSelectDB.h"
#include "dunmere_rt/main_window/TrayIcon.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "dunmere_rt/operations/forms/frmShowHelp.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Dao.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/runtime/Variant.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string Unix(const std::string& text) { return platform::ReplaceAll(text, "\r\n", "\n"); }

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    company_ = OpenTestCompany();
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    G().gIsAccess = true;
    modDB::LoadTableCatalog();
    program_ = std::make_unique<Program>();
    window_ = std::make_unique<frmMain>(*program_);
    window_->onEnd = [this] { ++ends_; };
    // As the program does: long operations let the window repaint.
    platform::SetPumpHook([] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
  }
  void TearDown() override {
    platform::SetPumpHook({});
    ResetModalHandlers();
    TrayIcon::availableOverride.reset();
    window_.reset();
    program_.reset();
    ::unsetenv("QBSIM_COMPANY");
  }

  // A sync database made by the program, opened the way a start with its
  // path on the command line opens it.
  void OpenNewDatabase() {
    ASSERT_EQ(window_->Operations().CreateAndOpenAccess(db_, false), 0);
    window_->CloseDatabase();
    G().gDatabasePath = db_;
    window_->StartUp(true);
  }
  template <class T>
  T* Find(const char* name) const {
    return window_->findChild<T*>(QString::fromLatin1(name));
  }
  QAction* Action(const char* name) const { return Find<QAction>(name); }
  std::string Status(const std::string& table) const {
    auto& grid = window_->Grid();
    int r = grid.FindRow(table);
    return r ? grid.Row(r).status : "(no row)";
  }

  std::string company_, db_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<frmMain> window_;
  int ends_ = 0;
};

// A database file named on the command line opens, as the Access kind, for
// that run of the program, though the settings hold the MySQL kind and a
// server that is not there; the caption names the file, and the settings
// keep their kind.
TEST_F(MainWindowTest, ADatabaseFileOnTheCommandLineOpensAsAccessWhateverKindTheSettingsHold) {
  ASSERT_EQ(window_->Operations().CreateAndOpenAccess(db_, false), 0);
  window_->CloseDatabase();
  window_.reset();
  program_.reset();
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("Database", "MySql");
  set("Connection", "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=books;UID=u;PWD=p");
  G().gIsAccess = false;
  std::string caption, opened;
  int rows = 0;
  bool access = false;
  Program program;
  program.runWindows = [&](Program& p) {
    p.firstRun = false;
    frmMain window(p);
    window.StartUp(p.skipDatabasePrompt);
    QApplication::processEvents();
    caption = window.windowTitle().toStdString();
    access = G().gIsAccess;
    opened = G().gDatabasePath;
    rows = window.Grid().RowCount();
    EXPECT_TRUE(window.grab().save(QString::fromStdString(ScreenshotPath("main-window-named-database.png"))));
    return 0;
  };
  EXPECT_EQ(program.Run({db_}), 0);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_TRUE(access);
  EXPECT_EQ(opened, db_);
  EXPECT_EQ(caption, "Dunmere Real Time - Database Name: sync.mdb");
  EXPECT_GE(rows, 18) << "the file's tables fill the grid";
  EXPECT_EQ(modRegistry::GetSetting("Database"), "MySql");
}

// A database file named on the command line that is not there: the window
// says how to make one, as the command line does.
TEST_F(MainWindowTest, ANamedDatabaseFileThatIsNotThereIsToldWithHowToMakeOne) {
  window_.reset();
  program_.reset();
  const std::string missing = (platform::testing::TestDir() / "none.mdb").string();
  std::string shown;
  Program program;
  program.runWindows = [&](Program& p) {
    p.firstRun = false;
    frmMain window(p);
    ClickOnNextMessageBox("OK", &shown);
    window.StartUp(p.skipDatabasePrompt);
    return 0;
  };
  EXPECT_EQ(program.Run({missing}), 0);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(shown.find(missing + " database file not found."), 0u) << shown;
  EXPECT_NE(shown.find("Create Database"), std::string::npos) << shown;
  EXPECT_NE(shown.find("DunmereRT /CREATEDATABASE"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A text file named as the database: the window says it is no sync
// database and what to do, in the command line's words, not that the server
// name or password may be wrong; the file is left as it was.
TEST_F(MainWindowTest, ANamedFileThatIsNoDatabaseIsToldAsTheCommandLineTellsIt) {
  window_.reset();
  program_.reset();
  const std::string notes = (platform::testing::TestDir() / "notes.mdb").string();
  std::ofstream(notes) << "notes, not a database\n";
  std::string shown;
  bool gridShown = true;
  Program program;
  program.runWindows = [&](Program& p) {
    p.firstRun = false;
    frmMain window(p);
    OnNextMessageBox([&](QWidget* box) {
      shown = WindowText(box);
      EXPECT_TRUE(box->grab().save(QString::fromStdString(ScreenshotPath("main-window-text-file-as-database.png"))));
      EXPECT_TRUE(ClickButton(box, "OK"));
    });
    window.StartUp(p.skipDatabasePrompt);
    gridShown = window.GridView()->isVisible();
    return 0;
  };
  EXPECT_EQ(program.Run({notes}), 0);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(shown,
            msg::NotSyncDatabase(notes, "Unrecognized database format '" + notes + "' (file is not a database)."));
  EXPECT_NE(shown.find("/CREATEDATABASE " + notes + ",OVERWRITE"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(msg::kCheckServerLogin), std::string::npos) << shown;
  EXPECT_FALSE(gridShown);
  std::ifstream kept(notes);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "notes, not a database\n");
}

TEST_F(MainWindowTest, StartsWithoutADatabase) {
  window_->show();
  EXPECT_EQ(window_->windowTitle().toStdString(), "Dunmere Real Time");
  EXPECT_TRUE(Find<QLabel>("picMain")->isVisible());
  EXPECT_FALSE(window_->GridView()->isVisible());
  for (const char* b : {"cmdPopulate", "cmdRefreshDB", "Command1"}) EXPECT_FALSE(Find<QPushButton>(b)->isEnabled()) << b;
  for (const char* c : {"chk2003", "chkLineItems", "chkSelectAll"}) EXPECT_FALSE(Find<QCheckBox>(c)->isEnabled()) << c;
  for (const char* a : {"mnuCloseDb", "mnuPopulate"}) EXPECT_FALSE(Action(a)->isEnabled()) << a;
  EXPECT_EQ(window_->StatusPanel(4), "No Database Open");
  EXPECT_EQ(window_->StatusPanel(5), "Dunmere RT");
  // The menus the window has always had, with their entries.
  QStringList menus;
  for (auto* a : window_->menuBar()->actions()) menus << a->text().remove('&');
  EXPECT_EQ(menus, (QStringList{"File", "Database", "Tools", "Help"}));
  EXPECT_EQ(Action("mnuNewDB")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
  EXPECT_EQ(Action("mnuHelpTopics")->shortcut(), QKeySequence(Qt::Key_F1));
  // Report export is there, with or without a database.
  EXPECT_TRUE(Action("mnuExportReportData")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("cmdGetReportData")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("cmdGetReportData")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, OpeningADatabaseFillsTheGridAndEnablesItsCommands) {
  OpenNewDatabase();
  auto& grid = window_->Grid();
  ASSERT_GE(grid.RowCount(), kMinGridRows);
  QTableView* view = window_->GridView();
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->model()->rowCount(), grid.RowCount());
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Last modified");
  const int customer = grid.FindRow("Customer");
  ASSERT_GT(customer, 0);
  const QModelIndex last = view->model()->index(customer - 1, 1);
  EXPECT_EQ(last.data().toString(), "Never");
  EXPECT_EQ(last.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(171, 63, 0));
  EXPECT_EQ(view->model()->index(customer - 1, 3).data().toString(), " Not Selected");
  EXPECT_EQ(window_->windowTitle().toStdString(), "Dunmere Real Time - Database Name: sync.mdb");
  EXPECT_EQ(window_->StatusPanel(4), "Total Tables: " + std::to_string(grid.RowCount()));
  for (const char* b : {"cmdPopulate", "cmdRefreshDB"}) EXPECT_TRUE(Find<QPushButton>(b)->isEnabled()) << b;
  for (const char* a : {"mnuCloseDb", "mnuPopulate"}) EXPECT_TRUE(Action(a)->isEnabled()) << a;
  EXPECT_FALSE(window_->MessagePanelShown());

  // A click on a row ticks it and names it in the status bar; a second click unticks it.
  view->clicked(view->model()->index(customer - 1, 0));
  EXPECT_TRUE(grid.Row(customer).ticked);
  EXPECT_EQ(view->model()->index(customer - 1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  EXPECT_EQ(window_->StatusPanel(1), "Customer");
  view->clicked(view->model()->index(customer - 1, 3));
  EXPECT_FALSE(grid.Row(customer).ticked);

  // A double click opens the table's details and leaves the tick as it was.
  const int vendor = grid.FindRow("Vendor");
  view->scrollTo(view->model()->index(vendor - 1, 0));
  const QPoint at = view->visualRect(view->model()->index(vendor - 1, 0)).center();
  std::string details;
  ClickOnNextModal("Ok", &details);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_NE(details.find("Vendor"), std::string::npos) << details;
  EXPECT_TRUE(grid.Row(vendor).ticked);

  // Close Database goes back to the empty state.
  Action("mnuCloseDb")->trigger();
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(G().gDatabasePath.empty());
  EXPECT_FALSE(Find<QPushButton>("cmdPopulate")->isEnabled());
  EXPECT_EQ(window_->windowTitle().toStdString(), "Dunmere Real Time");
}

TEST_F(MainWindowTest, ADatabaseOfAnotherProgramIsRefused) {
  // A database without the program's tables.
  platform::dao::CreateDatabase(db_);
  std::string told;
  ClickOnNextModal("OK", &told);
  G().gDatabasePath = db_;
  window_->StartUp(true);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_NE(told.find("not the one created by"), std::string::npos) << told;
  EXPECT_FALSE(window_->GridView()->isVisible());
  EXPECT_FALSE(Find<QPushButton>("cmdPopulate")->isEnabled());
}

TEST_F(MainWindowTest, SelectAllThenPopulateShowsStatusesAndProgress) {
  OpenNewDatabase();
  auto& grid = window_->Grid();
  // Only a few tables, so the test stays quick: tick all, then untick all but these.
  Find<QCheckBox>("chkSelectAll")->click();
  EXPECT_EQ(Find<QCheckBox>("chkSelectAll")->text().toStdString(), "Clear &All");
  for (int r = 1; r <= grid.RowCount(); ++r) EXPECT_TRUE(grid.Row(r).ticked) << grid.TableName(r);
  Find<QCheckBox>("chkSelectAll")->click();
  EXPECT_EQ(Find<QCheckBox>("chkSelectAll")->text().toStdString(), "Select &All");
  for (const char* t : {"Company", "Customer", "Vendor", "SalesOrder"}) grid.SetTicked(grid.FindRow(t), true);

  // The progress panel shows while tables load, and its bar moves.
  int progressSeen = 0;
  bool panelSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* p = window_->findChild<QWidget*>(QStringLiteral("picpopulate")); p && p->isVisible()) panelSeen = true;
    if (auto* bar = window_->findChild<QWidget*>(QStringLiteral("picpopulate"))->findChild<QProgressBar*>())
      progressSeen = std::max(progressSeen, bar->value());
  });
  watch.start(1);
  Find<QPushButton>("cmdPopulate")->click();
  watch.stop();

  EXPECT_EQ(Status("Company"), "Populated");
  EXPECT_EQ(Status("Customer"), "Populated");
  EXPECT_EQ(Status("Vendor"), "Populated");
  // The sample host cannot deliver sales orders.
  EXPECT_EQ(Status("SalesOrder"), "SKIPPED");
  EXPECT_EQ(grid.Row(grid.FindRow("SalesOrder")).statusColour, kStatusColour);
  EXPECT_TRUE(panelSeen);
  EXPECT_GT(progressSeen, 0);
  // Afterwards the panel is gone and the window is unlocked.
  EXPECT_FALSE(window_->findChild<QWidget*>(QStringLiteral("picpopulate"))->isVisible());
  EXPECT_TRUE(Find<QPushButton>("cmdRefreshDB")->isEnabled());
  EXPECT_TRUE(window_->menuBar()->actions().front()->isEnabled());
  EXPECT_NE(grid.Row(grid.FindRow("Customer")).lastModified, "Never");

  // A person can look at the result.
  window_->resize(900, 640);
  QApplication::processEvents();
  EXPECT_TRUE(window_->grab().save(QString::fromStdString(ScreenshotPath("main-window-after-populate.png"))));

  // Double-clicking a skipped row tells why.
  std::string told;
  ClickOnNextModal("OK", &told);
  window_->GridDoubleClicked(grid.FindRow("SalesOrder"));
  EXPECT_NE(told.find("skipped populating or refreshing Salesorder table."), std::string::npos) << told;

  // Refresh brings the ticked tables level again.
  Find<QPushButton>("cmdRefreshDB")->click();
  EXPECT_EQ(Status("Customer"), "Refreshed");
}

// The "Last modified" column after a Populate: the rows just populated show
// their date in the form a reopened database shows it (the stored date and
// its mark), and every date and status shows whole at the window's opening
// size.
TEST_F(MainWindowTest, LastModifiedHasOneDateFormAndShowsWholeAtTheOpeningSize) {
  // At the desktop's font and at a larger one a user may have set.
  const QFont desktop = QApplication::font();
  for (int grow : {0, 4}) {
    SCOPED_TRACE("font " + std::to_string(desktop.pointSize() + grow) + " pt");
    QFont f = desktop;
    f.setPointSize(desktop.pointSize() + grow);
    QApplication::setFont(f);
    window_ = std::make_unique<frmMain>(*program_);
    db_ = (platform::testing::TestDir() / ("sync" + std::to_string(grow) + ".mdb")).string();
    OpenNewDatabase();
    auto& grid = window_->Grid();
    QTableView* view = window_->GridView();
    const std::vector<std::string> tables = {"Company", "Customer", "Vendor"};
    for (const auto& t : tables) grid.SetTicked(grid.FindRow(t), true);
    Find<QPushButton>("cmdPopulate")->click();
    std::map<std::string, std::string> written;
    for (const auto& t : tables) {
      ASSERT_EQ(Status(t), "Populated") << t;
      written[t] = grid.Row(grid.FindRow(t)).lastModified;
    }
    auto everyCellWhole = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_GE(ExpectNoCutCells(view, true), 3 * view->model()->rowCount());
      // The columns fit the grid: nothing scrolls sideways.
      EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    };
    window_->show();
    QApplication::processEvents();
    everyCellWhole("after the populate");
    EXPECT_TRUE(window_->grab().save(
        QString::fromStdString(ScreenshotPath("main-window-populated-" + std::to_string(grow) + ".png"))));

    // The same database opened again shows what the history table holds.
    window_->CloseDatabase();
    G().gDatabasePath = db_;
    window_->StartUp(true);
    for (const auto& t : tables) {
      const std::string reopened = grid.Row(grid.FindRow(t)).lastModified;
      EXPECT_EQ(reopened, StoredDateCell(written[t])) << t;
      EXPECT_TRUE(std::regex_match(reopened, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\.\.)"))) << reopened;
    }
    QApplication::processEvents();
    everyCellWhole("reopened");
    EXPECT_TRUE(window_->grab().save(
        QString::fromStdString(ScreenshotPath("main-window-reopened-" + std::to_string(grow) + ".png"))));
  }
  QApplication::setFont(desktop);
}

// The window tells a run's database failures in the words the command line
// uses: a database another program holds is told in the status bar at once,
// with the wait's bound, and in a box at the end of the wait; nothing loads.
TEST_F(MainWindowTest, APopulateOfADatabaseAnotherProgramHoldsSaysSoAtOnceAndAtTheEnd) {
  OpenNewDatabase();
  // The wait passes at once on a fixed clock.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  auto other = platform::ado::Connection::Create();
  other->Open(modGeneralInfo::GetAccessConnectString(db_));
  other->BeginTrans();
  other->Execute("DELETE FROM history WHERE 1 = 0");
  auto& grid = window_->Grid();
  grid.SetTicked(grid.FindRow("Customer"), true);
  std::string shown, panel;
  OnNextMessageBox([&](QWidget* box) {
    shown = WindowText(box);
    panel = window_->StatusPanel(1);
    EXPECT_TRUE(ClickButton(box, "OK"));
  });
  Find<QPushButton>("cmdPopulate")->click();
  other->RollbackTrans();
  other->Close();
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(shown, msg::DatabaseHeld(db_));
  EXPECT_EQ(panel, msg::DatabaseHeldWaiting(db_, G().gCommandTimeout));
  EXPECT_NE(Status("Customer"), "Populated");
}

// While a populate or a refresh waits for a database another program holds,
// the window shows the wait where a long run shows its progress: the run's
// panel, the notice whole on it, and its Cancel, which ends the wait (the
// run loads nothing, no failure is boxed, and every table asked for says
// "Cancelled" in place of what an earlier run left there). The status bar's
// notice stays inside its panel, and Exit's answer names that Cancel.
TEST_F(MainWindowTest, TheWaitForAHeldDatabaseShowsTheRunsPanelWhoseCancelEndsIt) {
  OpenNewDatabase();
  window_->show();
  // On a fixed clock the wait's retries pass at once; a bound of 600 s gives
  // the window system time to run between them.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  G().gCommandTimeout = 600;
  const std::string waiting = msg::DatabaseHeldWaiting(db_, 600);
  auto* bar1 = Find<QLabel>("ssBarInfo1");
  auto* bar2 = Find<QLabel>("ssBarInfo2");
  auto& grid = window_->Grid();
  grid.SetTicked(grid.FindRow("Customer"), true);
  grid.SetTicked(grid.FindRow("Vendor"), true);
  const struct {
    const char *button, *panel, *cancel, *done;
  } runs[] = {{"cmdPopulate", "picpopulate", "cmdCancelOperation", "Populated"},
              {"cmdRefreshDB", "picrefresh", "cmdCancelRefresh", "Refreshed"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.button);
    std::optional<platform::ado::testing::HeldByAnotherProgram> other;
    other.emplace(db_, "BEGIN IMMEDIATE");
    auto* panel = Find<QFrame>(run.panel);
    auto* cancel = Find<QPushButton>(run.cancel);
    std::string panelText, barShown, barTip;
    bool seen = false, cancelShown = false, barInside = false, pastBar2 = true, answered = false, cancelled = false;
    platform::SetPumpHook([&] {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      // Exit's box answered, the wait is cancelled on the panel.
      if (answered && !cancelled) {
        cancelled = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
      }
      if (seen || !panel->isVisible() || window_->StatusPanel(1) != waiting) return;
      seen = true;
      QApplication::processEvents();
      cancelShown = cancel->isVisible() && cancel->isEnabled();
      panelText = WindowText(panel);
      barShown = bar1->text().toStdString();
      barTip = bar1->toolTip().toStdString();
      barInside = bar1->fontMetrics().horizontalAdvance(bar1->text()) <= bar1->contentsRect().width();
      pastBar2 = bar1->geometry().right() >= bar2->geometry().left();
      EXPECT_TRUE(window_->grab().save(QString::fromStdString(
          ScreenshotPath(std::string("main-window-held-database-") + run.panel + ".png"))));
      Find<QPushButton>("cmdExit")->click();
    });
    // Every box the run shows, answered: Exit's, and none for the cancelled wait.
    std::vector<std::string> boxes;
    std::function<void(QWidget*)> answer = [&](QWidget* box) {
      boxes.push_back(platform::ReplaceAll(WindowText(box), "\r\n", "\n"));
      EXPECT_TRUE(ClickButton(box, Q(msg::kKeepRunning))) << WindowText(box);
      answered = true;
      OnNextMessageBox(answer);
    };
    OnNextMessageBox(answer);
    Find<QPushButton>(run.button)->click();
    platform::SetPumpHook([] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
    ResetModalHandlers();
    EXPECT_TRUE(seen) << "the wait never showed on the panel";
    EXPECT_EQ(boxes,
              std::vector<std::string>{platform::ReplaceAll(msg::BusyClosing(G().gAppTitle, true), "\r\n", "\n")});
    EXPECT_TRUE(cancelShown);
    EXPECT_NE(panelText.find(waiting), std::string::npos) << panelText;
    EXPECT_TRUE(barInside) << barShown;
    EXPECT_FALSE(pastBar2) << "the notice's panel reaches over the date's";
    EXPECT_NE(barShown, waiting) << "the notice is longer than its panel at this size";
    EXPECT_EQ(barTip, waiting);
    // The run ends at once: nothing loaded, the panel gone, the window free.
    EXPECT_EQ(Status("Customer"), "Cancelled");
    EXPECT_EQ(Status("Vendor"), "Cancelled");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(window_->Operations().Busy());
    EXPECT_TRUE(Find<QPushButton>(run.button)->isEnabled());

    // Let go, the run does its work.
    other.reset();
    Find<QPushButton>(run.button)->click();
    EXPECT_EQ(Status("Customer"), run.done);
    EXPECT_EQ(Status("Vendor"), run.done);
  }
}

// A server that refuses the login is told in the window as on the command
// line: the driver's words, then the user and server tried and where the
// connection is set (never the password). Needs the tests' MariaDB.
TEST_F(MainWindowTest, AServerThatRefusesTheLoginIsToldWithTheUserAndServerTried) {
  const char* live = std::getenv("KELVARO_TEST_MYSQL");
  if (!live || !*live) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
  const auto pairs = platform::ado::ParseConnectionString(live);
  const std::string server = platform::ado::ConnectionValue(pairs, {"SERVER"}),
                    user = platform::ado::ConnectionValue(pairs, {"UID"});
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("Database", "MySql");
  set("DatabaseName", "mysql");
  set("Connection", "DRIVER={MariaDB Unicode};SERVER=" + server + ";PORT=" +
                        platform::ado::ConnectionValue(pairs, {"PORT"}) + ";DATABASE=mysql;UID=" + user +
                        ";PWD=not-the-password-42");
  G().gIsAccess = false;
  G().gDatabasePath = "mysql";
  std::string shown;
  ClickOnNextMessageBox("OK", &shown);
  window_->StartUp(true);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_NE(shown.find("Access denied"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Tried user " + user + " on server " + server), std::string::npos) << shown;
  EXPECT_NE(shown.find("Database tab of the settings window"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("not-the-password-42"), std::string::npos) << shown;
}

// A handled error during Populate with error reporting off: its log entry is
// written and "ERROR(S) LOGGED." stays in status panel 1 after the run, also
// when the user clicks a row, until the next operation starts.
TEST_F(MainWindowTest, TheErrorsLoggedNoticeStaysAfterPopulateUntilTheNextOperation) {
  G().gReportErrors = false;
  OpenNewDatabase();
  {
    // The company copy finds no table to write to.
    auto c = platform::ado::Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(db_));
    c->Execute("drop table company");
  }
  auto& grid = window_->Grid();
  QTableView* view = window_->GridView();
  grid.SetTicked(grid.FindRow("Company"), true);
  grid.SetTicked(grid.FindRow("Customer"), true);
  Find<QPushButton>("cmdPopulate")->click();
  EXPECT_EQ(Status("Company"), "ERROR");
  EXPECT_EQ(Status("Customer"), "Populated");
  const std::string log = G().gLogFolder + "dunlog.txt";
  std::ifstream in(log);
  std::stringstream entries;
  entries << in.rdbuf();
  EXPECT_NE(entries.str().find("company"), std::string::npos) << log << ": " << entries.str();
  EXPECT_EQ(window_->StatusPanel(1), "ERROR(S) LOGGED.");
  window_->show();
  QApplication::processEvents();
  EXPECT_TRUE(window_->grab().save(QString::fromStdString(ScreenshotPath("main-window-errors-logged.png"))));

  // Ticking a row is no operation: the notice stays.
  const int vendor = grid.FindRow("Vendor");
  view->clicked(view->model()->index(vendor - 1, 0));
  EXPECT_TRUE(grid.Row(vendor).ticked);
  EXPECT_EQ(window_->StatusPanel(1), "ERROR(S) LOGGED.");
  grid.SetTicked(grid.FindRow("Company"), false);

  // The next Populate starts: the notice goes, and the run ends with the table's name.
  Find<QPushButton>("cmdPopulate")->click();
  EXPECT_EQ(Status("Vendor"), "Populated");
  EXPECT_EQ(window_->StatusPanel(1), grid.TableName(grid.CurrentRow()));
  EXPECT_NE(window_->StatusPanel(1), "ERROR(S) LOGGED.");
}

// What a person does: Create Database, choose Access and a file, then
// Populate and Refresh a table, all by clicks.
TEST_F(MainWindowTest, CreatePopulateAndRefreshByClicks) {
  window_->show();
  std::string exitWhileCreating, told;
  OnNextModal([](QWidget* w) {
    ASSERT_NE(qobject_cast<frmSelectDB*>(w), nullptr) << WindowText(w);
    w->findChild<QRadioButton*>(QStringLiteral("optAccess"))->click();
    EXPECT_TRUE(ClickButton(w, "Ok"));
  });
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << WindowText(w);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Save Dunmere Database As...");
    // Typed into the file name box and saved, as a person does.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(db_));
    // Exit, clicked as the file is being made: the create has no Cancel to name.
    platform::ThreadContext::Current().Queue()->Post([&] {
      ClickOnNextMessageBox(Q(msg::kKeepRunning), &exitWhileCreating);
      Find<QPushButton>("cmdExit")->click();
      ClickOnNextModal("OK", &told);  // then the create's own message
    });
    EXPECT_TRUE(ClickButton(dialog, "Save"));
  });
  Find<QPushButton>("cmdCreateTables")->click();
  ASSERT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(Unix(exitWhileCreating), Unix(msg::BusyClosing(G().gAppTitle, false)));
  EXPECT_EQ(ends_, 0);
  EXPECT_NE(told.find("Database Tables created sucessfully."), std::string::npos) << told;
  // The entry the message sends the user to is the Database menu's, by its caption, and it is enabled.
  QAction* viewEntry = Action("mnuView");
  ASSERT_NE(viewEntry, nullptr);
  EXPECT_NE(told.find("Select " + viewEntry->text().toStdString() + " from the Database menu"), std::string::npos)
      << told << " / the entry: " << viewEntry->text().toStdString();
  EXPECT_TRUE(viewEntry->isEnabled());
  ASSERT_TRUE(std::filesystem::exists(db_));
  auto& grid = window_->Grid();
  ASSERT_GE(grid.RowCount(), kMinGridRows);
  EXPECT_TRUE(window_->GridView()->isVisible());
  EXPECT_EQ(window_->windowTitle().toStdString(), "Dunmere Real Time - Database Name: sync.mdb");

  // Tick Customer by clicking its row, then Populate.
  const int customer = grid.FindRow("Customer");
  QTableView* view = window_->GridView();
  view->scrollTo(view->model()->index(customer - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(customer - 1, 0)).center());
  ASSERT_TRUE(grid.Row(customer).ticked);
  Find<QPushButton>("cmdPopulate")->click();
  EXPECT_EQ(Status("Customer"), "Populated");
  Find<QPushButton>("cmdRefreshDB")->click();
  EXPECT_EQ(Status("Customer"), "Refreshed");
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST_F(MainWindowTest, ExitIsRefusedWhileAnOperationRuns) {
  OpenNewDatabase();
  auto& ops = window_->Operations();
  ops.mPopulating = true;
  std::string told;
  // The answer offers Cancel only while the run's panel shows one; the box
  // is left open while the operation goes on, and keeping it running keeps
  // the program.
  window_->show();
  for (bool panelShown : {false, true}) {
    window_->ShowProgressPanel(Panel::Populate, panelShown);
    QApplication::processEvents();
    ClickOnNextModal(Q(msg::kKeepRunning), &told);
    ASSERT_TRUE(Action("mnuExit")->isEnabled());
    Action("mnuExit")->trigger();
    ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(told, Unix(msg::BusyClosing("Dunmere Real Time", panelShown)));
    EXPECT_EQ(ends_, 0);
  }
  // The tray's exit asks first and keeps the same rule.
  ClickOnNextModal("Yes");
  ClickOnNextModal(Q(msg::kKeepRunning), &told);
  window_->ConfirmExit();
  ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(ends_, 0);
  ops.mPopulating = false;
  // Answering No to the tray's question keeps the program.
  ClickOnNextModal("No");
  window_->ConfirmExit();
  EXPECT_EQ(ends_, 0);
  Find<QPushButton>("cmdExit")->click();
  EXPECT_EQ(ends_, 1);
}

// Closing the window while a populate runs asks what to do, and the
// populate goes on while the box is up (it stood still behind a box that ran
// an event loop of its own under the populate's call): left unanswered, the
// populate loads every table and Keep Running then keeps the program; Exit
// When Done ends the program once every table is loaded; Cancel and Exit
// cancels the populate as its Cancel does and ends the program once it has
// stopped.
TEST_F(MainWindowTest, ClosingTheWindowDuringAPopulateAsksWhileItGoesOnAndEndsAsChosen) {
  const struct {
    std::string_view answer;
    bool atOnce;  // answered as the box shows; else once the populate has ended
    const char *customer, *vendor;  // the rows at the end
    int ends;
  } cases[] = {
      {msg::kKeepRunning, false, "Populated", "Populated", 0},
      {msg::kExitWhenDone, true, "Populated", "Populated", 1},
      {msg::kCancelAndExit, true, "Cancelled", "", 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer));
    window_ = std::make_unique<frmMain>(*program_);
    db_ = (platform::testing::TestDir() / ("closing" + std::to_string(++n) + ".mdb")).string();
    OpenNewDatabase();
    window_->show();
    auto& grid = window_->Grid();
    grid.SetTicked(grid.FindRow("Customer"), true);
    grid.SetTicked(grid.FindRow("Vendor"), true);
    auto* panel = Find<QFrame>("picpopulate");
    int ends = 0;
    bool busyAtEnd = true, answered = false;
    std::string vendorAtEnd;
    window_->onEnd = [&] {
      ++ends;
      busyAtEnd = window_->Operations().Busy();
      vendorAtEnd = Status("Vendor");
    };
    auto busyBox = [&] { return window_->findChild<QMessageBox*>(QStringLiteral("busyBox")); };
    std::string asked;
    auto answer = [&](QMessageBox* box) {
      answered = true;
      asked = Unix(WindowText(box));
      if (n == 1) {
        EXPECT_TRUE(
            box->grab().save(QString::fromStdString(ScreenshotPath("main-window-closing-while-populating.png"))));
      }
      EXPECT_TRUE(ClickButton(box, Q(c.answer))) << asked;
    };
    QElapsedTimer sinceClosed;
    // A person's clicks, in the populate's own pauses for the window: at
    // Customer's first record the window is closed.
    platform::SetPumpHook([&] {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (sinceClosed.isValid() || !panel->isVisible() || grid.CurrentRow() != grid.FindRow("Customer") ||
          WindowText(panel).find("Processing Record") == std::string::npos)
        return;
      sinceClosed.start();
      window_->close();
      if (!c.atOnce) return;
      ASSERT_NE(busyBox(), nullptr);
      EXPECT_TRUE(window_->Operations().Busy());
      answer(busyBox());
      EXPECT_EQ(ends, 0) << "the program ended before the populate did";
    });
    // A box that runs an event loop of its own holds the populate, and with
    // it the pauses above, still: a timer ends the wait for it.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
      if (answered || !sinceClosed.isValid() || sinceClosed.elapsed() < 20000) return;
      ADD_FAILURE() << "the populate stood still behind the box";
      answered = true;
      ResetModalHandlers();
    });
    guard.start(100);
    Find<QPushButton>("cmdPopulate")->click();
    guard.stop();
    platform::SetPumpHook([] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
    ASSERT_TRUE(sinceClosed.isValid()) << "the window was never closed";
    if (!answered) {
      // The populate has ended with the box still asking.
      ASSERT_NE(busyBox(), nullptr);
      EXPECT_TRUE(busyBox()->isVisible());
      answer(busyBox());
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, Unix(msg::BusyClosing(G().gAppTitle, true)));
    EXPECT_EQ(Status("Customer"), c.customer);
    EXPECT_EQ(Status("Vendor"), c.vendor);
    EXPECT_EQ(ends, c.ends);
    if (ends) {
      EXPECT_FALSE(busyAtEnd) << "the program ended in the middle of the populate";
      EXPECT_EQ(vendorAtEnd, c.vendor);
    }
    EXPECT_FALSE(window_->Operations().Busy());
    EXPECT_EQ(busyBox(), nullptr);
  }
}

// A file chosen as the company file that is no QuickBooks company file (the
// sync database itself): the box opens with that and what to choose
// instead, QuickBooks' own words under them, where the report of an
// unexpected error hid them behind "Click here"; each row the run was asked
// for fails with the same reason.
TEST_F(MainWindowTest, ADatabaseChosenAsTheCompanyFileIsToldFirstAndFailsItsRows) {
  OpenNewDatabase();
  G().gReportErrors = true;
  G().gCompanyPath = db_;
  auto& grid = window_->Grid();
  grid.SetTicked(grid.FindRow("Customer"), true);
  grid.SetTicked(grid.FindRow("Vendor"), true);
  const std::string advice = msg::CompanyFileUnreadable(db_, true);
  for (const char* button : {"cmdPopulate", "cmdRefreshDB"}) {
    SCOPED_TRACE(button);
    std::string shown;
    OnNextModal([&](QWidget* w) {
      shown = Unix(WindowText(w));
      const std::string shot = std::string("main-window-database-as-company-") + button + ".png";
      EXPECT_TRUE(w->grab().save(QString::fromStdString(ScreenshotPath(shot))));
      if (!ClickButton(w, "OK")) ClickButton(w, "Don't Send");
    });
    Find<QPushButton>(button)->click();
    ASSERT_EQ(PendingModalHandlers(), 0);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), advice) << shown;
    EXPECT_NE(shown.find("Could not open the specified QuickBooks company data file."), std::string::npos) << shown;
    EXPECT_NE(advice.find("The file " + db_ + " is not a QuickBooks company file"), std::string::npos) << advice;
    QTableView* view = window_->GridView();
    for (const char* table : {"Customer", "Vendor"}) {
      EXPECT_EQ(Status(table), "ERROR") << table;
      const QModelIndex status = view->model()->index(grid.FindRow(table) - 1, 2);
      EXPECT_EQ(status.data(Qt::ToolTipRole).toString().toStdString(), advice) << "the reason where the user looks";
    }
    EXPECT_EQ(Status("Employee"), "") << "a row not asked for";
    grid.SetStatusText(grid.FindRow("Customer"), "");
    grid.SetStatusText(grid.FindRow("Vendor"), "");
  }
}

// The message for a populate with no company file sends the user to the
// settings window's button that chooses one, which stays greyed until its
// tick box is ticked: it names both as the settings window captions them,
// and ticking the box named there lets the button be clicked.
TEST_F(MainWindowTest, TheNoCompanyMessageNamesTheTickBoxThatEnablesSelectCompanyFile) {
  OpenNewDatabase();
  ::unsetenv("QBSIM_COMPANY");
  G().gCompanyPath.clear();
  auto& grid = window_->Grid();
  grid.SetTicked(grid.FindRow("Customer"), true);
  std::string shown;
  OnNextMessageBox([&](QWidget* box) {
    shown = WindowText(box);
    EXPECT_TRUE(box->grab().save(QString::fromStdString(ScreenshotPath("main-window-no-company-file.png"))));
    EXPECT_TRUE(ClickButton(box, "OK"));
  });
  Find<QPushButton>("cmdPopulate")->click();
  ASSERT_EQ(PendingModalHandlers(), 0);
  window_->ShowSettingsModeless();
  auto* settings = window_->findChild<QWidget*>(QStringLiteral("frmConfig"));
  ASSERT_NE(settings, nullptr);
  auto* tick = settings->findChild<QCheckBox*>(QStringLiteral("chkAutoQB"));
  auto* select = settings->findChild<QPushButton*>(QStringLiteral("cmdCompanyPath"));
  ASSERT_TRUE(tick && select);
  EXPECT_NE(shown.find("tick \"" + tick->text().toStdString() + "\", then click " + select->text().toStdString()),
            std::string::npos)
      << shown;
  EXPECT_FALSE(select->isEnabled());
  tick->click();
  EXPECT_TRUE(select->isEnabled());
  settings->close();
}

TEST_F(MainWindowTest, TrayIconMenuAndClosingIntoTheTray) {
  // The tray's menu, whatever the desktop offers.
  QStringList entries;
  for (auto* a : window_->Tray().Menu()->actions())
    if (!a->isSeparator()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{"About", "Help", "Configure Dunmere RT", "Exit"}));
  EXPECT_EQ(window_->Tray().Tip().toStdString(), "Dunmere Real Time by Kelvaro");
  window_->SetTrayTip(true);
  EXPECT_EQ(window_->Tray().Tip().toStdString(), "Dunmere Real Time by Kelvaro\nRefreshing database...");
  window_->SetTrayTip(false);

  // A desktop without a notification area: no icon, and closing ends the program.
  TrayIcon::availableOverride = false;
  window_->Settings().chkTaskbar = true;
  window_->ApplyTaskbarSetting(true);
  EXPECT_FALSE(window_->Tray().Shown());
  window_->show();
  window_->close();
  EXPECT_EQ(ends_, 1);

  // With one, closing hides the window into the tray after the notice; the
  // notice is not shown again once it was silenced.
  TrayIcon::availableOverride = true;
  window_->ApplyTaskbarSetting(true);
  window_->ApplyTaskbarSetting(true);
  EXPECT_TRUE(window_->Tray().Shown());
  modRegistry::CreateRegKey(modRegistry::kSettingsKey);
  modRegistry::SetRegValue(platform::Variant(std::string("false")), modRegistry::kRegSz, modRegistry::kSettingsKey,
                           "ShowInSysTray");
  window_->show();
  window_->close();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(ends_, 1);
  // Unticking the option takes the icon down; the hidden window stays hidden.
  window_->ApplyTaskbarSetting(false);
  EXPECT_FALSE(window_->Tray().Shown());
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, ScheduleArmedAtStartUpShowsItsIndicatorAndOpensNoDatabase) {
  const std::string key(modRegistry::kSettingsKey);
  modRegistry::CreateRegKey(key);
  auto set = [&](const char* name, const char* value) {
    modRegistry::SetRegValue(platform::Variant(std::string(value)), modRegistry::kRegSz, key, name);
  };
  set("DoRefresh", "1");
  set("RefreshRate", "4");  // 15 minutes
  set("RefreshMultiplier", "15");
  set("StartTime", "08:00:00");
  window_->StartUp(false);
  EXPECT_EQ(window_->StatusPanel(5), "Refresh Scheduled");
  EXPECT_TRUE(Find<QTimer>("Timer1")->isActive());
  EXPECT_TRUE(Find<QTimer>("Timer2")->isActive());
  EXPECT_TRUE(G().gDatabasePath.empty());
  EXPECT_FALSE(window_->GridView()->isVisible());
  // A click on the status panel opens the schedule window with the count.
  QTest::mouseClick(Find<QLabel>("ssBarInfo5"), Qt::LeftButton);
  auto* schedule = window_->findChild<frmShowHelp*>();
  ASSERT_NE(schedule, nullptr);
  EXPECT_TRUE(schedule->isVisible());
  EXPECT_NE(WindowText(schedule).find("Time Remaining 0/15"), std::string::npos) << WindowText(schedule);
  // Saving the settings with the schedule off stops the clock and the indicator.
  window_->Settings().onScheduleChanged(false);
  EXPECT_FALSE(Find<QTimer>("Timer1")->isActive());
  EXPECT_FALSE(Find<QTimer>("Timer2")->isActive());
  EXPECT_EQ(window_->StatusPanel(5), "dunmere RT");
}

#ifdef CVBROWSER_FIXTURE
// The browser the program started (found by its parent), and the texts of
// a file under /proc.
pid_t StartedBrowser() {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(CvBrowser)") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == ::getpid() && state != 'Z') return pid_t(std::stol(e.path().filename().string()));
  }
  return -1;
}
bool HoldsOpen(pid_t pid, const std::string& file) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
    if (std::filesystem::read_symlink(fd.path(), ec) == file) return true;
  return false;
}

TEST_F(MainWindowTest, BrowseDatabaseHandsTheConnectionStringToTheBrowserOnItsStandardInput) {
  const std::string sync = (platform::testing::TestDir() / "browse.mdb").string();
  std::filesystem::copy_file(CVBROWSER_FIXTURE, sync);
  G().gIsAccess = false;
  window_->Operations().mConnection =
      "Driver={Microsoft Access Driver (*.mdb)};Dbq=" + sync + ";Uid=admin;Pwd=Hidden-pw-42;";
  window_->BrowseDatabase();
  pid_t pid = -1;
  ASSERT_TRUE(RunUntil([&] { return (pid = StartedBrowser()) > 0; }, 10000));
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(cmdline.find("Hidden-pw-42"), std::string::npos) << cmdline;
  EXPECT_NE(cmdline.find(std::string("/CONNECT\0-\0", 11)), std::string::npos) << cmdline;
  // The browser opens that database: it holds the file open.
  EXPECT_TRUE(RunUntil([&] { return HoldsOpen(pid, sync); }, 20000));
  ::kill(pid, SIGTERM);
}
#endif

}  // namespace
}  // namespace dunmere_rt::testing
