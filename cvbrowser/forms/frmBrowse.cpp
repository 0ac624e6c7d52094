/*
 * Runs one browse window: it builds a tree of the catalogue tables found in the opened database
 * and fills the panes at its right from the selected node. Tables are stored in nodes_; a tree
 * item carries only an index into it and the number of its detail page. A change of the current
 * item runs NodeSelected, which loads the table pane and then the detail pane, and RecordSelected
 * refreshes the latter for one record. Browse must come first, as it sets owner_ and db_.
 */
#include "cvbrowser/forms/frmBrowse.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Corvalt/CvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "cvbrowser/forms/DataGrid.h"
#include "cvbrowser/forms/frmDetail.h"
#include "cvbrowser/forms/frmMain.h"
#include "cvbrowser/forms/frmSelectCols.h"
#include "cvbrowser/forms/frmTable.h"
#include "cvbrowser/forms/frmTxns.h"
#include "platform/ado/Ado.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace cvbrowser::forms {

using controlhost::Q;
namespace mb = controlhost::mb;

namespace {
constexpr int kTableRole = Qt::UserRole + 1;  // index into the window's list of node tables
constexpr int kDetailRole = Qt::UserRole + 2;

// The index tables that list the records of their members (names, terms,
// items): the catalogue flags them.
bool IsEntityIndex(const std::string& t) {
  const Pavimo60::RecordType* r = Pavimo60::FindRecordType(t);
  return r && r->Has(Pavimo60::kIndexTable) && platform::IEquals(r->tableName, t);
}

}  // namespace

frmBrowse::frmBrowse(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmBrowse"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  split_ = new QSplitter(Qt::Horizontal, this);
  tree_ = new QTreeWidget(split_);
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setHeaderHidden(true);
  controlhost::FitColumnsToCells(tree_);
  auto* right = new QSplitter(Qt::Vertical, split_);
  table_ = new frmTable(right);
  details_ = new QStackedWidget(right);
  // Pages are added in the order of the Detail values, since NodeSelected uses a node's value as
  // page index: 0 is this blank page, 1 detail_, 2 txns_.
  details_->addWidget(new QWidget(details_));
  detail_ = new frmDetail(details_);
  txns_ = new frmTxns(details_);
  details_->addWidget(detail_);
  details_->addWidget(txns_);
  right->setStretchFactor(0, 3);
  right->setStretchFactor(1, 2);
  split_->setStretchFactor(1, 3);
  layout->addWidget(split_, 1);
  auto* bar = new QStatusBar(this);
  status_ = new QLabel(bar);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  bar->addWidget(status_, 1);
  layout->addWidget(bar);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
    if (node) controlhost::Guarded(this, [&] { NodeSelected(node); });
  });
}

frmBrowse::~frmBrowse() = default;

// A null parent puts the item at the top level. The index is taken before the push, so the first
// node gets 0 and finds its table at nodes_[0]; items and nodes_ must stay in step.
QTreeWidgetItem* frmBrowse::AddNode(QTreeWidgetItem* parent, const std::shared_ptr<PavimoDB60::QBTable>& t,
                                    Detail detail) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  node->setText(0, Q(t->Name() + " - (" + t->TableName() + ")"));
  node->setData(0, kTableRole, int(nodes_.size()));
  node->setData(0, kDetailRole, int(detail));
  nodes_.push_back(t);
  return node;
}

bool frmBrowse::Browse(frmMain* owner, std::shared_ptr<Corvalt::CvDatabase> db) {
  owner_ = owner;
  db_ = std::move(db);
  setWindowTitle(Q("Browse Database - " + db_->Name()));
  try {
    if (schema_) schema_->Close();
    schema_.reset();
    OpenOnFirstUse(schema_, *db_);
    auto& catalogue = owner_->Catalogue();
    for (const auto& name : schema_->TableNames()) {
      if (!catalogue.ItemExists(platform::Variant(name))) continue;  // not one of ours
      auto r = catalogue.Item(std::string_view(name));
      // Aggregates are kept. Another table needs a selectable version above a default Currency and
      // must not be one that can select its children.
      if (!r->IsAggregate() && !(r->SelectableVersion() > platform::Currency() && !r->CanSelectChildren())) continue;
      auto* node = AddNode(nullptr, r, kNone);
      const std::string t = platform::ToLower(r->TableName());
      // Customer and vendor get the transactions page and no child nodes. Employee goes on to the
      // child tables, as non-aggregates do; the other aggregates stay plain nodes with the blank
      // page.
      if (r->IsAggregate()) {
        if (t == "customer" || t == "vendor") {
          node->setData(0, kDetailRole, int(kTxns));
          continue;
        }
        if (t != "employee") continue;
      }
      auto children = r->ChildTables();
      if (children->Count() == 0) continue;
      node->setData(0, kDetailRole, int(kChildren));
      for (const auto& c : *children) AddNode(node, c, kNone);
    }
    setWindowTitle(Q("Veiw Database - " + db_->Name()));
    // Expanded before the fitting, so that the child rows are laid out when the names are
    // measured.
    tree_->expandAll();
    FitTree();
    if (auto* right = qobject_cast<QSplitter*>(split_->widget(1))) right->setSizes({height() * 3 / 5, height() * 2 / 5});
    return true;
  } catch (const platform::ComponentError& e) {
    BrowserMessage(this, "Error: " + e.Description, mb::kCritical);
  } catch (const std::exception& e) {
    BrowserMessage(this, std::string("Error: ") + e.what(), mb::kCritical);
  }
  return false;
}

void frmBrowse::FitTree() {
  // The names whole: the column at least as wide as the longest (scrolled
  // to, not cut short, in a narrower pane; the column fitter keeps it so),
  // and the pane as wide as they need up to two fifths of the window, which
  // leaves the panes at its right the room for their tabs; the splitter
  // moves the rest.
  controlhost::FitColumnsNow(tree_);
  // QTreeView declares this function protected, QAbstractItemView public; the call is virtual, so
  // the tree's own version still runs.
  const int names = static_cast<QAbstractItemView*>(tree_)->sizeHintForColumn(0);
  const int pane = names + 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width() + 4;
  // At a width of 1000 the pane gets 250 to 400: a need of 320 gives 320, a need of 600 gives 400
  // and leaves 600 for the right side.
  const int left = std::min(std::max(pane, width() / 4), width() * 2 / 5);
  split_->setSizes({left, std::max(0, width() - left)});
}

void frmBrowse::NodeSelected(QTreeWidgetItem* node) {
  current_ = nodes_.at(std::size_t(node->data(0, kTableRole).toInt()));
  tree_->scrollToItem(node);
  details_->setCurrentIndex(node->data(0, kDetailRole).toInt());
  // Goes into SetTable empty, then to SetChildTables as the record identifier; if it is still
  // empty, that call only sets the relationship labels.
  std::string row1;
  table_->SetTable(*db_, current_, this, row1);
  const std::string t = platform::ToLower(current_->TableName());
  if (t == "customer" || t == "vendor") {
    txnsMode_ = true;
    txns_->Initialize(*db_, current_, this, "");
  } else if (!IsEntityIndex(t)) {
    txnsMode_ = false;
    if (current_->ChildTables()->Count() > 0) detail_->SetChildTables(this, *db_, current_, row1);
  }
}

void frmBrowse::RecordSelected(const std::string& id) {
  if (txnsMode_) {
    txns_->SetEntity(id);
    return;
  }
  // No node has been selected yet, so there is no parent table to load child rows for.
  if (!current_) return;
  if (!IsEntityIndex(platform::ToLower(current_->TableName()))) detail_->SetChildTables(this, *db_, current_, id);
}

void frmBrowse::SetStatus(const std::string& msg) {
  status_->setText(Q(msg));
  status_->repaint();
  // Successive messages share one wait cursor; the empty message takes off the whole stack of
  // override cursors.
  if (!msg.empty()) {
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

std::string frmBrowse::StatusText() const { return controlhost::S(status_->text()); }

QWidget* frmBrowse::ShownDetail() const {
  QWidget* w = details_->currentWidget();
  return w == detail_ || w == txns_ ? w : nullptr;
}

QTreeWidgetItem* frmBrowse::NodeOf(const std::string& table) const {
  // The walk meets a parent before its children, and a table that occurs more than once gives its
  // first node. Only the node's name is lowered, so table has to be lower case already.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (platform::ToLower(nodes_.at(std::size_t((*it)->data(0, kTableRole).toInt()))->TableName()) == table)
      return *it;
  return nullptr;
}

void frmBrowse::GotoTable(const std::string& table, const std::string& id) {
  // An unknown table leaves the selection alone too; the record is then looked for in the table
  // shown.
  if (QTreeWidgetItem* node = table.empty() ? nullptr : NodeOf(table)) {
    if (tree_->currentItem() == node) NodeSelected(node);  // selected again: load it again
    else tree_->setCurrentItem(node);                      // runs NodeSelected
  }
  // Comes last, because the node's table has to be loaded before a record can be found in it.
  table_->SelectID(id);
}

void frmBrowse::ShowPopup(const std::string& tableName, const std::vector<Target>& targets, DataGrid* grid) {
  // Kept for SelectColumns, which the menu entry runs after this call has returned.
  popupGrid_ = grid;
  popupTable_ = tableName;
  owner_->ShowPopup(this, tableName, targets);
}

void frmBrowse::SelectColumns() {
  if (!popupGrid_) return;
  frmSelectCols dialog(this);
  dialog.SelectColumns(popupGrid_, popupTable_, owner_->ColumnChoices());
}

}  // namespace cvbrowser::forms
