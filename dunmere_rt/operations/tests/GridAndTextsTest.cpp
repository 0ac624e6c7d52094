// The table grid's rules and the texts built from a loader's error.
#include <gtest/gtest.h>

#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt {
namespace {

// Builds n + 2 names: the two bill-payment halves, in different letter case, then "tablea",
// "tableb" and so on. Names(18) therefore gives 20 names but 18 expected rows. One letter is added
// per name, so n must stay within 26.
std::vector<std::string> Names(int n) {
  std::vector<std::string> out = {"billpaymentcheck", "BILLPAYMENTCREDITCARD"};
  for (int i = 0; i < n; ++i) out.push_back("table" + std::string(1, char('a' + i)));
  return out;
}

TEST(TableGrid, FillsRecognisedAndUnrecognisedDatabases) {
  TableGridModel grid;
  int changes = 0;
  auto c = grid.Changed.Connect([&](int) { ++changes; });
  // Compares with the lower-case name because the grid passes on the name as listed, not the
  // capitalised "Tablea" it shows. Were it otherwise, row 1 would get a date in black.
  auto dated = [](const std::string& n) { return n == "tablea" ? std::string("Never") : "2024-01-01..."; };

  EXPECT_TRUE(grid.FillTableGrid(Names(18), false, dated));
  EXPECT_EQ(grid.RowCount(), 18);  // the bill-payment halves never get a row
  EXPECT_EQ(grid.Row(1).tableName, "Tablea");
  EXPECT_EQ(grid.Row(1).lastModifiedColour, kStatusColour);
  EXPECT_EQ(grid.Row(2).lastModified, "2024-01-01...");
  EXPECT_EQ(grid.Row(2).lastModifiedColour, kBlack);
  EXPECT_GT(changes, 0);

  // 17 rows: not recognised; every row but the last reads "Unknown".
  EXPECT_FALSE(grid.FillTableGrid(Names(17), false, dated));
  EXPECT_EQ(grid.Row(16).lastModified, "Unknown");
  EXPECT_EQ(grid.Row(17).lastModified, "2024-01-01...");
}

TEST(TableGrid, TicksFromClicksAndSelectAll) {
  TableGridModel grid;
  // This test reads no dates, so it passes no date source.
  grid.FillTableGrid(Names(18), true, nullptr);
  grid.ClickRow(3);
  EXPECT_EQ(grid.TickLabel(3), " Selected");
  grid.ClickRow(3);
  EXPECT_EQ(grid.TickLabel(3), " Not Selected");
  grid.ClickRow(0);  // the header row
  // The returned text is the caption for the next click: once all rows are ticked it offers to
  // clear them, and the reverse.
  EXPECT_EQ(grid.ToggleSelectAll(), "Clear &All");
  for (int r = 1; r <= grid.RowCount(); ++r) EXPECT_TRUE(grid.Ticked(r));
  EXPECT_EQ(grid.ToggleSelectAll(), "Select &All");
  for (int r = 1; r <= grid.RowCount(); ++r) EXPECT_FALSE(grid.Ticked(r));
  // The second toggle left row 2 unticked, so a tick here could come only from the click on the
  // locked grid.
  grid.SetLocked(true);
  grid.ClickRow(2);
  EXPECT_FALSE(grid.Ticked(2));
}

TEST(TableGrid, LastRefreshedFromTheHistoryTable) {
  auto path = (platform::testing::TestDir() / "h.mdb").string();
  platform::dao::CreateDatabase(path);
  auto c = platform::ado::Connection::Create();
  c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path);
  c->Execute("CREATE TABLE history (TableName VARCHAR(200), ModifiedDate VARCHAR(40), QBWFile VARCHAR(200))");
  // Stored names differ from the grid's: the items row must answer for ItemInventory and
  // billpaymentcheck for BillPayment. The two check rows differ only in quoting, and their dates
  // show which one was read.
  c->Execute("INSERT INTO history VALUES ('customer', '2024-02-03T04:05:06', ''), ('items', '2024-03-01', ''),"
             " ('billpaymentcheck', '2024-04-01', ''), ('[check]', '2024-05-01', ''), ('`check`', '2024-06-01', '')");
  struct Case {
    const char* table;
    const char* kind;
    const char* expected;
  };
  // The last name contains quotes and must be compared as plain text. Taken as part of the
  // condition, it would match every row and return a date instead of "Never".
  for (const Case& k : {Case{"Customer", "", "2024-02-03T04:05:06..."}, Case{"Vendor", "", "Never"},
                        Case{"ItemInventory", "", "2024-03-01..."}, Case{"BillPayment", "", "2024-04-01..."},
                        Case{"check", "", "2024-05-01..."}, Case{"check", "MYSQL", "2024-06-01..."},
                        Case{"", "", "Never"}, Case{"x' OR '1'='1", "", "Never"}}) {
    // Both check cases print the same trace; the expected date tells them apart.
    SCOPED_TRACE(k.table);
    EXPECT_EQ(GetLastRefreshed(c, k.table, k.kind), k.expected);
  }
  // Without the table the lookup must still answer "Never" rather than throw.
  c->Execute("DROP TABLE history");
  EXPECT_EQ(GetLastRefreshed(c, "Customer", ""), "Never");
}

TEST(LoaderErrorText, NotSupportedNumberGetsItsOwnQuestion) {
  const std::string tail =
      "Do you want the application to skip this table and continue process other tables?\r\n\r\n"
      "Click on Yes to continue.\r\nClick on No to cancel the operation.";
  const std::string head = "Error(s) occured while populating the table Customer\r\n\r\n";
  // The table name and explanation replace the loader's own text, which the other cases show
  // whole.
  const std::string unsupported = head + "Customer\r\nThe table you selected to populate is not supported by the version "
                                         "of QuickBooks your are running.\r\n\r\n" + tail;
  struct Case {
    std::string error;
    std::string expected;
  };
  // The number is recognised even with letters around it, as in x2147220480y, while one ending in
  // 479 falls through to the general question. An error without colons is also shown unchanged.
  for (const Case& k : {Case{"Customer:-2147220480:Not here: really", unsupported},
                        Case{"Customer:x2147220480y:Not here", unsupported},
                        Case{"Customer:-2147220479:Other", head + "Customer:-2147220479:Other\r\n\r\n" + tail},
                        Case{"no colons at all", head + "no colons at all\r\n\r\n" + tail}}) {
    SCOPED_TRACE(k.error);
    EXPECT_EQ(msg::LoaderErrorQuestion("Customer", k.error), k.expected);
  }
}

}  // namespace
}  // namespace dunmere_rt
