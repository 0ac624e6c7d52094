/*
 * Turns the main window's menu, button, grid and tray actions into calls on the program's
 * operations, then brings the controls into line with what those calls left behind. Populating and
 * refreshing show the pattern: OperationStarting clears an old notice, the operation runs, and
 * AfterOperation unlocks the controls, lets ApplyDatabaseState set them anew and carries out an
 * exit that was asked for meanwhile. The database dialog hands back its result through the globals
 * of G(), chiefly the database path and the kind of a new database. ExitProgram and ConfirmExit
 * both finish in End, whose flag lets closeEvent accept at last.
 */
#include "dunmere_rt/main_window/frmMain.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/main_window/QtUi.h"
#include "dunmere_rt/main_window/StatusBarPanel.h"
#include "dunmere_rt/main_window/TableGridView.h"
#include "dunmere_rt/main_window/TrayIcon.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Process.h"

#include "dunmere_rt/settings/forms/frmConfig.h"
#include "dunmere_rt/database/forms/frmSelectDB.h"
#include "dunmere_rt/database/forms/frmAdvanced.h"
#include "dunmere_rt/operations/forms/frmreport.h"
#include "dunmere_rt/operations/forms/frmstatus.h"
#include "dunmere_rt/operations/forms/frmShowHelp.h"
#include "dunmere_rt/common/forms/frmabtN.h"
#include "dunmere_rt/common/forms/frmMoreInfo.h"
#include "dunmere_rt/main_window/frmnotify.h"
#include "dunmere_rt/main_window/frmwelNew.h"
#include "dunmere_rt/common/HelpTopics.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using forms::Guarded;
using forms::Q;
using forms::S;

namespace {

// The program folder: where DunmereRT itself lies.
std::string ProgramFolder() {
  // The error code form keeps a failed lookup from throwing; the current folder then stands in for
  // the program folder.
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string BrowserProgram() { return ProgramFolder() + "/CvBrowser"; }

}  // namespace

// The order matters: the tray and ui objects exist before the controls are built, and SetupGrid
// and ApplyDatabaseState come last because they touch the grid, menus, buttons and status panels.
// The callbacks given to the program, its operations and its settings hold a bare pointer to this
// window, so whatever is added here must also be cleared in the destructor.
frmMain::frmMain(Program& program, QWidget* parent) : QMainWindow(parent), program_(program) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Q(G().gAppTitle));
  // The tray shows the window's icon.
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  ui_ = std::make_shared<QtUi>(this);
  G().ui = ui_;
  tray_ = std::make_unique<TrayIcon>(this);
  tray_->onAbout = [this] { ShowAbout(); };
  tray_->onHelp = [this] { ShowHelpContents(); };
  tray_->onSettings = [this] { ShowSettingsModeless(); };
  tray_->onExit = [this] { ConfirmExit(); };
  tray_->onShowWindow = [this] { Activate(); };
  BuildControls();
  BuildMenus();
  forms::BoldButtonsWhileFocused(this);

  auto& ops = Operations();
  ops.isProxyServerInstalled = [] {
    // The maker's qbXML proxy server leaves its key under the maker's key.
    try {
      return platform::registry::KeyExists(platform::registry::Root::LocalMachine, "SOFTWARE\\Kelvaro\\Telvorn");
    } catch (...) {
      // a registry that cannot be read holds no proxy server
      return false;
    }
  };
  ops.showNewDatabase = [this](const std::string& kind) { return frmAdvanced::ShowNewDatabase(this, Operations(), kind); };
  Settings().showConnection = [this](const std::string& kind) { frmAdvanced::ShowConnection(this, Settings(), kind); };
  // The new settings are applied first, because ClockEnabled is asked afterwards to decide whether
  // the timer runs. The interval of 60000 ms makes one tick a minute.
  Settings().onScheduleChanged = [this](bool armed) {
    program_.Schedule().ApplySavedSettings(armed);
    Timer1->setInterval(60000);
    SetClockTimer(program_.Schedule().ClockEnabled());
  };
  program_.scheduleView = this;
  program_.onActivateRequest = [this] { Activate(); };

  // Events posted to this thread (the loader's reports, a later start's
  // request) run while the window waits for the user, too.
  queueTimer_ = new QTimer(this);
  connect(queueTimer_, &QTimer::timeout, this, [] { platform::ThreadContext::Current().Queue()->RunPending(); });
  // At 20 ms the queue is looked at up to 50 times a second, so a posted event waits only briefly.
  queueTimer_->start(20);
  SetupGrid();
  ApplyDatabaseState();
}

// The program and its operations go on after the window is gone, so every callback that captured
// this is taken back; one left behind would call into a destroyed window.
frmMain::~frmMain() {
  program_.scheduleView = nullptr;
  program_.onActivateRequest = nullptr;
  auto& ops = Operations();
  ops.isProxyServerInstalled = nullptr;
  ops.showNewDatabase = nullptr;
  Settings().showConnection = nullptr;
  Settings().onScheduleChanged = nullptr;
  // Only this window's own ui is removed; if another has been put in its place, that one stays.
  if (G().ui == ui_) G().ui.reset();
}

MainOperations& frmMain::Operations() { return program_.Operations(); }
TableGridModel& frmMain::Grid() { return program_.Grid(); }
SettingsModel& frmMain::Settings() { return program_.Settings(); }

// ---------------------------------------------------------------- start-up

void frmMain::StartUp(bool skipDatabasePrompt) {
  auto& g = G();
  g.gCommandLineMode = false;
  // The flag is cleared before the welcome is shown, so a second StartUp on the same program does
  // not show it again.
  if (program_.firstRun) {
    program_.firstRun = false;
    ShowWelcome();
  }
  // The icon has to go up before Shown() is asked further down: the window hides itself only when
  // there is an icon to bring it back by.
  ApplyTaskbarSetting(Settings().chkTaskbar);
  SetupGrid();
  show();
  cmdRefreshDB->setEnabled(false);
  cmdPopulate->setEnabled(false);
  // The program lives in the tray.
  if (tray_->Shown()) hide();

  // A scheduled refresh goes before any question to the user: the schedule is armed, the clock
  // set, and the return skips the database dialog, which nobody may be there to answer.
  if (program_.Schedule().IsRefreshScheduled()) {
    Operations().gScheduleEnabled = true;
    program_.Schedule().Arm();
    SetClockTimer(program_.Schedule().ClockEnabled());
    AfterOperation();
    return;
  }
  if (!skipDatabasePrompt) {
    {
      // The inner block destroys the dialog before a database is created or loaded; its answer
      // lives on in the globals read below.
      frmSelectDB dialog(Operations(), Settings(), this);
      dialog.exec();
    }
    // A kind means that a new database is to be created and wins over a path. With neither, the
    // window stays as it is, without a database.
    if (!g.gNewDatabaseKind.empty()) {
      Operations().CreateDatabase(g.gNewDatabaseKind);
      AfterOperation();
      SetBrowseState();
    } else if (!g.gDatabasePath.empty()) {
      LoadDBWithPointer();
      SetBrowseState();
    }
    return;
  }
  if (!g.gDatabasePath.empty()) LoadDBWithPointer();
}

void frmMain::Activate() {
  show();
  // Only the minimised bit is cleared, so a window that was maximised comes back maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
}

void frmMain::LoadDBWithPointer() {
  ui_->SetBusyPointer(true);
  if (G().gIsAccess)
    Operations().OpenAccessDatabase(G().gDatabasePath);
  else
    Operations().OpenServerDatabase();
  ui_->SetBusyPointer(false);
  // The user's Continue counted for the previous database only. It is forgotten before
  // ApplyDatabaseState runs, so that an unrecognised new one brings up the question again.
  continuedUnrecognised_ = false;
  ApplyDatabaseState();
}

// ---------------------------------------------------------------- grid and state

void frmMain::SetupGrid() {
  Grid().SetupGrid();
  controlhost::FitColumnsNow(vaSpreadDBinfo);
}

// Asks for the panel's own hidden flag rather than isVisible, which would also be false whenever
// the main window itself is hidden in the tray.
bool frmMain::MessagePanelShown() const { return !picErrMsg->isHidden(); }

void frmMain::SetCaptionForDatabase() {
  auto& g = G();
  if (g.gDatabasePath.empty()) {
    setWindowTitle(Q(g.gAppTitle));
  } else if (g.gIsAccess) {
    // The split comes first because the title below reads gFileName.
    modGeneralInfo::SplitFilePath(g.gDatabasePath);
    setWindowTitle(Q(g.gAppTitle + " - Database Name: " + g.gFileName));
  } else {
    setWindowTitle(Q(g.gAppTitle + " - " + Operations().mDatabaseKind + " Database Name: " + g.gDatabasePath));
  }
}

// Sets the controls from scratch for one of three states: no database, a database that is
// recognised or was accepted with Continue, and an unrecognised one waiting for an answer. It
// reads only the present state of the grid, the globals and the operations, so it can be called
// again at any time, and it has to follow LockForOperation(false), which enables more than the
// state may allow.
void frmMain::ApplyDatabaseState() {
  auto& g = G();
  auto& grid = Grid();
  const bool populateAllowed = !Operations().gPopulateDisabled;
  // Either sign is enough: a path whose grid has no rows is treated like no path at all.
  if (grid.RowCount() == 0 || g.gDatabasePath.empty()) {
    // No database open.
    vaSpreadDBinfo->hide();
    picMain->show();
    picErrMsg->hide();
    cmdPopulate->setEnabled(false);
    cmdRefreshDB->setEnabled(false);
    for (auto* a : {mnuCloseDb, mnuPopulate}) a->setEnabled(false);
    for (auto* c : {chk2003, chkLineItems, chkSelectAll}) c->setEnabled(false);
    mnuFile->setEnabled(true);
    mnuDatabase->setEnabled(true);
    // Panel 4 is left alone when the grid still has rows but the path is empty.
    if (grid.RowCount() == 0) panels_[4]->SetFullText(QStringLiteral("No Database Open"));
    setWindowTitle(Q(g.gAppTitle));
    SetBrowseState();
    return;
  }
  picMain->hide();
  vaSpreadDBinfo->show();
  SetCaptionForDatabase();
  panels_[4]->SetFullText(Q("Total Tables: " + platform::IntToText(grid.RowCount())));
  if (grid.Recognised() || continuedUnrecognised_) {
    picErrMsg->hide();
    mnuFile->setEnabled(true);
    mnuDatabase->setEnabled(true);
    // Populating depends on gPopulateDisabled as well as on the open database, while refreshing
    // needs only the database.
    cmdPopulate->setEnabled(populateAllowed);
    cmdRefreshDB->setEnabled(true);
    mnuCloseDb->setEnabled(true);
    mnuPopulate->setEnabled(populateAllowed);
    for (auto* c : {chk2003, chkLineItems, chkSelectAll}) c->setEnabled(true);
    chkSelectAll->setText(Q(grid.SelectAllCaption()));
    // The tick is derived from the caption: any caption other than kSelectAll means ticked. That
    // keeps the box and its text in step, as in SelectAllClicked.
    chkSelectAll->setChecked(grid.SelectAllCaption() != msg::kSelectAll);
    if (grid.CurrentRow() > 0) ShowInStatusPanel1(Q(grid.TableName(grid.CurrentRow())));
  } else {
    // Not a database this program made: the user decides.
    mnuFile->setEnabled(false);
    mnuDatabase->setEnabled(false);
    lblMsg->setText(QStringLiteral(
        "The Database you have selected to populate is not the one created by Dunmere Real Time or is corrupted. "
        "Kelvaro strongly recommends you re-create the database file."));
    picErrMsg->show();
    cmdCancel->show();
    cmdContinue->show();
  }
  SetBrowseState();
}

void frmMain::UnrecognisedCancel() {
  vaSpreadDBinfo->hide();
  picMain->show();
  picErrMsg->hide();
  mnuFile->setEnabled(true);
  cmdCancel->hide();
  cmdContinue->hide();
  cmdPopulate->setEnabled(false);
  cmdRefreshDB->setEnabled(false);
}

void frmMain::UnrecognisedContinue() {
  // Remembers the answer, since ApplyDatabaseState runs again after each operation and would
  // otherwise put the question back on screen.
  continuedUnrecognised_ = true;
  picErrMsg->hide();
  mnuFile->setEnabled(true);
  mnuDatabase->setEnabled(true);
  cmdPopulate->setEnabled(!Operations().gPopulateDisabled);
  cmdRefreshDB->setEnabled(true);
}

void frmMain::SetBrowseState() {
  auto& g = G();
  // Either source will do: a server database is reached by its connection string, an Access file
  // by its path.
  const bool browsable = !Operations().mConnection.empty() || !g.gDatabasePath.empty();
  std::error_code ec;
  // With the error code a failed look at the disk does not throw; it counts as not installed, and
  // the tip then says why the command is grey.
  const bool installed = fs::exists(BrowserProgram(), ec);
  mnuBrowse->setEnabled(browsable && installed);
  Command1->setEnabled(browsable && installed);
  const QString tip = installed ? QString() : QStringLiteral("The database browser is not installed.");
  mnuBrowse->setToolTip(tip);
  Command1->setToolTip(tip);
  mnuView->setEnabled(g.gIsAccess);
}

void frmMain::DisableDatabaseCommands(bool disable) {
  mnuDatabase->setEnabled(!disable);
  mnuCloseDb->setEnabled(!disable);
  mnuPopulate->setEnabled(!disable);
  if (!Operations().gPopulateDisabled) cmdPopulate->setEnabled(!disable);
  chkSelectAll->setEnabled(!disable);
  chk2003->setEnabled(!disable);
  cmdRefreshDB->setEnabled(!disable);
  cmdOpenDatabase->setEnabled(!disable);
  cmdCreateTables->setEnabled(!disable);
}

void frmMain::LockForOperation(bool locked) {
  // The old notice goes before the lock takes hold, while panel 1 can still fall back to the
  // current table's name.
  if (locked) OperationStarting();
  locked_ = locked;
  // Unlocking switches everything on without regard to the open database. AfterOperation therefore
  // calls ApplyDatabaseState straight afterwards to switch off what does not apply.
  for (auto* m : {mnuFile, mnuDatabase, mnuTools, mnuHelp}) m->setEnabled(!locked);
  for (auto* c : {chk2003, chkLineItems, chkSelectAll}) c->setEnabled(!locked);
  for (auto* b : {cmdCreateTables, cmdOpenDatabase, cmdPopulate, cmdRefreshDB, cmdGetReportData, cmdFilter, Command1})
    b->setEnabled(!locked);
  if (gridModel_) vaSpreadDBinfo->viewport()->update();
}

// The steps build on each other: unlocking enables all the controls, ApplyDatabaseState then
// narrows them to the database's state, and only then may a postponed exit close the window.
void frmMain::AfterOperation() {
  if (locked_) LockForOperation(false);
  ApplyDatabaseState();
  ExitWhenIdle();
}

// Ends the hold that the errors notice has on panel 1. Without a notice nothing is touched; with
// one, the panel returns to the current table's name, or to empty when no row is current.
void frmMain::OperationStarting() {
  if (!errorsLoggedShown_) return;
  errorsLoggedShown_ = false;
  auto& grid = Grid();
  panels_[1]->SetFullText(grid.CurrentRow() > 0 ? Q(grid.TableName(grid.CurrentRow())) : QString());
}

// Window texts such as a clicked table's name give way to a standing notice, so that it is still
// there to be read until the next operation starts.
void frmMain::ShowInStatusPanel1(const QString& text) {
  if (!errorsLoggedShown_) panels_[1]->SetFullText(text);
}

void frmMain::GridClicked(int row) {
  auto& grid = Grid();
  // Rows count from 1, and 0 stands for a click outside the rows. A locked grid ignores clicks, so
  // ticks cannot change under a running operation.
  if (row <= 0 || row > grid.RowCount() || grid.Locked()) return;
  grid.SetCurrentRow(row);
  ShowInStatusPanel1(Q(grid.TableName(row)));
  Operations().CheckFeatureVersion(grid.TableName(row));
  grid.ClickRow(row);
}

void frmMain::GridDoubleClicked(int row) {
  auto& grid = Grid();
  // Unlike a single click, this does not ask whether the grid is locked, since it changes no tick.
  if (row <= 0 || row > grid.RowCount()) return;
  grid.SetCurrentRow(row);
  // The double click's two clicks toggled the tick twice; it stands as it was.
  const GridRow& r = grid.Row(row);
  // Upper case on both sides makes the comparison ignore how the status was written. A skipped
  // table gets an explanation instead of the details window.
  if (platform::ToUpper(r.status) == "SKIPPED") {
    ui_->MsgBox(G().gAppTitle + " skipped populating or refreshing " + r.tableName +
                    " table.\r\n\r\nThe table you selected to populate or refresh is not supported by the version\r\n"
                    "of QuickBooks your are running.",
                mb::kInformation);
    return;
  }
  frmMoreInfo::ShowInfo(this, r.tableName, r.lastModified, Operations().mDatabaseKind);
}

void frmMain::SelectAllClicked() {
  auto caption = Grid().ToggleSelectAll();
  chkSelectAll->setText(Q(caption));
  chkSelectAll->setChecked(caption != msg::kSelectAll);
}

void frmMain::CustomFieldsClicked() {
  // The operations work from their own copy of the tick, so it is written on every click, ticked
  // or not; the version check is needed only when the option is switched on.
  Operations().chk2003 = chk2003->isChecked();
  if (chk2003->isChecked()) Operations().CheckFeatureVersion("CUSTOMFIELDS");
}

// ---------------------------------------------------------------- commands

void frmMain::CreateDatabaseCommand() {
  OperationStarting();
  auto& g = G();
  {
    frmSelectDB dialog(Operations(), Settings(), this);
    dialog.SelectCreateNew();
    dialog.exec();
  }
  // A chosen kind creates a database. Otherwise the path is opened only if the dialog was not
  // cancelled, because gDatabasePath may still name the database that was open before.
  if (!g.gNewDatabaseKind.empty()) {
    Operations().CreateDatabase(g.gNewDatabaseKind);
    continuedUnrecognised_ = false;
    AfterOperation();
  } else if (!g.gSelectionCancelled && !g.gDatabasePath.empty()) {
    LoadDBWithPointer();
  }
}

void frmMain::OpenDatabaseCommand() {
  OperationStarting();
  auto& g = G();
  {
    frmSelectDB dialog(Operations(), Settings(), this);
    dialog.exec();
  }
  if (g.gNewDatabaseKind.empty()) {
    // A cancelled dialog leaves the open database, the browse commands and the panel text as they
    // were.
    if (g.gSelectionCancelled) return;
    if (!g.gDatabasePath.empty()) LoadDBWithPointer();
  } else {
    Operations().CreateDatabase(g.gNewDatabaseKind);
    continuedUnrecognised_ = false;
    AfterOperation();
  }
  SetBrowseState();
  ShowInStatusPanel1(QString());
}

void frmMain::PopulateCommand() {
  OperationStarting();
  // The boxes are copied just before the run, since Populate reads the operations' own fields and
  // not the controls.
  Operations().chkLineItems = chkLineItems->isChecked();
  Operations().chk2003 = chk2003->isChecked();
  Operations().Populate();
  AfterOperation();
}

void frmMain::RefreshCommand() {
  OperationStarting();
  Operations().Refresh();
  AfterOperation();
}

void frmMain::CloseDatabase() {
  Grid().SetupGrid();
  vaSpreadDBinfo->hide();
  for (auto* c : {chkLineItems, chkSelectAll, chk2003}) c->setEnabled(false);
  mnuCloseDb->setEnabled(false);
  if (!Operations().gPopulateDisabled) cmdPopulate->setEnabled(false);
  mnuPopulate->setEnabled(false);
  cmdRefreshDB->setEnabled(false);
  // With the path empty, ApplyDatabaseState takes its branch for no database from here on,
  // whatever the grid holds.
  G().gDatabasePath.clear();
  picMain->show();
  picErrMsg->hide();
  setWindowTitle(Q(G().gAppTitle));
  panels_[4]->SetFullText(QStringLiteral("No Database Open"));
  // The browse commands keep their state: a server's browser still has its connection string.
}

void frmMain::GetReportData() {
  OperationStarting();
  auto& g = G();
  Operations().gConnectAttempts = 1;
  // A server database needs its open connection before a report can be made; an Access database
  // passes this test without one.
  if (!g.gIsAccess && !g.gConnection) {
    forms::ShowMessageBox(this, "Please click on Open database to open a SQL database and then try again.", mb::kExclamation);
    return;
  }
  controlhost::ScreenHourglass(true);
  Operations().ConnectQuickBooks(false);
  controlhost::ScreenHourglass(false);
  auto session = Pavimo60::PavimoGlobals::QBConnection();
  // An empty company path is taken to mean that no company file was reached, so no dialog opens.
  if (session->CompanyPath().empty()) return;
  // The session ends with the dialog, however the dialog ends.
  struct CloseSession {
    std::shared_ptr<Pavimo60::QBConnection> s;
    ~CloseSession() {
      try {
        s->CloseConnection();
      } catch (...) {
        // a destructor never throws; the session ends with the thread's all the same
      }
    }
  } close{session};
  // Declared after the closing guard and so destroyed before it: the session is still there while
  // the dialog goes down.
  frmreport dialog(Operations(), this);
  dialog.ShowModal();
}

void frmMain::BrowseDatabase() {
  auto& g = G();
  const std::string connection =
      g.gIsAccess ? (g.gDatabasePath.empty() ? std::string() : modGeneralInfo::GetAccessConnectString(g.gDatabasePath))
                  : Operations().mConnection;
  // Without a connection string there is nothing to show, and the browser is not started.
  if (connection.empty()) return;
  // The connection string goes to the browser's standard input: on its
  // command line every user of the machine could read its password.
  if (platform::shell::StartProgram(BrowserProgram(), {"/CONNECT", "-"}, connection + "\n") < 0)
    ui_->MsgBox("Could not launch database browser.", mb::kInformation, "Dunmere ZuroDodo");
}

void frmMain::OpenAccessFile() {
  auto& g = G();
  if (!g.gIsAccess) {
    ui_->MsgBox("Cannot open databases to view other than Microsoft Access from " + g.gAppTitle, mb::kExclamation);
    return;
  }
  if (g.gDatabasePath.empty()) {
    ui_->MsgBox("No database open to view.", mb::kExclamation);
    return;
  }
  // Fills in the folder that the next line reads from gFolderPath.
  modGeneralInfo::SplitFilePath(g.gDatabasePath);
  modGeneralInfo::ShellExecuteFile(g.gDatabasePath, "Open", g.gFolderPath, 4);
}

// A modeless settings window is closed first, so that two do not stand open over the same
// settings. The new one lives on the stack and is gone when this method returns.
void frmMain::ConfigureProgram(int tab) {
  // The window is loaded anew each time, from the live settings.
  if (settingsWindow_) settingsWindow_->close();
  frmConfig window(Settings(), this);
  window.onTaskbarChanged = [this](bool ticked) { ApplyTaskbarSetting(ticked); };
  window.LoadTab(tab);
}

// While a settings window is open, a further request raises it instead of loading a second. The
// window deletes itself when closed, so nothing here may free it.
void frmMain::ShowSettingsModeless() {
  if (!settingsWindow_) {
    auto* window = new frmConfig(Settings(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->onTaskbarChanged = [this](bool ticked) { ApplyTaskbarSetting(ticked); };
    settingsWindow_ = window;
    window->ShowModeless();
  } else {
    settingsWindow_->show();
    settingsWindow_->raise();
  }
}

void frmMain::ViewErrorLog() {
  modMistrel::ViewErrorLog();
}

void frmMain::ShowAbout() {
  frmabtN::ShowAbout(this);
}

void frmMain::ShowWelcome() {
  frmwelNew w(this);
  w.exec();
}

void frmMain::ShowHelpContents() {
  ShowHelpTopic(0);
}

void frmMain::ShowSchedule() {
  auto& schedule = program_.Schedule();
  // Nothing is shown unless the schedule is armed or one of the two indicator pictures is up. The
  // pictures are asked for their own flag, so a hidden main window does not change the answer.
  if (!schedule.Armed() && picGreen->isHidden() && picYellow->isHidden()) return;
  // Made at the first request and kept for later ones; as its parent, this window frees it.
  if (!showHelp_) showHelp_ = new frmShowHelp(this);
  showHelp_->showRef(schedule.ScheduleText(schedule.MinuteCounter(), schedule.RefreshMinutes()));
}

// ---------------------------------------------------------------- exit

bool frmMain::ExitProgram() {
  auto& ops = Operations();
  if (ops.Busy()) {
    TellBusy();
    return false;
  }
  // Closing the other windows can lead back here through their handlers; the flag turns such a
  // nested call away.
  if (exiting_) return false;
  exiting_ = true;
  // Every other window goes first, the last opened first.
  const auto tops = QApplication::topLevelWidgets();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (*it != this && (*it)->isVisible()) (*it)->close();
  // Reset before End, so the flag covers only the closing loop.
  exiting_ = false;
  End();
  return true;
}

// The operations are asked whether they are busy only after the user has answered, because events
// keep running while the question is open and an operation may have started or ended in that time.
void frmMain::ConfirmExit() {
  if (ui_->MsgBox("Are you sure you want to exit?", mb::kYesNo | mb::kCritical, G().gAppTitle) != MsgResult::Yes)
    return;
  // Never in the middle of an operation that has emptied a table.
  if (Operations().Busy()) {
    TellBusy();
    return;
  }
  tray_->TakeDown();
  End();
}

// Finds a Cancel that the user could press at this moment. A panel without such a button, a hidden
// panel and a greyed button are passed over, and null means that nothing can be cancelled.
QPushButton* frmMain::ShownCancel() const {
  for (const ProgressPanel* p : {&picpopulate, &picrefresh})
    if (p->cancel && p->frame->isVisible() && p->cancel->isEnabled()) return p->cancel;
  return nullptr;
}

void frmMain::TellBusy() {
  // A second request while the box is open brings that box forward, so repeated attempts to close
  // do not pile up boxes.
  if (busyBox_) {
    busyBox_->raise();
    busyBox_->activateWindow();
    return;
  }
  // The box is shown and left: the exit is asked for from inside the
  // operation's own pauses for the window, and a box that ran an event loop
  // of its own there held the operation still until it was answered. The
  // answer to Cancel is offered only while a Cancel is on screen.
  const bool cancellable = ShownCancel() != nullptr;
  auto* box = new QMessageBox(QMessageBox::Warning, Q(G().gAppTitle),
                              forms::Lines(msg::BusyClosing(G().gAppTitle, cancellable)), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("busyBox"));
  QPushButton* cancelAndExit =
      cancellable ? box->addButton(Q(msg::kCancelAndExit), QMessageBox::DestructiveRole) : nullptr;
  QPushButton* exitWhenDone = box->addButton(Q(msg::kExitWhenDone), QMessageBox::AcceptRole);
  QPushButton* keepRunning = box->addButton(Q(msg::kKeepRunning), QMessageBox::RejectRole);
  // Both Enter and Escape land on the choice that changes nothing.
  box->setDefaultButton(keepRunning);
  box->setEscapeButton(keepRunning);
  forms::BoldButtonsWhileFocused(box);
  // The button pointers are captured by value, because this method has long returned when the
  // answer comes. Without a Cancel on screen cancelAndExit is null and matches no clicked button.
  connect(box, &QMessageBox::buttonClicked, this, [=, this](QAbstractButton* clicked) {
    Guarded(this, [&] {
      if (clicked != cancelAndExit && clicked != exitWhenDone) return;
      // Set before Cancel is clicked: should the click end the operation at once, AfterOperation
      // already finds the wish to exit. The Cancel is looked up anew because its panel may have
      // gone since the box opened.
      exitWhenDone_ = true;
      if (clicked == cancelAndExit)
        if (QPushButton* cancel = ShownCancel()) cancel->click();
      // The operation may have finished while the box was open, and then no AfterOperation would
      // follow. If it is still running, this call does nothing and AfterOperation exits later.
      ExitWhenIdle();
    });
  });
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  busyBox_ = box;
  box->show();
}

void frmMain::ExitWhenIdle() {
  if (!exitWhenDone_ || Operations().Busy()) return;
  // Cleared first, so a call that comes back here during the exit does not start a second one.
  exitWhenDone_ = false;
  ExitProgram();
}

void frmMain::End() {
  // From now on closeEvent lets the window close without hiding it or asking again.
  ended_ = true;
  Timer1->stop();
  Timer2->stop();
  tray_->TakeDown();
  // A set onEnd takes the place of quitting, so its owner decides what the end means.
  if (onEnd) {
    onEnd();
    return;
  }
  QApplication::quit();
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (ended_) {
    event->accept();
    return;
  }
  Guarded(this, [&] {
    // Both the option and a shown icon are needed; hiding without an icon would leave the user no
    // way back to the window.
    if (Settings().chkTaskbar && tray_->Shown()) {
      // Closed into the tray: the program keeps running there.
      if (modGeneralInfo::IsShowInSysTray()) {
        frmnotify notice(this);
        notice.exec();
      }
      hide();
      event->ignore();
      return;
    }
    tray_->TakeDown();
    // The close is refused even on the way out: End stops the event loop itself, and when an
    // operation is running the window has to stay open with the busy box.
    event->ignore();
    ExitProgram();
  });
}

// ---------------------------------------------------------------- tray and schedule

void frmMain::ApplyTaskbarSetting(bool ticked) {
  if (ticked)
    tray_->PutUp();
  else
    tray_->TakeDown();
}

void frmMain::SetTrayTip(bool refreshing) { tray_->SetTrayTip(refreshing); }

void frmMain::SetIndicator(bool visible) {
  if (visible) {
    Timer2->start();
    picGreen->show();
    picYellow->show();
  } else {
    Timer2->stop();
    picGreen->hide();
    picYellow->hide();
  }
}

void frmMain::SetScheduleStatus(const std::string& panel5) { panels_[5]->SetFullText(Q(panel5)); }

void frmMain::SetClockTimer(bool on) {
  // A running timer is left alone, because start() would begin its interval again. With 60000 ms,
  // a restart 50 seconds into the minute would move the tick from 60 to 110 seconds, and frequent
  // calls could hold it off altogether.
  if (!on)
    Timer1->stop();
  else if (!Timer1->isActive())
    Timer1->start();
}

void frmMain::ScheduleTick() {
  program_.Schedule().Tick();
  // The tick may have changed the schedule, so the timer is set anew from it before the controls
  // are brought up to date.
  SetClockTimer(program_.Schedule().ClockEnabled());
  AfterOperation();
}

// ---------------------------------------------------------------- what the operations show

void frmMain::SetStatusPanel(int panel, const std::string& text) {
  // What an operation writes into panel 1 replaces the notice; the notice
  // itself holds the panel against the window's own writes.
  if (panel == 1) errorsLoggedShown_ = text == modMistrel::kErrorsLoggedNotice;
  // Panels are numbered 1 to 5; any other number is ignored here and reads as empty text in
  // StatusPanel.
  if (panel >= 1 && panel <= 5) panels_[panel]->SetFullText(Q(text));
}

std::string frmMain::StatusPanel(int panel) const {
  return panel >= 1 && panel <= 5 ? S(panels_[panel]->FullText()) : std::string();
}

frmMain::ProgressPanel& frmMain::PanelOf(Panel p) {
  switch (p) {
    case Panel::Populate: return picpopulate;
    case Panel::Refresh: return picrefresh;
    // Every value other than Populate and Refresh gets the database creation panel, so a new kind
    // of panel needs its own case.
    default: return picCreateDBStatus;
  }
}

void frmMain::ShowProgressPanel(Panel panel, bool shown) {
  auto& p = PanelOf(panel);
  p.frame->setVisible(shown);
  // Showing makes Cancel usable again after an earlier run may have greyed it; hiding sets the bar
  // back, so the next run starts from 0.
  if (shown) {
    p.frame->raise();
    if (p.cancel) p.cancel->setEnabled(true);
  } else {
    p.bar->setValue(0);
  }
}

void frmMain::SetProgressText(Panel panel, const std::string& tableLine, const std::string& processLine) {
  auto& p = PanelOf(panel);
  // An empty table line keeps the table already shown, while an empty process line does clear its
  // label.
  if (!tableLine.empty()) p.tableLine->setText(Q(tableLine));
  p.processLine->setText(Q(processLine));
}

void frmMain::SetProgressFraction(Panel panel, double fraction) {
  auto& p = PanelOf(panel);
  // A maximum of 0 is Qt's moving bar without a known length, which has no position to set.
  if (p.bar->maximum() == 0) return;
  // Clamped before scaling and then cut to a whole number: with a maximum of 100, 0.256 gives 25
  // and 1.7 gives 100.
  p.bar->setValue(int(std::clamp(fraction, 0.0, 1.0) * p.bar->maximum()));
}

// The window is made on first use with its callbacks set once, then reused and freed with this
// one. A retry tick can carry an operation on, so AfterOperation follows it.
frmstatus* frmMain::RetryWindow() {
  if (!retry_) {
    retry_ = new frmstatus(this);
    retry_->onTick = [this] { Guarded(this, [&] { Operations().RetryTick(); AfterOperation(); }); };
    retry_->onCancel = [this] { Guarded(this, [&] { Operations().CancelRetry(); }); };
  }
  return retry_;
}

}  // namespace dunmere_rt
