/*
 * Shows a recordset as a table of read-only text cells and turns Qt's mouse, header and key events
 * into signals that count from 1. QueryInto runs a query and hands the recordset to Load, which
 * copies its values into the grid, so the recordset can be closed straight afterwards. Sorting
 * works on those copies and does not query again. The sort state in indicators_ has one entry per
 * column and is renewed by each Load.
 */
#include "cvbrowser/forms/DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <optional>

#include "platform/ado/Ado.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Text.h"

namespace cvbrowser::forms {

using controlhost::Q;
using controlhost::S;

namespace {
// A cell sorts by its number when it holds one, else by its text.
class Cell : public QTableWidgetItem {
 public:
  Cell(const QString& text, std::optional<double> number) : QTableWidgetItem(text), number_(number) {
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  }
  // Sorting calls this for pairs of cells. Two numbers compare by value, so 9 comes before 10,
  // where their texts would put "10" first. If either cell lacks a number, the texts decide.
  bool operator<(const QTableWidgetItem& other) const override {
    auto* o = dynamic_cast<const Cell*>(&other);
    if (o && number_ && o->number_) return *number_ < *o->number_;
    return text() < other.text();
  }

 private:
  std::optional<double> number_;
};

std::string CellText(const platform::Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
}  // namespace

DataGrid::DataGrid(QWidget* parent) : QTableWidget(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setWordWrap(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setSectionsClickable(true);
  // Every header whole, and each column as wide as its cells need up to a
  // limit (a long memo is scrolled or widened by the user, not cut into the
  // header's width); rows scrolled into view widen their columns too.
  controlhost::FitColumnsToCells(this, {.mostCharacters = kCellWidthLimitCharacters});
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { emit headerClicked(section + 1); });
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { emit rowClicked(row + 1); });
  // The clicked cell becomes the active one before the signal goes out, so a receiver that asks
  // for ActiveRow gets the row under the mouse. A right click outside the cells does nothing.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QModelIndex i = indexAt(at);
    if (!i.isValid()) return;
    SetActiveCell(i.column() + 1, i.row() + 1);
    emit rightClicked(i.column() + 1, i.row() + 1);
  });
}

void DataGrid::Empty() {
  // In Qt, clear() drops items and headers but keeps the table's dimensions, so both counts are
  // set to 0 as well.
  clear();
  setRowCount(0);
  setColumnCount(0);
  indicators_.clear();
}

void DataGrid::Load(platform::ado::Recordset& rs) {
  Empty();
  auto& fields = rs.Fields();
  const int cols = int(fields.Count());
  setColumnCount(cols);
  QStringList headers;
  for (auto& f : fields) headers << Q(f.Name());
  setHorizontalHeaderLabels(headers);
  // The rows are allocated before reading, so the recordset must know its count in advance, which
  // the static client-side cursor of QueryInto provides.
  setRowCount(int(rs.RecordCount()));
  int row = 0;
  if (rs.RecordCount() > 0) rs.MoveFirst();
  while (!rs.Eof()) {
    for (int c = 0; c < cols; ++c) {
      platform::Variant v = fields.Item(c).Value();
      std::optional<double> number;
      if (!v.IsNull() && v.IsNumeric()) number = v.ToDouble();
      setItem(row, c, new Cell(Q(CellText(v)), number));
    }
    ++row;
    rs.MoveNext();
  }
  indicators_.assign(std::size_t(cols), 0);
  for (int c = 0; c < cols; ++c) setColumnHidden(c, false);
  FitColumns();
}

void DataGrid::FitColumns() { controlhost::FitColumnsNow(this); }

std::string DataGrid::FieldName(int col) const {
  auto* h = horizontalHeaderItem(col - 1);
  return h ? S(h->text()) : std::string();
}

std::string DataGrid::Text(int col, int row) const {
  auto* i = item(row - 1, col - 1);
  return i ? S(i->text()) : std::string();
}

GridRow DataGrid::RowAt(int row) const {
  GridRow r;
  // Columns count from 1 here but the vectors from 0: column 1 lands at index 0 of both fields and
  // cells, so a field and its text share an index.
  for (int c = 1; c <= Columns(); ++c) {
    r.fields.push_back(FieldName(c));
    r.cells.push_back(Text(c, row));
  }
  return r;
}

int DataGrid::FindGridColumn(const std::string& name) const {
  for (int c = 1; c <= Columns(); ++c)
    if (platform::IEquals(FieldName(c), name)) return c;
  return 0;
}

void DataGrid::SetActiveCell(int col, int row) {
  if (row < 1 || row > Rows()) return;
  setCurrentCell(row - 1, col < 1 ? 0 : col - 1);
}

// Each column remembers its own direction: the first click sorts ascending (1), the next
// descending (2), then 1 again. Sorting another column in between does not reset it, so returning
// to a column sorted ascending makes it descending.
void DataGrid::ToggleSort(int col) {
  if (col < 1 || col > Columns()) return;
  int& indicator = indicators_[std::size_t(col - 1)];
  indicator = indicator == 1 ? 2 : 1;
  sortItems(col - 1, indicator == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(col - 1, indicator == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int DataGrid::SortIndicator(int col) const {
  return col >= 1 && col <= int(indicators_.size()) ? indicators_[std::size_t(col - 1)] : 0;
}

void DataGrid::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // Noted at the press because the signal waits for the release; any other key pressed clears the
  // flag again.
  navigationKey_ = k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Up || k == Qt::Key_Down;
  QTableWidget::keyPressEvent(e);
}

void DataGrid::keyReleaseEvent(QKeyEvent* e) {
  QTableWidget::keyReleaseEvent(e);
  // A key held down produces auto-repeat releases, which are skipped, so the panes follow once,
  // when the key is really let go, and not for each row passed.
  if (navigationKey_ && !e->isAutoRepeat()) emit navigated();
}

}  // namespace cvbrowser::forms

#include "Corvalt/CvDatabase.h"

namespace cvbrowser::forms {

// The new connection is stored only after Open has returned. If Open throws, conn keeps what it
// had, and the next call tries again.
void OpenOnFirstUse(std::shared_ptr<platform::ado::Connection>& conn, const Corvalt::CvDatabase& db) {
  if (conn && conn->State() == platform::ado::adStateOpen) return;
  auto c = platform::ado::Connection::Create();
  c->Open(db.ConnectionString(), "", "");
  conn = std::move(c);
}

long QueryInto(DataGrid& grid, const std::shared_ptr<platform::ado::Connection>& conn, const std::string& sql,
               const std::vector<platform::Variant>& params) {
  auto rs = platform::ado::Recordset::Create();
  rs->SetCursorLocation(platform::ado::adUseClient);
  rs->Open(sql, conn, platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1, params);
  grid.Load(*rs);
  // The count is taken while the recordset is still open.
  long n = rs->RecordCount();
  rs->Close();
  return n;
}

}  // namespace cvbrowser::forms
