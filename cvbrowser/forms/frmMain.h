#pragma once
// The browser's main window ("Corvalt Database Browser"): a workspace of
// browse windows, one per opened database, with the File, Window and Help
// menus, the recent databases, and the shortcut menu every grid pops up.
//
// The process keeps three things here for its life: the engine's
// configuration (the databases it can open), the table catalogue, and the
// column choices of every grid.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cvbrowser/CommandLine.h"
#include "cvbrowser/Globals.h"
#include "cvbrowser/RecentDatabases.h"
#include "cvbrowser/forms/BrowserTypes.h"

class QAction;
class QMdiArea;
class QMenu;

namespace cvbrowser {
class CvTables;
}

namespace cvbrowser::forms {

class frmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // How the program ends (exit code); the program quits its event loop.
  std::function<void(int)> endProgram;
  // The program's own command line: the first showing activates with it.
  std::optional<CommandLine> startCommandLine;

  // The first activation: the system tables into the catalogue, the
  // configuration, then the command line's database or the recent list.
  // Later calls do nothing.
  void FirstActivation(const CommandLine& commandLine);

  void OpenDatabaseWindow(const std::shared_ptr<Corvalt::CvDatabase>& db);
  // A browse window for the database; nullptr when it could not be read.
  frmBrowse* NewBrowseWindow(const std::shared_ptr<Corvalt::CvDatabase>& db, bool maximised = false);
  void ShowPopup(frmBrowse* browser, const std::string& tableName, const std::vector<Target>& targets);
  // The View entry `i` (from 1) of the shortcut menu last shown.
  void ViewTarget(int i);
  void OpenRecent(const std::string& name);
  std::string FindCatalogueTableName(const std::string& text) const;

  Corvalt::CvConfig& Config() const { return *config_; }
  PavimoDB60::QBTables& Catalogue() const { return *catalogue_; }
  CvTables& ColumnChoices() const { return *columns_; }
  RecentDatabases& Recent() { return recent_; }
  QMenu* Popup() const { return mnuDetailPopup; }
  std::vector<frmBrowse*> BrowseWindows() const;
  QMdiArea* Workspace() const { return area_; }
  frmOpen* OpenDialog();
  void ShowAbout();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BuildMenus();
  void BuildRecentMenu();
  void OpenFromList();
  void Message(const std::string& text, int style);

  QMdiArea* area_ = nullptr;
  QMenu* mnuFile = nullptr;
  QMenu* mnuDetailPopup = nullptr;
  QAction* mnuFileOpen = nullptr;
  QAction* mnuDBsSep = nullptr;
  QAction* sep2 = nullptr;
  QAction* mnuColumns = nullptr;
  QAction* mnuPopSep = nullptr;
  std::vector<QAction*> mnuTarget;
  std::vector<QAction*> mnuDBs;
  bool activated_ = false;
  std::string connection_;
  RecentDatabases recent_;
  std::shared_ptr<Corvalt::CvConfig> config_;
  std::shared_ptr<PavimoDB60::QBTables> catalogue_;
  std::shared_ptr<CvTables> columns_;
  frmOpen* open_ = nullptr;
  QPointer<frmBrowse> popupBrowser_;
  std::vector<Target> popupTargets_;
};

// The text every message box of the browser bears as its title.
inline constexpr const char* kBrowserTitle = "Corvalt Browser";
// A message box of the browser.
int BrowserMessage(QWidget* parent, const std::string& text, int style);

}  // namespace cvbrowser::forms
