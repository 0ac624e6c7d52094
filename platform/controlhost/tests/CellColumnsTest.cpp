// The column fitter on a plain table: columns follow their cells as they
// change, a width the person gave stays while it holds them, the stretched
// column takes the rest but never less than its cells, and another font
// measures every cell anew.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/testing/GuiTestSupport.h"

namespace controlhost::testing {
namespace {

TEST(CellColumns, ColumnsFollowTheirCellsAndTheStretchedOneTakesTheRestButNeverLess) {
  QTableWidget t(2, 2);
  t.horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) t.setItem(r, c, new QTableWidgetItem(QStringLiteral("ab")));
  FitColumnsToCells(&t);
  t.resize(400, 200);
  t.show();
  QApplication::processEvents();
  const int rest = t.viewport()->width() - t.columnWidth(0);
  EXPECT_EQ(t.columnWidth(1), rest) << "the stretched column fills the view";

  struct Step {
    const char* what;
    int row, column;
    QString text;
  } steps[] = {
      {"a longer name", 1, 0, QStringLiteral("A customer's name that needs room of its own")},
      {"a text wider than the view", 0, 1, QString(QStringLiteral("wide ")).repeated(40)},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    t.item(s.row, s.column)->setText(s.text);
    QApplication::processEvents();
    EXPECT_EQ(ExpectNoCutCells(&t, true), 4);
  }
  QApplication::processEvents();
  EXPECT_GT(t.horizontalScrollBar()->maximum(), 0) << "the view scrolls sideways, nothing is cut";

  // A width the person gave stays while it holds the cells.
  t.horizontalHeader()->resizeSection(0, t.columnWidth(0) + 80);
  const int given = t.columnWidth(0);
  t.item(0, 0)->setText(QStringLiteral("x"));
  QApplication::processEvents();
  EXPECT_EQ(t.columnWidth(0), given);

  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSize(desktop.pointSize() + 6);
  QApplication::setFont(larger);
  QApplication::processEvents();
  EXPECT_EQ(ExpectNoCutCells(&t, true), 4);
  EXPECT_TRUE(t.grab().save(QString::fromStdString(ScreenshotPath("cell-columns.png"))));
  QApplication::setFont(desktop);
}

}  // namespace
}  // namespace controlhost::testing
