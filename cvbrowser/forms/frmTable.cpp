/*
 * Shows one table's rows in a grid and passes the chosen record's identifier, taken from column 1,
 * to the browse window. SetTable must come first: it stores the owner and table that the other
 * methods test for, then loads the rows over a connection kept between calls. Clicks and
 * navigation keys arrive at RowChosen, while SelectID makes the same report for an identifier
 * given from outside.
 */
#include "cvbrowser/forms/frmTable.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Corvalt/CvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "cvbrowser/CvTables.h"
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

frmTable::frmTable(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmTable"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("fpSpread1"));
  // Stays hidden until a first query has filled it.
  grid_->hide();
  layout->addWidget(Label1);
  layout->addWidget(grid_, 1);
  connect(grid_, &DataGrid::rowClicked, this, [this](int) { controlhost::Guarded(this, [&] { RowChosen(); }); });
  connect(grid_, &DataGrid::navigated, this, [this] { controlhost::Guarded(this, [&] { RowChosen(); }); });
  connect(grid_, &DataGrid::headerClicked, this, [this](int col) {
    controlhost::Guarded(this, [&] {
      if (owner_) owner_->SetStatus("Sorting ");
      grid_->ToggleSort(col);
      if (owner_) owner_->SetStatus("");
    });
  });
  connect(grid_, &DataGrid::rightClicked, this,
          [this](int col, int row) { controlhost::Guarded(this, [&] { ShowShortcuts(col, row); }); });
}

frmTable::~frmTable() = default;

bool frmTable::SetTable(const Corvalt::CvDatabase& db, std::shared_ptr<PavimoDB60::QBTable> table, frmBrowse* owner,
                        std::string& row1Id) {
  dbType_ = db.DBTypeNumber();
  owner_ = owner;
  table_ = std::move(table);
  Label1->setText(Q(table_->Name()));
  // Cleared before anything can throw, so a failed query does not leave the caller's old
  // identifier in place.
  row1Id.clear();
  try {
    OpenOnFirstUse(conn_, db);
    owner_->SetStatus("Loading table data");
    QueryInto(*grid_, conn_, SelectAllQuery(table_->TableName(), dbType_));
    grid_->show();
    row1Id = grid_->Text(1, 1);
    auto& choices = owner_->Owner()->ColumnChoices();
    if (choices.ItemExists(table_->TableName())) {
      auto columns = choices.Item(table_->TableName())->Columns();
      // Recorded columns count from 1 and the grid's from 0: a hidden item 3 hides column 2.
      for (std::size_t i = 1; i <= columns->Count(); ++i)
        if (columns->Item(i)->Hidden()) grid_->setColumnHidden(int(i) - 1, true);
    }
    owner_->SetStatus("");
    return true;
  } catch (const platform::ComponentError& e) {
    // The status goes first, so that the loading text does not stand behind the message.
    owner_->SetStatus("");
    BrowserMessage(this, "Error:  " + e.Description, mb::kCritical);
  } catch (const std::exception& e) {
    owner_->SetStatus("");
    BrowserMessage(this, std::string("Error:  ") + e.what(), mb::kCritical);
  }
  return false;
}

void frmTable::SelectID(const std::string& id) {
  for (int r = 1; r <= grid_->Rows(); ++r)
    if (grid_->Text(1, r) == id) grid_->SetActiveCell(1, r);
  if (!table_ || !owner_) return;
  const std::string t = platform::ToLower(table_->TableName());
  // Customer and vendor pass by name, whatever child tables they have; terms never passes, even
  // with some. Any other table needs at least one child table, and the lowered name makes "Terms"
  // and "terms" alike.
  if (t == "customer" || t == "vendor" || (t != "terms" && table_->ChildTables()->Count() > 0))
    owner_->RecordSelected(id);
}

void frmTable::RowChosen() {
  // No owner means that no table was set yet, and a row below 1 that there is no record to read.
  if (!owner_ || grid_->ActiveRow() < 1) return;
  lastId_ = grid_->Text(1, grid_->ActiveRow());
  owner_->RecordSelected(lastId_);
}

void frmTable::ShowShortcuts(int, int row) {
  if (!owner_ || !table_) return;
  const std::string t = platform::ToLower(table_->TableName());
  // The targets come from the row under the mouse, which need not be the active one.
  owner_->ShowPopup(t, TableRowTargets(t, grid_->RowAt(row)), grid_);
}


}  // namespace cvbrowser::forms
