/*
 * Shows the child rows of one parent record in a fixed set of tabs and offers the shortcut menu
 * for a row. The constructor builds the tabs once; SetChildTables then hides, shows and refills
 * them, one index leading to page, label and grid. It also keeps the browse window and the parent
 * table, from which ShowShortcuts finds the child table behind a right-clicked row.
 */
#include "cvbrowser/forms/frmDetail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Corvalt/CvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "cvbrowser/Globals.h"
#include "cvbrowser/forms/DataGrid.h"
#include "cvbrowser/forms/frmBrowse.h"
#include "cvbrowser/forms/frmMain.h"
#include "platform/ado/Ado.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace cvbrowser::forms {

using controlhost::Q;
namespace mb = controlhost::mb;

frmDetail::frmDetail(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmDetail"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  layout->addWidget(SSTab1);
  for (int i = 0; i < kTabs; ++i) {
    auto* page = new QWidget(SSTab1);
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout();
    h->addWidget(new QLabel(QStringLiteral("Relationship:"), page));
    labels_[std::size_t(i)] = new QLabel(page);
    labels_[std::size_t(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    h->addWidget(labels_[std::size_t(i)], 1);
    v->addLayout(h);
    auto* grid = new DataGrid(page);
    grid->setObjectName(QStringLiteral("fpSpread1_%1").arg(i));
    grids_[std::size_t(i)] = grid;
    v->addWidget(grid, 1);
    SSTab1->addTab(page, QStringLiteral("Tab %1").arg(i));
    connect(grid, &DataGrid::headerClicked, this, [grid](int col) { grid->ToggleSort(col); });
    connect(grid, &DataGrid::rightClicked, this,
            [this, i](int col, int row) { controlhost::Guarded(this, [&] { ShowShortcuts(i, col, row); }); });
  }
}

frmDetail::~frmDetail() = default;

void frmDetail::SetChildTables(frmBrowse* browse, const Corvalt::CvDatabase& db,
                               std::shared_ptr<PavimoDB60::QBTable> parent, const std::string& id) {
  browse_ = browse;
  parent_ = std::move(parent);
  dbType_ = db.DBTypeNumber();
  for (auto* l : labels_)
    l->setText(parent_->IsTxn() ? QStringLiteral("Parent.TxnID -> IDKEY") : QStringLiteral("Parent.ListID -> IDKEY"));
  // Tabs and rows of the last load stay as they were.
  if (id.empty()) return;
  // A child table the database lacks shows as an error of this load, never
  // one that ends the program.
  try {
    OpenOnFirstUse(conn_, db);
    auto children = parent_->ChildTables();
    // Child tables count from 1, tabs from 0: with two child tables, tabs 0 and 1 show items 1 and
    // 2, and tabs 2 and 3 are hidden. A fifth child table would get no tab.
    for (int i = 0; i < kTabs; ++i) {
      if (i >= children->Count()) {
        SSTab1->setTabVisible(i, false);
        continue;
      }
      auto child = children->Item(std::size_t(i + 1));
      SSTab1->setTabVisible(i, true);
      // The identifier goes in as a query parameter, not as part of the text; the returned count
      // ends up in the caption.
      long n = QueryInto(*grids_[std::size_t(i)], conn_, SelectWhereQuery(child->TableName(), "IDKEY", dbType_),
                         {platform::Variant(id)});
      SSTab1->setTabText(i, Q(child->Name() + " (" + platform::IntToText(n) + ")"));
    }
  } catch (const platform::ComponentError& e) {
    // Tabs filled before the failing one keep their new rows.
    BrowserMessage(this, "Error:  " + e.Description, mb::kCritical);
  }
}

void frmDetail::ShowShortcuts(int tab, int col, int row) {
  (void)col;
  if (!parent_ || !browse_) return;
  auto children = parent_->ChildTables();
  const int current = SSTab1->currentIndex();
  // The index is -1 when no tab is current.
  if (current < 0 || current >= children->Count()) return;
  auto child = children->Item(std::size_t(current + 1));
  // A user can right-click only the page in front, so tab and current stand for the same child
  // table.
  DataGrid* grid = grids_[std::size_t(tab)];
  std::vector<Target> targets;
  if (!ChildRowTargets(child->TableName(), grid->RowAt(row), targets)) return;
  browse_->ShowPopup(child->TableName(), targets, grid);
}

}  // namespace cvbrowser::forms
