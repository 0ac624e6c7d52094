#pragma once
// The table grid of the main window as a Qt model over TableGridModel: four
// columns ("Table Name", "Last modified", "Status", "Action"), the colours
// the operations write, alternating row backgrounds, and the tick of column
// 4 with its label. The view only shows; clicks go to the grid's handlers.
#include <QAbstractTableModel>

class QAbstractItemView;

#include "platform/runtime/Event.h"

namespace dunmere_rt {

class TableGridModel;

class TableGridItemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TableGridItemModel(TableGridModel& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The grid row (1-based) of a view index; 0 for none.
  static int RowOf(const QModelIndex& index) { return index.isValid() ? index.row() + 1 : 0; }

 private:
  TableGridModel& grid_;
  platform::Connection changed_;
  int shownRows_ = 0;
};

// The width column `column` of the grid's view keeps at the least, for the
// texts it shows later, as the view measures their cells: "Table Name" its
// designed width, "Last modified" a stored date with its mark
// ("2026-12-18 00:09:14...", every digit the font's widest), "Status" its
// longest word, "Action" its label beside the check box.
int TableGridLeastWidth(int column, const QAbstractItemView* view);

}  // namespace dunmere_rt
