#pragma once
// A browse window: one database of the main window, its catalogue tables
// as a tree (child tables below their parent) and beside it the table pane
// with the selected node's detail pane below it: the child-tables pane for
// tables with child tables, the transactions pane for customers and
// vendors.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "cvbrowser/Globals.h"
#include "cvbrowser/forms/BrowserTypes.h"

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QSplitter;

namespace cvbrowser::forms {

class frmBrowse : public QWidget {
  Q_OBJECT
 public:
  explicit frmBrowse(QWidget* parent = nullptr);
  ~frmBrowse() override;

  // Opens the database and builds the tree. False (after the message) when
  // the database could not be read; the caller then closes the window.
  bool Browse(frmMain* owner, std::shared_ptr<Corvalt::CvDatabase> db);
  void RecordSelected(const std::string& id);
  void SetStatus(const std::string& msg);
  // Selects the node of `table` (lower case; "" keeps the current table)
  // and the record `id` in it.
  void GotoTable(const std::string& table, const std::string& id);
  void ShowPopup(const std::string& tableName, const std::vector<cvbrowser::Target>& targets, DataGrid* grid);
  void SelectColumns();

  frmMain* Owner() const { return owner_; }
  const std::shared_ptr<Corvalt::CvDatabase>& Database() const { return db_; }
  QTreeWidget* Tree() const { return tree_; }
  frmTable* TablePane() const { return table_; }
  frmDetail* DetailPane() const { return detail_; }
  frmTxns* TxnsPane() const { return txns_; }
  // The pane shown below the table pane (nullptr when none).
  QWidget* ShownDetail() const;
  std::string StatusText() const;
  const std::shared_ptr<PavimoDB60::QBTable>& CurrentTable() const { return current_; }
  // The node of a table (lower case), nullptr when the tree has none.
  QTreeWidgetItem* NodeOf(const std::string& table) const;

 private:
  enum Detail { kNone = 0, kChildren = 1, kTxns = 2 };
  void FitTree();
  void NodeSelected(QTreeWidgetItem* node);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::shared_ptr<PavimoDB60::QBTable>& t, Detail detail);

  frmMain* owner_ = nullptr;
  std::shared_ptr<Corvalt::CvDatabase> db_;
  std::shared_ptr<platform::ado::Connection> schema_;
  QTreeWidget* tree_ = nullptr;
  QSplitter* split_ = nullptr;
  frmTable* table_ = nullptr;
  frmDetail* detail_ = nullptr;
  frmTxns* txns_ = nullptr;
  QStackedWidget* details_ = nullptr;
  QLabel* status_ = nullptr;
  std::vector<std::shared_ptr<PavimoDB60::QBTable>> nodes_;
  std::shared_ptr<PavimoDB60::QBTable> current_;
  bool txnsMode_ = false;
  DataGrid* popupGrid_ = nullptr;
  std::string popupTable_;
};

}  // namespace cvbrowser::forms
