#include "cvbrowser/forms/frmTxns.h"

#include <QComboBox>
#include <QLabel>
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

namespace cvbrowser::forms {

using controlhost::Q;
namespace mb = controlhost::mb;

frmTxns::frmTxns(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmTxns"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel(QStringLiteral("Transaction Filter"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  grid_ = new DataGrid(this);
  grid_->setObjectName(QStringLiteral("fpSpread1"));
  grid_->hide();
  // The label above its combo at its own height; while the grid is hidden
  // (no type picked yet) the room below stays empty instead of going to the
  // label, so label and combo stand together at the top of the pane.
  Label1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  layout->addWidget(Label1);
  layout->addWidget(Combo1);
  layout->addWidget(grid_, 1);
  layout->addStretch();
  connect(Combo1, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { controlhost::Guarded(this, [&] { PickType(index); }); });
  connect(grid_, &DataGrid::headerClicked, this, [this](int col) { grid_->ToggleSort(col); });
  connect(grid_, &DataGrid::rightClicked, this,
          [this](int col, int row) { controlhost::Guarded(this, [&] { ShowShortcuts(col, row); }); });
  // The navigation keys only move the row here: the row's TxnID is no
  // customer or vendor to show the transactions of.
}

frmTxns::~frmTxns() = default;

void frmTxns::Initialize(const Corvalt::CvDatabase& db, std::shared_ptr<PavimoDB60::QBTable> table, frmBrowse* owner,
                         const std::string& listId) {
  dbType_ = db.DBTypeNumber();
  owner_ = owner;
  OpenOnFirstUse(conn_, db);
  if (table != entity_) {
    entity_ = std::move(table);
    listId_ = listId;
    types_.clear();
    // A type picked for the other entity table would query its table by an
    // identifier that can never be there.
    selected_.reset();
    // Nor do the other table's transactions (and their columns) stay under
    // a combo that offers none of their type.
    grid_->Empty();
    grid_->hide();
    Combo1->clear();
    auto& catalogue = owner_->Owner()->Catalogue();
    for (const auto& key : TxnTypeKeys(entity_->TableName())) {
      auto row = catalogue.Item(std::string_view(key));
      types_.push_back(row);
      Combo1->addItem(Q(row->Name()));
    }
    Combo1->setCurrentIndex(-1);
  }
  if (!listId.empty()) {
    listId_ = listId;
    Load();
  } else {
    grid_->setRowCount(0);
  }
}

void frmTxns::SetEntity(const std::string& listId) {
  listId_ = listId;
  Load();
}

void frmTxns::PickType(int index) {
  if (index < 0 || index >= int(types_.size())) return;
  selected_ = types_[std::size_t(index)];
  if (Combo1->currentIndex() != index) Combo1->setCurrentIndex(index);
  Load();
}

void frmTxns::SelectID(const std::string& id) {
  for (int r = 1; r <= grid_->Rows(); ++r)
    if (grid_->Text(1, r) == id) grid_->SetActiveCell(1, r);
}

void frmTxns::Load() {
  if (listId_.empty() || !selected_) return;
  try {
    owner_->SetStatus("Loading table data");
    const std::string& table = selected_->TableName();
    QueryInto(*grid_, conn_, SelectWhereQuery(table, EntityColumn(table), dbType_), {platform::Variant(listId_)});
    grid_->show();
    owner_->SetStatus("");
  } catch (const platform::ComponentError& e) {
    owner_->SetStatus("");
    BrowserMessage(this, "Error:  " + e.Description, mb::kCritical);
  }
}

void frmTxns::ShowShortcuts(int, int row) {
  if (!owner_) return;
  auto targets = TxnRowTargets(selected_ ? selected_->Name() : std::string(), grid_->RowAt(row));
  owner_->ShowPopup(selected_ ? selected_->TableName() : std::string(), targets, grid_);
}

}  // namespace cvbrowser::forms
