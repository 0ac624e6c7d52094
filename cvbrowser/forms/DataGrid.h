#pragma once
// The grid every pane of the browser shows a recordset in: the columns
// named by their fields, every row read at once (a static recordset), a
// header click that sorts by the column and toggles its order, and the
// events the panes follow (a click on a row, a navigation key let go, a
// right click on a cell). Columns and rows are counted from 1, as the panes
// and their shortcut rules count them.
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "cvbrowser/Globals.h"
#include "platform/runtime/Variant.h"

namespace platform::ado {
class Recordset;
}

namespace cvbrowser::forms {

class DataGrid : public QTableWidget {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);

  // Every row and column of the recordset; every column shown, no sort.
  void Load(platform::ado::Recordset& rs);
  void Empty();
  int Columns() const { return columnCount(); }
  int Rows() const { return rowCount(); }
  // The bound field name of a column, and a cell's text ("" outside).
  std::string FieldName(int col) const;
  std::string Text(int col, int row) const;
  GridRow RowAt(int row) const;
  // The column whose field is `name` (case ignored); 0 when none.
  int FindGridColumn(const std::string& name) const;
  int ActiveRow() const { return currentRow() + 1; }
  void SetActiveCell(int col, int row);
  // The header click: descending after ascending, else ascending.
  void ToggleSort(int col);
  // 1 ascending, 2 descending, 0 never sorted.
  int SortIndicator(int col) const;
  // The widest a column grows for its cells by itself, in average characters
  // of its font (its header always fits): a key, a name or an amount shows
  // whole, a long memo is cut there.
  static constexpr int kCellWidthLimitCharacters = 64;

 signals:
  void rowClicked(int row);
  void headerClicked(int col);
  void navigated();
  void rightClicked(int col, int row);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void FitColumns();

  std::vector<int> indicators_;
  bool navigationKey_ = false;
};

}  // namespace cvbrowser::forms

namespace Corvalt {
class CvDatabase;
}
namespace platform::ado {
class Connection;
}

namespace cvbrowser::forms {

// A pane's own connection to the database, opened on its first use and
// kept; the schema connection of a browse window is opened the same way.
void OpenOnFirstUse(std::shared_ptr<platform::ado::Connection>& conn, const Corvalt::CvDatabase& db);
// The rows of a query (client-side, static, values bound) into the grid;
// returns their number.
long QueryInto(DataGrid& grid, const std::shared_ptr<platform::ado::Connection>& conn, const std::string& sql,
               const std::vector<platform::Variant>& params = {});

}  // namespace cvbrowser::forms
