// A browse window on a populated sync database: the tree, an invoice's lines
// on the child tab, a customer's invoices, the shortcut menu's View entries,
// sorting, and the column choice. The picture of a browse window is saved
// in build/screenshots.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QTabWidget>
#include <QtTest/QTest>

#include "PavimoDB60/QBTable.h"
#include "cvbrowser/CvTables.h"
#include "cvbrowser/forms/frmDetail.h"
#include "cvbrowser/forms/frmSelectCols.h"
#include "cvbrowser/forms/frmTable.h"
#include "cvbrowser/forms/frmTxns.h"
#include "cvbrowser/forms/tests/BrowserFixture.h"

namespace cvbrowser::forms::testing {
namespace {

std::vector<std::string> TopLevel(QTreeWidget* tree) {
  std::vector<std::string> out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) out.push_back(tree->topLevelItem(i)->text(0).toStdString());
  return out;
}
bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST_F(BrowserTest, TheTreeShowsTheCatalogueTablesOfTheDatabase) {
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->windowTitle().toStdString(), "Veiw Database - ");
  EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(b->parentWidget())->isMaximized());
  EXPECT_FALSE(main_->findChild<QAction*>("mnuFileOpen")->isEnabled());
  auto top = TopLevel(b->Tree());
  for (const char* t : {"Invoice - (invoice)", "Customer - (customer)", "Employee - (employee)", "History - (history)",
                        "Error_Table - (error_table)", "Transaction - (transaction)", "Check - (check)"})
    EXPECT_TRUE(Has(top, t)) << t;
  // Tables the catalogue does not list, and child tables, are not top-level nodes.
  EXPECT_FALSE(Has(top, "Invoice Line Detail - (invoicelinedetail)"));
  for (const auto& t : top) EXPECT_EQ(t.find("userconfig"), std::string::npos);
  // Child tables below their parent; customers and vendors have none there.
  QTreeWidgetItem* invoice = b->NodeOf("invoice");
  ASSERT_NE(invoice, nullptr);
  ASSERT_EQ(invoice->childCount(), 3);
  EXPECT_EQ(invoice->child(0)->text(0).toStdString(), "Invoice Line Detail - (invoicelinedetail)");
  EXPECT_EQ(b->NodeOf("customer")->childCount(), 0);
  EXPECT_EQ(b->NodeOf("employee")->childCount(), 4);
  // The system tables load like any other.
  Select(b, "history");
  EXPECT_EQ(b->TablePane()->Grid()->Rows(), std::stoi(Scalar("SELECT count(*) FROM history")));
  // A checks' table named by a reserved word loads too.
  Select(b, "check");
  EXPECT_EQ(b->TablePane()->Grid()->Rows(), std::stoi(Scalar("SELECT count(*) FROM [check]")));
}

TEST_F(BrowserTest, FromAnInvoiceToItsLinesItsCustomerAndAnItem) {
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  Select(b, "invoice");
  DataGrid* invoices = b->TablePane()->Grid();
  ASSERT_EQ(invoices->Rows(), std::stoi(Scalar("SELECT count(*) FROM invoice")));
  EXPECT_EQ(b->ShownDetail(), b->DetailPane());
  // The first invoice's lines are shown at once; a click follows another invoice.
  frmDetail* detail = b->DetailPane();
  for (int row : {1, 2}) {
    if (row == 2) {
      invoices->SetActiveCell(1, 2);
      emit invoices->rowClicked(2);
    }
    const std::string txn = invoices->Text(1, row);
    const std::string lines = Scalar("SELECT count(*) FROM invoicelinedetail WHERE IDKEY = ?", {platform::Variant(txn)});
    EXPECT_EQ(detail->Tabs()->tabText(0).toStdString(), "Invoice Line Detail (" + lines + ")");
    EXPECT_EQ(detail->Grid(0)->Rows(), std::stoi(lines));
    for (int r = 1; r <= detail->Grid(0)->Rows(); ++r) EXPECT_EQ(detail->Grid(0)->Text(detail->Grid(0)->FindGridColumn("IDKEY"), r), txn);
  }
  EXPECT_EQ(detail->Relationship(0)->text().toStdString(), "Parent.TxnID -> IDKEY");
  EXPECT_TRUE(detail->Tabs()->isTabVisible(2));
  EXPECT_FALSE(detail->Tabs()->isTabVisible(3));  // three child tables

  QWidget* shot = qobject_cast<QWidget*>(b->parentWidget());
  shot->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-browse-invoice.png")));

  // View Item from a line goes to the index of all items at that item.
  const std::string item = detail->Grid(0)->Text(detail->Grid(0)->FindGridColumn("ItemRef_ListID"), 1);
  ASSERT_FALSE(item.empty());
  EXPECT_TRUE(RightClick(detail->Grid(0), 1).contains("View Item"));
  Pick("View Item");
  EXPECT_EQ(platform::ToLower(b->CurrentTable()->TableName()), "items");
  EXPECT_EQ(b->TablePane()->Grid()->Text(1, b->TablePane()->Grid()->ActiveRow()), item);

  // View Customer from an invoice row opens the customer table at that
  // customer, with the transactions pane below it.
  Select(b, "invoice");
  invoices = b->TablePane()->Grid();
  const std::string customer = invoices->Text(invoices->FindGridColumn("CustomerRef_ListID"), 1);
  QStringList entries = RightClick(invoices, 1);
  EXPECT_EQ(entries.first(), "Select Columns");
  ASSERT_TRUE(entries.contains("View Customer")) << entries.join(',').toStdString();
  Pick("View Customer");
  EXPECT_EQ(b->CurrentTable()->TableName(), "customer");
  EXPECT_EQ(b->TablePane()->Grid()->Text(1, b->TablePane()->Grid()->ActiveRow()), customer);
  EXPECT_EQ(b->ShownDetail(), b->TxnsPane());
  EXPECT_EQ(b->TxnsPane()->EntityListID(), customer);
  // A row with fewer references shows fewer View entries.
  Select(b, "items");
  EXPECT_EQ(RightClick(b->TablePane()->Grid(), 1).size(), 2);
}

// Before a type is picked the customer pane shows its "Transaction Filter"
// label at its own height, its combo right below it, at the top of the pane.
TEST_F(BrowserTest, TheCustomerPaneKeepsItsFilterLabelAboveItsComboBeforeATypeIsPicked) {
  main_->resize(1000, 900);
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  auto* window = qobject_cast<QWidget*>(b->parentWidget());
  window->resize(main_->width() - 20, main_->height() - 80);
  Select(b, "customer");
  QApplication::processEvents();
  frmTxns* txns = b->TxnsPane();
  auto* label = txns->findChild<QLabel*>(QStringLiteral("Label1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Transaction Filter");
  ASSERT_FALSE(txns->Grid()->isVisible());
  QComboBox* combo = txns->Types();
  ASSERT_GT(txns->height(), 3 * (label->sizeHint().height() + combo->height())) << "a pane with room to spare";
  EXPECT_LE(label->height(), label->sizeHint().height() + 2);
  EXPECT_LE(label->y(), 2);
  const int gap = combo->y() - (label->y() + label->height());
  EXPECT_GE(gap, 0);
  EXPECT_LE(gap, txns->layout()->spacing() + 2);
  EXPECT_TRUE(window->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-customer-pane.png"))));
}

TEST_F(BrowserTest, ACustomersInvoicesAndAVendorsTypes) {
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  Select(b, "customer");
  frmTxns* txns = b->TxnsPane();
  ASSERT_EQ(txns->Types()->count(), 5);
  EXPECT_EQ(txns->Types()->currentIndex(), -1);
  // Nothing loads before a type is picked.
  DataGrid* customers = b->TablePane()->Grid();
  const std::string busiest = Scalar(
      "SELECT CustomerRef_ListID FROM invoice GROUP BY CustomerRef_ListID ORDER BY count(*) DESC LIMIT 1");
  int row = 0;
  for (int r = 1; r <= customers->Rows(); ++r)
    if (customers->Text(1, r) == busiest) row = r;
  ASSERT_GT(row, 0);
  customers->SetActiveCell(1, row);
  emit customers->rowClicked(row);
  EXPECT_FALSE(txns->Grid()->isVisible());
  txns->PickType(1);
  EXPECT_EQ(txns->Types()->currentText().toStdString(), "Invoice");
  ASSERT_TRUE(txns->Grid()->isVisible());
  const int invoices = std::stoi(Scalar("SELECT count(*) FROM invoice WHERE CustomerRef_ListID = ?", {platform::Variant(busiest)}));
  ASSERT_GT(invoices, 1);
  EXPECT_EQ(txns->Grid()->Rows(), invoices);
  // The keys move the row in the grid, and nothing else.
  txns->Grid()->setFocus();
  txns->Grid()->SetActiveCell(1, 1);
  QTest::keyClick(txns->Grid(), Qt::Key_Down);
  EXPECT_EQ(txns->Grid()->ActiveRow(), 2);
  EXPECT_EQ(txns->EntityListID(), busiest);
  EXPECT_EQ(txns->Grid()->Rows(), invoices);
  // View Invoice opens that invoice with its lines.
  const std::string txn = txns->Grid()->Text(1, 2);
  EXPECT_EQ(RightClick(txns->Grid(), 2).value(1).toStdString(), "View Invoice");
  Pick("View Invoice");
  EXPECT_EQ(b->CurrentTable()->TableName(), "invoice");
  EXPECT_EQ(b->TablePane()->Grid()->Text(1, b->TablePane()->Grid()->ActiveRow()), txn);
  EXPECT_EQ(b->DetailPane()->Grid(0)->Text(b->DetailPane()->Grid(0)->FindGridColumn("IDKEY"), 1), txn);

  // A vendor: its own four types, none picked, so its invoices are never
  // asked for, and the customer's invoices and their columns are gone.
  Select(b, "vendor");
  EXPECT_EQ(txns->Grid()->Columns(), 0);
  EXPECT_FALSE(txns->Grid()->isVisible());
  qobject_cast<QWidget*>(b->parentWidget())->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-vendor.png")));
  EXPECT_EQ(txns->Types()->count(), 4);
  EXPECT_EQ(txns->Types()->itemText(1).toStdString(), "Bill Payment Check");
  EXPECT_EQ(txns->Types()->currentIndex(), -1);
  DataGrid* vendors = b->TablePane()->Grid();
  const std::string billed = Scalar("SELECT VendorRef_ListID FROM bill");
  for (int r = 1; r <= vendors->Rows(); ++r)
    if (vendors->Text(1, r) == billed) row = r;
  vendors->SetActiveCell(1, row);
  emit vendors->rowClicked(row);
  EXPECT_EQ(txns->Grid()->Rows(), 0);  // no type yet
  txns->PickType(0);
  EXPECT_EQ(txns->Grid()->Rows(), std::stoi(Scalar("SELECT count(*) FROM bill WHERE VendorRef_ListID = ?",
                                                   {platform::Variant(billed)})));
  EXPECT_GT(txns->Grid()->Rows(), 0);
}

// What a person reads at the window's opening size: every table's name in
// the tree and every column's header in the grids, whole.
TEST_F(BrowserTest, TheTreesNamesAndTheGridsHeadersAreWholeAtTheOpeningSize) {
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  QApplication::processEvents();
  // Every name whole (a long child table's name scrolled to, never cut
  // short), and every top-level name in view.
  QTreeWidget* tree = b->Tree();
  EXPECT_GT(ExpectNoCutCells(tree, true), 10);
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const QRect row = tree->visualItemRect(*it);  // starts after the indentation
    const int need = tree->fontMetrics().horizontalAdvance((*it)->text(0));
    EXPECT_GE(row.width(), need) << (*it)->text(0).toStdString();
    if (!(*it)->parent()) {
      EXPECT_LE(row.x() + need, tree->viewport()->width()) << (*it)->text(0).toStdString() << " is out of view";
    }
  }

  Select(b, "invoice");
  QApplication::processEvents();
  for (DataGrid* g : {b->TablePane()->Grid(), b->DetailPane()->Grid(0)}) {
    EXPECT_GT(ExpectNoCutCells(g), 0);
    QHeaderView* h = g->horizontalHeader();
    const int margins = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int c = 1; c <= g->Columns(); ++c)
      EXPECT_GE(g->columnWidth(c - 1), h->fontMetrics().horizontalAdvance(QString::fromStdString(g->FieldName(c))) + margins)
          << g->FieldName(c);
  }
  qobject_cast<QWidget*>(b->parentWidget())->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-browse-tree.png")));
}

// Under a larger font too, no name of the tree and no cell of the grids is
// cut, also in the rows a scroll brings into view.
TEST_F(BrowserTest, UnderALargerFontNoCellIsCutAlsoAfterAScroll) {
  const QFont desktop = QApplication::font();
  QFont larger = desktop;
  larger.setPointSize(desktop.pointSize() + 4);
  QApplication::setFont(larger);
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  Select(b, "invoice");
  QApplication::processEvents();
  EXPECT_GT(ExpectNoCutCells(b->Tree(), true), 10);
  for (DataGrid* g : {b->TablePane()->Grid(), b->DetailPane()->Grid(0)}) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_GT(ExpectNoCutCells(g), 0);
    g->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(ExpectNoCutCells(g), 0);
  }
  qobject_cast<QWidget*>(b->parentWidget())->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-larger-font.png")));
  QApplication::setFont(desktop);
}

TEST_F(BrowserTest, HeaderClicksSortAndTheColumnChoiceKeepsOrRestores) {
  frmBrowse* b = OpenFromCommandLine();
  ASSERT_NE(b, nullptr);
  Select(b, "invoice");
  DataGrid* g = b->TablePane()->Grid();
  const int ref = g->FindGridColumn("TxnDate");
  ASSERT_GT(ref, 0);
  auto column = [&] {
    std::vector<std::string> v;
    for (int r = 1; r <= g->Rows(); ++r) v.push_back(g->Text(ref, r));
    return v;
  };
  emit g->headerClicked(ref);
  auto up = column();
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end())) ;
  EXPECT_EQ(g->SortIndicator(ref), 1);
  emit g->headerClicked(ref);
  auto down = column();
  EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
  EXPECT_EQ(g->SortIndicator(ref), 2);
  EXPECT_EQ(b->StatusText(), "");

  // Select Columns, one column to "Hidden", then Cancel: the grid and the
  // stored choice stay as they were.
  auto chooseFirst = [&](const QString& button) {
    OnNextModal([button](QWidget* w) {
      auto* d = qobject_cast<frmSelectCols*>(w);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->windowTitle().toStdString(), "Select columns for table invoice");
      d->VisibleList()->item(0)->setSelected(true);
      d->Hide();
      EXPECT_EQ(d->HiddenList()->count(), 1);
      ClickButton(d, button);
    });
    RightClick(g, 1);
    Pick("Select Columns");
    EXPECT_EQ(PendingModalHandlers(), 0);
  };
  chooseFirst("Cancel");
  EXPECT_FALSE(g->isColumnHidden(0));
  Select(b, "customer");
  Select(b, "invoice");
  g = b->TablePane()->Grid();
  EXPECT_FALSE(g->isColumnHidden(0));
  EXPECT_FALSE(main_->ColumnChoices().Item("invoice")->Columns()->Item(std::size_t(1))->Hidden());
  // The same and Ok: hidden now and at every later load of the table.
  chooseFirst("Ok");
  EXPECT_TRUE(g->isColumnHidden(0));
  Select(b, "customer");
  Select(b, "invoice");
  EXPECT_TRUE(b->TablePane()->Grid()->isColumnHidden(0));
  EXPECT_FALSE(b->TablePane()->Grid()->isColumnHidden(1));
}

TEST_F(BrowserTest, ABadCommandLineEndsTheProgram) {
  std::string told;
  ClickOnNextModal("OK", &told);
  main_->FirstActivation(CommandLine{CommandLine::Invalid, ""});
  EXPECT_EQ(told, "Invalid command line syntax");
  EXPECT_EQ(ended_, 1);
  EXPECT_TRUE(main_->BrowseWindows().empty());
}

TEST_F(BrowserTest, ADatabaseThatCannotBeReadIsReportedAndItsWindowCloses) {
  std::string told;
  ClickOnNextModal("OK", &told);
  main_->FirstActivation(CommandLine{CommandLine::Connect, AccessString(db_ + ".missing")});
  EXPECT_EQ(told.rfind("Error: ", 0), 0u) << told;
  QApplication::processEvents();
  EXPECT_TRUE(main_->BrowseWindows().empty());
}

}  // namespace
}  // namespace cvbrowser::forms::testing
