/*
 * Runs the main window, which holds the workspace of browse windows, the configuration, the
 * catalogue and the shortcut menu the grids share. The constructor creates these, but the
 * configuration is loaded only by FirstActivation, queued by the first showing, which then opens
 * the command line's database or lists the recent ones. The Open dialog and the recent entries
 * both lead through OpenDatabaseWindow to NewBrowseWindow. For a grid's menu, ShowPopup stores the
 * window and its targets, and the chosen entry uses them later.
 */
#include "cvbrowser/forms/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "cvbrowser/CvTables.h"
#include "cvbrowser/forms/frmBrowse.h"
#include "cvbrowser/forms/frmOpen.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Text.h"

namespace cvbrowser::forms {

using controlhost::Q;
namespace mb = controlhost::mb;

namespace {
constexpr const char* kVersion = "1.0.0";

// One above the other (each as wide as the workspace), or side by side.
void Tile(QMdiArea* area, bool horizontally) {
  auto windows = area->subWindowList();
  // Also keeps n from being zero in the divisions below.
  if (windows.isEmpty()) return;
  const QRect r = area->viewport()->rect();
  const int n = int(windows.size());
  // Multiplying before dividing keeps the rounding small: a height of 700 and three windows give
  // tops 0, 233 and 466, each window 233 high.
  for (int i = 0; i < n; ++i) {
    // A maximised or minimised window has to be normal again before it can take its tile.
    windows[i]->showNormal();
    if (horizontally)
      windows[i]->setGeometry(0, r.height() * i / n, r.width(), r.height() / n);
    else
      windows[i]->setGeometry(r.width() * i / n, 0, r.width() / n, r.height());
  }
}
}  // namespace

int BrowserMessage(QWidget* parent, const std::string& text, int style) {
  return int(controlhost::ShowMessageBox(parent, text, style, kBrowserTitle));
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Corvalt Database Browser"));
  resize(1000, 700);
  area_ = new QMdiArea(this);
  area_->setObjectName(QStringLiteral("Workspace"));
  setCentralWidget(area_);
  config_ = Corvalt::CvConfig::Create();
  catalogue_ = PavimoDB60::PvDatabase::Create()->QBTables();
  columns_ = CvTables::Create();
  // Held as a function so that another ending can be put in its place. This one has an effect only
  // while the event loop runs.
  endProgram = [](int code) { QCoreApplication::exit(code); };
  BuildMenus();
}

frmMain::~frmMain() = default;

void frmMain::Message(const std::string& text, int style) { BrowserMessage(this, text, style); }

void frmMain::BuildMenus() {
  auto named = [](QAction* a, const char* name) {
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFileOpen = named(mnuFile->addAction(QStringLiteral("Open...")), "mnuFileOpen");
  connect(mnuFileOpen, &QAction::triggered, this, [this] { controlhost::Guarded(this, [&] { OpenFromList(); }); });
  mnuDBsSep = named(mnuFile->addSeparator(), "mnuDBsSep");
  // Hidden until BuildRecentMenu has names to list between it and sep2.
  mnuDBsSep->setVisible(false);
  sep2 = named(mnuFile->addSeparator(), "sep2");
  connect(named(mnuFile->addAction(QStringLiteral("Exit")), "mnuExit"), &QAction::triggered, this,
          [this] { close(); });

  QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
  connect(named(window->addAction(QStringLiteral("Tile &Horizontally")), "mnuTileH"), &QAction::triggered, this,
          [this] { Tile(area_, true); });
  connect(named(window->addAction(QStringLiteral("Tile &Vertically")), "mnuTileV"), &QAction::triggered, this,
          [this] { Tile(area_, false); });
  connect(named(window->addAction(QStringLiteral("&Cascase")), "mnuCascade"), &QAction::triggered, area_,
          &QMdiArea::cascadeSubWindows);
  named(window->addSeparator(), "sepw1");
  QMenu* active = window->addMenu(QStringLiteral("Acitve Windows"));
  active->setObjectName(QStringLiteral("mnuWinds"));
  // Rebuilt at each opening, so that titles, check mark and windows are those of the moment; clear
  // deletes the old actions together with their connections.
  connect(active, &QMenu::aboutToShow, this, [this, active] {
    active->clear();
    for (QMdiSubWindow* w : area_->subWindowList()) {
      QAction* a = active->addAction(w->windowTitle());
      a->setCheckable(true);
      a->setChecked(w == area_->activeSubWindow());
      connect(a, &QAction::triggered, area_, [this, w] { area_->setActiveSubWindow(w); });
    }
  });

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  connect(named(help->addAction(QStringLiteral("About")), "mnuAbout"), &QAction::triggered, this,
          [this] { ShowAbout(); });

  mnuDetailPopup = new QMenu(QStringLiteral("DetailPopup"), this);
  mnuDetailPopup->setObjectName(QStringLiteral("mnuDetailPopup"));
  mnuColumns = named(mnuDetailPopup->addAction(QStringLiteral("Select Columns")), "mnuColumns");
  connect(mnuColumns, &QAction::triggered, this, [this] {
    controlhost::Guarded(this, [&] {
      // popupBrowser_ is a QPointer and turns null when its window is deleted; the entry then does
      // nothing.
      if (popupBrowser_) popupBrowser_->SelectColumns();
    });
  });
  mnuPopSep = named(mnuDetailPopup->addSeparator(), "mnuPopSep");
  mnuTarget.push_back(named(mnuDetailPopup->addAction(QStringLiteral("View")), "mnuTarget_0"));
  // Entry 0 only holds the place, so that mnuTarget[i] belongs to target i, counted from 1.
  mnuTarget[0]->setVisible(false);
}

void frmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Queued rather than called, so that the event loop is running, which endProgram needs. Should
  // two showings queue two calls, the second returns at once.
  if (!activated_ && startCommandLine)
    QTimer::singleShot(0, this, [this] { FirstActivation(*startCommandLine); });
}

void frmMain::FirstActivation(const CommandLine& commandLine) {
  if (activated_) return;
  // Set before the work, so that a failed activation is not tried again.
  activated_ = true;
  try {
    // The system tables can be browsed too.
    const platform::Currency one = platform::Currency::FromRaw(10000);
    // Checked first, so that a name the catalogue already has is not added a second time.
    if (!catalogue_->ItemExists(platform::Variant(std::string("History"))))
      catalogue_->Add("History", "", 0, 0, one, false, false, false, false, false, false, "");
    if (!catalogue_->ItemExists(platform::Variant(std::string("Error_Table"))))
      catalogue_->Add("Error_Table", "error_table", 0, 0, one, false, false, false, false, false, false, "");
    config_->Load();
    if (commandLine.kind == CommandLine::Invalid) {
      Message("Invalid command line syntax", mb::kInformation);
      endProgram(1);
      return;
    }
    if (commandLine.kind == CommandLine::Connect) {
      connection_ = commandLine.connection;
      // In memory only: the configuration file never sees it.
      auto db = config_->Databases()->Add(std::string_view());
      db->SetOverrideConnectionString(connection_);
      // Zero leaves the type of the new record as it is.
      if (std::int32_t type = DbTypeOfConnectionString(connection_)) db->SetDBTypeNumber(type);
      NewBrowseWindow(db, true);
      // The recent entries are not built on this path either, so the File menu offers no other
      // database.
      mnuFileOpen->setEnabled(false);
      return;
    }
    recent_.Load();
    BuildRecentMenu();
  } catch (...) {
    // The workspace stays as far as it was set up.
  }
}

frmBrowse* frmMain::NewBrowseWindow(const std::shared_ptr<Corvalt::CvDatabase>& db, bool maximised) {
  auto* browse = new frmBrowse();
  // The window is shown before it is read, because Browse sizes its panes from its own width and
  // height.
  QMdiSubWindow* sub = area_->addSubWindow(browse);
  // Closing deletes the sub-window and the browse window in it, which is why a failed load returns
  // nullptr and not browse.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->resize(900, 600);
  if (maximised) sub->showMaximized();
  else sub->show();
  if (!browse->Browse(this, db)) {
    sub->close();
    return nullptr;
  }
  return browse;
}

void frmMain::OpenDatabaseWindow(const std::shared_ptr<Corvalt::CvDatabase>& db) {
  // Recorded before it is read, so a database that fails to open is listed too.
  recent_.Add(db->Name());
  // The result is not needed: on failure Browse has shown its message and the window is closed.
  NewBrowseWindow(db);
}

void frmMain::OpenRecent(const std::string& name) {
  if (!config_->Databases()->ItemExists(name)) {
    Message("The database \"" + name +
                "\" is no longer in the configuration; it has been removed from the list of recent databases.",
            mb::kInformation);
    recent_.Remove(name);
    BuildRecentMenu();
    return;
  }
  OpenDatabaseWindow(config_->Databases()->Item(name));
}

void frmMain::OpenFromList() {
  if (auto db = OpenDialog()->OpenDB(this)) OpenDatabaseWindow(db);
}

frmOpen* frmMain::OpenDialog() {
  // Made on first use and owned by this window, so the dialog keeps its list between openings.
  if (!open_) open_ = new frmOpen(*config_, this);
  return open_;
}

void frmMain::BuildRecentMenu() {
  for (QAction* a : mnuDBs) {
    mnuFile->removeAction(a);
    // The old action lives on until the event loop deletes it; without its name, a search for
    // mnuDBs_1 finds the new one.
    a->setObjectName(QString());
    a->deleteLater();  // it may be the entry being triggered
  }
  mnuDBs.clear();
  const auto& names = recent_.Names();
  mnuDBsSep->setVisible(!names.empty());
  for (std::size_t n = 1; n <= names.size(); ++n) {
    // A copy for the lambda, as recent_ can change its names while the entry exists. OpenRecent's
    // argument refers to that copy, so the late deletion of the action keeps it valid as well.
    const std::string name = names[n - 1];
    auto* a = new QAction(Q(platform::Concat({"&", platform::IntToText(std::int64_t(n)), " ", name})), mnuFile);
    a->setObjectName(QStringLiteral("mnuDBs_%1").arg(n));
    // Inserting each entry just before sep2 keeps the order of the list.
    mnuFile->insertAction(sep2, a);
    connect(a, &QAction::triggered, this, [this, name] { controlhost::Guarded(this, [&] { OpenRecent(name); }); });
    mnuDBs.push_back(a);
  }
}

void frmMain::ShowPopup(frmBrowse* browser, const std::string& tableName, const std::vector<Target>& targets) {
  popupBrowser_ = browser;
  popupTargets_ = targets;
  // No menu is shown for this table, though browser and targets are already stored.
  if (tableName == "txnexpenselinedetail") return;
  const std::size_t n = targets.size();
  // Actions are reused and their number only grows: after four targets, a call with two relabels
  // entries 1 and 2, and the loop below hides 3 and 4.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i >= mnuTarget.size()) {
      QAction* a = mnuDetailPopup->addAction(QString());
      a->setObjectName(QStringLiteral("mnuTarget_%1").arg(i));
      // Connected once per entry; i is fixed, and ViewTarget looks up which target holds that
      // place now.
      connect(a, &QAction::triggered, this, [this, i] { controlhost::Guarded(this, [&] { ViewTarget(int(i)); }); });
      mnuTarget.push_back(a);
    }
    mnuTarget[i]->setText(Q("View " + targets[i - 1].target));
    mnuTarget[i]->setVisible(true);
  }
  for (std::size_t i = n + 1; i < mnuTarget.size(); ++i) mnuTarget[i]->setVisible(false);
  mnuTarget[0]->setVisible(false);
  mnuPopSep->setVisible(n > 0);
  // popup returns at once, so the entries work later from the copy in popupTargets_, not from the
  // caller's vector.
  mnuDetailPopup->popup(QCursor::pos());
}

void frmMain::ViewTarget(int i) {
  if (!popupBrowser_ || i < 1 || i > int(popupTargets_.size())) return;
  // Copied, so that the target stays whole should popupTargets_ be replaced while the table loads.
  const Target t = popupTargets_[std::size_t(i - 1)];
  // An empty table name makes GotoTable search the table already shown.
  popupBrowser_->GotoTable(TargetTable(*catalogue_, t.target), t.id);
}

std::string frmMain::FindCatalogueTableName(const std::string& text) const {
  return cvbrowser::FindCatalogueTableName(*catalogue_, text);
}

std::vector<frmBrowse*> frmMain::BrowseWindows() const {
  std::vector<frmBrowse*> out;
  // Sub-windows that hold another kind of widget are left out.
  for (QMdiSubWindow* w : area_->subWindowList())
    if (auto* b = qobject_cast<frmBrowse*>(w->widget())) out.push_back(b);
  return out;
}

void frmMain::ShowAbout() {
  QDialog about(this);
  about.setObjectName(QStringLiteral("frmAbout"));
  about.setWindowTitle(QStringLiteral("About Corvalt Browser"));
  auto* v = new QVBoxLayout(&about);
  auto* logo = new QLabel(QStringLiteral("Corvalt"), &about);
  QFont impact(QStringLiteral("Impact"));
  impact.setPointSizeF(20.25);
  logo->setFont(impact);
  v->addWidget(logo);
  auto* picture = new QLabel(&about);
  picture->setObjectName(QStringLiteral("Picture1"));
  picture->setPixmap(controlhost::ProductPicture(48));
  v->addWidget(picture);
  v->addWidget(new QLabel(QStringLiteral("Corvalt Database Browser"), &about));
  v->addWidget(new QLabel(QStringLiteral("Version %1").arg(QString::fromLatin1(kVersion)), &about));
  auto* ok = new QPushButton(QStringLiteral("Ok"), &about);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
  v->addWidget(ok);
  controlhost::BoldButtonsWhileFocused(&about);
  // Runs modally; the dialog and the widgets parented to it go when this function returns.
  about.exec();
}

}  // namespace cvbrowser::forms
