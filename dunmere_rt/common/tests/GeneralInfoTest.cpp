/*
 * Tests the general helpers, the folder lookup and the scheduled-database list against real
 * database files, registry values and folders, with a headless window that records what is shown
 * and plays back prepared answers. The table catalogue goes into the globals first, databases
 * holding a chosen number of its tables are created next, and the check under test fills the
 * global list of tables it found. The globals outlive a single test, so tests that show messages
 * install their own window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/CSystemFolders.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/settings/ScheduledDatabases.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt;
namespace fs = std::filesystem;

namespace {

// The catalogue of the database library, or, in a build without it, names
// of the same kind, so the check runs either way.
void LoadCatalogue() {
  try {
    modDB::LoadTableCatalog();
  } catch (const platform::ComponentError&) {
    G().gTableNames.clear();
    // 24 plain names and the two bill-payment ones make 26, which passes the demand for 20 below
    // and leaves enough for a database of 17.
    for (int i = 1; i <= 24; ++i) G().gTableNames.push_back("table" + platform::IntToText(i));
    G().gTableNames.push_back("BillPaymentCheck");
    G().gTableNames.push_back("BillPaymentCreditCard");
  }
}

// A sync database holding the first `count` catalogue tables and the extra ones given.
std::string MakeSyncDatabase(const std::string& file, std::size_t count, std::vector<std::string> extra = {}) {
  std::string path = (platform::testing::TestDir() / file).string();
  auto db = platform::dao::CreateDatabase(path);
  // Catalogue tables other than the bill-payment ones, which the check maps.
  std::size_t added = 0;
  // Only names really taken are counted, so skipping the bill-payment ones costs nothing: a count
  // of 17 still gives 17 catalogue tables, as long as the catalogue has that many.
  for (auto& n : G().gTableNames)
    if (added < count && !platform::IStartsWith(n, "billpayment")) extra.push_back(n), ++added;
  for (auto& t : extra) db->Execute("CREATE TABLE [" + t + "] (ListID VARCHAR(36))");
  return path;
}

// An in-memory grid for ConfirmTableSelection. Rows are numbered from 1, so row 1 is rows[0]; a
// row 0 would wrap to a huge index.
class Grid : public TickGrid {
 public:
  std::vector<std::pair<std::string, bool>> rows;
  int RowCount() const override { return int(rows.size()); }
  std::string TableName(int r) const override { return rows[std::size_t(r - 1)].first; }
  bool Ticked(int r) const override { return rows[std::size_t(r - 1)].second; }
  void SelectAll() override {
    for (auto& r : rows) r.second = true;
  }
};

}  // namespace

TEST(GeneralInfo, FindCatalogTablesInDBOnRealSyncDatabases) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  LoadCatalogue();
  ASSERT_GE(G().gTableNames.size(), 20u);

  // The line lies at 17 catalogue tables. The extra table "notes" is no catalogue name: with 16 of
  // them the file holds 17 tables and still has too few.
  struct Case {
    std::size_t catalogue;
    bool tooFew;
  } cases[] = {{16, true}, {17, false}, {0, true}};
  for (auto& c : cases) {
    auto path = MakeSyncDatabase("n" + platform::IntToText(c.catalogue) + ".mdb", c.catalogue, {"notes"});
    auto conn = platform::ado::Connection::Create();
    conn->SetConnectionString(modGeneralInfo::GetAccessConnectString(path));
    EXPECT_EQ(modGeneralInfo::FindCatalogTablesInDB(conn), c.tooFew) << c.catalogue;
    // The sizes go 16, 17, 0, so this also shows that a check starts the list afresh instead of
    // adding to the last one.
    EXPECT_EQ(G().gDatabaseTables.size(), c.catalogue);
    EXPECT_EQ(conn->State(), platform::ado::adStateOpen);  // left open for the caller
    // The grid's rule agrees with the check.
    EXPECT_EQ(modGeneralInfo::IsRecognisedTableCount(G().gDatabaseTables.size()), !c.tooFew);
  }

  // The bill-payment names: the check is listed as "BillPayment", the card one never.
  auto path = MakeSyncDatabase("bp.mdb", 2, {"billpaymentcheck", "BillPaymentCreditCard"});
  auto conn = platform::ado::Connection::Create();
  conn->SetConnectionString(modGeneralInfo::GetAccessConnectString(path));
  EXPECT_TRUE(modGeneralInfo::FindCatalogTablesInDB(conn));
  // Two catalogue tables and the mapped check make 3; the card table is in the file but not in the
  // list. The lower-case spelling shows that the match ignores case.
  EXPECT_EQ(G().gDatabaseTables.size(), 3u);
  EXPECT_NE(std::find(G().gDatabaseTables.begin(), G().gDatabaseTables.end(), "BillPayment"),
            G().gDatabaseTables.end());

  // A file that is not there: the error is shown and the answer is "too few".
  auto missing = platform::ado::Connection::Create();
  missing->SetConnectionString(modGeneralInfo::GetAccessConnectString("/nowhere/x.mdb"));
  EXPECT_TRUE(modGeneralInfo::FindCatalogTablesInDB(missing));
  EXPECT_FALSE(ui->shown.empty());
}

TEST(GeneralInfo, RecentlyUsedListAndSmallServices) {
  // The name goes in as the base and comes back as the registry value used: "Access" for the first
  // path, then "Access2" and "Access3". A path already listed, here in another case, stores
  // nothing and empties the name.
  std::string name = "Access";
  modGeneralInfo::AddToMRUList("/data/One.mdb", name);
  EXPECT_EQ(name, "Access");
  name = "Access";
  modGeneralInfo::AddToMRUList("/DATA/ONE.MDB", name);
  EXPECT_EQ(name, "");
  for (auto* db : {"/data/two.mdb", "/data/three.mdb"}) {
    name = "Access";
    modGeneralInfo::AddToMRUList(db, name);
  }
  EXPECT_EQ(name, "Access3");
  std::vector<platform::registry::NamedValue> v;
  platform::registry::EnumValues(platform::registry::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT\\MRUDB", v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].name, "Access2");

  EXPECT_TRUE(modGeneralInfo::IsShowInSysTray());
  modRegistry::SetRegValue(platform::Variant("True"), 1, modRegistry::kSettingsKey, "ShowInSysTray");
  EXPECT_FALSE(modGeneralInfo::IsShowInSysTray());
  // Asking is what ends the first run: the first call answers true and the second no longer does.
  EXPECT_TRUE(modGeneralInfo::IsFirstRun());
  EXPECT_FALSE(modGeneralInfo::IsFirstRun());

  EXPECT_EQ(modGeneralInfo::GetAccessConnectString("c:\\x\\a.mdb"),
            "Driver={Microsoft Access Driver (*.mdb)};Dbq=c:\\x\\a.mdb;Uid=admin;Pwd=;");
  EXPECT_EQ(modGeneralInfo::GetAccessConnectString("/x/a.accdb"),
            "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/x/a.accdb;Persist Security Info=False;");

  // A path that ends in a separator is all folder, with an empty file name. Both kinds of slash
  // count, and the folder keeps its last one.
  modGeneralInfo::SplitFilePath("C:\\Data\\");
  EXPECT_EQ(G().gFileName, "");
  EXPECT_EQ(G().gFolderPath, "C:\\Data\\");
  modGeneralInfo::SplitFilePath("/srv/data/sync.mdb");
  EXPECT_EQ(G().gFileName, "sync.mdb");
  EXPECT_EQ(G().gFolderPath, "/srv/data/");

  std::string deep = (platform::testing::TestDir() / "a/b/c").string();
  // Missing parents are made on the way, and a folder that is already there counts as success; a
  // blank path is refused.
  EXPECT_TRUE(modGeneralInfo::CreateFolderPath(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(modGeneralInfo::CreateFolderPath(deep));
  EXPECT_FALSE(modGeneralInfo::CreateFolderPath("  "));

  CSystemFolders f;
  EXPECT_EQ(f.Path(26, true, false), platform::shell::UserAppDataFolder());
  EXPECT_EQ(f.Path(50), "");
  EXPECT_FALSE(f.Exists(17));
  EXPECT_EQ(f.Description(26), "\\Application Data (current user)");
  EXPECT_EQ(f.Description(15), "{unknown constant}");
  EXPECT_EQ(f.Description(41), "x86 system directory on RISC");
  EXPECT_EQ(f.TmpDir().back(), '/');
}

TEST(GeneralInfo, ConfirmTableSelection) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  Grid g;
  g.rows = {{"Customer", false}, {"Items", true}};
  EXPECT_TRUE(modGeneralInfo::ConfirmTableSelection(g, "Populate"));
  EXPECT_TRUE(G().gItemsSelected);
  EXPECT_TRUE(ui->shown.empty());

  // Cleared so that the check below tells what this call did, not what the first one left.
  G().gItemsSelected = false;
  g.rows = {{"Customer", false}, {"Items", false}};
  ui->answers = {MsgResult::Yes};
  EXPECT_TRUE(modGeneralInfo::ConfirmTableSelection(g, "Refresh"));
  EXPECT_EQ(ui->shown.back().text, "You have not selected any table to Refresh. Do you want to Refresh all the tables?");
  EXPECT_TRUE(g.rows[0].second && g.rows[1].second);
  EXPECT_FALSE(G().gItemsSelected);
  g.rows = {{"Customer", false}};
  EXPECT_FALSE(modGeneralInfo::ConfirmTableSelection(g, "Refresh"));  // no answer given: No
}

TEST(ScheduledDatabases, ListRules) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  ScheduledDatabaseList l;
  l.Append("c:\\data\\SYNC.MDB", false);
  // One chosen file serves one dialog, so the second call further down finds none and acts as
  // cancelled.
  ui->chosenFiles = {"C:\\Data\\Sync.mdb"};
  l.AddDatabaseFromDialog();
  EXPECT_EQ(ui->shown.back().text, "The database file C:\\DATA\\SYNC.MDB already exist in the list.");
  EXPECT_EQ(l.RowCount(), 1);
  l.AddDatabaseFromDialog();  // cancelled: silent
  EXPECT_EQ(ui->shown.size(), 1u);

  // A valid sync database is added in upper case, ticked alone.
  LoadCatalogue();
  std::string path = MakeSyncDatabase("good.mdb", 17);
  l.Rows()[0].ticked = true;
  // Checking a candidate file fills this same global list, so the add has to put the program's own
  // list back; "kept" shows that it does.
  G().gDatabaseTables = {"kept"};
  ui->chosenFiles = {path};
  l.AddDatabaseFromDialog();
  ASSERT_EQ(l.RowCount(), 2);
  EXPECT_EQ(l.Rows()[1].path, platform::ToUpper(path));
  EXPECT_TRUE(l.Rows()[1].ticked);
  EXPECT_FALSE(l.Rows()[0].ticked);
  EXPECT_EQ(G().gDatabaseTables, std::vector<std::string>{"kept"});
  // One that lacks the catalogue tables is refused.
  ui->chosenFiles = {MakeSyncDatabase("poor.mdb", 3)};
  l.AddDatabaseFromDialog();
  EXPECT_EQ(l.RowCount(), 2);
  EXPECT_NE(ui->shown.back().text.find("Cannot add this database to the list."), std::string::npos);

  // Clicking the ticked row leaves none; removing the second of three toggles the one moved up.
  l.ClickRow(2);
  EXPECT_FALSE(l.Rows()[0].ticked || l.Rows()[1].ticked);
  std::string third = "/c.mdb";
  l.EditDatabaseList(third, "ADD");
  l.activeRow = 2;
  ui->answers = {MsgResult::Yes};
  std::string none;
  // REMOVE goes by activeRow, counted from 1, and not by the text passed. Row 2 is the database
  // added from the dialog; once it is gone "/c.mdb" moves up from row 3 into its place.
  l.EditDatabaseList(none, "REMOVE");
  ASSERT_EQ(l.RowCount(), 2);
  EXPECT_EQ(l.Rows()[1].path, "/c.mdb");
  EXPECT_FALSE(l.Rows()[1].ticked);  // it was ticked; the click rule toggled it
  EXPECT_FALSE(l.Rows()[0].ticked);
  // Removing the last row leaves no tick without a path.
  l.activeRow = 2;
  ui->answers = {MsgResult::Yes};
  l.EditDatabaseList(none, "REMOVE");
  EXPECT_EQ(l.RowCount(), 1);
  EXPECT_FALSE(l.Rows()[0].ticked);
}
