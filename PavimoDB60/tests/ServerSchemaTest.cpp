// The statements that build a server database: the table lists of each
// template, the dialect rules (names, types, Oracle's limits), and the exact
// text of a few tables on SQL Server and Oracle against golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/ServerSchema.h"
#include "PavimoDB60/tests/ColumnWidths.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/runtime/Text.h"
#include "platform/testing/Golden.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::TemplateEdition;
using QbxmlTemplates::QbxmlTemplate;
namespace {

using Role = SchemaStatement::Role;

std::vector<SchemaStatement> Statements(TemplateEdition edition, DatabaseType kind) {
  auto cat = ThreadCatalogue();
  auto s = ServerSchemaStatements(QbxmlTemplate::Get(edition), kind, [&](std::string_view base) {
    for (const auto& row : *cat)
      if (platform::IEquals(row->TableName(), base)) return true;
    return false;
  });
  for (auto& st : SystemTableStatements(kind)) s.push_back(st);
  return s;
}

std::vector<std::string> TablesOf(const std::vector<SchemaStatement>& s, std::initializer_list<Role> roles) {
  std::vector<std::string> out;
  for (const auto& st : s)
    for (auto r : roles)
      if (st.role == r) out.push_back(st.table);
  return out;
}

// The template's own derivation of server tables, in its order, by kind.
std::vector<std::string> Derived(TemplateEdition edition, std::initializer_list<QbxmlTemplates::DerivedTable::Kind> kinds) {
  auto cat = ThreadCatalogue();
  auto tables = QbxmlTemplates::DeriveServerTables(QbxmlTemplate::Get(edition), [&](std::string_view base) {
    for (const auto& row : *cat)
      if (platform::IEquals(row->TableName(), base)) return true;
    return false;
  });
  std::vector<std::string> out;
  for (const auto& t : tables)
    for (auto k : kinds)
      if (t.kind == k) out.push_back(t.name);
  return out;
}

TEST(ServerSchema, TablesOfEachTemplate) {
  auto us = Statements(TemplateEdition::US, SQLServer);
  // The tables made are those the template derives for the catalogue's rows.
  EXPECT_EQ(TablesOf(us, {Role::MainTable}), Derived(TemplateEdition::US, {QbxmlTemplates::DerivedTable::Kind::Main}));
  // (in another order: nested detail tables are made before the one that holds them)
  auto asSet = [](const std::vector<std::string>& v) { return std::set<std::string>(v.begin(), v.end()); };
  EXPECT_EQ(asSet(TablesOf(us, {Role::DetailTable, Role::SubDetailTable})),
            asSet(Derived(TemplateEdition::US,
                          {QbxmlTemplates::DerivedTable::Kind::Detail, QbxmlTemplates::DerivedTable::Kind::SubDetail})));
  EXPECT_EQ(TablesOf(us, {Role::HistoryTable, Role::SystemTable}),
            (std::vector<std::string>{"history", "entity", "items", "terms", "error_table", "userconfig"}));
  // The name-index tables (each indexed, below) are the catalogue's index tables.
  std::set<std::string> indexTables, catalogued;
  for (const auto& st : us)
    if (st.role == Role::SystemTable && st.sql.find("(ListID Varchar(200) NULL, FullName") != std::string::npos)
      indexTables.insert(st.table);
  for (const auto& r : Pavimo60::RecordTypes())
    if (r.Has(Pavimo60::kIndexTable)) catalogued.insert(platform::ToLower(r.tableName));
  EXPECT_EQ(indexTables, catalogued);
  auto ca = Statements(TemplateEdition::Canada, SQLServer);
  auto caMain = TablesOf(ca, {Role::MainTable});
  EXPECT_EQ(caMain, Derived(TemplateEdition::Canada, {QbxmlTemplates::DerivedTable::Kind::Main}));
  for (const char* t : {"salestaxcode", "itemsalestax", "pricelevel", "transaction", "transferinventory"})
    EXPECT_EQ(std::count(caMain.begin(), caMain.end(), t), 0) << t;
  EXPECT_EQ(TablesOf(ca, {Role::DetailTable}),
            Derived(TemplateEdition::Canada, {QbxmlTemplates::DerivedTable::Kind::Detail}));

  // Detail tables (and the payroll ones first) run before the table that
  // holds them.
  auto pos = [&](const std::vector<SchemaStatement>& s, const std::string& t) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i].IsTable() && s[i].table == t) return i;
    return s.size();
  };
  EXPECT_LT(pos(us, "earningsdetail"), pos(us, "employeepayrollinfodetail"));
  EXPECT_LT(pos(us, "employeepayrollinfodetail"), pos(us, "employee"));
  EXPECT_LT(pos(us, "invoicelinedetail"), pos(us, "invoice"));

  // Every detail table, also the payroll ones, and each index table gets an
  // index on the column the writer deletes and looks up by.
  std::set<std::string> indexed;
  for (const auto& st : us)
    if (st.role == Role::Index) indexed.insert(st.table);
  for (const auto& t : TablesOf(us, {Role::DetailTable, Role::SubDetailTable, Role::SystemTable}))
    if (t != "error_table" && t != "userconfig") {
      EXPECT_TRUE(indexed.count(t)) << t;
    }
}

TEST(ServerSchema, GroupTablesKeepTheirLineIDInBothEditions) {
  for (auto ed : {TemplateEdition::US, TemplateEdition::Canada})
    for (const auto& st : Statements(ed, MySQL))
      if (st.role == Role::DetailTable && st.table.ends_with("linegroupdetail")) {
        EXPECT_NE(st.sql.find("TxnLineID VARCHAR(255)"), std::string::npos) << st.sql;
        EXPECT_EQ(st.sql.find("TxnLineID"), st.sql.rfind("TxnLineID")) << st.sql;
      }
}

// Every identifier of every statement: runs of letters, digits and '_'.
std::vector<std::string> Words(const std::string& sql) {
  std::vector<std::string> out;
  std::string w;
  for (char c : sql + " ") {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      w += c;
    } else {
      if (!w.empty()) out.push_back(w);
      w.clear();
    }
  }
  return out;
}

TEST(ServerSchema, OracleNamesFitItsLimit) {
  for (auto ed : {TemplateEdition::US, TemplateEdition::Canada})
    for (const auto& st : Statements(ed, Oracle))
      for (const auto& w : Words(st.sql)) EXPECT_LE(w.size(), 30u) << w << " in " << st.sql;
}

TEST(ServerSchema, DialectForms) {
  std::map<DatabaseType, std::map<std::string, std::string>> sql;
  for (auto kind : {MySQL, SQLServer, Oracle})
    for (const auto& st : Statements(TemplateEdition::US, kind))
      if (st.IsTable()) sql[kind][st.table] = st.sql;
  EXPECT_TRUE(sql[MySQL]["check"].starts_with("CREATE TABLE `check` ("));
  EXPECT_TRUE(sql[SQLServer]["check"].starts_with("CREATE TABLE [check] ("));
  EXPECT_TRUE(sql[Oracle]["check"].starts_with("CREATE TABLE \"check\" ("));
  EXPECT_TRUE(sql[MySQL]["transaction"].starts_with("CREATE TABLE `transaction` ("));
  EXPECT_NE(sql[MySQL]["class"].find(" IsActive VARCHAR(255)    NULL"), std::string::npos);
  // A text QuickBooks takes longer than 255 characters is a TEXT on MySQL
  // (a wide VARCHAR would crowd the row's 64 KB), a sized VARCHAR on SQL
  // Server and on Oracle up to its 4,000, a CLOB beyond.
  EXPECT_NE(sql[MySQL]["invoice"].find(" Memo TEXT    NULL"), std::string::npos);
  EXPECT_NE(sql[MySQL]["invoice"].find(" BillAddress_Addr1 TEXT      NULL"), std::string::npos);
  EXPECT_NE(sql[SQLServer]["invoice"].find(" [Memo] VARCHAR(4095)    NULL"), std::string::npos);
  EXPECT_NE(sql[Oracle]["invoice"].find(" \"Memo\" CLOB    NULL"), std::string::npos);
  EXPECT_NE(sql[Oracle]["invoice"].find(" BillAddress_Addr1 VARCHAR(500)      NULL"), std::string::npos);
  EXPECT_NE(sql[SQLServer]["customer"].find(" Notes VARCHAR(4095)    NULL"), std::string::npos);
  EXPECT_TRUE(sql[MySQL]["invoice"].starts_with("CREATE TABLE invoice (TxnID VARCHAR(255)      NULL"));
  EXPECT_NE(sql[MySQL]["invoice"].find(",CustomerRef_ListID  VARCHAR(255)"), std::string::npos);
  EXPECT_NE(sql[SQLServer]["invoice"].find(" IsPending [bit]     NULL"), std::string::npos);
  EXPECT_NE(sql[Oracle]["invoice"].find(" IsPending VARCHAR(5)    NULL"), std::string::npos);
  EXPECT_NE(sql[MySQL]["customer"].find(" Notes LONGTEXT    NULL"), std::string::npos);
  EXPECT_NE(sql[MySQL]["invoicelinedetail"].find(" Description TEXT    NULL"), std::string::npos);
  EXPECT_NE(sql[SQLServer]["invoicelinedetail"].find(" [Desc] VARCHAR(4095)    NULL"), std::string::npos);
  EXPECT_NE(sql[MySQL]["error_table"].find("Error_Desc Varchar(255)"), std::string::npos);
  EXPECT_NE(sql[SQLServer]["error_table"].find("Error_Desc Varchar(500)"), std::string::npos);
  // The first field is text whatever its placeholder; custom fields only
  // where the record has them.
  EXPECT_NE(sql[MySQL]["customer"].find("CustomField10 VARCHAR(50)"), std::string::npos);
  EXPECT_EQ(sql[MySQL]["class"].find("CustomField1 "), std::string::npos);
  EXPECT_NE(sql[MySQL]["journalentry"].find(", Status VARCHAR(10) NULL, Name VARCHAR(200) NULL, TxnType VARCHAR(200) NULL)"),
            std::string::npos);
  EXPECT_NE(sql[Oracle]["customer"].find(",PrfrrdPymntMthdRf_FullName  VARCHAR(255)"), std::string::npos);
  EXPECT_EQ(sql[Oracle].count("itmnvntryssmblylndetail"), 1u);
  // Every MySQL table keeps transactions whatever engine the server makes
  // by default; the other kinds name no engine.
  for (const auto& [kind, tables] : sql)
    for (const auto& [table, text] : tables)
      EXPECT_EQ(text.ends_with(") ENGINE=InnoDB"), kind == MySQL) << text;
}

// A table's indexes in one statement, or inside the table's, only on MySQL:
// the others take one index a statement, and get the statements as they are.
TEST(ServerSchema, IndexesGoTogetherOnlyOnMySQL) {
  auto indexesOf = [](const std::vector<SchemaStatement>& s, const std::string& table) {
    std::vector<SchemaStatement> out;
    for (const auto& st : s)
      if (!st.IsTable() && st.table == table) out.push_back(st);
    return out;
  };
  auto mysql = indexesOf(Statements(TemplateEdition::US, MySQL), "check");
  ASSERT_GE(mysql.size(), 2u);
  const std::string all = CombinedIndexStatement(MySQL, mysql);
  EXPECT_TRUE(all.starts_with("ALTER TABLE `check` ADD INDEX checkIdIndex (TxnID), ADD INDEX ")) << all;
  for (const auto& st : mysql) {
    EXPECT_EQ(st.sql, "CREATE INDEX " + st.indexName + " ON `check` (" + st.indexColumns + ")");
    EXPECT_NE(all.find("ADD INDEX " + st.indexName + " (" + st.indexColumns + ")"), std::string::npos);
  }
  EXPECT_EQ(CombinedIndexStatement(MySQL, std::span(mysql).first(1)), "");

  // Or inside the table's own statement, before its last parenthesis.
  SchemaStatement table;
  for (const auto& st : Statements(TemplateEdition::US, MySQL))
    if (st.IsTable() && st.table == "check") table = st;
  const std::string whole = TableWithIndexes(MySQL, table, mysql);
  ASSERT_TRUE(whole.starts_with(table.sql.substr(0, table.sql.rfind(')')))) << whole;
  std::string inside;
  for (const auto& st : mysql) inside += ", INDEX " + st.indexName + " (" + st.indexColumns + ")";
  EXPECT_TRUE(whole.ends_with(inside + ") ENGINE=InnoDB")) << whole;
  EXPECT_EQ(TableWithIndexes(MySQL, table, {}), "");

  for (auto kind : {SQLServer, Oracle}) {
    auto s = Statements(TemplateEdition::US, kind);
    auto indexes = indexesOf(s, "check");
    EXPECT_EQ(CombinedIndexStatement(kind, indexes), "");
    for (const auto& st : s) {
      if (st.IsTable() && st.table == "check") {
        EXPECT_EQ(TableWithIndexes(kind, st, indexes), "");
      }
    }
  }
}

// The statements of a few tables, one a line, with their indexes.
std::string GoldenText(DatabaseType kind) {
  static const std::set<std::string> kTables = {"check", "customer", "invoice", "invoicelinedetail",
                                                "invoicelinegroupdetail", "employeepayrollinfodetail",
                                                "earningsdetail", "journalentry", "dataextdetail",
                                                "iteminventoryassemblylinedetail", "itmnvntryssmblylndetail",
                                                "history", "entity", "items", "terms", "error_table",
                                                "userconfig"};
  std::string out;
  for (const auto& st : Statements(TemplateEdition::US, kind))
    if (kTables.count(st.table)) out += st.sql + "\n";
  return out;
}

class Golden : public ::testing::TestWithParam<std::pair<DatabaseType, const char*>> {};

TEST_P(Golden, MatchesTheReviewedText) {
  auto [kind, file] = GetParam();
  std::string path = std::string(PAVIMODB60_GOLDEN_DIR) + "/" + file;
  std::string text = GoldenText(kind);
  EXPECT_EQ(text, platform::testing::GoldenText(path, text));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Golden,
                         ::testing::Values(std::make_pair(SQLServer, "sqlserver-us.sql"),
                                           std::make_pair(Oracle, "oracle-us.sql")),
                         [](const auto& info) { return std::string(info.param.first == Oracle ? "Oracle" : "SqlServer"); });

}  // namespace
}  // namespace PavimoDB60

namespace PavimoDB60 {
namespace {

bool NamesCatalogueRow(std::string_view base) {
  for (const auto& row : *ThreadCatalogue())
    if (platform::IEquals(row->TableName(), base)) return true;
  return false;
}

// Every column holding a text QuickBooks sends takes the longest text the
// layouts allow it, on the kinds whose servers do not run here (their
// statements), for both editions; the live kinds walk their databases.
TEST(ServerSchema, EveryColumnHoldsTheLongestTextQuickBooksSends) {
  for (auto edition : {TemplateEdition::US, TemplateEdition::Canada})
    for (auto kind : {SQLServer, Oracle, MySQL}) {
      auto statements = Statements(edition, kind);
      auto needs = testing::WidthNeeds(edition, kind, NamesCatalogueRow);
      auto lookup = testing::StatementColumns(statements);
      std::size_t found = 0;
      for (const auto& n : needs) found += lookup(n.table, n.column).has_value();
      // The walk finds the columns it judges (a renamed or missing one would
      // pass unseen).
      EXPECT_GT(found, needs.size() * 9 / 10) << kind;
      for (const auto& narrow : testing::NarrowColumns(needs, lookup))
        ADD_FAILURE() << "kind " << kind << ", edition " << int(edition) << ": " << narrow;
    }
  auto needs = testing::WidthNeeds(TemplateEdition::US, MySQL, NamesCatalogueRow);
  auto has = [&](const char* t, const char* c, int n) {
    return std::any_of(needs.begin(), needs.end(),
                       [&](const auto& w) { return w.table == t && w.column == c && w.chars == n; });
  };
  EXPECT_TRUE(has("customer", "FullName", 209));
  EXPECT_TRUE(has("entity", "FullName", 209));
  EXPECT_TRUE(has("invoice", "Memo", 4095));
  EXPECT_TRUE(has("invoice", "CustomerRef_FullName", 209));
  EXPECT_TRUE(has("history", "QBWFile", 4095));
}

}  // namespace
}  // namespace PavimoDB60
