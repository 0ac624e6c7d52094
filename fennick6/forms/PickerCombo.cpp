#include "fennick6/forms/PickerCombo.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "fennick6/ListRows.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using controlhost::Q;
using controlhost::S;

namespace {

// The picker's key column is both hidden and the combo's model column, and
// the combo sizes its dropped list and scrolls it by that column's cells:
// hidden, they are empty rectangles, and the list would open with no row to
// see. A hidden cell here answers with the cell of the first shown column of
// its row.
class PickerList : public QTableView {
 public:
  using QTableView::QTableView;
  QRect visualRect(const QModelIndex& index) const override { return QTableView::visualRect(Shown(index)); }
  void scrollTo(const QModelIndex& index, ScrollHint hint) override { QTableView::scrollTo(Shown(index), hint); }

 private:
  QModelIndex Shown(const QModelIndex& index) const {
    if (!index.isValid() || !isColumnHidden(index.column())) return index;
    for (int c = 0; c < index.model()->columnCount(index.parent()); ++c)
      if (!isColumnHidden(c)) return index.sibling(index.row(), c);
    return index;
  }
};

}  // namespace

PickerCombo::PickerCombo(QWidget* parent) : QComboBox(parent) {
  setObjectName("fpCombo1");
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // the picker completes by itself
  model_ = new QStandardItemModel(0, 1, this);
  table_ = new PickerList(this);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setModel(model_);
  setView(table_);
  setModelColumn(0);
  // The columns keep the widths the picker gives them, wider where a cell
  // needs it, and the list is as wide as they are.
  controlhost::FitColumnsToCells(
      table_, {.least = [this](int c) { return c < int(designed_.size()) ? designed_[std::size_t(c)] : 0; },
               .minimumWidth = [this] { return listWidth_; }});
  table_->viewport()->installEventFilter(this);
}

bool PickerCombo::eventFilter(QObject* watched, QEvent* event) {
  // A row released on with the mouse is the row chosen, whatever time
  // passed since the list opened.
  if (watched == table_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    QModelIndex at = table_->indexAt(m->position().toPoint());
    if (m->button() == Qt::LeftButton && at.isValid()) {
      hidePopup();
      setCurrentIndex(at.row());
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void PickerCombo::SetColumns(const std::vector<std::int32_t>& widths, std::int32_t listWidth) {
  model_->setColumnCount(int(widths.size()));
  designed_.assign(widths.size(), 0);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    table_->setColumnHidden(int(i), widths[i] == 0);
    if (widths[i] > 0) designed_[i] = controlhost::TwipsToPixelsX(widths[i], this);
  }
  listWidth_ = controlhost::TwipsToPixelsX(listWidth, this);
  controlhost::FitColumnsNow(table_);
}

std::int32_t PickerCombo::ColumnCount() const { return model_->columnCount(); }

void PickerCombo::ClearRows() {
  QString text = lineEdit()->text();
  model_->removeRows(0, model_->rowCount());
  lineEdit()->setText(text);
}

void PickerCombo::AddRow(const std::string& tabText) {
  QList<QStandardItem*> items;
  // Fields beyond the columns are not shown.
  for (const auto& f : platform::Split(tabText, "\t")) {
    if (items.size() == model_->columnCount()) break;
    items.append(new QStandardItem(Q(f)));
  }
  while (items.size() < model_->columnCount()) items.append(new QStandardItem);
  // Appending to an empty list makes the first row current; the picker
  // decides the row itself.
  QString text = lineEdit()->text();
  int row = currentIndex();
  bool blocked = blockSignals(true);
  model_->appendRow(items);
  if (currentIndex() != row) setCurrentIndex(row);
  lineEdit()->setText(text);
  blockSignals(blocked);
}

std::int32_t PickerCombo::RowCount() const { return model_->rowCount(); }

std::string PickerCombo::Cell(std::int32_t column, std::int32_t row) const {
  QStandardItem* it = model_->item(row, column);
  return it ? S(it->text()) : std::string();
}

std::int32_t PickerCombo::SearchRow(const std::string& text, std::int32_t column, std::int32_t startRow) const {
  std::vector<std::vector<std::string>> cells(std::size_t(model_->rowCount()));
  for (int r = 0; r < model_->rowCount(); ++r) cells[std::size_t(r)].push_back(Cell(column, r));
  return SearchRows(cells, text, 0, startRow);
}

void PickerCombo::SetListIndex(std::int32_t row) {
  QString text = lineEdit()->text();
  setCurrentIndex(row);
  if (row < 0) lineEdit()->setText(text);
}

std::string PickerCombo::Text() const { return S(lineEdit()->text()); }
void PickerCombo::SetText(const std::string& text) { lineEdit()->setText(Q(text)); }

std::int32_t PickerCombo::SelStart() const {
  int s = lineEdit()->selectionStart();
  return s >= 0 ? s : lineEdit()->cursorPosition();
}
std::int32_t PickerCombo::SelLength() const {
  return lineEdit()->selectionStart() >= 0 ? std::int32_t(lineEdit()->selectedText().size()) : 0;
}
void PickerCombo::SetSelection(std::int32_t start, std::int32_t length) {
  int n = int(lineEdit()->text().size());
  start = std::clamp(start, 0, n);
  length = std::clamp(length, 0, n - start);
  if (length == 0) {
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(start);
  } else {
    lineEdit()->setSelection(start, length);
  }
}

void PickerCombo::showPopup() {
  dropped_ = true;
  emit DroppedDownChanged(true);
  QComboBox::showPopup();
}

void PickerCombo::hidePopup() {
  dropped_ = false;
  QComboBox::hidePopup();
  emit DroppedDownChanged(false);
}

}  // namespace Fennick6
