/*
 * Presents the table grid to a Qt view without copying its rows: each cell is read from the grid
 * when the view asks, and the grid's change signal tells the view what to read again. Grid rows
 * count from 1 and model rows from 0, so every crossing between them shifts by one. The row count
 * is the one thing kept here, so that the view hears of a change in size only through a reset. A
 * separate function works out how narrow each column may become.
 */
#include "dunmere_rt/main_window/TableGridView.h"

#include <QBrush>
#include <QColor>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <algorithm>

#include "dunmere_rt/common/forms/FormKit.h"
#include "platform/controlhost/CellColumns.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace dunmere_rt {

using forms::Q;
using forms::ToQColor;

namespace {
const char* const kHeaders[] = {"Table Name", "Last modified", "Status", "Action"};
const QColor kEvenRows(216, 225, 252);
}  // namespace

TableGridItemModel::TableGridItemModel(TableGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), shownRows_(grid.RowCount()) {
  // A row of 0 or less means the whole grid changed, and a different row count cannot be told as a
  // change of cells; both reset the model. Otherwise only one row is redrawn: grid row 3 becomes
  // model row 2, columns 0 to 3.
  changed_ = grid_.Changed.Connect([this](int row) {
    if (row <= 0 || grid_.RowCount() != shownRows_) {
      beginResetModel();
      // Updated between begin and end, so rowCount() gives the old size until the view knows a
      // reset is under way.
      shownRows_ = grid_.RowCount();
      endResetModel();
    } else {
      emit dataChanged(index(row - 1, 0), index(row - 1, 3));
    }
  });
}

// A valid parent has no rows, because the table is flat and cells have no children.
int TableGridItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }
int TableGridItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TableGridItemModel::data(const QModelIndex& index, int role) const {
  // The grid may already have shrunk while the view still holds the old count, so the live count
  // is checked before the row is fetched.
  if (!index.isValid() || index.row() >= grid_.RowCount()) return {};
  const GridRow& r = grid_.Row(index.row() + 1);
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole:
      switch (col) {
        case 0: return Q(r.tableName);
        case 1: return Q(r.lastModified);
        case 2: return Q(r.status);
        case 3: return Q(grid_.TickLabel(index.row() + 1));
      }
      break;
    case Qt::CheckStateRole:
      if (col == 3) return r.ticked ? Qt::Checked : Qt::Unchecked;
      break;
    case Qt::ToolTipRole:
      // Why a table says "ERROR", where the user looks.
      if (col == 2 && !r.statusReason.empty()) return Q(r.statusReason);
      break;
    case Qt::ForegroundRole:
      if (col == 1) return QBrush(ToQColor(r.lastModifiedColour));
      if (col == 2) return QBrush(ToQColor(r.statusColour));
      break;
    case Qt::BackgroundRole:
      // Grid rows count from 1: odd rows white, even rows blue.
      return QBrush((index.row() + 1) % 2 == 0 ? kEvenRows : QColor(Qt::white));
    case Qt::TextAlignmentRole:
      if (col == 3) return int(Qt::AlignCenter);
      break;
  }
  return {};
}

QVariant TableGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
    return QString::fromLatin1(kHeaders[section]);
  return {};
}

// While the grid is locked its cells are neither enabled nor selectable, which also shows them
// greyed.
Qt::ItemFlags TableGridItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The tick is changed by the grid's click handler, never by the view
  // itself, so a click on the box toggles it once, not twice.
  if (grid_.Locked()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Widths are measured with the view's own font, so they follow the user's font size; the fixed
// numbers serve as a width or a lower bound.
int TableGridLeastWidth(int column, const QAbstractItemView* view) {
  auto widest = [&](std::initializer_list<std::string_view> texts) {
    int w = 0;
    for (auto t : texts) w = std::max(w, controlhost::CellWidthFor(view, Q(t)));
    return w;
  };
  switch (column) {
    case 0: return 170;
    case 1: {
      // A date in the form the cells use, every digit the font's widest.
      const QFontMetrics fm = view->fontMetrics();
      // Month, day, hour, minute and second all have two digits here, so the sample is as long as
      // a date cell gets.
      const platform::Variant sample(platform::OleDate::FromParts(2000, 12, 28, 20, 58, 58));
      QString text = Q(StoredDateCell(sample.ToString()));
      // Starts from 0 and moves on only to a strictly wider digit; in a font with equal digits it
      // stays 0.
      QChar wide = '0';
      for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(wide)) wide = QChar(d);
      for (QChar& c : text)
        if (c.isDigit()) c = wide;
      // The column also shows words in place of a date, and a translated or wide-set word could be
      // the longer one.
      return std::max(controlhost::CellWidthFor(view, text), widest({msg::kNever, msg::kUnknown}));
    }
    case 2: return std::max(80, widest({msg::kPopulated, msg::kRefreshed, msg::kSkipped, msg::kError, msg::kCancelled}));
    default: return controlhost::CellWidthFor(view, Q(msg::kNotSelected), true);
  }
}

}  // namespace dunmere_rt
