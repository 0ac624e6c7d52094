// The table details window on a real sync database made by the operations.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "dunmere_rt/common/forms/frmMoreInfo.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"

namespace dunmere_rt::testing {
namespace {

struct Details {
  bool came = false;
  std::string title, time, qbFile, records, database, kind;
};

class frmMoreInfoTest : public OperationsTest {
 protected:
  Details Show(const std::string& table, const std::string& lastModified = "Never") {
    Details s;
    OnNextModal([&](QWidget* w) {
      auto* info = qobject_cast<frmMoreInfo*>(w);
      ASSERT_NE(info, nullptr);
      s = {true,
           w->windowTitle().toStdString(),
           info->lbltime->text().toStdString(),
           info->txtqb->text().toStdString(),
           info->lblrecs->text().toStdString(),
           info->lblDB->text().toStdString(),
           info->lbldbtype->text().toStdString()};
      EXPECT_EQ(info->lbltableName->text().toStdString(), table);
      EXPECT_TRUE(ClickButton(w, "Ok"));
    });
    frmMoreInfo::ShowInfo(nullptr, table, lastModified, "ACCESS");
    if (!s.came) ResetModalHandlers();
    return s;
  }
  void Insert(const std::string& quotedTable, int rows) {
    auto c = Db();
    for (int i = 0; i < rows; ++i)
      c->Execute("INSERT INTO " + quotedTable + " (TxnID) VALUES (?)", {platform::Variant(platform::IntToText(i))});
  }
};

TEST_F(frmMoreInfoTest, CountsTheRecordsAndShowsTheHistoryRow) {
  CreateDatabase();
  constexpr const char* kNoCount = "Could not retrieve information";

  // An empty table counts 0; without a history row the grid's own text stays.
  Details account = Show("Account", "Never");
  ASSERT_TRUE(account.came);
  EXPECT_EQ(account.title, "More Information on Account table");
  EXPECT_EQ(account.records, "0");
  EXPECT_EQ(account.time, "Never");
  EXPECT_EQ(account.qbFile, "Not found.");
  EXPECT_EQ(account.database, db_);
  EXPECT_EQ(account.kind, "(Database Type: Microsoft Access)");

  // The bill-payment row sums its two tables; an empty pair has nothing to show.
  EXPECT_EQ(Show("Billpayment").records, kNoCount);
  Insert("billpaymentcheck", 2);
  Insert("billpaymentcreditcard", 3);
  Details bills = Show("Billpayment");
  EXPECT_EQ(bills.title, "More Information on Billpayment table");
  EXPECT_EQ(bills.records, "5");

  // "check" is a word of SQL: counted through the quoting, its history found by the plain name.
  Insert("[check]", 4);
  Db()->Execute("INSERT INTO history (TableName, ModifiedDate, QBWFile) VALUES (?, ?, ?)",
                {platform::Variant("check"), platform::Variant(platform::OleDate::FromParts(2024, 3, 5, 14, 30, 0)),
                 platform::Variant("/data/co.qbw")});
  Details check = Show("Check", "Never");
  EXPECT_EQ(check.records, "4");
  EXPECT_EQ(check.qbFile, "/data/co.qbw");
  EXPECT_NE(check.time, "Never");
  EXPECT_NE(check.time.find("2024"), std::string::npos) << check.time;

  // Without the program's open connection the window opens one of its own.
  G().gConnection.reset();
  EXPECT_EQ(Show("Check").records, "4");

  // A server database whose kind is not set reads as SQL.
  G().gIsAccess = false;
  EXPECT_EQ(Show("Check").kind, "(Database Type: SQL)");
  modRegistry::SetRegValue(platform::Variant(std::string("MYSQL")), modRegistry::kRegSz, modRegistry::kSettingsKey,
                           "Database");
  EXPECT_EQ(Show("Check").kind, "(Database Type: MYSQL)");
}

TEST_F(frmMoreInfoTest, NoDatabaseOrAnUnreadableOneTellsTheUser) {
  // Nothing set up: told, and the window says it cannot count.
  G().gConnection.reset();
  G().gDatabasePath.clear();
  Details none = Show("Customer");
  ASSERT_TRUE(none.came);
  EXPECT_EQ(none.records, "Could not retrieve information");
  ASSERT_FALSE(ui_->boxes.shown.empty());
  EXPECT_EQ(ui_->boxes.shown.back().text, "Unexpected error. Database Not set.");

  // A database whose history cannot be read: the error, and no window.
  CreateDatabase();
  Db()->Execute("DROP TABLE history");
  std::string text;
  ClickOnNextModal("OK", &text);
  frmMoreInfo::ShowInfo(nullptr, "Customer", "Never", "ACCESS");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(PendingModalHandlers(), 0);

  // An empty name shows nothing at all.
  frmMoreInfo::ShowInfo(nullptr, "", "Never", "ACCESS");
}

}  // namespace
}  // namespace dunmere_rt::testing
