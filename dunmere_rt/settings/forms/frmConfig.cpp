/*
 * Builds and runs the tabbed settings dialog over a SettingsModel handed in by the caller. An edit
 * goes from a widget's slot into a model field, in places through a click rule of the model, and
 * Refresh() then copies the model back into the widgets and applies the enabling rules.
 * TickBoxes(), OptionGroups() and TextBoxes() pair widgets with model fields and serve both
 * directions. The shared flag updating_ keeps the slots quiet while the widgets are being written.
 * Build() has to run before Wire(), and both before the first Refresh(). Saving and cancelling go
 * through the model, while a few choices also reach program globals or the tray callback at once.
 */
#include "dunmere_rt/settings/forms/frmConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/forms/ScopedWindowUi.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/forms/frmAdvanced.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/forms/frmSelectTables.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/runtime/ComponentError.h"

namespace dunmere_rt {

using forms::Q;
using forms::S;
using platform::OleDate;

namespace {

// Hands back the same pointer with its own type, so a new expression can be named and assigned in
// one line. The helpers below give each widget a parent, and that parent deletes it.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text) {
  return Named(new QCheckBox(text, parent), name);
}
QRadioButton* NewOption(QWidget* parent, const char* name, const QString& text) {
  return Named(new QRadioButton(text, parent), name);
}
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, bool wrap = false) {
  auto* l = Named(new QLabel(text, parent), name);
  l->setWordWrap(wrap);
  return l;
}
QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = Named(new QPushButton(text, parent), name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
  // would then press one of them.
  b->setAutoDefault(false);
  return b;
}
QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& title) {
  return Named(new QGroupBox(title, parent), name);
}
// A tab page's one group filling the page; the group's own column layout.
QVBoxLayout* PageGroup(QWidget* page, QGroupBox*& group, const char* name, const QString& title) {
  // A layout constructed with a widget installs itself on that widget. The group comes back
  // through the reference parameter, so the caller's member is set before its own contents are
  // built.
  auto* pageLayout = new QVBoxLayout(page);
  group = NewGroup(page, name, title);
  pageLayout->addWidget(group);
  return new QVBoxLayout(group);
}

// Options of one group set from the model: Qt's exclusive buttons cannot all
// be cleared, so the exclusivity waits until every button has its state.
void SetOptions(const std::vector<std::pair<QRadioButton*, bool*>>& options) {
  for (auto& [b, on] : options) b->setAutoExclusive(false);
  for (auto& [b, on] : options) b->setChecked(*on);
  // Turning exclusivity back on leaves the checks as they are, so a group whose fields are all
  // false shows no choice at all.
  for (auto& [b, on] : options) b->setAutoExclusive(true);
}

QTime ToQTime(OleDate t) {
  auto p = t.Parts();
  return QTime(p.hour, p.minute, p.second);
}
// An OleDate counts in days, so a time of day is a fraction of one: 06:00:00 is 21600 / 86400 =
// 0.25. The result has no day part, and milliseconds are dropped.
OleDate FromQTime(const QTime& t) { return OleDate((t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0); }
QDate ToQDate(OleDate d) {
  auto p = d.Parts();
  return QDate(p.year, p.month, p.day);
}
OleDate FromQDate(const QDate& d) { return OleDate::FromParts(d.year(), d.month(), d.day()); }

// An enabled text box is white; a disabled one takes the button-face colour.
void SetBoxEnabled(QLineEdit* box, bool enabled) {
  // The state is set first because palette() answers with the colours of the widget's current
  // state, and the button-face colour below is read from it.
  box->setEnabled(enabled);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : box->palette().color(QPalette::Button));
  box->setPalette(p);
}

}  // namespace

frmConfig::frmConfig(SettingsModel& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("frmConfig");
  setWindowTitle("Configure Dunmere");
  // Wire() connects the pointers that Build() fills, so the order is fixed. Refresh() comes last
  // and replaces the blank starting state of the widgets with the model's values.
  Build();
  Wire();
  // These two keep their normal weight whatever has the focus.
  for (QPushButton* b : {cmdCompanyPath, CmdSelectTable}) forms::KeepNormalWeight(b);
  forms::BoldButtonsWhileFocused(this);
  Refresh();
}

frmConfig::~frmConfig() = default;

// ---------------------------------------------------------------- layout

void frmConfig::Build() {
  auto* layout = new QVBoxLayout(this);
  SSTab1 = Named(new QTabWidget(this), "SSTab1");
  layout->addWidget(SSTab1);
  // The pages start without a parent; addTab() below gives them to the tab widget, which owns them
  // from then on.
  auto* scheduler = new QWidget;
  auto* filters = new QWidget;
  auto* database = new QWidget;
  auto* options = new QWidget;
  // The order of these four calls fixes the numbers LoadTab() accepts: 0 is Scheduler, 1 Filters,
  // 2 Database and 3 Options. LoadConfig() also relies on 0 being the first page.
  SSTab1->addTab(scheduler, "Scheduler");
  SSTab1->addTab(filters, "Filters");
  SSTab1->addTab(database, "Database");
  SSTab1->addTab(options, "Options");
  BuildScheduler(scheduler);
  BuildFilters(filters);
  BuildDatabase(database);
  BuildOptions(options);

  auto* buttons = new QHBoxLayout;
  // Takes up no room in the button row until ShowStatus() makes it visible during a save or while
  // a database is being added.
  picStatus = NewLabel(this, "picStatus", "Please wait...");
  picStatus->hide();
  buttons->addWidget(picStatus);
  buttons->addStretch();
  cmdOk = NewButton(this, "cmdOk", "Save and Close");
  Command2 = NewButton(this, "Command2", "Save");
  Command1 = NewButton(this, "Command1", "Cancel");
  Command3 = NewButton(this, "Command3", "Help");
  for (auto* b : {cmdOk, Command2, Command1, Command3}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // expandedTo() takes the larger value in each direction: a layout hint of 700 x 500 gives a
  // minimum of 700 x 600. It has to follow the building of the pages, or the hint would not count
  // them.
  setMinimumSize(layout->sizeHint().expandedTo(QSize(560, 600)));
}

void frmConfig::BuildScheduler(QWidget* page) {
  auto* l = PageGroup(page, frDBRefresh, "frDBRefresh", QString());
  chkDBRefresh = NewCheck(frDBRefresh, "chkDBRefresh", "Schedule Database Refresh");
  l->addWidget(chkDBRefresh);

  auto* rate = new QGridLayout;
  Label11 = NewLabel(frDBRefresh, "Label11", "Refresh every");
  fpRefreshRate = Named(new QComboBox(frDBRefresh), "fpRefreshRate");
  // The position of an entry is its meaning: the index goes to SelectRefreshRate(), comes back
  // through fpRefreshRate in the model and is tested in ApplyEnablingRules(). Reordering the
  // entries would change all three.
  for (auto& e : RefreshRateEntries()) fpRefreshRate->addItem(Q(e));
  // Filling an empty combo box makes its first entry current; -1 takes that back, so no rate
  // appears chosen before Refresh() has run.
  fpRefreshRate->setCurrentIndex(-1);
  Label5 = NewLabel(frDBRefresh, "Label5",
                    "Select number of minutes after which you want the application to refresh the database", true);
  dtpStartTime = Named(new QTimeEdit(frDBRefresh), "dtpStartTime");
  dtpStartTime->setDisplayFormat("hh:mm:ss");
  Label9 = NewLabel(frDBRefresh, "Label9", "Select the start time for this operation", true);
  rate->addWidget(Label11, 0, 0);
  rate->addWidget(fpRefreshRate, 0, 1);
  rate->addWidget(Label5, 0, 2);
  rate->addWidget(dtpStartTime, 1, 1);
  rate->addWidget(Label9, 1, 2);
  rate->setColumnStretch(2, 1);
  l->addLayout(rate);

  // Qt makes radio buttons exclusive among those with the same parent. The database kinds
  // therefore sit in this group and the table choice in frSelectTable; under one parent, picking a
  // table option would clear the database kind.
  Frame8 = NewGroup(frDBRefresh, "Frame8", "Select Database Type");
  auto* f8 = new QGridLayout(Frame8);
  optScheduleAccessDb = NewOption(Frame8, "optScheduleAccessDb", "Use Access Database");
  optScheduleSqlDb = NewOption(Frame8, "optScheduleSqlDb", "Use SQL Server Database");
  optScheduleMySqlDb = NewOption(Frame8, "optScheduleMySqlDb", "Use MySQL Database");
  optScheduleOracleDb = NewOption(Frame8, "optScheduleOracleDb", "Use Oracle Database");
  f8->addWidget(optScheduleAccessDb, 0, 0);
  f8->addWidget(optScheduleSqlDb, 0, 1);
  f8->addWidget(optScheduleMySqlDb, 1, 0);
  f8->addWidget(optScheduleOracleDb, 1, 1);
  vaSpread1 = Named(new QTableWidget(Frame8), "vaSpread1");
  // Column 0 carries the tick and column 1 the path, as RefreshDatabaseGrid() fills them.
  vaSpread1->setColumnCount(2);
  vaSpread1->setHorizontalHeaderLabels({QString(), QString()});
  vaSpread1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  vaSpread1->horizontalHeader()->setStretchLastSection(true);
  vaSpread1->verticalHeader()->setVisible(false);
  vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
  vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid only displays the model's list. Clicks and the two buttons below change the model,
  // and the grid is then filled from it again.
  vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vaSpread1->setMinimumHeight(90);
  controlhost::FitColumnsToCells(vaSpread1);
  f8->addWidget(vaSpread1, 2, 0, 1, 2);
  auto* dbButtons = new QHBoxLayout;
  cmdAddDB = NewButton(Frame8, "cmdAddDB", "Add database");
  cmdRemoveDB = NewButton(Frame8, "cmdRemoveDB", "Remove database");
  dbButtons->addWidget(cmdAddDB);
  dbButtons->addWidget(cmdRemoveDB);
  dbButtons->addStretch();
  f8->addLayout(dbButtons, 3, 0, 1, 2);
  l->addWidget(Frame8);

  frSelectTable = NewGroup(frDBRefresh, "frSelectTable", "Select Tables");
  auto* st = new QHBoxLayout(frSelectTable);
  optAllTable = NewOption(frSelectTable, "optAllTable", "All Tables");
  OptSelectTable = NewOption(frSelectTable, "OptSelectTable", "Selected Tables");
  CmdSelectTable = NewButton(frSelectTable, "CmdSelectTable", "Select...");
  st->addWidget(optAllTable);
  st->addWidget(OptSelectTable);
  st->addWidget(CmdSelectTable);
  st->addStretch();
  l->addWidget(frSelectTable);
}

void frmConfig::BuildFilters(QWidget* page) {
  auto* l = PageGroup(page, Frame1, "Frame1", "Filters");

  Frame5 = NewGroup(Frame1, "Frame5", "Transaction filter");
  auto* f5 = new QGridLayout(Frame5);
  optGetall = NewOption(Frame5, "optGetall", "Get all data from QuickBooks");
  optUseDateFilter = NewOption(Frame5, "optUseDateFilter", "Use Date filter to get data from QuickBooks.");
  Label3 = NewLabel(Frame5, "Label3", "From");
  DTPsdate = Named(new QDateEdit(Frame5), "DTPsdate");
  Label4 = NewLabel(Frame5, "Label4", "To");
  DTPedate = Named(new QDateEdit(Frame5), "DTPedate");
  for (auto* d : {DTPsdate, DTPedate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat("yyyy-MM-dd");
  }
  // A borderless frame whose purpose is to be a second parent: it keeps the transaction/modified
  // pair exclusive among themselves, apart from optGetall and optUseDateFilter, which belong to
  // Frame5. It also lets ApplyEnablingRules() switch the pair as one.
  Frame10 = Named(new QFrame(Frame5), "Frame10");
  Frame10->setFrameShape(QFrame::NoFrame);
  auto* f10 = new QHBoxLayout(Frame10);
  f10->setContentsMargins(0, 0, 0, 0);
  optTransDate = NewOption(Frame10, "optTransDate", "Use Transaction date");
  optModifiedDate = NewOption(Frame10, "optModifiedDate", "Use Modified date");
  f10->addWidget(optTransDate);
  f10->addWidget(optModifiedDate);
  f5->addWidget(optGetall, 0, 0, 1, 4);
  f5->addWidget(optUseDateFilter, 1, 0, 1, 4);
  f5->addWidget(Label3, 2, 0);
  f5->addWidget(DTPsdate, 2, 1);
  f5->addWidget(Label4, 2, 2);
  f5->addWidget(DTPedate, 2, 3);
  f5->addWidget(Frame10, 3, 0, 1, 4);
  l->addWidget(Frame5);

  // Builds one name range group and stores its widgets in the members passed by reference, so the
  // item and customer filters share one layout. It adds the group to the page itself, so the order
  // of the calls is the order on screen.
  auto nameRange = [&](QGroupBox*& frame, const char* frameName, const QString& title, QCheckBox*& check,
                       const char* checkName, const QString& checkText, QLabel*& fromLabel, const char* fromLabelName,
                       QLineEdit*& from, const char* fromName, QLabel*& toLabel, const char* toLabelName,
                       QLineEdit*& to, const char* toName) {
    frame = NewGroup(Frame1, frameName, title);
    auto* g = new QGridLayout(frame);
    check = NewCheck(frame, checkName, checkText);
    fromLabel = NewLabel(frame, fromLabelName, "From name:");
    from = Named(new QLineEdit(frame), fromName);
    toLabel = NewLabel(frame, toLabelName, "To name:");
    to = Named(new QLineEdit(frame), toName);
    g->addWidget(check, 0, 0, 1, 4);
    g->addWidget(fromLabel, 1, 0);
    g->addWidget(from, 1, 1);
    g->addWidget(toLabel, 1, 2);
    g->addWidget(to, 1, 3);
    l->addWidget(frame);
  };
  nameRange(Frame2, "Frame2", "Item name range filter", chkUseItemNameFilter, "chkUseItemNameFilter",
            "Use Name range to filter Items.", lblItemFrom, "lblItemFrom", txtItemfrom, "txtItemfrom", lblItemTo,
            "lblItemTo", txtItemto, "txtItemto");
  nameRange(frName, "frName", "Customer name range filter", chkUseNamefilter, "chkUseNamefilter",
            "Use Name range to filter Customers.", lblfrom, "lblfrom", txtFromName, "txtFromName", lblto, "lblto",
            txtToName, "txtToName");
  Label2 = NewLabel(Frame1, "Label2",
                    "NOTE: The Name Range filter when applied to customers and Items, retrieves all Customers and "
                    "Items from QuickBooks with a Name that falls between From name and To name. For example, if "
                    "you specify 'A' for From name and 'A' for To name in the Customer name range filter, Dunmere "
                    "will get all Customers whose name starts with 'A'. For more example please refer help file. ",
                    true);
  l->addWidget(Label2);
  l->addStretch();
}

void frmConfig::BuildDatabase(QWidget* page) {
  auto* l = PageGroup(page, Frame3, "Frame3", "Database Connection");
  frDB = NewGroup(Frame3, "frDB", "Database");
  auto* db = new QGridLayout(frDB);
  optAccess = NewOption(frDB, "optAccess", "Microsoft Access");
  optSQLServer = NewOption(frDB, "optSQLServer", "Microsoft SQL Server");
  optMySQL = NewOption(frDB, "optMySQL", "MySQL AB");
  optOracle = NewOption(frDB, "optOracle", "Oracle");
  db->addWidget(optAccess, 0, 0);
  db->addWidget(optSQLServer, 1, 0);
  db->addWidget(optMySQL, 2, 0);
  db->addWidget(optOracle, 3, 0);
  l->addWidget(frDB);
  // Outside the kind frame: the stored server connection stays reachable
  // while the schedule holds the kind.
  cmdAdvanced = NewButton(Frame3, "cmdAdvanced", "Advanced");
  auto* adv = new QHBoxLayout;
  adv->addWidget(cmdAdvanced);
  adv->addStretch();
  l->addLayout(adv);
  Frame7 = NewGroup(Frame3, "Frame7", "Database Mode");
  auto* mode = new QVBoxLayout(Frame7);
  optOverwrite = NewOption(Frame7, "optOverwrite", "Overwrite");
  optAppend = NewOption(Frame7, "optAppend", "Append");
  Label7 = NewLabel(Frame7, "Label7",
                    "Select  'Append' to append data to the current database. By default (if you do not select "
                    "'Append'), Dunmere overwrites the content of the database tables with new data.",
                    true);
  mode->addWidget(optOverwrite);
  mode->addWidget(optAppend);
  mode->addWidget(Label7);
  l->addWidget(Frame7);
  l->addStretch();
}

void frmConfig::BuildOptions(QWidget* page) {
  auto* l = PageGroup(page, Frame12, "Frame12", "Options");

  Frame11 = NewGroup(Frame12, "Frame11", "Alerts");
  auto* alerts = new QVBoxLayout(Frame11);
  // The limit in the caption comes from the model's constant, so the text follows when that
  // constant changes.
  chkFileSizeAlert = NewCheck(Frame11, "chkFileSizeAlert",
                              QStringLiteral("Alert me of QuickBooks file size greater than %1 MB.")
                                  .arg(SettingsModel::kFileSizeAlertMegabytes));
  chkShowTaskBarWin = NewCheck(Frame11, "chkShowTaskBarWin", "Show taskbar notification window.");
  chk2003 = NewCheck(Frame11, "chk2003", "Show Alert on 2003 or higher features.");
  for (auto* c : {chkFileSizeAlert, chkShowTaskBarWin, chk2003}) alerts->addWidget(c);
  l->addWidget(Frame11);

  Frame9 = NewGroup(Frame12, "Frame9", "Error Reporting");
  auto* errors = new QGridLayout(Frame9);
  chkDiagnostics = NewCheck(Frame9, "chkDiagnostics", "Enable Diagnostics");
  ckMistrel = NewCheck(Frame9, "ckMistrel", "Enable Error Reporting");
  Command4 = NewButton(Frame9, "Command4", "View log");
  Label6 = NewLabel(Frame9, "Label6", "You can choose to have software errors reported to Kelvaro to help improve Dunmere.",
                    true);
  errors->addWidget(chkDiagnostics, 0, 0);
  errors->addWidget(ckMistrel, 1, 0);
  errors->addWidget(Command4, 1, 1);
  errors->addWidget(Label6, 2, 0, 1, 2);
  l->addWidget(Frame9);

  // A single ampersand in a group title marks a shortcut key, so it is doubled to show as one
  // character.
  Frame4 = NewGroup(Frame12, "Frame4", "Startup && System Tray");
  auto* startup = new QGridLayout(Frame4);
  // The captions the messages that send the user here name.
  chkAutoQB = NewCheck(Frame4, "chkAutoQB", Q(msg::kAutoConnectCaption));
  cmdCompanyPath = NewButton(Frame4, "cmdCompanyPath", Q(msg::kSelectCompanyFileCaption));
  // Placeholder text for the time before the first Refresh(), which overwrites it with the model's
  // lblCompPath.
  lblCompPath = NewLabel(Frame4, "lblCompPath", "(No Company file currently selected.)");
  chkTaskbar = NewCheck(Frame4, "chkTaskbar", "Place Dunmere on my task bar tray");
  chkAutoRun = NewCheck(Frame4, "chkAutoRun", "Automatically run Dunmere when I log on to windows.");
  Label8 = NewLabel(Frame4, "Label8",
                    "Check this box to have Dunmere be available in your taskbar tray. You can use this tray to "
                    "quickly launch the application and to be reminded about new sales transaction. ",
                    true);
  startup->addWidget(chkAutoQB, 0, 0);
  startup->addWidget(cmdCompanyPath, 0, 1);
  startup->addWidget(lblCompPath, 1, 0, 1, 2);
  startup->addWidget(chkTaskbar, 2, 0, 1, 2);
  startup->addWidget(chkAutoRun, 3, 0, 1, 2);
  startup->addWidget(Label8, 4, 0, 1, 2);
  l->addWidget(Frame4);
  l->addStretch();
}

// ---------------------------------------------------------------- binding

void frmConfig::Wire() {
  // The slots below capture m by reference. As m is itself a reference, they are bound to the
  // model and not to this local name, so they stay valid after Wire() returns, for as long as the
  // model lives.
  auto& m = settings_;
  // A slot body: exceptions never leave it, and programmatic updates are not edits.
  auto on = [this](auto body) {
    return [this, body](auto&&... args) {
      // Matters most for the time and date boxes: timeChanged and dateChanged also fire when
      // Refresh() sets a value, which would write the converted value back into the model. The
      // clicked, textEdited and activated signals used below come from the user's own actions.
      if (updating_) return;
      forms::Guarded(this, [&] { body(args...); });
    };
  };
  // Each slot keeps its own copy of the table row, whose pointers lead to widgets of this window
  // and fields of the model.
  for (const TickBox& t : TickBoxes())
    connect(t.box, &QCheckBox::clicked, this, on([this, t](bool) {
              *t.field = t.box->isChecked();
              // The field already holds the new state when the model's click rule runs, so the
              // rule can go by it. The Refresh() afterwards shows whatever the rule changed in
              // other fields and updates which controls are enabled.
              if (t.click) (settings_.*t.click)();
              Refresh();
            }));
  for (const OptionGroup& g : OptionGroups())
    for (auto& [button, field] : g.options) {
      // Not every language standard lets a lambda capture a structured binding, so the button is
      // copied to an ordinary local first.
      QRadioButton* clicked = button;
      connect(button, &QRadioButton::clicked, this, on([this, g, clicked](bool) {
                // The whole group is read again, because the button that loses its check through
                // exclusivity sends no clicked signal of its own. After a change from Access to
                // MySQL, one pass sets the first field to false and the other to true.
                for (auto& [b, f] : g.options) *f = b->isChecked();
                // Runs once the fields agree with the buttons, since the handler may open a dialog
                // that works on the same model.
                if (g.clicked) (this->*g.clicked)(clicked);
                Refresh();
              }));
    }
  // Text goes to the model with each edit and without a Refresh(): setText() would move the cursor
  // to the end while the user is typing in the middle.
  for (auto [box, field] : TextBoxes())
    connect(box, &QLineEdit::textEdited, this, on([target = field](const QString& t) { *target = S(t); }));

  // Scheduler
  connect(fpRefreshRate, &QComboBox::activated, this, on([this, &m](int index) {
            // The rate also decides whether the start time can be edited, so the full Refresh()
            // follows.
            m.SelectRefreshRate(index);
            Refresh();
          }));
  connect(dtpStartTime, &QTimeEdit::timeChanged, this, on([&m](const QTime& t) { m.dtpStartTime = FromQTime(t); }));
  connect(vaSpread1, &QTableWidget::cellClicked, this, on([this, &m](int row, int) {
            // The model counts rows from 1 and Qt from 0, so a click on the first row passes 1.
            // The grid is filled again because the click may move the tick from another row.
            m.vaSpread1.ClickRow(row + 1);
            RefreshDatabaseGrid();
          }));
  connect(cmdAddDB, &QPushButton::clicked, this, on([this](bool) { AddDatabaseClicked(); }));
  connect(cmdRemoveDB, &QPushButton::clicked, this, on([this](bool) { RemoveDatabaseClicked(); }));
  connect(CmdSelectTable, &QPushButton::clicked, this, on([this](bool) { SelectTablesClicked(); }));

  // Filters
  connect(DTPsdate, &QDateEdit::dateChanged, this, on([&m](const QDate& d) { m.DTPsdate = FromQDate(d); }));
  connect(DTPedate, &QDateEdit::dateChanged, this, on([&m](const QDate& d) { m.DTPedate = FromQDate(d); }));

  // Database
  connect(cmdAdvanced, &QPushButton::clicked, this, on([this](bool) { AdvancedClicked(); }));

  // Options
  connect(chkDiagnostics, &QCheckBox::clicked, this, on([this, &m](bool) {
            // Has its own slot instead of a row in TickBoxes() because the click also switches the
            // program-wide flag at once, without waiting for a save.
            m.chkDiagnostics = chkDiagnostics->isChecked();
            G().gDiagnostics = m.chkDiagnostics;
          }));
  connect(cmdCompanyPath, &QPushButton::clicked, this, on([this](bool) { CompanyPathClicked(); }));
  connect(chkTaskbar, &QCheckBox::clicked, this, on([this, &m](bool) {
            // The callback hears of the change immediately, before anything is saved; reject()
            // tells it again if a cancel brings the old value back. It is optional, hence the
            // test.
            m.chkTaskbar = chkTaskbar->isChecked();
            if (onTaskbarChanged) onTaskbarChanged(m.chkTaskbar);
          }));
  connect(chkAutoRun, &QCheckBox::clicked, this, on([this, &m](bool) {
            // The field holds 0 for clear, 1 for ticked and 2 for grey. A click on the grey box
            // moves it to Checked, so 2 becomes 1; the Refresh() then removes the third state and
            // later clicks alternate between 0 and 1.
            auto s = chkAutoRun->checkState();
            m.chkAutoRun = s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
            Refresh();
          }));
  connect(Command4, &QPushButton::clicked, this, on([this](bool) { ViewLogClicked(); }));

  // Buttons
  connect(cmdOk, &QPushButton::clicked, this, on([this](bool) { OkClicked(); }));
  // The result is not needed here: the window stays open whether or not the save went through.
  connect(Command2, &QPushButton::clicked, this, on([this](bool) { SaveConfig(); }));
  connect(Command1, &QPushButton::clicked, this, on([this](bool) { CancelClicked(); }));
  connect(Command3, &QPushButton::clicked, this, on([this](bool) {
            forms::ScopedWindowUi ui(this);
            ShowHelpTopic(helpctx::kSettings);
          }));
}

std::vector<frmConfig::TickBox> frmConfig::TickBoxes() {
  // Rows without a third entry have no click rule and only copy their state. Wire() and Refresh()
  // both walk this table, so a plain check box added here is connected and displayed without
  // further code. chkDiagnostics, chkTaskbar and chkAutoRun are absent because they need more than
  // a copied bool, and are handled by hand in both places.
  auto& m = settings_;
  return {{chkDBRefresh, &m.chkDBRefresh, &SettingsModel::ClickDBRefresh},
          {chkUseItemNameFilter, &m.chkUseItemNameFilter, &SettingsModel::ClickUseItemNameFilter},
          {chkUseNamefilter, &m.chkUseNamefilter, &SettingsModel::ClickUseNamefilter},
          {chkFileSizeAlert, &m.chkFileSizeAlert},
          {chkShowTaskBarWin, &m.chkShowTaskBarWin},
          {chk2003, &m.chk2003},
          {ckMistrel, &m.ckMistrel},
          {chkAutoQB, &m.chkAutoQB, &SettingsModel::ClickAutoQB}};
}

std::vector<frmConfig::OptionGroup> frmConfig::OptionGroups() {
  // One entry for each set of mutually exclusive buttons; the buttons of an entry share a parent,
  // which Qt's exclusivity depends on. Only the schedule kinds have a handler, because choosing a
  // server there opens its connection dialog.
  auto& m = settings_;
  return {{{{optScheduleAccessDb, &m.optScheduleAccessDb},
            {optScheduleSqlDb, &m.optScheduleSqlDb},
            {optScheduleMySqlDb, &m.optScheduleMySqlDb},
            {optScheduleOracleDb, &m.optScheduleOracleDb}},
           &frmConfig::ScheduleKindClicked},
          {{{optAllTable, &m.optAllTable}, {OptSelectTable, &m.OptSelectTable}}},
          {{{optGetall, &m.optGetall}, {optUseDateFilter, &m.optUseDateFilter}}},
          {{{optTransDate, &m.optTransDate}, {optModifiedDate, &m.optModifiedDate}}},
          {{{optAccess, &m.optAccess}, {optSQLServer, &m.optSQLServer}, {optMySQL, &m.optMySQL}, {optOracle, &m.optOracle}}},
          {{{optOverwrite, &m.optOverwrite}, {optAppend, &m.optAppend}}}};
}

std::vector<std::pair<QLineEdit*, std::string*>> frmConfig::TextBoxes() {
  auto& m = settings_;
  return {{txtItemfrom, &m.txtItemfrom}, {txtItemto, &m.txtItemto}, {txtFromName, &m.txtFromName}, {txtToName, &m.txtToName}};
}

void frmConfig::Refresh() {
  auto& m = settings_;
  auto& g = G();
  // From here to the reset below, signals raised by the setters are ignored by the slots made in
  // Wire(). Without it, filling in one date would already count as an edit.
  updating_ = true;
  for (const TickBox& t : TickBoxes()) t.box->setChecked(*t.field);
  for (const OptionGroup& o : OptionGroups()) SetOptions(o.options);
  for (auto [box, field] : TextBoxes()) box->setText(Q(*field));
  // A stored index outside the list shows as no choice. With 5 entries, 0 to 4 are accepted, while
  // 5 and -1 both give a blank box.
  fpRefreshRate->setCurrentIndex(m.fpRefreshRate >= 0 && m.fpRefreshRate < fpRefreshRate->count() ? m.fpRefreshRate : -1);
  dtpStartTime->setTime(ToQTime(m.dtpStartTime));
  DTPsdate->setDate(ToQDate(m.DTPsdate));
  DTPedate->setDate(ToQDate(m.DTPedate));
  // Ticked when either the model or the running program has diagnostics on, so a flag switched on
  // elsewhere is visible here too.
  chkDiagnostics->setChecked(m.chkDiagnostics || g.gDiagnostics);
  lblCompPath->setText(Q(m.lblCompPath));
  chkTaskbar->setChecked(m.chkTaskbar);
  // The grey third state only stands for "the schedule runs at log-on"; a
  // click on it ticks the box.
  chkAutoRun->setTristate(m.chkAutoRun == 2);
  // Anything other than 0 and 2 counts as ticked.
  chkAutoRun->setCheckState(m.chkAutoRun == 2 ? Qt::PartiallyChecked : m.chkAutoRun ? Qt::Checked : Qt::Unchecked);
  RefreshDatabaseGrid();
  updating_ = false;
  // Reads the model rather than the widgets, so it depends on the slots having stored their change
  // before they called Refresh().
  ApplyEnablingRules();
}

void frmConfig::RefreshDatabaseGrid() {
  // This method runs inside Refresh(), where the flag is already set, and also alone from the grid
  // and button slots. Restoring the earlier value keeps the nested call from ending Refresh()'s
  // protection too early.
  const bool was = updating_;
  updating_ = true;
  const auto& rows = settings_.vaSpread1.Rows();
  // Surplus rows are dropped together with their items, and new rows start with no items, which is
  // why each cell is tested for null below. Existing items are reused.
  vaSpread1->setRowCount(int(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < 2; ++c) {
      auto* item = vaSpread1->item(int(i), c);
      if (!item) {
        item = new QTableWidgetItem;
        // The tick follows the list's rule (one chosen row), not Qt's toggling.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        vaSpread1->setItem(int(i), c, item);
      }
    }
    vaSpread1->item(int(i), 0)->setCheckState(rows[i].ticked ? Qt::Checked : Qt::Unchecked);
    vaSpread1->item(int(i), 1)->setText(Q(rows[i].path));
  }
  // Counted from 1, so with 3 rows a value of 3 selects grid row 2. Zero or a number past the end
  // leaves the current cell alone, which covers an empty list.
  int active = settings_.vaSpread1.activeRow;
  if (active >= 1 && active <= int(rows.size())) vaSpread1->setCurrentCell(active - 1, 1);
  updating_ = was;
}

void frmConfig::ApplyEnablingRules() {
  const auto& m = settings_;
  // Disabling a group box disables everything inside it as well, so Frame8 and frSelectTable also
  // take their contents along when the schedule is off.
  const bool scheduled = m.chkDBRefresh;
  for (QWidget* w : std::initializer_list<QWidget*>{Frame8, Label11, fpRefreshRate, Label9, Label5, frSelectTable,
                                                    optScheduleAccessDb, optScheduleSqlDb, optScheduleMySqlDb,
                                                    optAllTable, OptSelectTable})
    w->setEnabled(scheduled);
  // The second entry of the rate list, index 1, is the one that takes no start time.
  dtpStartTime->setEnabled(scheduled && m.fpRefreshRate != 1);
  cmdAddDB->setEnabled(scheduled && m.DatabaseButtonsEnabled());
  cmdRemoveDB->setEnabled(scheduled && m.DatabaseButtonsEnabled());
  CmdSelectTable->setEnabled(scheduled && m.OptSelectTable);
  // While the schedule holds the kind, the kind of the Database tab waits.
  frDB->setEnabled(!scheduled);
  // Follows the model's rule alone and not the schedule, because the button stands outside frDB.
  cmdAdvanced->setEnabled(m.AdvancedEnabled());

  const bool dates = m.DateFilterEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{DTPsdate, DTPedate, Frame10, optTransDate, optModifiedDate})
    w->setEnabled(dates);
  for (QLabel* l : {lblfrom, lblto}) l->setEnabled(m.chkUseNamefilter);
  for (QLineEdit* b : {txtFromName, txtToName}) SetBoxEnabled(b, m.chkUseNamefilter);
  for (QLabel* l : {lblItemFrom, lblItemTo}) l->setEnabled(m.chkUseItemNameFilter);
  for (QLineEdit* b : {txtItemfrom, txtItemto}) SetBoxEnabled(b, m.chkUseItemNameFilter);

  cmdCompanyPath->setEnabled(m.CompanyPathButtonEnabled());
  // QuickBooks that has the 2003 features needs no alert about them.
  chk2003->setEnabled(!G().gQBXML2Supported);
}

// ---------------------------------------------------------------- showing

void frmConfig::showEvent(QShowEvent* event) {
  // Picks up changes made to the model while the window was hidden, before the window is painted.
  Refresh();
  QDialog::showEvent(event);
}

int frmConfig::LoadConfig(bool show, bool loadTray) {
  {
    // The inner block ends the window scope as soon as loading is done, so it is not still in
    // force while exec() runs below.
    forms::ScopedWindowUi ui(this);
    settings_.LoadConfig(loadTray);
  }
  Refresh();
  // The tray is told only when the caller asked for the tray setting to be loaded, and even if the
  // window is not going to be shown.
  if (loadTray && onTaskbarChanged) onTaskbarChanged(settings_.chkTaskbar);
  if (!show) {
    hide();
    // With show false the call only loads the model and fills the widgets. Its 0 is the same value
    // exec() gives for a cancelled dialog, so the caller cannot tell the two apart.
    return 0;
  }
  // A change of modality takes effect only when a window is shown afresh, so a window left open by
  // ShowModeless() is hidden before exec() makes it modal.
  if (isVisible()) hide();
  int result = exec();
  // Done after closing, so that the next opening starts on the Scheduler page unless LoadTab()
  // picks another.
  SSTab1->setCurrentIndex(0);
  return result;
}

int frmConfig::LoadTab(int tab) {
  // Hidden first for the same reason as in LoadConfig(). The settings are not loaded again here;
  // showEvent() displays the model as it stands.
  if (isVisible()) hide();
  // A number outside the existing pages is ignored and the page last in use stays in front.
  if (tab >= 0 && tab < SSTab1->count()) SSTab1->setCurrentIndex(tab);
  return exec();
}

void frmConfig::ShowModeless() {
  if (!isVisible()) {
    // Modality is touched only while hidden; a window already on screen keeps its mode and is just
    // brought to the front.
    setModal(false);
    show();
  }
  raise();
  activateWindow();
}

void frmConfig::ShowStatus(bool shown) {
  picStatus->setVisible(shown);
  // repaint() draws at once, whereas a normal update would wait for the event loop, which does not
  // run again until the work that follows lets it.
  if (shown) picStatus->repaint();
}

// ---------------------------------------------------------------- saving and cancelling

void frmConfig::OpenConnection(const std::string& kind) {
  // A handler set by the program takes precedence; otherwise the server dialog opens with this
  // window as its owner. The kinds passed in this file are "SQLSERVER", "MYSQL" and "ORACLE".
  if (settings_.showConnection) settings_.showConnection(kind);
  else frmAdvanced::ShowConnection(this, settings_, kind);
}

int frmConfig::SaveConfig() {
  forms::ScopedWindowUi ui(this);
  // The check offers to configure a scheduled server database: the server
  // dialog answers for this window when the program has not wired its own.
  struct Hook {
    SettingsModel& m;
    bool ours;
    // Decided before the handler is set, so the destructor removes only what this object installed
    // and leaves a handler of the program untouched.
    Hook(SettingsModel& model, QWidget* owner) : m(model), ours(!model.showConnection) {
      if (ours) m.showConnection = [this, owner](const std::string& kind) { frmAdvanced::ShowConnection(owner, m, kind); };
    }
    ~Hook() {
      // The handler holds a pointer to this local object, so it must not outlive it. Doing this in
      // the destructor covers the exception path as well.
      if (ours) m.showConnection = nullptr;
    }
  } hook(settings_, this);
  ShowStatus(true);
  int result = 1;
  // A failed save still takes the status text down and shows the model's current values; the
  // exception then goes on to the caller, which for the buttons is the guard set up in Wire().
  try {
    result = settings_.SaveConfig();
  } catch (...) {
    ShowStatus(false);
    Refresh();
    throw;
  }
  ShowStatus(false);
  // The check may have put values right (a reversed date range, "All Tables").
  Refresh();
  return result;
}

void frmConfig::OkClicked() {
  // Zero means saved. With any other result the window stays open with the user's entries, and
  // none of the globals below are changed.
  if (SaveConfig() != 0) return;
  auto& g = G();
  {
    forms::ScopedWindowUi ui(this);
    if (settings_.ckMistrel) {
      // Started before the flag is raised: if starting it throws, gReportErrors keeps its value
      // and the window is not closed.
      modMistrel::InitMistrel();
      g.gReportErrors = true;
    } else {
      g.gReportErrors = false;
    }
  }
  // The kind chosen here is the configured kind; an open database keeps its
  // own kind until it is closed, since every operation on it goes by these flags.
  if (!g.gConnection) {
    g.gIsAccess = settings_.optAccess;
    g.gIsMySQL = settings_.optMySQL;
    g.gIsOracle = settings_.optOracle;
  }
  accept();
}

// Goes through reject() because QDialog also calls that for Escape and for closing the window, so
// every way of cancelling discards the edits alike.
void frmConfig::CancelClicked() { reject(); }

void frmConfig::reject() {
  forms::Guarded(this, [&] {
    // Remembered before the reload, since a click on the tray box has already reached the
    // callback. If the saved value is true and the user cleared the box, this is false, the reload
    // gives true, and the callback is told true again.
    const bool tray = settings_.chkTaskbar;
    {
      forms::ScopedWindowUi ui(this);
      settings_.LoadConfig(true);
    }
    Refresh();
    if (tray != settings_.chkTaskbar && onTaskbarChanged) onTaskbarChanged(settings_.chkTaskbar);
  });
  // Stands outside the guarded part, so the window still closes when reloading the settings fails.
  QDialog::reject();
}

// ---------------------------------------------------------------- other buttons

void frmConfig::ScheduleKindClicked(QRadioButton* which) {
  // Runs after Wire() has stored the group's state. Only MySQL and SQL Server lead to the
  // connection dialog; choosing Access or Oracle here opens nothing.
  if (which == optScheduleMySqlDb && optScheduleMySqlDb->isChecked()) OpenConnection("MYSQL");
  else if (which == optScheduleSqlDb && optScheduleSqlDb->isChecked()) OpenConnection("SQLSERVER");
}

void frmConfig::AdvancedClicked() {
  const auto& m = settings_;
  // Tested in this order, with ORACLE as the answer when neither of the first two is chosen.
  OpenConnection(m.optSQLServer ? "SQLSERVER" : m.optMySQL ? "MYSQL" : "ORACLE");
}

void frmConfig::SelectTablesClicked() {
  forms::ScopedWindowUi ui(this);
  // The first use loads RefreshTable.xml; a file that does not read is reported there.
  RefreshTableSelection& selection = settings_.SelectTables();
  // Created on first use and kept for the life of this window. Later calls show the same dialog,
  // still bound to the selection it was built with.
  if (!selectTables_) selectTables_ = std::make_unique<frmSelectTables>(selection, this);
  selectTables_->exec();
}

void frmConfig::AddDatabaseClicked() {
  forms::ScopedWindowUi ui(this);
  ShowStatus(true);
  // The model runs the file dialog and updates its own list; the grid is then filled from that
  // list rather than changed directly.
  settings_.vaSpread1.AddDatabaseFromDialog();
  ShowStatus(false);
  RefreshDatabaseGrid();
}

void frmConfig::RemoveDatabaseClicked() {
  forms::ScopedWindowUi ui(this);
  // The grid's current row may have moved by keyboard without a click, so it is copied to the
  // model first, from 0-based to 1-based: grid row 2 becomes 3. Without a current row Qt reports
  // -1 and the model keeps its own active row.
  if (vaSpread1->currentRow() >= 0) settings_.vaSpread1.activeRow = vaSpread1->currentRow() + 1;
  std::string none;
  settings_.vaSpread1.EditDatabaseList(none, "REMOVE");
  RefreshDatabaseGrid();
}

void frmConfig::CompanyPathClicked() {
  // Cancelling, or a dialog that fails, changes nothing and says nothing.
  try {
    forms::ScopedWindowUi ui(this);
    std::string path = Ui().OpenFileDialog("Select QuickBooks Company file", "QuickBook DB(*.QBW)|*.QBW");
    if (path.empty()) return;
    // The path takes effect in the running program at once, and the copy in the model is what
    // Refresh() puts in the label.
    G().gCompanyPath = path;
    settings_.lblCompPath = path;
    Refresh();
  } catch (...) {
  }
}

void frmConfig::ViewLogClicked() {
  forms::ScopedWindowUi ui(this);
  modMistrel::ViewErrorLog();
}

}  // namespace dunmere_rt
