#include "dunmere_rt/main_window/frmMain.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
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
#include "dunmere_rt/main_window/TableGridView.h"
#include "dunmere_rt/main_window/TrayIcon.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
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

const QColor kCheckBackground(225, 225, 252);
constexpr const char* kMakerHomePage = "https://www.kelvaro.com/";

// The program folder: where DunmereRT itself lies.
std::string ProgramFolder() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string BrowserProgram() { return ProgramFolder() + "/CvBrowser"; }

forms::ClickableLabel* Indicator(const QColor& colour, QWidget* parent, const char* name) {
  QPixmap pm(14, 14);
  pm.fill(colour);
  auto* l = new forms::ClickableLabel(QString(), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(pm);
  l->setToolTip(QStringLiteral("Refresh Scheduled"));
  l->setCursor(Qt::PointingHandCursor);
  l->hide();
  return l;
}

}  // namespace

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
      return false;
    }
  };
  ops.showNewDatabase = [this](const std::string& kind) { return frmAdvanced::ShowNewDatabase(this, Operations(), kind); };
  Settings().showConnection = [this](const std::string& kind) { frmAdvanced::ShowConnection(this, Settings(), kind); };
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
  queueTimer_->start(20);
  SetupGrid();
  ApplyDatabaseState();
}

frmMain::~frmMain() {
  program_.scheduleView = nullptr;
  program_.onActivateRequest = nullptr;
  auto& ops = Operations();
  ops.isProxyServerInstalled = nullptr;
  ops.showNewDatabase = nullptr;
  Settings().showConnection = nullptr;
  Settings().onScheduleChanged = nullptr;
  if (G().ui == ui_) G().ui.reset();
}

MainOperations& frmMain::Operations() { return program_.Operations(); }
TableGridModel& frmMain::Grid() { return program_.Grid(); }
SettingsModel& frmMain::Settings() { return program_.Settings(); }

// ---------------------------------------------------------------- layout

frmMain::ProgressPanel frmMain::MakePanel(const QString& title, const QString& cancelCaption) {
  ProgressPanel p;
  p.frame = new QFrame(this);
  p.frame->setFrameShape(QFrame::StyledPanel);
  auto* lay = new QVBoxLayout(p.frame);
  p.tableLine = new QLabel(title, p.frame);
  p.processLine = new QLabel(QStringLiteral("Processing Records. Please wait..."), p.frame);
  lay->addWidget(p.tableLine);
  lay->addWidget(p.processLine);
  auto* row = new QHBoxLayout;
  p.bar = new QProgressBar(p.frame);
  p.bar->setRange(0, 1000);
  p.bar->setTextVisible(false);
  row->addWidget(p.bar, 1);
  if (!cancelCaption.isEmpty()) {
    p.cancel = new QPushButton(cancelCaption, p.frame);
    row->addWidget(p.cancel);
  }
  lay->addLayout(row);
  p.frame->hide();
  return p;
}

void frmMain::BuildControls() {
  auto* central = new QWidget(this);
  auto* outer = new QHBoxLayout(central);

  // Left: the grid (or the picture while no database is open) and the panels.
  auto* left = new QVBoxLayout;
  picMain = new QLabel(central);
  picMain->setObjectName(QStringLiteral("picMain"));
  picMain->setAlignment(Qt::AlignCenter);
  picMain->setMinimumSize(480, 360);
  picMain->setText(QStringLiteral("<h2>Dunmere Real Time</h2><p>Create a database or open an existing one to begin.</p>"));
  picMain->setStyleSheet(QStringLiteral("background: white; border: 1px solid #404040;"));
  left->addWidget(picMain, 1);

  vaSpreadDBinfo = new QTableView(central);
  vaSpreadDBinfo->setObjectName(QStringLiteral("vaSpreadDBinfo"));
  gridModel_ = std::make_unique<TableGridItemModel>(Grid());
  vaSpreadDBinfo->setModel(gridModel_.get());
  vaSpreadDBinfo->verticalHeader()->hide();
  vaSpreadDBinfo->verticalHeader()->setDefaultSectionSize(vaSpreadDBinfo->fontMetrics().height() + 6);
  vaSpreadDBinfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  vaSpreadDBinfo->setSelectionMode(QAbstractItemView::SingleSelection);
  vaSpreadDBinfo->setShowGrid(true);
  vaSpreadDBinfo->setStyleSheet(QStringLiteral(
      "QTableView { gridline-color: #404040; background: white; selection-background-color: rgb(245,240,219);"
      " selection-color: black; }"));
  vaSpreadDBinfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vaSpreadDBinfo->horizontalHeader()->setStretchLastSection(true);
  vaSpreadDBinfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each cell shows whole at the opening size: the columns as wide as their
  // texts need in this font, and the grid (7215 twips at least) as wide as its
  // columns, the tick column's label and the scroll bar.
  {
    const int margins = 2 * (vaSpreadDBinfo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                                   vaSpreadDBinfo) + 1) + 1;
    const QFontMetrics fm = vaSpreadDBinfo->fontMetrics();
    int widths[3];
    for (int c = 0; c < 3; ++c) widths[c] = TableGridColumnWidth(c, fm, margins);
    for (int c = 0; c < 3; ++c) vaSpreadDBinfo->setColumnWidth(c, widths[c]);
    const int action = fm.horizontalAdvance(Q(msg::kNotSelected)) + 2 * margins +
                       vaSpreadDBinfo->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, vaSpreadDBinfo);
    const int scrollBar = vaSpreadDBinfo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vaSpreadDBinfo);
    const int frame = 2 * vaSpreadDBinfo->frameWidth();
    vaSpreadDBinfo->setMinimumWidth(std::max(481, widths[0] + widths[1] + widths[2] + action + scrollBar + frame));
  }
  connect(vaSpreadDBinfo, &QTableView::clicked, this,
          [this](const QModelIndex& i) { Guarded(this, [&] { GridClicked(TableGridItemModel::RowOf(i)); }); });
  connect(vaSpreadDBinfo, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    Guarded(this, [&] { GridDoubleClicked(TableGridItemModel::RowOf(i)); });
  });
  vaSpreadDBinfo->hide();
  left->addWidget(vaSpreadDBinfo, 1);

  picErrMsg = new QFrame(central);
  picErrMsg->setObjectName(QStringLiteral("picErrMsg"));
  picErrMsg->setFrameShape(QFrame::StyledPanel);
  {
    auto* lay = new QVBoxLayout(picErrMsg);
    auto* title = new QLabel(QStringLiteral("Message:"), picErrMsg);
    lblMsg = new QLabel(picErrMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    lay->addWidget(title);
    lay->addWidget(lblMsg);
    auto* row = new QHBoxLayout;
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), picErrMsg);
    cmdContinue = new QPushButton(QStringLiteral("Continue>>"), picErrMsg);
    row->addStretch();
    row->addWidget(cmdCancel);
    row->addWidget(cmdContinue);
    lay->addLayout(row);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Guarded(this, [&] { UnrecognisedCancel(); }); });
    connect(cmdContinue, &QPushButton::clicked, this, [this] { Guarded(this, [&] { UnrecognisedContinue(); }); });
  }
  picErrMsg->hide();
  left->addWidget(picErrMsg);

  picpopulate = MakePanel(QStringLiteral("Populating your database."), QStringLiteral("Cancel"));
  picpopulate.frame->setObjectName(QStringLiteral("picpopulate"));
  picpopulate.cancel->setObjectName(QStringLiteral("cmdCancelOperation"));
  connect(picpopulate.cancel, &QPushButton::clicked, this,
          [this] { Guarded(this, [&] { Operations().CancelPopulate(); }); });
  picrefresh = MakePanel(QStringLiteral("Refreshing your database."), QStringLiteral("Cancel"));
  picrefresh.frame->setObjectName(QStringLiteral("picrefresh"));
  picrefresh.cancel->setObjectName(QStringLiteral("cmdCancelRefresh"));
  connect(picrefresh.cancel, &QPushButton::clicked, this,
          [this] { Guarded(this, [&] { Operations().CancelRefresh(); }); });
  picCreateDBStatus = MakePanel(QStringLiteral("Please wait while your database is being created..."), {});
  picCreateDBStatus.frame->setObjectName(QStringLiteral("picCreateDBStatus"));
  picCreateDBStatus.processLine->hide();
  picCreateDBStatus.bar->setRange(0, 0);  // busy, no steps
  left->addWidget(picpopulate.frame);
  left->addWidget(picrefresh.frame);
  left->addWidget(picCreateDBStatus.frame);

  // The three check boxes on their panel.
  auto* Picture2 = new QFrame(central);
  Picture2->setObjectName(QStringLiteral("Picture2"));
  Picture2->setAutoFillBackground(true);
  QPalette pal = Picture2->palette();
  pal.setColor(QPalette::Window, kCheckBackground);
  Picture2->setPalette(pal);
  auto* checks = new QHBoxLayout(Picture2);
  chk2003 = new QCheckBox(QStringLiteral("Get custom fields"), Picture2);
  chk2003->setObjectName(QStringLiteral("chk2003"));
  chk2003->setChecked(true);
  chkLineItems = new QCheckBox(QStringLiteral("Include All Line Items"), Picture2);
  chkLineItems->setObjectName(QStringLiteral("chkLineItems"));
  chkLineItems->setChecked(true);
  chkSelectAll = new QCheckBox(QStringLiteral("Select &All"), Picture2);
  chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
  for (auto* c : {chk2003, chkLineItems, chkSelectAll}) {
    c->setEnabled(false);
    checks->addWidget(c);
  }
  connect(chkSelectAll, &QCheckBox::clicked, this, [this] { Guarded(this, [&] { SelectAllClicked(); }); });
  connect(chk2003, &QCheckBox::clicked, this, [this] { Guarded(this, [&] { CustomFieldsClicked(); }); });
  connect(chkLineItems, &QCheckBox::toggled, this, [this](bool on) { Operations().chkLineItems = on; });
  left->addWidget(Picture2);
  outer->addLayout(left, 1);

  // Right: the command buttons, the schedule indicator and the help picture.
  auto* right = new QVBoxLayout;
  auto button = [&](QPushButton*& b, const char* name, const QString& caption, void (frmMain::*cmd)()) {
    b = new QPushButton(caption, central);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(170);
    connect(b, &QPushButton::clicked, this, [this, cmd] { Guarded(this, [&] { (this->*cmd)(); }); });
    right->addWidget(b);
  };
  button(cmdCreateTables, "cmdCreateTables", QStringLiteral("Create Database"), &frmMain::CreateDatabaseCommand);
  button(cmdOpenDatabase, "cmdOpenDatabase", QStringLiteral("Open Existing Database"), &frmMain::OpenDatabaseCommand);
  button(cmdPopulate, "cmdPopulate", QStringLiteral("Populate Tables"), &frmMain::PopulateCommand);
  button(cmdRefreshDB, "cmdRefreshDB", QStringLiteral("Refresh Tables"), &frmMain::RefreshCommand);
  button(cmdGetReportData, "cmdGetReportData", QStringLiteral("Get Report Data"), &frmMain::GetReportData);
  cmdFilter = new QPushButton(QStringLiteral("Configure Program"), central);
  cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
  connect(cmdFilter, &QPushButton::clicked, this, [this] { Guarded(this, [&] { ConfigureProgram(0); }); });
  right->addWidget(cmdFilter);
  button(Command1, "Command1", QStringLiteral("Browse Database"), &frmMain::BrowseDatabase);
  Command1->setEnabled(false);
  right->addStretch();
  auto* indicators = new QHBoxLayout;
  picGreen = Indicator(QColor(0, 170, 0), central, "picGreen");
  picYellow = Indicator(QColor(230, 200, 0), central, "picYellow");
  indicators->addWidget(picGreen);
  indicators->addWidget(picYellow);
  indicators->addStretch();
  for (auto* pic : {picGreen, picYellow})
    connect(pic, &forms::ClickableLabel::clicked, this, [this] { Guarded(this, [&] { ShowSchedule(); }); });
  right->addLayout(indicators);
  auto* help = new forms::ClickableLabel(QString(), central);
  Picture5 = help;
  Picture5->setObjectName(QStringLiteral("Picture5"));
  Picture5->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  Picture5->setToolTip(QStringLiteral("Help"));
  Picture5->setCursor(Qt::PointingHandCursor);
  connect(help, &forms::ClickableLabel::clicked, this, [this] { Guarded(this, [&] { ShowHelpTopic(1); }); });
  right->addWidget(Picture5);
  button(cmdExit, "cmdExit", QStringLiteral("Exit Dunmere RT"), nullptr);
  disconnect(cmdExit, nullptr, this, nullptr);
  connect(cmdExit, &QPushButton::clicked, this, [this] { Guarded(this, [&] { ExitProgram(); }); });
  outer->addLayout(right);
  setCentralWidget(central);

  // The status bar's five panels.
  const int widths[] = {0, 247, 129, 100, 177, 212};  // 3705, 1940, 1508, 2652, 3175 twips
  for (int i = 1; i <= 5; ++i) {
    auto* panel = new forms::ClickableLabel(QString(), this);
    panels_[i] = panel;
    panels_[i]->setObjectName(QStringLiteral("ssBarInfo%1").arg(i));
    panels_[i]->setMinimumWidth(widths[i]);
    panels_[i]->setFrameShape(QFrame::Panel);
    panels_[i]->setFrameShadow(QFrame::Sunken);
    statusBar()->addWidget(panels_[i], i == 1 ? 1 : 0);
    connect(panel, &forms::ClickableLabel::clicked, this, [this, i] {
      Guarded(this, [&] {
        if (panels_[i]->text() == QStringLiteral("Refresh Scheduled")) ShowSchedule();
      });
    });
  }
  panels_[4]->setText(QStringLiteral("No Database Open"));
  panels_[5]->setText(QStringLiteral("Dunmere RT"));
  auto* clock = new QTimer(this);
  auto showClock = [this] {
    panels_[2]->setText(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    panels_[3]->setText(QTime::currentTime().toString(QStringLiteral("hh:mm AP")));
  };
  showClock();
  connect(clock, &QTimer::timeout, this, showClock);
  clock->start(1000);

  // The schedule's clock and the indicator's blink.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(60000);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded(this, [&] { ScheduleTick(); }); });
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(900);
  connect(Timer2, &QTimer::timeout, this, [this] {
    if (picYellow->isVisible()) {
      picYellow->hide();
      picGreen->show();
    } else {
      picYellow->show();
      picGreen->hide();
    }
  });
  resize(760, 560);
}

void frmMain::BuildMenus() {
  auto action = [this](QMenu* menu, QAction*& a, const char* name, const QString& text, std::function<void()> cmd,
                       const QKeySequence& key = {}) {
    a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [this, cmd] { Guarded(this, cmd); });
  };
  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  action(mnuFile, mnuNewDB, "mnuNewDB", QStringLiteral("New Database"), [this] { CreateDatabaseCommand(); },
         QKeySequence(QStringLiteral("Ctrl+N")));
  action(mnuFile, mnuOpenDB, "mnuOpenDB", QStringLiteral("Open Database"), [this] { OpenDatabaseCommand(); },
         QKeySequence(QStringLiteral("Ctrl+O")));
  action(mnuFile, mnuCloseDb, "mnuCloseDb", QStringLiteral("Close Database"), [this] { CloseDatabase(); });
  mnuFile->addSeparator();
  action(mnuFile, mnuExportReportData, "mnuExportReportData", QStringLiteral("Get Report Data"),
         [this] { GetReportData(); });
  mnuFile->setToolTipsVisible(true);
  mnuFile->addSeparator();
  action(mnuFile, mnuExit, "mnuExit", QStringLiteral("Exit"), [this] { ExitProgram(); });

  mnuDatabase = menuBar()->addMenu(QStringLiteral("&Database"));
  action(mnuDatabase, mnuPopulate, "mnuPopulate", QStringLiteral("Populate Database"), [this] { PopulateCommand(); });
  mnuDatabase->addSeparator();
  action(mnuDatabase, mnuBrowse, "mnuBrowse", QStringLiteral("Browse Database..."), [this] { BrowseDatabase(); });
  action(mnuDatabase, mnuView, "mnuView", QStringLiteral("Open Access Database..."), [this] { OpenAccessFile(); });
  mnuDatabase->setToolTipsVisible(true);

  mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
  action(mnuTools, mnuConfigure, "mnuConfigure", QStringLiteral("Configure Dunmere RT"), [this] { ConfigureProgram(0); });
  action(mnuTools, mnuViewErr, "mnuViewErr", QStringLiteral("View Error log"), [this] { ViewErrorLog(); });

  mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  action(mnuHelp, mnuHelpTopics, "mnuHelpTopics", QStringLiteral("Contents"), [this] { ShowHelpContents(); },
         QKeySequence(Qt::Key_F1));
  mnuHelp->addSeparator();
  action(mnuHelp, mnuAbout, "mnuAbout", QStringLiteral("About Dunmere RT"), [this] { ShowAbout(); },
         QKeySequence(Qt::Key_F2));
  mnuHelp->addSeparator();
  action(mnuHelp, mnuVisit, "mnuVisit", QStringLiteral("Visit us online!"),
         [] { modGeneralInfo::OpenWebPage(kMakerHomePage); });
  action(mnuHelp, mnuWelcome, "mnuWelcome", QStringLiteral("Show Welcome screen"), [this] { ShowWelcome(); });
}

// ---------------------------------------------------------------- start-up

void frmMain::StartUp(bool skipDatabasePrompt) {
  auto& g = G();
  g.gCommandLineMode = false;
  if (program_.firstRun) {
    program_.firstRun = false;
    ShowWelcome();
  }
  ApplyTaskbarSetting(Settings().chkTaskbar);
  SetupGrid();
  show();
  cmdRefreshDB->setEnabled(false);
  cmdPopulate->setEnabled(false);
  // The program lives in the tray.
  if (tray_->Shown()) hide();

  if (program_.Schedule().IsRefreshScheduled()) {
    Operations().gScheduleEnabled = true;
    program_.Schedule().Arm();
    SetClockTimer(program_.Schedule().ClockEnabled());
    AfterOperation();
    return;
  }
  if (!skipDatabasePrompt) {
    {
      frmSelectDB dialog(Operations(), Settings(), this);
      dialog.exec();
    }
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
  continuedUnrecognised_ = false;
  ApplyDatabaseState();
}

// ---------------------------------------------------------------- grid and state

void frmMain::SetupGrid() {
  Grid().SetupGrid();
  vaSpreadDBinfo->setColumnWidth(0, 170);
}

bool frmMain::MessagePanelShown() const { return !picErrMsg->isHidden(); }

void frmMain::SetCaptionForDatabase() {
  auto& g = G();
  if (g.gDatabasePath.empty()) {
    setWindowTitle(Q(g.gAppTitle));
  } else if (g.gIsAccess) {
    modGeneralInfo::SplitFilePath(g.gDatabasePath);
    setWindowTitle(Q(g.gAppTitle + " - Database Name: " + g.gFileName));
  } else {
    setWindowTitle(Q(g.gAppTitle + " - " + Operations().mDatabaseKind + " Database Name: " + g.gDatabasePath));
  }
}

void frmMain::ApplyDatabaseState() {
  auto& g = G();
  auto& grid = Grid();
  const bool populateAllowed = !Operations().gPopulateDisabled;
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
    if (grid.RowCount() == 0) panels_[4]->setText(QStringLiteral("No Database Open"));
    setWindowTitle(Q(g.gAppTitle));
    SetBrowseState();
    return;
  }
  picMain->hide();
  vaSpreadDBinfo->show();
  SetCaptionForDatabase();
  panels_[4]->setText(Q("Total Tables: " + platform::IntToText(grid.RowCount())));
  if (grid.Recognised() || continuedUnrecognised_) {
    picErrMsg->hide();
    mnuFile->setEnabled(true);
    mnuDatabase->setEnabled(true);
    cmdPopulate->setEnabled(populateAllowed);
    cmdRefreshDB->setEnabled(true);
    mnuCloseDb->setEnabled(true);
    mnuPopulate->setEnabled(populateAllowed);
    for (auto* c : {chk2003, chkLineItems, chkSelectAll}) c->setEnabled(true);
    chkSelectAll->setText(Q(grid.SelectAllCaption()));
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
  continuedUnrecognised_ = true;
  picErrMsg->hide();
  mnuFile->setEnabled(true);
  mnuDatabase->setEnabled(true);
  cmdPopulate->setEnabled(!Operations().gPopulateDisabled);
  cmdRefreshDB->setEnabled(true);
}

void frmMain::SetBrowseState() {
  auto& g = G();
  const bool browsable = !Operations().mConnection.empty() || !g.gDatabasePath.empty();
  std::error_code ec;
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
  if (locked) OperationStarting();
  locked_ = locked;
  for (auto* m : {mnuFile, mnuDatabase, mnuTools, mnuHelp}) m->setEnabled(!locked);
  for (auto* c : {chk2003, chkLineItems, chkSelectAll}) c->setEnabled(!locked);
  for (auto* b : {cmdCreateTables, cmdOpenDatabase, cmdPopulate, cmdRefreshDB, cmdGetReportData, cmdFilter, Command1})
    b->setEnabled(!locked);
  if (gridModel_) vaSpreadDBinfo->viewport()->update();
}

void frmMain::AfterOperation() {
  if (locked_) LockForOperation(false);
  ApplyDatabaseState();
}

void frmMain::OperationStarting() {
  if (!errorsLoggedShown_) return;
  errorsLoggedShown_ = false;
  auto& grid = Grid();
  panels_[1]->setText(grid.CurrentRow() > 0 ? Q(grid.TableName(grid.CurrentRow())) : QString());
}

void frmMain::ShowInStatusPanel1(const QString& text) {
  if (!errorsLoggedShown_) panels_[1]->setText(text);
}

void frmMain::GridClicked(int row) {
  auto& grid = Grid();
  if (row <= 0 || row > grid.RowCount() || grid.Locked()) return;
  grid.SetCurrentRow(row);
  ShowInStatusPanel1(Q(grid.TableName(row)));
  Operations().CheckFeatureVersion(grid.TableName(row));
  grid.ClickRow(row);
}

void frmMain::GridDoubleClicked(int row) {
  auto& grid = Grid();
  if (row <= 0 || row > grid.RowCount()) return;
  grid.SetCurrentRow(row);
  // The double click's two clicks toggled the tick twice; it stands as it was.
  const GridRow& r = grid.Row(row);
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
  G().gDatabasePath.clear();
  picMain->show();
  picErrMsg->hide();
  setWindowTitle(Q(G().gAppTitle));
  panels_[4]->setText(QStringLiteral("No Database Open"));
  // The browse commands keep their state: a server's browser still has its connection string.
}

void frmMain::GetReportData() {
  OperationStarting();
  auto& g = G();
  Operations().gConnectAttempts = 1;
  if (!g.gIsAccess && !g.gConnection) {
    forms::ShowMessageBox(this, "Please click on Open database to open a SQL database and then try again.", mb::kExclamation);
    return;
  }
  controlhost::ScreenHourglass(true);
  Operations().ConnectQuickBooks(false);
  controlhost::ScreenHourglass(false);
  auto session = Pavimo60::PavimoGlobals::QBConnection();
  if (session->CompanyPath().empty()) return;
  // The session ends with the dialog, however the dialog ends.
  struct CloseSession {
    std::shared_ptr<Pavimo60::QBConnection> s;
    ~CloseSession() {
      try {
        s->CloseConnection();
      } catch (...) {
      }
    }
  } close{session};
  frmreport dialog(Operations(), this);
  dialog.ShowModal();
}

void frmMain::BrowseDatabase() {
  auto& g = G();
  const std::string connection =
      g.gIsAccess ? (g.gDatabasePath.empty() ? std::string() : modGeneralInfo::GetAccessConnectString(g.gDatabasePath))
                  : Operations().mConnection;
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
  modGeneralInfo::SplitFilePath(g.gDatabasePath);
  modGeneralInfo::ShellExecuteFile(g.gDatabasePath, "Open", g.gFolderPath, 4);
}

void frmMain::ConfigureProgram(int tab) {
  // The window is loaded anew each time, from the live settings.
  if (settingsWindow_) settingsWindow_->close();
  frmConfig window(Settings(), this);
  window.onTaskbarChanged = [this](bool ticked) { ApplyTaskbarSetting(ticked); };
  window.LoadTab(tab);
}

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
  if (!schedule.Armed() && picGreen->isHidden() && picYellow->isHidden()) return;
  if (!showHelp_) showHelp_ = new frmShowHelp(this);
  showHelp_->showRef(schedule.ScheduleText(schedule.MinuteCounter(), schedule.RefreshMinutes()));
}

// ---------------------------------------------------------------- exit

bool frmMain::ExitProgram() {
  auto& ops = Operations();
  if (ops.Busy()) {
    ui_->MsgBox(msg::Busy(G().gAppTitle), mb::kExclamation);
    return false;
  }
  if (mExiting) return false;
  mExiting = true;
  // Every other window goes first, the last opened first.
  const auto tops = QApplication::topLevelWidgets();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (*it != this && (*it)->isVisible()) (*it)->close();
  mExiting = false;
  End();
  return true;
}

void frmMain::ConfirmExit() {
  if (ui_->MsgBox("Are you sure you want to exit?", mb::kYesNo | mb::kCritical, G().gAppTitle) != MsgResult::Yes)
    return;
  // Never in the middle of an operation that has emptied a table.
  if (Operations().Busy()) {
    ui_->MsgBox(msg::Busy(G().gAppTitle), mb::kExclamation);
    return;
  }
  tray_->TakeDown();
  End();
}

void frmMain::End() {
  ended_ = true;
  Timer1->stop();
  Timer2->stop();
  tray_->TakeDown();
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

void frmMain::SetScheduleStatus(const std::string& panel5) { panels_[5]->setText(Q(panel5)); }

void frmMain::SetClockTimer(bool on) {
  if (!on)
    Timer1->stop();
  else if (!Timer1->isActive())
    Timer1->start();
}

void frmMain::ScheduleTick() {
  program_.Schedule().Tick();
  SetClockTimer(program_.Schedule().ClockEnabled());
  AfterOperation();
}

// ---------------------------------------------------------------- what the operations show

void frmMain::SetStatusPanel(int panel, const std::string& text) {
  // What an operation writes into panel 1 replaces the notice; the notice
  // itself holds the panel against the window's own writes.
  if (panel == 1) errorsLoggedShown_ = text == modMistrel::kErrorsLoggedNotice;
  if (panel >= 1 && panel <= 5) panels_[panel]->setText(Q(text));
}

std::string frmMain::StatusPanel(int panel) const {
  return panel >= 1 && panel <= 5 ? S(panels_[panel]->text()) : std::string();
}

frmMain::ProgressPanel& frmMain::PanelOf(Panel p) {
  switch (p) {
    case Panel::Populate: return picpopulate;
    case Panel::Refresh: return picrefresh;
    default: return picCreateDBStatus;
  }
}

void frmMain::ShowProgressPanel(Panel panel, bool shown) {
  auto& p = PanelOf(panel);
  p.frame->setVisible(shown);
  if (shown) {
    p.frame->raise();
    if (p.cancel) p.cancel->setEnabled(true);
  } else {
    p.bar->setValue(0);
  }
}

void frmMain::SetProgressText(Panel panel, const std::string& tableLine, const std::string& processLine) {
  auto& p = PanelOf(panel);
  if (!tableLine.empty()) p.tableLine->setText(Q(tableLine));
  p.processLine->setText(Q(processLine));
}

void frmMain::SetProgressFraction(Panel panel, double fraction) {
  auto& p = PanelOf(panel);
  if (p.bar->maximum() == 0) return;
  p.bar->setValue(int(std::clamp(fraction, 0.0, 1.0) * p.bar->maximum()));
}

frmstatus* frmMain::RetryWindow() {
  if (!retry_) {
    retry_ = new frmstatus(this);
    retry_->onTick = [this] { Guarded(this, [&] { Operations().RetryTick(); AfterOperation(); }); };
    retry_->onCancel = [this] { Guarded(this, [&] { Operations().CancelRetry(); }); };
  }
  return retry_;
}

}  // namespace dunmere_rt
