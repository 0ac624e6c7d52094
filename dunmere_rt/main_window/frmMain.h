#pragma once
// The main window: the table grid, the command buttons and menus, the
// progress panels of Create, Populate and Refresh, the status bar, the
// schedule's clock and indicator, the tray icon and the exit logic. The
// operations themselves are MainOperations' (shared with the command line);
// this window starts them, shows what they report and keeps the enabled
// state of its controls in line with the open database.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/operations/OperationsUi.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace dunmere_rt {

namespace forms {
class ClickableLabel;
class StatusBarPanel;
}
class MainOperations;
class SettingsModel;
class TableGridModel;
class TableGridItemModel;
class TrayIcon;
class QtUi;
class frmstatus;
class frmShowHelp;

class frmMain : public QMainWindow, public ScheduleView {
  Q_OBJECT
 public:
  explicit frmMain(Program& program, QWidget* parent = nullptr);
  ~frmMain() override;

  // The interactive part of the start-up, after the settings and the
  // catalogue are loaded: show the window (hidden again when the tray icon
  // is up), then arm the schedule or ask for a database.
  void StartUp(bool skipDatabasePrompt);
  // A later start of the program asked for this window.
  void Activate();

  // ---- commands (buttons, menus and tray)
  void CreateDatabaseCommand();
  void OpenDatabaseCommand();
  void PopulateCommand();
  void RefreshCommand();
  void CloseDatabase();
  void BrowseDatabase();
  // "Get Report Data": a report picked, run and stored as a table.
  void GetReportData();
  void OpenAccessFile();
  void ConfigureProgram(int tab = 0);
  void ShowSettingsModeless();
  void ViewErrorLog();
  void ShowAbout();
  void ShowWelcome();
  void ShowHelpContents();
  void ShowSchedule();
  void SelectAllClicked();
  void CustomFieldsClicked();
  void GridClicked(int row);
  void GridDoubleClicked(int row);
  void UnrecognisedCancel();
  void UnrecognisedContinue();
  // False while an operation runs (the user was told); otherwise ends the program.
  bool ExitProgram();
  // The tray menu's exit: asks, then ends the program at once.
  void ConfirmExit();

  // ---- what the operations show (QtUi calls these)
  void SetStatusPanel(int panel, const std::string& text);
  std::string StatusPanel(int panel) const;
  void ShowProgressPanel(Panel panel, bool shown);
  void SetProgressText(Panel panel, const std::string& tableLine, const std::string& processLine);
  void SetProgressFraction(Panel panel, double fraction);
  void LockForOperation(bool locked);
  frmstatus* RetryWindow();

  // ---- what the schedule shows
  void SetTrayTip(bool refreshing) override;
  void SetIndicator(bool visible) override;
  void SetScheduleStatus(const std::string& panel5) override;
  // One tick of the schedule clock (Timer1).
  void ScheduleTick();
  void SetClockTimer(bool on);

  // Puts the tray icon up or takes it down, as "Place Dunmere on my task bar tray" says.
  void ApplyTaskbarSetting(bool ticked);
  TrayIcon& Tray() { return *tray_; }

  // ---- for the window's tests and the screenshot
  MainOperations& Operations();
  TableGridModel& Grid();
  SettingsModel& Settings();
  QTableView* GridView() const { return vaSpreadDBinfo; }
  bool MessagePanelShown() const;
  // Set when the program is to end (ExitProgram or ConfirmExit ran to the end).
  bool Ended() const { return ended_; }
  // Run instead of ending the process (the tests keep their process).
  std::function<void()> onEnd;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct ProgressPanel {
    QFrame* frame = nullptr;
    QLabel* tableLine = nullptr;
    QLabel* processLine = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
  };
  void BuildControls();
  void BuildMenus();
  ProgressPanel MakePanel(const QString& title, const QString& cancelCaption);
  ProgressPanel& PanelOf(Panel p);
  void SetupGrid();
  // The window's state after the grid was filled, emptied or left unrecognised.
  void ApplyDatabaseState();
  void SetBrowseState();
  void DisableDatabaseCommands(bool disable);
  void SetCaptionForDatabase();
  void LoadDBWithPointer();
  void AfterOperation();
  // An operation starts: the notice of errors logged by the last one goes.
  void OperationStarting();
  // Status panel 1 as the window itself sets it (the selected table), unless
  // it shows the notice of errors logged.
  void ShowInStatusPanel1(const QString& text);
  void End();
  // The exit's answer while an operation runs: a box that asks while the
  // operation goes on, whose answer ends the program once it has ended.
  void TellBusy();
  // The Cancel of the run's panel while one is on screen and enabled.
  QPushButton* ShownCancel() const;
  // Ends the program when the user chose to exit and no operation runs.
  void ExitWhenIdle();

  Program& program_;
  std::shared_ptr<QtUi> ui_;
  std::unique_ptr<TableGridItemModel> gridModel_;
  std::unique_ptr<TrayIcon> tray_;
  QPointer<frmstatus> retry_;
  QPointer<frmShowHelp> showHelp_;
  QPointer<QWidget> settingsWindow_;
  QPointer<QWidget> busyBox_;

  // Controls (named as the window has always named them).
  QPushButton *cmdCreateTables = nullptr, *cmdOpenDatabase = nullptr, *cmdPopulate = nullptr,
              *cmdRefreshDB = nullptr, *cmdGetReportData = nullptr, *cmdFilter = nullptr, *Command1 = nullptr,
              *cmdExit = nullptr;
  QCheckBox *chk2003 = nullptr, *chkLineItems = nullptr, *chkSelectAll = nullptr;
  QTableView* vaSpreadDBinfo = nullptr;
  QLabel* picMain = nullptr;
  QFrame* picErrMsg = nullptr;
  QLabel* lblMsg = nullptr;
  QPushButton *cmdCancel = nullptr, *cmdContinue = nullptr;
  ProgressPanel picpopulate, picrefresh, picCreateDBStatus;
  forms::ClickableLabel *picGreen = nullptr, *picYellow = nullptr;
  QLabel* Picture5 = nullptr;
  QTimer *Timer1 = nullptr, *Timer2 = nullptr, *queueTimer_ = nullptr;
  forms::StatusBarPanel* panels_[6] = {};
  QMenu *mnuFile = nullptr, *mnuDatabase = nullptr, *mnuTools = nullptr, *mnuHelp = nullptr;
  QAction *mnuNewDB = nullptr, *mnuOpenDB = nullptr, *mnuCloseDb = nullptr, *mnuExportReportData = nullptr,
          *mnuExit = nullptr, *mnuPopulate = nullptr, *mnuBrowse = nullptr, *mnuView = nullptr,
          *mnuConfigure = nullptr, *mnuViewErr = nullptr, *mnuHelpTopics = nullptr, *mnuAbout = nullptr,
          *mnuVisit = nullptr, *mnuWelcome = nullptr;

  bool exiting_ = false, ended_ = false, continuedUnrecognised_ = false, locked_ = false;
  // The user chose to exit once the running operation has ended.
  bool exitWhenDone_ = false;
  // "ERROR(S) LOGGED." stands in status panel 1 until the next operation starts.
  bool errorsLoggedShown_ = false;
};

}  // namespace dunmere_rt
