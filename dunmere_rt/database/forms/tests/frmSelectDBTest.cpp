// The database selection window: where its answer lands in the program's
// globals, for a new database, one from the recent list and Cancel, over the
// real registry stand-in and files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/database/forms/frmSelectDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

// The recent databases sit under this key as separate values, named "Access", "Access1",
// "Access12" and so on, which the tests write before a window is built.
const std::string kMru = std::string(modRegistry::kSettingsKey) + "\\MRUDB";

void Store(const std::string& key, std::string_view name, const std::string& value) {
  modRegistry::SetRegValue(platform::Variant(value), modRegistry::kRegSz, key, name);
}

// The members are declared in the order they are needed: ops_ holds on to grid_ and settings_, so
// it is built after them and destroyed before them.
class frmSelectDBTest : public ::testing::Test {
 protected:
  // Drops handlers that a failed test queued but never used, since one left behind would answer a
  // dialog of the next test.
  void TearDown() override { ResetModalHandlers(); }
  // The content does not matter, only that the file exists, because the window leaves out recent
  // entries whose file is gone.
  std::string MakeFile(const std::string& name) {
    auto p = (platform::testing::TestDir() / name).string();
    std::ofstream(p) << "x";
    return p;
  }
  // Compares the whole text of the first column, case included, and gives -1 when no row matches.
  // Each row needs an item in that column, since its text is read without a null check.
  static int RowOf(QTableWidget* grid, const std::string& name) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 0)->text().toStdString() == name) return r;
    return -1;
  }
  // Sends a real mouse press and release to the middle of the cell, so selection goes through the
  // same path as a user's click. A row of -1 from RowOf fails here, but the assertion leaves only
  // this helper and the calling test goes on.
  static void ClickRow(QTableWidget* grid, int row) {
    ASSERT_GE(row, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
  }
  TableGridModel grid_;
  SettingsModel settings_;
  MainOperations ops_{grid_, settings_};
};

// Each case runs a fresh window through its modal loop and then reads the globals it left. The
// United States format expects an empty country code, the other three formats expect "CN".
TEST_F(frmSelectDBTest, ANewDatabaseLeavesItsKindAndFormat) {
  struct Case {
    const char* option;
    const char* format;
    const char* kind;
    const char* country;
    bool access, mysql, oracle;
  } cases[] = {
      {"optAccess", "Australian", "ACCESS", "CN", true, false, false},
      {"optMySQL", "United States", "MYSQL", "", false, true, false},
      {"optSQL", "Canadian", "SQLSERVER", "CN", false, false, false},
      {"optOracle", "New Zealand", "ORACLE", "CN", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Starting from true makes the three cases that expect false prove that the window clears the
    // flag, not just that nobody set it.
    G().gIsMySQL = true;  // left from an earlier database
    // Reset for each case, because the Access case comes first and leaves it true for the ones
    // after it.
    ops_.gNewAccessDatabase = false;
    frmSelectDB d(ops_, settings_);
    EXPECT_EQ(d.windowTitle().toStdString(), "Open or create a database");
    d.SelectCreateNew();
    EXPECT_FALSE(d.vaSpread1->isEnabled()) << "the list waits while a new database is chosen";
    EXPECT_TRUE(d.cmbDbformat->isEnabled());
    // Queued before exec(), which does not return until the window closes; the handler runs inside
    // that modal loop and ends it by clicking Ok.
    OnNextModal([&](QWidget* w) {
      ASSERT_EQ(w, &d);
      d.findChild<QRadioButton*>(c.option)->click();
      d.cmbDbformat->setCurrentText(c.format);
      EXPECT_TRUE(ClickButton(w, "Ok"));
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(G().gNewDatabaseKind, c.kind);
    EXPECT_EQ(ops_.gCountryCode, c.country);
    EXPECT_EQ(G().gIsAccess, c.access);
    EXPECT_EQ(G().gIsMySQL, c.mysql);
    EXPECT_EQ(G().gIsOracle, c.oracle);
    EXPECT_EQ(ops_.gNewAccessDatabase, c.access);
    EXPECT_FALSE(G().gSelectionCancelled);
  }
}

// The seven rows are four "More ..." rows (0 to 3), the two recent files that still exist (4 and
// 5) and the configured server database (6). The deleted file gets no row.
TEST_F(frmSelectDBTest, TheRecentListOffersWhatStillExistsAndTheChoiceLandsInTheGlobals) {
  const std::string first = MakeFile("first.mdb"), second = MakeFile("second.mdb");
  Store(kMru, "Access", first);
  // This path is never created, so building the window has to leave it out of the list and also
  // delete its registry value.
  Store(kMru, "Access1", (platform::testing::TestDir() / "gone.mdb").string());
  // The number jumps from 1 to 12, so a reader that stopped at the first missing number would lose
  // this file.
  Store(kMru, "Access12", second);
  Store(std::string(modRegistry::kSettingsKey), "DatabaseName", "qbsync");
  Store(std::string(modRegistry::kSettingsKey), "Database", "MySql");

  // All registry values must be stored before this line: the list is already filled when the
  // constructor returns, as the checks below rely on.
  frmSelectDB d(ops_, settings_);
  ASSERT_EQ(d.vaSpread1->rowCount(), 7);
  EXPECT_EQ(d.vaSpread1->item(0, 0)->text().toStdString(), "More Access files...");
  EXPECT_EQ(d.vaSpread1->item(3, 0)->text().toStdString(), "More Oracle connections...");
  // Only a lower bound is asked, as the order of the two recent files among themselves is not part
  // of the test.
  const int rowSecond = RowOf(d.vaSpread1, second);
  ASSERT_GE(rowSecond, 4);
  EXPECT_EQ(d.vaSpread1->item(rowSecond, 1)->text().toStdString(), "Access");
  EXPECT_EQ(RowOf(d.vaSpread1, (platform::testing::TestDir() / "gone.mdb").string()), -1);
  platform::registry::Value v;
  EXPECT_EQ(platform::registry::GetValue(platform::registry::Root::LocalMachine, kMru, "Access1", v),
            platform::registry::status::kFileNotFound)
      << "a deleted file is forgotten";
  EXPECT_EQ(d.vaSpread1->item(6, 0)->text().toStdString(), "qbsync");
  EXPECT_EQ(d.vaSpread1->item(6, 1)->text().toStdString(), "MySql");

  d.show();
  // Every path and kind whole (a long path scrolls sideways).
  EXPECT_GE(ExpectNoCutCells(d.vaSpread1, true), d.vaSpread1->rowCount());
  EXPECT_TRUE(d.grab().save(QString::fromStdString(ScreenshotPath("select-database-recent.png"))));
  // OK before any row was picked reads the header row.
  std::string told;
  // Queued ahead of the click, because the message box blocks inside click() until someone answers
  // it. The handler also copies the message into told.
  ClickOnNextModal("OK", &told);
  d.cmdOk->click();
  EXPECT_EQ(told, "Please select a database.");
  // A refused OK must leave the window open, so the same window can be used for the real choice
  // below.
  EXPECT_TRUE(d.isVisible());

  // Picking an Access file must clear the flag of another kind as well as set its own, otherwise
  // two kinds would be true at once.
  G().gIsOracle = true;  // left from an earlier database
  ClickRow(d.vaSpread1, rowSecond);
  d.cmdOk->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(G().gDatabasePath, second);
  EXPECT_TRUE(G().gIsAccess);
  EXPECT_FALSE(G().gIsOracle);
  // An existing database was opened, so no kind may be left that would ask for a new one to be
  // created.
  EXPECT_TRUE(G().gNewDatabaseKind.empty());

  // The configured server database, its stored kind in the settings window's spelling.
  frmSelectDB again(ops_, settings_);
  again.show();
  // The row says "MySql" while a new database uses "MYSQL"; both spellings have to end in
  // gIsMySQL. The Access flag left by the first window must go false.
  ClickRow(again.vaSpread1, RowOf(again.vaSpread1, "qbsync"));
  again.cmdOk->click();
  EXPECT_EQ(G().gDatabasePath, "qbsync");
  EXPECT_FALSE(G().gIsAccess);
  EXPECT_TRUE(G().gIsMySQL);
  // Zero means the one queued answer was used, so the message box really appeared.
  EXPECT_EQ(PendingModalHandlers(), 0);
}

// Cancel and the close box both forget the kind of an earlier creation, but only Cancel sets
// gSelectionCancelled.
TEST_F(frmSelectDBTest, CancelAndTheCloseBox) {
  G().gNewDatabaseKind = "ACCESS";  // an earlier creation
  {
    frmSelectDB d(ops_, settings_);
    d.show();
    d.cmdCancel->click();
    EXPECT_TRUE(G().gSelectionCancelled);
    EXPECT_TRUE(G().gNewDatabaseKind.empty());
  }
  // The close box is neither OK nor Cancel.
  frmSelectDB d(ops_, settings_);
  d.show();
  d.close();
  // The first window left this flag true, so false here shows that the second one cleared it
  // rather than inheriting the old answer.
  EXPECT_FALSE(G().gSelectionCancelled);
  EXPECT_TRUE(G().gNewDatabaseKind.empty());
}

// What a person reads: the note is one sentence with single blanks, and the
// list's column titles stand once, in its own header row.
TEST_F(frmSelectDBTest, TheNoteIsOneSentenceAndTheListHasOneRowOfTitles) {
  frmSelectDB dialog(ops_, settings_);
  dialog.SelectCreateNew();
  dialog.show();
  // Lets the pending show and layout events run, so that visibility and the picture reflect the
  // finished window.
  QApplication::processEvents();
  EXPECT_EQ(dialog.Label3->text().toStdString(),
            "NOTE: Use a US format database for all versions of QuickBooks later than 2007.");
  // Two blanks in a row would betray a sentence joined from pieces; -1 means none were found.
  EXPECT_EQ(dialog.Label3->text().indexOf(QStringLiteral("  ")), -1);
  // The titles of the list: its header row, and no label that repeats them.
  ASSERT_TRUE(dialog.vaSpread1->horizontalHeader()->isVisible());
  EXPECT_EQ(dialog.vaSpread1->horizontalHeaderItem(0)->text(), "Name");
  EXPECT_EQ(dialog.vaSpread1->horizontalHeaderItem(1)->text(), "Type");
  for (QLabel* l : dialog.findChildren<QLabel*>()) {
    // Hidden labels are skipped, since only what the user can see would repeat the titles.
    if (!l->isVisible()) continue;
    // A label fails only when it holds both words, so one that mentions just "Name" is still
    // allowed.
    EXPECT_FALSE(l->text().contains(QStringLiteral("Name")) && l->text().contains(QStringLiteral("Type")))
        << l->objectName().toStdString() << ": " << l->text().toStdString();
  }
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString(ScreenshotPath("select-database.png"))));
}

}  // namespace
}  // namespace dunmere_rt::testing
