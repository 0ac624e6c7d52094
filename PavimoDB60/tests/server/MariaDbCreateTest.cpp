// Server creation against a live MariaDB (scripts/test starts one and sets
// KELVARO_TEST_MYSQL); every test skips without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "PavimoDB60/MadeColumns.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/ServerSchema.h"
#include "PavimoDB60/tests/ColumnWidths.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {
namespace {

namespace ado = platform::ado;
using platform::ComponentError;

// Runs the call and hands back a copy of the ComponentError it raised, or one with Number 0 when
// it returned normally. Only ComponentError is caught; an exception of another type passes through
// and fails the test.
ComponentError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ComponentError& e) {
    return e;
  }
  return ComponentError(0, "", "");
}

// Each test works on a database name of its own. SetUp prepares the name and a connected
// PvDatabase but creates nothing on the server, so a test has to call CreateDataBase2 before it
// uses Open, Tables or ColumnsAreAsMade.
class MariaDbCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    // The skip leaves SetUp here, with base_ still empty and db_ null. GoogleTest runs TearDown
    // even so, and the empty base_ is what tells it there is nothing to drop.
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    base_ = s;
    static int n = 0;
    // The process ID keeps parallel runs apart and the counter keeps the tests of one process
    // apart: the second test of process 4711 gets kelvaro_db60_4711_2.
    name_ = "kelvaro_db60_" + platform::IntToText(getpid()) + "_" + platform::IntToText(++n);
    db_ = PvDatabase::Create();
    db_->Connect("test", "");
  }
  void TearDown() override {
    if (base_.empty()) return;
    auto admin = ado::Connection::Create();
    // Connects with the base string, without the test's database, so this also works where the
    // test never made one; IF EXISTS covers that case.
    admin->Open(base_);
    admin->Execute("DROP DATABASE IF EXISTS " + ado::QuoteIdentifier(ado::DatabaseKind::MySQL, name_));
  }
  // The stored form of a MySQL connection string naming the new database.
  std::string Stored() const { return base_ + ";DATABASE=" + name_; }
  // Every call makes a new connection, so a helper still works after the database was dropped and
  // made again. It needs the database to exist.
  std::shared_ptr<ado::Connection> Open() {
    auto c = ado::Connection::Create();
    c->Open(Stored());
    return c;
  }
  std::set<std::string> Tables() {
    auto names = Open()->TableNames();
    std::set<std::string> out;
    // Names are lowercased here and in StatementTables, so the comparisons do not depend on how
    // the server stores the case of table names.
    for (auto& n : names) out.insert(platform::ToLower(n));
    return out;
  }

  // The tables the statements of an edition's template make on MySQL.
  static std::vector<SchemaStatement> StatementsOf(QbxmlTemplates::TemplateEdition edition) {
    auto cat = ThreadCatalogue();
    auto s = ServerSchemaStatements(QbxmlTemplates::QbxmlTemplate::Get(edition), MySQL,
                                    [&](std::string_view base) {
                                      for (const auto& row : *cat)
                                        if (platform::IEquals(row->TableName(), base)) return true;
                                      return false;
                                    });
    // The system tables come from a separate call. Without them the expected set would lack
    // history or error_table, and the comparison with the live tables would fail.
    for (auto& st : SystemTableStatements(MySQL)) s.push_back(st);
    return s;
  }
  static std::vector<SchemaStatement> UsStatements() { return StatementsOf(QbxmlTemplates::TemplateEdition::US); }
  static std::set<std::string> StatementTables(QbxmlTemplates::TemplateEdition edition) {
    std::set<std::string> out;
    for (const auto& st : StatementsOf(edition))
      if (st.IsTable()) out.insert(platform::ToLower(st.table));
    return out;
  }
  static std::set<std::string> UsStatementTables() { return StatementTables(QbxmlTemplates::TemplateEdition::US); }
  // Every table's columns, in their order, against what the writer is told
  // creation makes (MadeColumns): the same, and no table more.
  void ColumnsAreAsMade(QbxmlTemplates::TemplateEdition edition) {
    auto made = MadeColumns(MySQL, edition);
    auto c = Open();
    const auto tables = Tables();
    for (const auto& t : tables) {
      std::vector<std::string> names;
      for (const auto& col : c->Columns(t)) names.push_back(col.name);
      // For a live table that MadeColumns does not know, operator[] adds an empty entry, which
      // then differs from the real column names.
      EXPECT_EQ(made[t], names) << t;
    }
    // After the loop every live table has an entry in made, so a larger size here means that
    // MadeColumns lists a table the server does not have.
    EXPECT_EQ(made.size(), tables.size());
  }

  std::string base_, name_;
  std::shared_ptr<PvDatabase> db_;
};

TEST_F(MariaDbCreate, UsDatabaseHasEveryTable) {
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL), 0);
  auto tables = Tables();
  EXPECT_EQ(tables, UsStatementTables());
  // The expected set comes from the same statements functions, so a table missing from those would
  // go unnoticed above; these names are checked on their own.
  for (const char* t : {"check", "transaction", "invoice", "invoicelinedetail", "earningsdetail", "history",
                        "error_table", "salestaxcode"})
    EXPECT_TRUE(tables.count(t)) << t;
  EXPECT_TRUE(ThreadCatalogue()->Item(std::string_view("Invoice"))->CreatedFlag());
  ColumnsAreAsMade(QbxmlTemplates::TemplateEdition::US);

  auto c = Open();
  std::map<std::string, ado::ColumnInfo> cols;
  // Keyed by the exact column name. operator[] on a missing column adds a default entry, so
  // presence is tested with count, on names not indexed before.
  for (auto& col : c->Columns("invoice")) cols[col.name] = col;
  EXPECT_TRUE(cols["IsPending"].cls == ado::TypeClass::Text || cols["IsPending"].cls == ado::TypeClass::LongText)
      << "booleans are text on MySQL";
  // A table too wide for MariaDB's rows keeps its keys as indexable text.
  EXPECT_EQ(cols["TxnID"].cls, ado::TypeClass::Text);
  EXPECT_EQ(cols["CustomerRef_ListID"].cls, ado::TypeClass::Text);
  // Amounts are exact: MariaDB's FLOAT is single precision.
  EXPECT_EQ(cols["Subtotal"].cls, ado::TypeClass::Numeric);
  EXPECT_EQ(cols["Subtotal"].scale, 4);
  EXPECT_EQ(cols["TxnDate"].cls, ado::TypeClass::Date);
  EXPECT_TRUE(cols.count("CustomField10"));
  EXPECT_TRUE(cols.count("Status"));
  std::set<std::string> detail;
  for (auto& col : c->Columns("invoicelinedetail")) detail.insert(col.name);
  EXPECT_TRUE(detail.count("Description") && detail.count("IDKEY") && detail.count("GroupIDKEY"));

  // The writer's delete by IDKEY finds an index.
  auto rs = ado::Recordset::Create();
  // information_schema.STATISTICS has one row for each column of each index. A count of 1
  // therefore means that IDKEY is in exactly one index of earningsdetail: 0 would be no index, 2 a
  // second one.
  rs->Open("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND "
           "COLUMN_NAME = 'IDKEY'",
           c, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, {platform::Variant(name_), platform::Variant("earningsdetail")});
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 1);
}

// A new MySQL database holds every text QuickBooks sends whole, as the
// server itself describes its columns.
TEST_F(MariaDbCreate, EveryColumnHoldsTheLongestTextQuickBooksSends) {
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL), 0);
  auto c = Open();
  auto lookup = testing::LiveColumns(*c);
  auto cat = ThreadCatalogue();
  auto needs = testing::WidthNeeds(QbxmlTemplates::TemplateEdition::US, MySQL, [&](std::string_view base) {
    for (const auto& row : *cat)
      if (platform::IEquals(row->TableName(), base)) return true;
    return false;
  });
  std::size_t found = 0;
  for (const auto& n : needs) found += lookup(n.table, n.column).has_value();
  // Guards the check below, which says little about columns the lookup cannot find. With 1000
  // needs, at least 901 must be found.
  EXPECT_GT(found, needs.size() * 9 / 10);
  for (const auto& narrow : testing::NarrowColumns(needs, lookup)) ADD_FAILURE() << narrow;
}

TEST_F(MariaDbCreate, ExistingDatabaseIsDroppedOnlyWithOverwrite) {
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL), 0);
  // A marker row: it is still there if the refused creation left the database alone, and gone once
  // overwrite has really dropped it.
  Open()->Execute("INSERT INTO history (TableName) VALUES ('invoice')");
  auto e = ErrorOf([&] { db_->CreateDataBase2(name_, Stored(), MySQL); });
  EXPECT_EQ(e.Number, ado::err::kStatementFailed);
  auto rows = [&] {
    auto rs = ado::Recordset::Create();
    // Opens a new connection for each count, as the overwrite drops the database between the two.
    rs->Open("SELECT COUNT(*) FROM history", Open());
    return rs->Fields().Item(0L).Value().ToLong();
  };
  EXPECT_EQ(rows(), 1) << "the database and its rows stay";
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL, true), 0);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(Tables(), UsStatementTables());

  // A second table run over a complete database changes nothing.
  EXPECT_EQ(db_->AddTablesToDatabase(name_, Stored()).ToLong(), 0);
  EXPECT_EQ(Tables(), UsStatementTables());
}

// A new table is made with its indexes in one statement. Over a table that
// is there already, its indexes are added together, and where that is
// refused (it has some of them) each alone: a run over a database short of
// an index gives it back.
TEST_F(MariaDbCreate, EveryIndexIsMadeAndAMissingOneIsMadeAgain) {
  std::set<std::pair<std::string, std::string>> expected;
  // Pairs of table and index name, both lowercased as in the set read from the server. As the sets
  // must be equal, an index the statements do not name, such as a PRIMARY one, would fail too.
  for (const auto& st : UsStatements())
    if (!st.IsTable()) expected.insert({platform::ToLower(st.table), platform::ToLower(st.indexName)});
  auto made = [&] {
    auto rs = ado::Recordset::Create();
    // An index over two columns has two rows here; DISTINCT makes them one pair.
    rs->Open("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ?",
             Open(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1, {platform::Variant(name_)});
    std::set<std::pair<std::string, std::string>> out;
    for (; !rs->Eof(); rs->MoveNext())
      out.insert({platform::ToLower(rs->Fields().Item(0L).Value().ToString()),
                  platform::ToLower(rs->Fields().Item(1L).Value().ToString())});
    return out;
  };
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL), 0);
  EXPECT_EQ(made(), expected);
  // Makes sure the index dropped next is an expected one; otherwise the last comparison could not
  // show that it came back.
  ASSERT_TRUE(expected.count({"invoicelinedetail", "invoicelinedetail_itemref"}));
  Open()->Execute("DROP INDEX invoicelinedetail_ItemRef ON invoicelinedetail");
  EXPECT_EQ(db_->AddTablesToDatabase(name_, Stored()).ToLong(), 0);
  EXPECT_EQ(made(), expected);
}

TEST_F(MariaDbCreate, CanadianDatabaseFollowsItsTemplate) {
  // Set before creation, which then follows the Canadian template instead of the US one.
  db_->SetDBVersion(CanadianVersion);
  // The name carries a server part before a backslash. The database made is still name_ alone,
  // since Stored() opens it under that name.
  ASSERT_EQ(db_->CreateDataBase2("server\\" + name_, Stored(), MySQL), 0);
  auto tables = Tables();
  EXPECT_FALSE(tables.count("salestaxcode"));
  EXPECT_FALSE(tables.count("transaction"));
  EXPECT_TRUE(tables.count("invoicelinegroupdetail"));
  std::set<std::string> cols;
  for (auto& col : Open()->Columns("invoicelinegroupdetail")) cols.insert(col.name);
  EXPECT_TRUE(cols.count("TxnLineID")) << "group rows keep their line ID";
  EXPECT_EQ(tables, StatementTables(QbxmlTemplates::TemplateEdition::Canada));
  ColumnsAreAsMade(QbxmlTemplates::TemplateEdition::Canada);
}

TEST_F(MariaDbCreate, UnsafeDatabaseNamesNeverReachTheServer) {
  for (std::string bad : {"x`; DROP DATABASE mysql; --", "a]b", " padded", ""}) {
    // Only the name argument is bad; the connection string still names a valid database, so the
    // error comes from the name. An empty name has its own error number, while "a]b" or a leading
    // blank gives kInvalidDatabaseName.
    auto e = ErrorOf([&] { db_->CreateDataBase2(bad, Stored(), MySQL); });
    EXPECT_EQ(e.Number, bad.empty() ? err::kNoDatabaseName : err::kInvalidDatabaseName) << bad;
  }
  EXPECT_EQ(ErrorOf([&] { db_->AddTablesToDatabase("a;b", Stored()); }).Number, err::kInvalidDatabaseName);
}

TEST_F(MariaDbCreate, OpenedDatabaseIsHandedToTheWriter) {
  ASSERT_EQ(db_->CreateDataBase2(name_, Stored(), MySQL), 0);
  db_->OpenDatabase(Stored());
  EXPECT_EQ(db_->DatabaseKind(), MySQL);
  EXPECT_EQ(db_->DatabaseLocation(), "ADOCON");
  // The backticks are needed because CHECK is a reserved word. The table may be empty: the query
  // only has to run without an error on the connection that db_ holds.
  db_->DbConnection()->Execute("SELECT * FROM `check` LIMIT 1");
  EXPECT_EQ(db_->CloseDatabase(), 0);
}

}  // namespace
}  // namespace PavimoDB60
