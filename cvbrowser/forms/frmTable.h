#pragma once
// The table pane of a browse window: every row of the selected table, the
// column choice of that table applied, a header click sorting it; a click
// or a navigation key tells the browse window which record is selected, a
// right click offers the record's references on the shortcut menu.
#include <QWidget>
#include <memory>
#include <string>

#include "cvbrowser/forms/BrowserTypes.h"

class QLabel;

namespace cvbrowser::forms {

class frmTable : public QWidget {
  Q_OBJECT
 public:
  explicit frmTable(QWidget* parent = nullptr);
  ~frmTable() override;

  // Loads the table into the grid; `row1Id` is the first row's identifier
  // ("" for an empty table). False (after the message) when it failed.
  bool SetTable(const Corvalt::CvDatabase& db, std::shared_ptr<PavimoDB60::QBTable> table, frmBrowse* owner,
                std::string& row1Id);
  // Makes the last row whose identifier is `id` the active one and, where
  // the table has a detail pane, shows its details.
  void SelectID(const std::string& id);

  DataGrid* Grid() const { return grid_; }
  const std::shared_ptr<PavimoDB60::QBTable>& Table() const { return table_; }
  const std::string& LastID() const { return lastId_; }

 private:
  void RowChosen();
  void ShowShortcuts(int col, int row);

  QLabel* Label1 = nullptr;
  DataGrid* grid_ = nullptr;
  std::int32_t dbType_ = 0;
  frmBrowse* owner_ = nullptr;
  std::shared_ptr<PavimoDB60::QBTable> table_;
  std::shared_ptr<platform::ado::Connection> conn_;
  std::string lastId_;
};

}  // namespace cvbrowser::forms
