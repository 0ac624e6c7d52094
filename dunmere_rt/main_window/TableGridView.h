#pragma once
// The table grid of the main window as a Qt model over TableGridModel: four
// columns ("Table Name", "Last modified", "Status", "Action"), the colours
// the operations write, alternating row backgrounds, and the tick of column
// 4 with its label. The view only shows; clicks go to the grid's handlers.
#include <QAbstractTableModel>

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

}  // namespace dunmere_rt
