// Access-kind databases (SQLite files): the template walk with its lengths,
// key, custom-field columns and indexes, and creation by copying the template
// databases built from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "PavimoDB60/AccessSchema.h"
#include "PavimoDB60/MadeColumns.h"
#include "PavimoDB60/ModResconvert.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/tests/ColumnWidths.h"
#include "PavimoDB60/tests/TestSupport.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/ado/Ado.h"
#include "platform/shell/Folders.h"
#include "platform/testing/Golden.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::TemplateEdition;
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::ResourceBytes;
using QbxmlTemplates::DeriveAccessTables;
namespace {

namespace ado = platform::ado;
namespace fs = std::filesystem;
using testing::ErrorOf;

std::string Path(const std::string& name) { return (platform::testing::TestDir() / name).string(); }

std::shared_ptr<ado::Connection> Open(const std::string& path) {
  auto c = ado::Connection::Create();
  c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  return c;
}

std::set<std::string> Tables(ado::Connection& c) {
  auto names = c.TableNames();
  return {names.begin(), names.end()};
}

// Column name -> declared type, in table order.
std::vector<std::pair<std::string, std::string>> Columns(ado::Connection& c, const std::string& table) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& col : c.Columns(table)) out.emplace_back(col.name, col.declaredType);
  return out;
}

std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& cols) {
  std::vector<std::string> out;
  for (const auto& c : cols) out.push_back(c.first);
  return out;
}

// The column each index of the file is on, by table.
// The indexed columns of each table, and the statements that made them.
std::map<std::string, std::map<std::string, std::string>> IndexedColumns(ado::Connection& c) {
  auto rs = ado::Recordset::Create();
  rs->Open("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", c.shared_from_this());
  std::map<std::string, std::map<std::string, std::string>> out;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string sql = rs->Fields().Item(1L).Value().ToString();
    auto open = sql.find("([");
    out[rs->Fields().Item(0L).Value().ToString()][sql.substr(open + 2, sql.find("])") - open - 2)] = sql;
  }
  return out;
}

struct Edition {
  const char* name;
  TemplateEdition edition;
  QBDBVersion version;
};

// The tables a new file of the edition holds: each one its template derives,
// and the database's own.
std::set<std::string> TemplateTables(TemplateEdition edition) {
  std::set<std::string> out = {"History", "entity", "items", "terms", "error_table", "userconfig"};
  for (const auto& t : DeriveAccessTables(QbxmlTemplate::Get(edition))) out.insert(t.name);
  return out;
}

class AccessWalk : public ::testing::TestWithParam<Edition> {};

TEST_P(AccessWalk, GivesEveryTableOfTheTemplate) {
  const auto& e = GetParam();
  auto db = PvDatabase::Create();
  db->SetDBVersion(e.version);
  auto path = Path("sync.mdb");
  ASSERT_EQ(db->CreateDataBase(path), 0);
  auto c = Open(path);
  auto tables = Tables(*c);
  EXPECT_EQ(tables, TemplateTables(e.edition));

  // Every group-line table has its line ID exactly once (the Canadian group
  // records lack it and get it added); every detail table its keys.
  for (const auto& t : tables) {
    auto names = Names(Columns(*c, t));
    auto count = [&](const char* n) { return std::count(names.begin(), names.end(), n); };
    if (t.ends_with("LineGroupDetail")) {
      EXPECT_EQ(count("TxnLineID"), 1) << t;
    }
    if (t.ends_with("Detail")) {
      EXPECT_EQ(count("IDKEY") + count("GroupIDKEY"), 2) << t;
    }
  }
}

// What the writer is told creation makes (MadeColumns) is every column of
// every table a new file of the edition holds, in its order, and no table
// more.
TEST_P(AccessWalk, MadeColumnsAreEveryColumnOfTheFile) {
  const auto& e = GetParam();
  auto db = PvDatabase::Create();
  db->SetDBVersion(e.version);
  auto path = Path("made.mdb");
  ASSERT_EQ(db->CreateDataBase(path), 0);
  auto c = Open(path);
  auto made = MadeColumns(Access2000, e.edition);
  std::size_t tables = 0;
  for (const auto& t : Tables(*c)) {
    ++tables;
    EXPECT_EQ(made[platform::ToLower(t)], Names(Columns(*c, t))) << t;
  }
  EXPECT_EQ(made.size(), tables);
}

INSTANTIATE_TEST_SUITE_P(Editions, AccessWalk,
                         ::testing::Values(Edition{"US", TemplateEdition::US, USVersion},
                                           Edition{"Canada", TemplateEdition::Canada, CanadianVersion}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AccessWalk, ColumnsTypesLengthsAndExtras) {
  auto db = PvDatabase::Create();
  auto path = Path("us.mdb");
  ASSERT_EQ(db->CreateDataBase(path), 0);
  auto c = Open(path);

  std::vector<std::pair<std::string, std::string>> currency = {
      {"ListID", "VARCHAR(255)"}, {"TimeCreated", "DATETIME"}, {"TimeModified", "DATETIME"},
      {"EditSequence", "VARCHAR(17)"}, {"Name", "VARCHAR(65)"}, {"IsActive", "BIT"},
      {"CurrencyCode", "VARCHAR(4)"}, {"ThousandSeparator", "VARCHAR(255)"},
      {"ThousandSeparatorGrouping", "VARCHAR(255)"}, {"DecimalPlaces", "VARCHAR(255)"},
      {"DecimalSeparator", "VARCHAR(255)"}, {"IsUserDefinedCurrency", "BIT"}, {"ExchangeRate", "VARCHAR(255)"},
      {"AsOfDate", "DATETIME"}};
  for (int k = 1; k <= 8; ++k) currency.push_back({"CustomField" + platform::IntToText(k), "VARCHAR(255)"});
  EXPECT_EQ(Columns(*c, "Currency"), currency);

  auto cols = [&](const char* t) {
    std::map<std::string, std::string> m;
    for (auto& [n, ty] : Columns(*c, t)) m[n] = ty;
    return m;
  };
  auto invoice = cols("Invoice");
  // Longer than an Access text holds in some edition (500 online): a memo.
  EXPECT_EQ(invoice["BillAddress_Addr1"], "LONGTEXT");
  EXPECT_EQ(invoice["Memo"], "LONGTEXT");
  EXPECT_EQ(invoice["BillAddress_City"], "VARCHAR(255)");
  EXPECT_EQ(invoice["CustomerRef_ListID"], "VARCHAR(255)");
  EXPECT_EQ(invoice["TxnDate"], "DATETIME");
  EXPECT_EQ(invoice["Subtotal"], "CURRENCY");
  EXPECT_FALSE(invoice.count("Status")) << "no Status column on the Access kind";
  EXPECT_FALSE(invoice.count("InvoiceLineRet"));
  EXPECT_EQ(cols("Customer")["CreditCardAddress"], "VARCHAR(42)") << "not an address aggregate";

  struct Extra {
    const char* table;
    std::vector<std::string> present, absent;
  } extras[] = {
      {"InvoiceLineDetail", {"IDKEY", "GroupIDKEY", "CustomField7"}, {"CustomField8"}},
      {"InvoiceLineGroupDetail", {"IDKEY", "GroupIDKEY", "TxnLineID", "CustomField8"}, {}},
      {"DataExtDetail", {"IDKEY", "GroupIDKEY", "OwnerType", "CustomField8"}, {}},
      {"JournalEntry", {"Name", "TxnType", "CustomField8"}, {"IDKEY"}},
      {"Vendor", {"CustomField7"}, {"CustomField8"}},
      {"ItemInventory", {"CustomField5"}, {"CustomField6"}},
      {"ItemInventoryAssembly", {"CustomField8"}, {}},
      {"error_table", {"Error_Desc", "TIME_DATE", "CustomField8"}, {"IDKEY"}},
      {"History", {"TableName", "ModifiedDate", "QBWFile", "CustomField8"}, {}},
  };
  for (const auto& x : extras) {
    auto m = cols(x.table);
    for (const auto& p : x.present) EXPECT_TRUE(m.count(p)) << x.table << "." << p;
    for (const auto& a : x.absent) EXPECT_FALSE(m.count(a)) << x.table << "." << a;
  }
  EXPECT_EQ(cols("History")["ModifiedDate"], "DATETIME");
  // Every item table of the catalogue has five custom-field columns but the
  // assemblies and fixed assets, which have the eight of the other tables.
  std::set<std::string> items;
  for (const auto& r : Pavimo60::RecordTypes()) {
    if (r.collection != Pavimo60::CollectionSlot::Items || r.memberType == 0) continue;
    const std::string key(r.Key());
    auto m = cols(key.c_str());
    ASSERT_FALSE(m.empty()) << key;
    const bool eight = key == "ItemInventoryAssembly" || key == "ItemFixedAsset";
    EXPECT_TRUE(m.count("CustomField5")) << key;
    EXPECT_EQ(m.count("CustomField6"), eight ? 1u : 0u) << key;
    EXPECT_EQ(m.count("CustomField8"), eight ? 1u : 0u) << key;
    items.insert(key);
  }
  // The walk reached both kinds of item table.
  for (const char* key : {"ItemService", "ItemInventoryAssembly", "ItemFixedAsset"}) EXPECT_TRUE(items.count(key)) << key;

  // The key of each table, the first of ListID, TxnID and IDKEY it has.
  auto idx = IndexedColumns(*c);
  auto key = [&](const char* table) {
    std::string out;
    for (const char* k : {"ListID", "TxnID", "IDKEY"})
      if (idx[table].count(k)) out += (out.empty() ? "" : ",") + std::string(k);
    return out;
  };
  EXPECT_EQ(key("Invoice"), "TxnID");
  EXPECT_EQ(key("Customer"), "ListID");
  EXPECT_EQ(key("InvoiceLineDetail"), "IDKEY");
  EXPECT_EQ(key("AppliedToTxnDetail"), "TxnID") << "its own TxnID comes before the IDKEY added last";
  EXPECT_EQ(key("terms"), "ListID");
  for (const char* none : {"History", "error_table", "userconfig"}) EXPECT_FALSE(idx.count(none)) << none;
  // Every reference's ListID is indexed, without the rows that name nothing.
  for (auto [table, column] : {std::pair{"Invoice", "CustomerRef_ListID"}, {"InvoiceLineDetail", "ItemRef_ListID"},
                               {"Customer", "ParentRef_ListID"}, {"SalesOrPurchaseDetail", "AccountRef_ListID"}}) {
    ASSERT_TRUE(idx[table].count(column)) << table << "." << column;
    EXPECT_NE(idx[table][column].find("WHERE [" + std::string(column) + "] IS NOT NULL"), std::string::npos)
        << idx[table][column];
  }
}

TEST(AccessWalk, ExistingFileNeedsOverwrite) {
  auto path = Path("keep.mdb");
  { std::ofstream(path) << "precious"; }
  auto db = PvDatabase::Create();
  EXPECT_EQ(db->CreateDataBase(path), 1);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious");
  EXPECT_EQ(db->CreateDataBase(path, true), 0);
  EXPECT_TRUE(Open(path)->TableExists("Invoice"));
  // Without a path the object's own path is used; with none the engine refuses.
  EXPECT_EQ(db->CreateDataBase(), 1);
  auto e = ErrorOf([&] { PvDatabase::Create()->CreateDataBase(); });
  EXPECT_NE(e.Number, 0);
  EXPECT_EQ(e.Source, "PavimoDB");
}

// The whole layout of a file as text: every table with its columns in order
// and declared types, then every index. Two files with the same text hold
// the same schema, however their tables were built.
std::string SchemaText(ado::Connection& c) {
  std::string out;
  auto names = c.TableNames();
  std::sort(names.begin(), names.end());
  for (const auto& t : names) {
    out += t + "\n";
    for (const auto& [name, type] : Columns(c, t)) out += "  " + name + " " + type + "\n";
  }
  auto rs = ado::Recordset::Create();
  rs->Open("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name",
           c.shared_from_this());
  for (; !rs->Eof(); rs->MoveNext()) out += rs->Fields().Item(0L).Value().ToString() + "\n";
  return out;
}

// The layout of each edition's file is pinned by a golden file: how the
// tables are built (one statement each, columns added afterwards, ...) may
// change, the tables, columns, types, lengths and indexes may not.
TEST_P(AccessWalk, LayoutMatchesTheGoldenFile) {
  const auto& e = GetParam();
  auto db = PvDatabase::Create();
  db->SetDBVersion(e.version);
  auto path = Path("layout.mdb");
  ASSERT_EQ(db->CreateDataBase(path), 0);
  auto c = Open(path);
  std::string text = SchemaText(*c);
  fs::path golden = fs::path(PAVIMODB60_GOLDEN_DIR) / ("access-" + platform::ToLower(e.name) + ".schema");
  EXPECT_EQ(text, platform::testing::GoldenText(golden, text)) << golden;
}

class AccessCopy : public testing::FixedClockTest {};

TEST_F(AccessCopy, WritesTheTemplateDatabaseOfTheEdition) {
  auto db = PvDatabase::Create();
  db->Connect("test", "");
  auto us = Path("us.mdb");
  ASSERT_EQ(db->CreateDataBase2(us, "", Access2000), 0);
  EXPECT_EQ(db->DatabaseLocation(), us);
  auto tmp = platform::shell::NativePath(platform::shell::JoinPath(platform::shell::CommonAppDataFolder(),
                                                                   kTemplateDatabaseFileName));
  auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(us), std::string(ResourceBytes(103)));
  // The template written out on the way is not left behind.
  EXPECT_FALSE(fs::exists(tmp));
  auto c = Open(us);
  EXPECT_EQ(Tables(*c), TemplateTables(TemplateEdition::US));
  c->Close();

  // The smaller Canadian template replaces the US one entirely; an .accdb
  // name takes the same file.
  db->SetDBVersion(CanadianVersion);
  auto ca = Path("ca.accdb");
  ASSERT_EQ(db->CreateDataBase2(ca, "", Access2000), 0);
  EXPECT_EQ(bytes(ca), std::string(ResourceBytes(104)));
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_LT(ResourceBytes(104).size(), ResourceBytes(103).size());
  auto cc = Open(ca);
  EXPECT_EQ(Tables(*cc), TemplateTables(TemplateEdition::Canada));
  EXPECT_TRUE(cc->TableExists("TaxCode"));
  EXPECT_FALSE(cc->TableExists("SalesTaxCode"));
  cc->Close();

  // An existing file is kept unless the caller overwrites it.
  auto before = fs::last_write_time(us);
  EXPECT_EQ(db->CreateDataBase2(us, "", Access2000), 1);
  EXPECT_EQ(fs::last_write_time(us), before);
  EXPECT_EQ(db->CreateDataBase2(us, "", Access2000, true), 0);
  EXPECT_EQ(bytes(us), std::string(ResourceBytes(104)));
  EXPECT_EQ(ErrorOf([&] { db->CreateDataBase2("", "", Access2000); }).Number, err::kNoDatabaseName);
}

}  // namespace
}  // namespace PavimoDB60

namespace PavimoDB60 {
namespace {

// A new Access-kind file holds every text QuickBooks sends whole: each text
// column at least the element's longest text (a memo beyond 255), the index
// tables' full names and the history's company-file path.
TEST(AccessWalk, EveryColumnHoldsTheLongestTextQuickBooksSends) {
  const std::string path = Path("widths.mdb");
  auto db = PvDatabase::Create();
  ASSERT_EQ(db->CreateDataBase(path), 0);
  auto c = Open(path);
  auto lookup = testing::LiveColumns(*c);
  auto needs = testing::WidthNeeds(QbxmlTemplates::TemplateEdition::US, Access2000, nullptr);
  std::size_t found = 0;
  for (const auto& n : needs) found += lookup(n.table, n.column).has_value();
  EXPECT_GT(found, needs.size() * 9 / 10);
  for (const auto& narrow : testing::NarrowColumns(needs, lookup)) ADD_FAILURE() << narrow;
}

}  // namespace
}  // namespace PavimoDB60
