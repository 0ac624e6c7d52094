/*
 * Shows the refresh tables as a one-column list of ticks over a selection owned elsewhere, which
 * must outlive this window. A click changes the selection first and the list is then redrawn from
 * it, so the grid never holds a state of its own. Ok hands over to the selection and closes only
 * if that succeeds.
 */
#include "dunmere_rt/settings/forms/frmSelectTables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/forms/ScopedWindowUi.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/controlhost/CellColumns.h"

namespace dunmere_rt {

using forms::Q;

frmSelectTables::frmSelectTables(RefreshTableSelection& selection, QWidget* parent)
    : QDialog(parent), selection_(selection) {
  setObjectName("frmSelectTables");
  setWindowTitle("Select tables");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Select the table(s) from the list below to schedule refresh.", this);
  Label1->setObjectName("Label1");
  layout->addWidget(Label1);

  vaSpread1 = new QTableWidget(this);
  vaSpread1->setObjectName("vaSpread1");
  vaSpread1->setColumnCount(1);
  vaSpread1->setHorizontalHeaderLabels({QString()});
  vaSpread1->horizontalHeader()->setStretchLastSection(true);
  vaSpread1->verticalHeader()->setVisible(false);
  vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
  vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  controlhost::FitColumnsToCells(vaSpread1);
  layout->addWidget(vaSpread1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Command1 = new QPushButton("Ok", this);
  Command1->setObjectName("Command1");
  Command2 = new QPushButton("Cancel", this);
  Command2->setObjectName("Command2");
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  layout->addLayout(buttons);
  resize(360, 480);

  // The signal covers the whole cell, so a click on the table's name changes the tick just as a
  // click on the box does.
  connect(vaSpread1, &QTableWidget::cellClicked, this,
          [this](int row, int) { forms::Guarded(this, [&] { RowClicked(row); }); });
  connect(Command1, &QPushButton::clicked, this, [this] { forms::Guarded(this, [&] { OkClicked(); }); });
  // Only closes the window: clicks have already changed the selection, and nothing here turns them
  // back.
  connect(Command2, &QPushButton::clicked, this, [this] { forms::Guarded(this, [&] { reject(); }); });
  forms::BoldButtonsWhileFocused(this);
  Refresh();
}

void frmSelectTables::showEvent(QShowEvent* event) {
  // The selection can change while the window is hidden, so the rows are read again before each
  // showing.
  Refresh();
  QDialog::showEvent(event);
}

void frmSelectTables::Refresh() {
  const auto& rows = selection_.Rows();
  // Grid row i shows entry i, an order RowClicked relies on. Surplus rows are dropped here, and
  // new ones have no item until the loop makes it.
  vaSpread1->setRowCount(int(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* item = vaSpread1->item(int(i), 0);
    if (!item) {
      item = new QTableWidgetItem;
      // The tick follows the selection, not Qt's own toggling.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      vaSpread1->setItem(int(i), 0, item);
    }
    item->setText(Q(rows[i].name));
    item->setCheckState(rows[i].ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void frmSelectTables::RowClicked(int row) {
  // The grid counts rows from 0 and the selection from 1: a click on the first row arrives as 0
  // and toggles row 1.
  selection_.ToggleRow(row + 1);
  Refresh();
}

void frmSelectTables::OkClicked() {
  forms::ScopedWindowUi ui(this);
  // When Ok returns false the window stays open with its ticks unchanged by this method.
  if (selection_.Ok()) accept();
}

}  // namespace dunmere_rt
