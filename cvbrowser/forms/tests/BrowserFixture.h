#pragma once
// What the browser's window tests share: a copy of the sync database the
// build filled from a generated company, the main window, and small helpers
// to select a tree node, right-click a grid row and pick a menu entry.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cvbrowser/forms/DataGrid.h"
#include "cvbrowser/forms/frmBrowse.h"
#include "cvbrowser/forms/frmMain.h"
#include "platform/ado/Ado.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace cvbrowser::forms::testing {

using namespace controlhost::testing;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    std::filesystem::copy_file(CVBROWSER_FIXTURE, db_);
    main_ = std::make_unique<frmMain>();
    main_->endProgram = [this](int code) { ended_ = code; };
    main_->show();
  }
  void TearDown() override {
    ResetModalHandlers();
    main_.reset();
  }

  static std::string AccessString(const std::string& path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
  }
  // The main program's start with the sync database on the command line.
  frmBrowse* OpenFromCommandLine() {
    main_->FirstActivation(CommandLine{CommandLine::Connect, AccessString(db_)});
    auto windows = main_->BrowseWindows();
    return windows.empty() ? nullptr : windows.front();
  }
  static void Select(frmBrowse* b, const std::string& table) {
    QTreeWidgetItem* node = b->NodeOf(table);
    ASSERT_NE(node, nullptr) << table;
    b->Tree()->setCurrentItem(node);
  }
  // A right click on a row of the grid, then the shortcut menu's entries.
  QStringList RightClick(DataGrid* grid, int row, int col = 1) {
    main_->Popup()->hide();
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
    emit grid->customContextMenuRequested(cell.center());
    QStringList shown;
    if (!main_->Popup()->isVisible()) return shown;
    for (auto* a : main_->Popup()->actions())
      if (a->isVisible() && !a->isSeparator()) shown << a->text();
    return shown;
  }
  void Pick(const QString& entry) {
    for (auto* a : main_->Popup()->actions())
      if (a->isVisible() && a->text() == entry) {
        main_->Popup()->hide();
        a->trigger();
        return;
      }
    ADD_FAILURE() << "no entry " << entry.toStdString();
  }
  // The text of the message box `act` opens, answered with OK.
  static std::string Told(const std::function<void()>& act) {
    std::string text;
    ClickOnNextModal("OK", &text);
    act();
    return text;
  }
  // A value of the database, read apart from the windows.
  std::string Scalar(const std::string& sql, const std::vector<platform::Variant>& params = {}) {
    auto c = platform::ado::Connection::Create();
    c->Open(AccessString(db_));
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, c, platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1, params);
    std::string v = rs->Eof() ? std::string() : rs->Fields().Item(0L).Value().ToString();
    rs->Close();
    c->Close();
    return v;
  }

  std::string db_;
  std::unique_ptr<frmMain> main_;
  int ended_ = -1;
};

}  // namespace cvbrowser::forms::testing
