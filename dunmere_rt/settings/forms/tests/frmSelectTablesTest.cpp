// The refresh-table choice on the real catalogue: RefreshTable.xml ticks rows
// without regard to case, Ok writes the ticked rows, Cancel writes nothing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/forms/frmSelectTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

// Binary mode keeps each "\r\n" as it is in the file, which the exact comparison below depends on.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares with exact case and gives -1 for a name that has no row; ClickRow turns that into a
// failure.
int RowOf(QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->text().toStdString() == name) return r;
  return -1;
}

// Sends a mouse click to the viewport, since visualItemRect gives its rectangle in viewport
// coordinates. A failed row check leaves only this helper, so the test goes on without the click.
void ClickRow(QTableWidget* grid, int row) {
  ASSERT_GE(row, 0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
}

TEST(frmSelectTables, TheFileTicksRowsAndOkWritesTheTickedOnesInRowOrder) {
  // Fills the table names that the grid is checked against, so it has to come before the window is
  // made.
  modDB::LoadTableCatalog();
  const auto file = platform::shell::NativePath(RefreshTableFilePath());
  // "Invoice" differs in case from the catalogue's "invoice", and "NoSuchTable" matches no row, so
  // exactly one tick is expected.
  WriteRefreshTableFile(file, {"Invoice", "NoSuchTable"});

  SettingsModel settings;
  frmSelectTables w(settings.SelectTables());
  w.show();
  auto* grid = w.findChild<QTableWidget*>("vaSpread1");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), int(G().gTableNames.size()));
  const int invoice = RowOf(grid, "invoice");
  ASSERT_GE(invoice, 0) << "the catalogue names its table in lower case";
  EXPECT_EQ(grid->item(invoice, 0)->checkState(), Qt::Checked);
  for (int r = 0; r < grid->rowCount(); ++r)
    if (r != invoice) {
      EXPECT_EQ(grid->item(r, 0)->checkState(), Qt::Unchecked) << r;
    }
  EXPECT_EQ(ExpectNoCutCells(grid, true), grid->rowCount());
  EXPECT_TRUE(w.grab().save(QString::fromStdString(ScreenshotPath("select-tables.png"))));

  // Cancel after changing ticks: nothing written, the ticks kept for the run.
  const std::string before = ReadAll(file);
  ClickRow(grid, invoice);
  // After these two clicks invoice is off and customer is on, which differs from the file and
  // makes a write on Cancel visible.
  ClickRow(grid, RowOf(grid, "customer"));
  w.findChild<QPushButton*>("Command2")->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadAll(file), before);
  // The grid row serves as the index into the model's rows, so both have to keep the same order.
  EXPECT_FALSE(settings.SelectTables().Rows()[std::size_t(invoice)].ticked);

  // The same window opens again with the ticks left by Cancel. Customer is still on, and the
  // clicks add vendor and invoice, which gives the three names below. Ticks read afresh from the
  // file would have started with invoice alone, and the click would have cleared it.
  w.show();
  ClickRow(grid, RowOf(grid, "vendor"));
  ClickRow(grid, invoice);
  w.findChild<QPushButton*>("Command1")->click();
  EXPECT_FALSE(w.isVisible());
  // Rows are sorted by name, so the file lists them in that order.
  EXPECT_EQ(ReadAll(file),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!--Please do not delete this file -->\r\n"
            "<!--Tables selected for refresh -->\r\n<DUNRT>\r\n<Tables>\r\n<TableName>customer</TableName>\r\n"
            "<TableName>invoice</TableName>\r\n<TableName>vendor</TableName>\r\n</Tables>\r\n</DUNRT>\r\n");
}

TEST(frmSelectTables, OkWithNothingTickedWarnsAndWritesNothing) {
  // No refresh file is written in this test, so no row starts ticked.
  modDB::LoadTableCatalog();
  SettingsModel settings;
  frmSelectTables w(settings.SelectTables());
  w.show();
  std::string told;
  ClickOnNextModal("OK", &told);
  w.findChild<QPushButton*>("Command1")->click();
  EXPECT_EQ(told, "Please select a select table from the list.");
  // A refused Ok leaves the window open for another choice, and no file is created.
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(std::filesystem::exists(platform::shell::NativePath(RefreshTableFilePath())));
  ResetModalHandlers();
}

}  // namespace
}  // namespace dunmere_rt::testing
