// The main window's controls and menus: the grid, the command buttons, the
// progress panels, the status bar and the menu bar, each wired to the
// window's commands.
#include "dunmere_rt/main_window/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/main_window/StatusBarPanel.h"
#include "dunmere_rt/main_window/TableGridView.h"
#include "platform/controlhost/CellColumns.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"

namespace dunmere_rt {

using forms::Guarded;
using forms::Q;
using forms::S;

namespace {

const QColor kCheckBackground(225, 225, 252);
constexpr const char* kMakerHomePage = "https://www.kelvaro.com/";

// Makes one 14 by 14 pixel square of the given colour, hidden until other code shows it.
// BuildControls makes a green and a yellow one, which Timer2 shows in turn; a click on either
// opens the schedule.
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

// Builds one progress panel and returns plain pointers to its widgets, so copies of the struct
// refer to the same widgets. The label, bar and button belong to the frame. An empty cancelCaption
// leaves cancel null, as it is for the Create panel, so code that gets a panel through PanelOf
// must test cancel before using it. The panel starts hidden.
frmMain::ProgressPanel frmMain::MakePanel(const QString& title, const QString& cancelCaption) {
  ProgressPanel p;
  p.frame = new QFrame(this);
  p.frame->setFrameShape(QFrame::StyledPanel);
  auto* lay = new QVBoxLayout(p.frame);
  p.tableLine = new QLabel(title, p.frame);
  p.processLine = new QLabel(QStringLiteral("Processing Records. Please wait..."), p.frame);
  // A wait for the database is told here whole, on as many lines as it takes.
  p.processLine->setWordWrap(true);
  lay->addWidget(p.tableLine);
  lay->addWidget(p.processLine);
  auto* row = new QHBoxLayout;
  p.bar = new QProgressBar(p.frame);
  // A thousand steps let the bar move by a tenth of a percent: the value 250 fills a quarter of
  // it.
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

// Builds the central widget as a left column (picture or grid, message, progress panels, check
// boxes) beside a right column of buttons, then the status bar and the timers. Controls appear in
// the order they are added to their layout, so moving a block moves it on the screen. Grid() is
// called while this runs and must work by then; Operations() is called here only from slots.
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
  // The item model is a layer over Grid(). setModel takes no ownership, so gridModel_ has to keep
  // the model alive while the view uses it.
  gridModel_ = std::make_unique<TableGridItemModel>(Grid());
  vaSpreadDBinfo->setModel(gridModel_.get());
  vaSpreadDBinfo->verticalHeader()->hide();
  vaSpreadDBinfo->verticalHeader()->setDefaultSectionSize(vaSpreadDBinfo->fontMetrics().height() + 6);
  // A click on any cell selects its whole row, and one row at a time, which suits the click
  // commands, as they take just a row number.
  vaSpreadDBinfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  vaSpreadDBinfo->setSelectionMode(QAbstractItemView::SingleSelection);
  vaSpreadDBinfo->setShowGrid(true);
  vaSpreadDBinfo->setStyleSheet(QStringLiteral(
      "QTableView { gridline-color: #404040; background: white; selection-background-color: rgb(245,240,219);"
      " selection-color: black; }"));
  // The bar is always on, so its width is a fixed part of the grid width worked out below. The
  // least width there, 481 pixels, is 7215 twips at 15 twips to the pixel.
  vaSpreadDBinfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  vaSpreadDBinfo->horizontalHeader()->setStretchLastSection(true);
  // Without edit triggers a double-click opens no cell editor and leads to GridDoubleClicked
  // instead.
  vaSpreadDBinfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each cell shows whole: the columns as wide as the view measures their
  // cells (and the texts they show later), and the grid (7215 twips at
  // least) as wide as its columns, the tick column's label and the scroll
  // bar, so nothing scrolls sideways.
  controlhost::FitColumnsToCells(vaSpreadDBinfo, {.least = [this](int c) { return TableGridLeastWidth(c, vaSpreadDBinfo); },
                                                   .minimumWidth = [] { return 481; }});
  // RowOf turns the model index into the row the commands expect. A double-click also sends
  // clicked for its first click, so GridClicked has already run for the row when GridDoubleClicked
  // is called.
  connect(vaSpreadDBinfo, &QTableView::clicked, this,
          [this](const QModelIndex& i) { Guarded(this, [&] { GridClicked(TableGridItemModel::RowOf(i)); }); });
  connect(vaSpreadDBinfo, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    Guarded(this, [&] { GridDoubleClicked(TableGridItemModel::RowOf(i)); });
  });
  // The grid and picMain share one place in the column with the same stretch. A hidden widget
  // takes no room in a layout, so showing one and hiding the other swaps them without moving the
  // rest.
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

  // Both run panels are given a caption for their button, so cancel is not null and can be named
  // and connected without a test. Each button goes to its own cancel call in MainOperations.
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
  // Creating a database offers no Cancel: the empty caption leaves the pointer null. The process
  // line is hidden as well, which leaves the title and a bar that only shows activity.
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
  // A child widget does not paint its palette's Window colour by itself; without the automatic
  // fill the colour set below would not show.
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
  // The three boxes start disabled, with the first two already ticked. A disabled box still keeps
  // its state, so the ticks are there when the box is enabled.
  for (auto* c : {chk2003, chkLineItems, chkSelectAll}) {
    c->setEnabled(false);
    checks->addWidget(c);
  }
  // These two use clicked, which a setChecked call from code does not send, so putting a tick from
  // code does not run the command.
  connect(chkSelectAll, &QCheckBox::clicked, this, [this] { Guarded(this, [&] { SelectAllClicked(); }); });
  connect(chk2003, &QCheckBox::clicked, this, [this] { Guarded(this, [&] { CustomFieldsClicked(); }); });
  // This one uses toggled, which also comes when code changes the tick, so the flag in
  // MainOperations follows each later change of the box, whoever made it.
  connect(chkLineItems, &QCheckBox::toggled, this, [this](bool on) { Operations().chkLineItems = on; });
  left->addWidget(Picture2);
  // Joining the left column to the outer layout also moves its widgets under central. The progress
  // frames need this, since MakePanel created them as children of the window itself.
  outer->addLayout(left, 1);

  // Right: the command buttons, the schedule indicator and the help picture.
  auto* right = new QVBoxLayout;
  // Creates a command button, stores it in the member passed as b and adds it to the right column,
  // so the order of the calls is the order on the screen. The slot outlives this function and
  // therefore copies this and cmd instead of referring to the locals.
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
  // Made by hand because ConfigureProgram takes a tab number: its default argument does not make
  // it fit the helper's pointer to a command without parameters. The button opens tab 0.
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
  // The member Picture5 is a plain QLabel pointer, which has no clicked signal, so the local help
  // keeps the type that the connection below needs.
  auto* help = new forms::ClickableLabel(QString(), central);
  Picture5 = help;
  Picture5->setObjectName(QStringLiteral("Picture5"));
  Picture5->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  Picture5->setToolTip(QStringLiteral("Help"));
  Picture5->setCursor(Qt::PointingHandCursor);
  connect(help, &forms::ClickableLabel::clicked, this, [this] { Guarded(this, [&] { ShowHelpTopic(1); }); });
  right->addWidget(Picture5);
  // ExitProgram returns a bool and so does not fit the helper's command type. The helper is given
  // a null command, and the connection it made must be removed before the real one is added, or a
  // click would call through the null pointer.
  button(cmdExit, "cmdExit", QStringLiteral("Exit Dunmere RT"), nullptr);
  disconnect(cmdExit, nullptr, this, nullptr);
  connect(cmdExit, &QPushButton::clicked, this, [this] { Guarded(this, [&] { ExitProgram(); }); });
  outer->addLayout(right);
  setCentralWidget(central);

  // The status bar's five panels.
  const int widths[] = {0, 247, 129, 100, 177, 212};  // 3705, 1940, 1508, 2652, 3175 twips
  // Panels are counted from 1, as SetStatusPanel's callers number them, so entry 0 of widths is a
  // filler and panels_[0] stays null. Panel 1 alone has a stretch and takes the spare width of the
  // bar.
  for (int i = 1; i <= 5; ++i) {
    auto* panel = new forms::StatusBarPanel(widths[i], this);
    panels_[i] = panel;
    panels_[i]->setObjectName(QStringLiteral("ssBarInfo%1").arg(i));
    statusBar()->addWidget(panels_[i], i == 1 ? 1 : 0);
    // The text is compared when the click comes, so any of the five panels opens the schedule
    // while it reads exactly this, and does nothing otherwise.
    connect(panel, &forms::ClickableLabel::clicked, this, [this, i] {
      Guarded(this, [&] {
        if (panels_[i]->FullText() == QStringLiteral("Refresh Scheduled")) ShowSchedule();
      });
    });
  }
  panels_[4]->SetFullText(QStringLiteral("No Database Open"));
  panels_[5]->SetFullText(QStringLiteral("Dunmere RT"));
  auto* clock = new QTimer(this);
  auto showClock = [this] {
    panels_[2]->SetFullText(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    panels_[3]->SetFullText(QTime::currentTime().toString(QStringLiteral("hh:mm AP")));
  };
  // Called once directly, or panels 2 and 3 would stay blank until the first tick. The clock ticks
  // each second though it shows minutes, so a new minute appears about a second late at most.
  showClock();
  connect(clock, &QTimer::timeout, this, showClock);
  clock->start(1000);

  // The schedule's clock and the indicator's blink.
  Timer1 = new QTimer(this);
  // One tick a minute leads to ScheduleTick. The timer is only set up here, not started, and the
  // same holds for Timer2.
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(60000);
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded(this, [&] { ScheduleTick(); }); });
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(900);
  // Each tick swaps the two squares. With both hidden at first, the first tick shows yellow, the
  // second green, 900 ms apart. isVisible is also false while the whole window is hidden, so the
  // swap then rests on yellow.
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

// Fills the menu bar and stores each action in its member, so that other code can enable or
// disable it. The entries call the same window commands as the buttons do.
void frmMain::BuildMenus() {
  // The slot copies cmd, since the function object passed in is gone once this helper returns. An
  // entry without a key gets no shortcut.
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
  // Qt menus do not show the tooltips of their actions unless told to; File and Database are,
  // Tools and Help are not.
  mnuFile->setToolTipsVisible(true);
  mnuFile->addSeparator();
  // The bool from ExitProgram is dropped: when an operation is running, it has told the user
  // itself.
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

}  // namespace dunmere_rt
