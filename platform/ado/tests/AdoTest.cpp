/*
 * Tests the database layer in two ways: pure functions are run over tables of inputs and expected
 * results, and connections, recordsets and DAO objects are run against real SQLite files in the
 * test directory. Most live tests start from OpenNewSqlite, which makes a file through DAO and
 * then opens it with an Access provider string, so the Access kind is what they exercise. MySQL,
 * SQL Server and Oracle are covered here only by the strings and quoted names built for them.
 * Failures are compared by error number, usually through ErrorOf, and some tests also check that
 * the error text leaks no password.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"
#include "platform/ado/Dao.h"
#include "platform/ado/OdbcValues.h"
#include "platform/ado/tests/SharedCases.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace platform::ado {
namespace {

using testing::ErrorOf;

// Only builds the path. CreateDatabase refuses a file that exists already, so a name must be
// unused in the test directory when a test creates it.
std::string NewFile(const char* name) { return (platform::testing::TestDir() / name).string(); }

// The file has to be created through DAO first, since opening a connection never creates one. The
// DAO handle is closed before the same path is opened again with a Jet provider string.
std::shared_ptr<Connection> OpenNewSqlite(const char* name = "sync.mdb") {
  std::string path = NewFile(name);
  dao::CreateDatabase(path)->Close();
  auto c = Connection::Create();
  c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  return c;
}

// ---- the shared DDL/DML table on an SQLite file ----

class SqliteShared : public ::testing::TestWithParam<testing::SharedCase> {};

// Each shared case gets a newly created file, so no case can depend on tables or rows left by
// another.
TEST_P(SqliteShared, Runs) {
  auto conn = OpenNewSqlite();
  GetParam().run(conn);
}

INSTANTIATE_TEST_SUITE_P(Ado, SqliteShared, ::testing::ValuesIn(testing::SharedCases()), testing::SharedCaseName());

// ---- connection strings ----

TEST(ConnectionString, EveryStoredFormNamesItsKind) {
  // Besides the kind, the rows pin down what parsing normalises. Backslashes in a file path become
  // slashes, a bare driver string reports MSDASQL.1 as its provider, and "sqloledb" becomes
  // "SQLOLEDB.1". The "admin" user of an Access driver string is dropped. For an unknown provider
  // even a given Data Source is not taken as a server.
  struct {
    const char* text;
    DatabaseKind kind;
    const char* provider;
    const char* where;  // file path or server
    const char* database;
    const char* user;
    const char* password;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Data\\Sync.MDB", DatabaseKind::Access,
       "Microsoft.Jet.OLEDB.4.0", "C:/Data/Sync.MDB", "", "", ""},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/srv/qb/sync.accdb;Persist Security Info=False;",
       DatabaseKind::Access, "Microsoft.ACE.OLEDB.12.0", "/srv/qb/sync.accdb", "", "", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/srv/a;b.mdb\";Persist Security Info=False",
       DatabaseKind::Access, "Microsoft.Jet.OLEDB.4.0", "/srv/a;b.mdb", "", "", ""},
      {"Driver={Microsoft Access Driver (*.mdb)};Dbq=/srv/qb/sync.mdb;Uid=admin;Pwd=;", DatabaseKind::Access,
       "MSDASQL.1", "/srv/qb/sync.mdb", "", "", ""},
      {"DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db.local; DATABASE=qb; UID=sync;PWD=s3cret; PORT=3306; OPTION=3;",
       DatabaseKind::MySQL, "MSDASQL.1", "db.local", "qb", "sync", "s3cret"},
      {"DRIVER={MySQL ODBC 3.51 Driver}; SERVER=localhost; DATABASE=; UID=root;PWD=; PORT=; OPTION=3;",
       DatabaseKind::MySQL, "MSDASQL.1", "localhost", "", "root", ""},
      {"Provider=sqloledb;Data Source=(local);Initial Catalog=qb;User Id=sa;Password=pa ss", DatabaseKind::SqlServer,
       "SQLOLEDB.1", "(local)", "qb", "sa", "pa ss"},
      {"Provider=sqloledb;Data Source=srv\\SQLEXPRESS;Initial Catalog=qb;Integrated Security=SSPI",
       DatabaseKind::SqlServer, "SQLOLEDB.1", "srv\\SQLEXPRESS", "qb", "", ""},
      {"Provider=OraOLEDB.Oracle;Data Source=ORCL;User Id=scott;Password=tiger", DatabaseKind::Oracle,
       "OraOLEDB.Oracle.1", "ORCL", "", "scott", "tiger"},
      {"Provider=OraOLEDB.Oracle;dbq=ORCL;Database=QuickBooks;User Id=scott;Password=tiger;", DatabaseKind::Oracle,
       "OraOLEDB.Oracle.1", "ORCL", "QuickBooks", "scott", "tiger"},
      {"Provider=Foo.Bar.1;Data Source=x", DatabaseKind::Unknown, "Foo.Bar.1", "", "", "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    ConnectionTarget t = ParseTarget(c.text);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.provider, c.provider);
    // One expected column serves two members: an Access target is a file, while the other kinds
    // name a server.
    EXPECT_EQ(c.kind == DatabaseKind::Access ? t.filePath : t.server, c.where);
    EXPECT_EQ(t.database, c.database);
    EXPECT_EQ(t.user, c.user);
    EXPECT_EQ(t.password, c.password);
  }
  // The SSPI row in the table shows only that user and password stay empty; the flag itself is
  // checked here.
  EXPECT_TRUE(ParseTarget("Provider=sqloledb;Data Source=s;Integrated Security=SSPI").integratedSecurity);
}

TEST(ConnectionString, QuotedValuesCannotAddAttributes) {
  // A file path holding ';', quotes or braces stays one value in both forms.
  for (std::string path : {"/data/a;Password=x.mdb", "/data/it's \"q\".accdb", "/data/{b}.mdb", "/plain/c.mdb"}) {
    for (bool braces : {false, true}) {
      // Uid follows the quoted path so that a value ending too early or too late changes the
      // number of pairs. Unquoted, "/data/a;Password=x.mdb" would split in two and give three
      // pairs, one of them a Password that nobody set.
      auto pairs = ParseConnectionString("Dbq=" + QuoteConnectionValue(path, braces) + ";Uid=admin");
      ASSERT_EQ(pairs.size(), 2u) << path;
      EXPECT_EQ(ConnectionValue(pairs, {"Dbq"}), path);
      EXPECT_EQ(ConnectionValue(pairs, {"Password"}), "");
    }
  }
  // A value without special characters comes back without quotes, which keeps ordinary strings in
  // their familiar form.
  EXPECT_EQ(QuoteConnectionValue("/plain/c.mdb"), "/plain/c.mdb");
}

TEST(ConnectionString, PasswordsAreMaskedInAnyText) {
  // The mask is eight asterisks whatever the length, so it does not tell how long the password
  // was. A quoted or braced value is masked as a whole: in "{x;}}y}" neither the semicolon nor the
  // doubled brace ends it. An empty password stays empty. In free text without a semicolon the
  // mask runs to the end, which is why the closing parenthesis of the "login failed" case goes
  // too.
  struct {
    const char* text;
    const char* masked;
  } cases[] = {
      {"DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db; UID=sync;PWD=s3cret; PORT=3306; OPTION=3;",
       "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db; UID=sync;PWD=********; PORT=3306; OPTION=3;"},
      {"Provider=sqloledb;Data Source=s;User Id=sa;Password=pa ss", "Provider=sqloledb;Data Source=s;User Id=sa;Password=********"},
      {"Provider=OraOLEDB.Oracle;dbq=O;User Id=u;Password=tiger;", "Provider=OraOLEDB.Oracle;dbq=O;User Id=u;Password=********;"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x1;Data Source=a.mdb",
       "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=********;Data Source=a.mdb"},
      {"Password=\"a;b\";User Id=x", "Password=********;User Id=x"},
      {"pwd={x;}}y};uid=u", "pwd=********;uid=u"},
      {"Driver={Microsoft Access Driver (*.mdb)};Dbq=a.mdb;Uid=admin;Pwd=;", "Driver={Microsoft Access Driver (*.mdb)};Dbq=a.mdb;Uid=admin;Pwd=;"},
      {"login failed (PWD = hunter2)", "login failed (PWD = ********"},
      {"no password here", "no password here"},
      {"UID=u;PASSWD=x;SERVER=s", "UID=u;PASSWD=********;SERVER=s"},
  };
  for (auto& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text;
  // A string edited from its masked form gets its passwords back where the asterisks stayed.
  const std::string original = "DRIVER={D}; SERVER=db; UID=u;PWD={a;b}; PORT=1; OPTION=3;";
  // The password returns exactly as the original wrote it, braces included, so the semicolon in
  // "a;b" still cannot split it. The server changed in the edit and the OPTION that was removed
  // stay as edited.
  EXPECT_EQ(RestoreMaskedPasswords("DRIVER={D}; SERVER=other; UID=u;PWD=********; PORT=1;", original),
            "DRIVER={D}; SERVER=other; UID=u;PWD={a;b}; PORT=1;");
  // A password typed over the asterisks wins over the stored one.
  EXPECT_EQ(RestoreMaskedPasswords("UID=u;PWD=new", original), "UID=u;PWD=new");
  EXPECT_EQ(RestoreMaskedPasswords("User Id=u;Password=********", "User Id=u;Password=pa ss"),
            "User Id=u;Password=pa ss");
  // This text has no password key to search for, so the secret itself must be passed in to be
  // found.
  EXPECT_EQ(MaskSecret("Access denied for user 'sync' using hunter22", "hunter22"),
            "Access denied for user 'sync' using ********");
}

TEST(ConnectionString, ServerStringsReachTheInstalledDrivers) {
  // The driver list is passed in, so the results do not depend on what is installed on the machine
  // running the test.
  const std::vector<std::string> installed{"FreeTDS", "MariaDB Unicode"};
  auto odbc = [&](const char* s) { return OdbcConnectionString(ParseTarget(s), installed); };
  // The stored MySQL form names a driver that is not installed: MariaDB's serves it.
  EXPECT_EQ(odbc("DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db.local; DATABASE=qb; UID=sync;PWD=s3cret; PORT=3306; OPTION=3;"),
            "DRIVER={MariaDB Unicode};SERVER=db.local;PORT=3306;DATABASE=qb;UID=sync;PWD=s3cret;OPTION=3;CHARSET=utf8mb4;");
  // Empty DATABASE and PORT values are left out rather than passed on empty, and a password
  // holding a semicolon keeps its braces.
  EXPECT_EQ(odbc("DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db; DATABASE=; UID=u;PWD={a;b}; PORT=; OPTION=3;"),
            "DRIVER={MariaDB Unicode};SERVER=db;UID=u;PWD={a;b};OPTION=3;CHARSET=utf8mb4;");
  // The exact driver name wins over a compatible one, even when the compatible one comes first in
  // the list.
  EXPECT_EQ(OdbcConnectionString(ParseTarget("DRIVER={MySQL ODBC 5.1 Driver};SERVER=db"),
                                 {"MariaDB Unicode", "MySQL ODBC 5.1 Driver"}),
            "DRIVER={MySQL ODBC 5.1 Driver};SERVER=db;CHARSET=utf8mb4;");
  // Opening a MySQL connection asks the driver for matched rows (flag 2), keeping the other flags.
  EXPECT_EQ(WithMatchedRowCounts("DRIVER={MariaDB Unicode};SERVER=db;PWD={a;b};OPTION=1;CHARSET=utf8mb4;"),
            "DRIVER={MariaDB Unicode};SERVER=db;PWD={a;b};CHARSET=utf8mb4;OPTION=3;");
  EXPECT_EQ(WithMatchedRowCounts("DRIVER={MariaDB Unicode};SERVER=db;"), "DRIVER={MariaDB Unicode};SERVER=db;OPTION=2;");
  // "(local)" becomes the loopback address with SQL Server's default port 1433, and the password
  // is braced because of its space.
  EXPECT_EQ(odbc("Provider=sqloledb;Data Source=(local);Initial Catalog=qb;User Id=sa;Password=pa ss"),
            "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433;DATABASE=qb;UID=sa;PWD={pa ss};ClientCharset=UTF-8;");
  // SQL Server writes the port after a comma, so "srv,1500" has to be split into SERVER and PORT.
  EXPECT_EQ(odbc("Provider=sqloledb;Data Source=srv,1500;Initial Catalog=qb;User Id=sa;Password=p"),
            "DRIVER={FreeTDS};SERVER=srv;PORT=1500;DATABASE=qb;UID=sa;PWD=p;ClientCharset=UTF-8;");

  // Returns the number 0 when nothing was thrown, so a missing error shows up as a mismatch in the
  // checks below.
  auto failure = [&](const char* s, const std::vector<std::string>& drivers) -> std::pair<ErrNum, std::string> {
    try {
      OdbcConnectionString(ParseTarget(s), drivers);
    } catch (const ComponentError& e) {
      return {e.Number, e.Description};
    }
    return {0, ""};
  };
  // Integrated security is refused although a driver for SQL Server is in the list, and the
  // message has to name the reason.
  auto sspi = failure("Provider=sqloledb;Data Source=s;Initial Catalog=qb;Integrated Security=SSPI", installed);
  EXPECT_EQ(sspi.first, err::kUnspecified);
  EXPECT_NE(sspi.second.find("Windows authentication"), std::string::npos);
  auto oracle = failure("Provider=OraOLEDB.Oracle;Data Source=ORCL;User Id=scott;Password=tiger", installed);
  EXPECT_EQ(oracle.first, err::kProviderNotFound);
  EXPECT_NE(oracle.second.find("Oracle"), std::string::npos);
  // A driver for another kind of server is no substitute: with only FreeTDS installed, a MySQL
  // string finds no provider.
  EXPECT_EQ(failure("DRIVER={MySQL ODBC 5.1 Driver};SERVER=db", {"FreeTDS"}).first, err::kProviderNotFound);
}

// Every kind of value a password can be: the stored form (as the settings
// dialog and the engine write it), the ODBC string built from it, and what
// the driver reads back from that.
TEST(ConnectionString, EveryKindOfValueSurvivesTheStoredAndTheOdbcForm) {
  const std::vector<std::string> installed{"MariaDB Unicode"};
  // The values cover what could end or alter a field: separators, opening and closing braces,
  // either quote at the start, an equals sign, and spaces at both ends that trimming would lose.
  for (std::string value : {"plain", "a;b", "x{y", "Zq7Secreta}b", "}{", "pa ss", " lead", "trail ", "\"q", "'q",
                            "e=q", "a\"b'c"}) {
    SCOPED_TRACE(value);
    const std::string stored = "DRIVER={MySQL ODBC 5.1 Driver}; SERVER=db; DATABASE=qb; UID=u;PWD=" +
                               QuoteConnectionValue(value, true) + "; PORT=3306;";
    EXPECT_TRUE(ConnectionStringComplete(stored));
    EXPECT_EQ(ParseTarget(stored).password, value);
    // The ODBC string is parsed again by the same parser, so a value must survive being quoted
    // twice: once for the stored form and once for the driver.
    const std::string odbc = OdbcConnectionString(ParseTarget(stored), installed);
    EXPECT_EQ(ParseTarget(odbc).password, value) << odbc;
    // Taking a key out (the database, before it is created) keeps the rest whole.
    auto pairs = ParseConnectionString(stored);
    // Counting from zero, the keys are DRIVER, SERVER, DATABASE, UID, PWD and PORT, so index 2 is
    // DATABASE. A change to the stored string above must keep that position.
    pairs.erase(pairs.begin() + 2);
    EXPECT_EQ(ParseTarget(ComposeConnectionString(pairs)).password, value);
    EXPECT_EQ(ParseTarget(ComposeConnectionString(pairs)).database, "");
  }
  // A string is incomplete when a quoted or braced value is still open at its end. In "{a}}" the
  // two closing braces stand for one literal brace, so nothing closes the value.
  for (const char* cut : {"PWD={a", "PWD=\"a;", "PWD={a}}", "UID=u;PWD='a"}) EXPECT_FALSE(ConnectionStringComplete(cut)) << cut;
  // With a third brace, "{a}}}" reads as an escaped brace followed by the closing one. A quote in
  // the middle of a value, as in a"b, opens nothing, and an empty string has nothing left open.
  for (const char* whole : {"PWD={a}", "PWD=\"a\"\"b\"", "PWD={a}}}", "PWD=a\"b;", "DRIVER=x;", ""})
    EXPECT_TRUE(ConnectionStringComplete(whole)) << whole;
}

// ---- opening ----

TEST(Connection, OpenRefusesWhatItCannotUse) {
  std::string missing = NewFile("missing.mdb");
  auto c = Connection::Create();
  try {
    // The string carries a password so that the checks on the error text have something to find if
    // the message quotes it.
    c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing + ";Jet OLEDB:Database Password=topsecret");
    FAIL() << "opened a missing file";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kUnspecified);
    EXPECT_EQ(e.Description.find("topsecret"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));  // never created by opening
  EXPECT_EQ(c->State(), adStateClosed);

  std::string notDb = NewFile("notes.mdb");
  // The stream is a temporary, so the text is flushed and the file closed by the end of this
  // statement, before the connection tries to open it.
  std::ofstream(notDb) << "this is not a database file, just some text that is long enough to be read";
  // The same connection object is tried again after each failure: a failed open must leave it
  // closed and reusable, not answering with kObjectOpen.
  EXPECT_EQ(ErrorOf([&] { c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + notDb); }), err::kUnspecified);
  EXPECT_EQ(ErrorOf([&] { c->Open("Provider=Foo.Bar;Data Source=x"); }), err::kProviderNotFound);
  try {
    c->Open("Driver={No Such Thing};PWD=topsecret");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Description.find("topsecret"), std::string::npos) << e.Description;
  }
  c->SetConnectionString("");
  EXPECT_EQ(ErrorOf([&] { c->Open(); }), err::kUnspecified);
  EXPECT_EQ(c->ConnectionString(), "");

  auto ok = OpenNewSqlite();
  EXPECT_EQ(ok->State(), adStateOpen);
  EXPECT_EQ(ok->Provider(), "Microsoft.Jet.OLEDB.4.0");
  // An open connection refuses both a second Open and a new connection string; it has to be closed
  // first.
  EXPECT_EQ(ErrorOf([&] { ok->Open(); }), err::kObjectOpen);
  EXPECT_EQ(ErrorOf([&] { ok->SetConnectionString("x"); }), err::kObjectOpen);
  ok->Close();
  EXPECT_EQ(ok->State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { ok->Execute("SELECT 1"); }), err::kObjectClosed);
}

TEST(Connection, AccessPathsOpenThroughEveryStoredForm) {
  std::string path = NewFile("Sync.accdb");
  dao::CreateDatabase(path)->Close();
  // The same file is reached once through the OLE DB keys and once through the ODBC driver keys,
  // where the path stands in Dbq instead of Data Source. Both have to end up as the Access kind.
  for (std::string cs : {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + ";Persist Security Info=False;",
                         "Driver={Microsoft Access Driver (*.mdb)};Dbq=" + path + ";Uid=admin;Pwd=;"}) {
    auto c = Connection::Create();
    c->Open(cs);
    EXPECT_EQ(c->Kind(), DatabaseKind::Access);
  }
}

// ---- SQLite specifics ----

TEST(Sqlite, WalLetsAReaderWorkBesideAWriter) {
  auto writer = OpenNewSqlite();
  writer->Execute("CREATE TABLE t (a INTEGER NULL)");
  auto mode = Recordset::Create();
  mode->Open("PRAGMA journal_mode", writer);
  EXPECT_EQ(ToLower(mode->Fields().Item(0L).Value().ToString()), "wal");

  auto reader = Connection::Create();
  // A second connection to the same file, made from the writer's own string, is what lets the two
  // hold separate transactions.
  reader->Open(writer->ConnectionString());
  writer->BeginTrans();
  // The insert is still uncommitted when the next line counts the rows. Without write-ahead
  // logging the reader could be blocked by the writer or block its commit.
  writer->Execute("INSERT INTO t (a) VALUES (?)", {Variant(1)});
  EXPECT_EQ(testing::CountRows(reader, "t"), 0);  // no wait: the reader sees the last commit
  writer->CommitTrans();
  EXPECT_EQ(testing::CountRows(reader, "t"), 1);
  // The reader can write once the writer is done, in its own immediate transaction.
  reader->BeginTrans();
  reader->Execute("INSERT INTO t (a) VALUES (2)");
  reader->CommitTrans();
  EXPECT_EQ(testing::CountRows(writer, "t"), 2);
}

TEST(Sqlite, AccessStatementsRunInTheirSqliteForm) {
  // TOP n moves to the end as LIMIT n, and a closing semicolon is dropped because the limit has to
  // come before it. The star of "DELETE *" is removed. The last two rows guard the other side: the
  // same words and characters inside a text literal must stay untouched.
  struct {
    const char* access;
    const char* sqlite;
  } cases[] = {
      {"SELECT TOP 1 * FROM  [check]", "SELECT * FROM  [check] LIMIT 1"},
      {"select top 10 ListID from items where ListID = 'x';", "select ListID from items where ListID = 'x' LIMIT 10"},
      {"Delete * from itemservice", "Delete from itemservice"},
      {"DELETE  *  FROM [invoice] WHERE TxnID = ?", "DELETE FROM [invoice] WHERE TxnID = ?"},
      {"SELECT 'TOP 1' FROM x", "SELECT 'TOP 1' FROM x"},
      {"DELETE FROM x WHERE a = '*'", "DELETE FROM x WHERE a = '*'"},
  };
  for (auto& c : cases) EXPECT_EQ(AccessSqlToSqlite(c.access), c.sqlite);

  auto conn = OpenNewSqlite();
  conn->Execute("CREATE TABLE [check] (TxnID VARCHAR(20) NULL)");
  conn->Execute("INSERT INTO [check] (TxnID) VALUES ('1'), ('2')");
  // Execute returns the number of rows affected, so 1 shows that the rewritten delete ran with its
  // parameter and left the row '2' alone.
  EXPECT_EQ(conn->Execute("Delete * from [check] where TxnID = ?", {Variant("1")}), 1);
  // Parameters are values, never SQL: a quote in one changes nothing else.
  EXPECT_EQ(conn->Execute("DELETE FROM [check] WHERE TxnID = ?", {Variant("x' OR '1'='1")}), 0);
  EXPECT_EQ(testing::CountRows(conn, "check"), 1);
  // Two statements in one text are refused as a whole. The count at the end of the test shows that
  // the leading DELETE did not run either: the one remaining row is still there.
  EXPECT_EQ(ErrorOf([&] { conn->Execute("DELETE FROM [check]; DROP TABLE [check]"); }), err::kStatementFailed);
  EXPECT_EQ(ErrorOf([&] { conn->Execute("SELECT * FROM [check] WHERE TxnID = ?"); }), err::kNoValueGiven);
  EXPECT_EQ(testing::CountRows(conn, "check"), 1);
}

TEST(Sqlite, FetchedRowsAreFoundByRowidWhateverTheTableKeys) {
  auto conn = OpenNewSqlite();
  // An INTEGER PRIMARY KEY column is SQLite's rowid under another name, while the table "twins"
  // below has no key at all. Updates must find their row in both.
  conn->Execute("CREATE TABLE k (ID INTEGER PRIMARY KEY, Name VARCHAR(10) NULL)");
  conn->Execute("CREATE TABLE twins (Name VARCHAR(10) NULL)");
  conn->Execute("INSERT INTO k (ID, Name) VALUES (7, 'a'), (9, 'b')");
  conn->Execute("INSERT INTO twins (Name) VALUES ('same'), ('same')");
  auto rs = Recordset::Create();
  rs->Open("SELECT * FROM k WHERE ID = 9", conn, adOpenDynamic, adLockOptimistic);
  ASSERT_EQ(rs->Fields().Count(), 2);  // the rowid rides along unseen
  rs->Fields()["Name"].SetValue("B");
  rs->Update();
  rs->Close();
  // Two identical rows: the edit changes the one that was fetched, not both.
  auto tw = Recordset::Create();
  tw->Open("twins", conn, adOpenDynamic, adLockOptimistic);
  tw->Fields()["Name"].SetValue("changed");
  tw->Update();
  tw->Close();
  auto rd = Recordset::Create();
  // One query reads both outcomes. The remaining count of 'same' must be 1: 0 would mean that both
  // twins were changed, 2 that neither was.
  rd->Open("SELECT (SELECT Name FROM k WHERE ID = 9) AS n, (SELECT count(*) FROM twins WHERE Name = 'same') AS c",
           conn);
  EXPECT_EQ(rd->Fields()["n"].Value().ToString(), "B");
  EXPECT_EQ(rd->Fields()["c"].Value().ToLong(), 1);
}

TEST(Sqlite, AConnectionStaysOnItsThread) {
  auto conn = OpenNewSqlite();
  ErrNum seen = 0;
  // The thread is joined at once, so its write to "seen" is finished before the check reads it,
  // and the connection is never used by two threads at a time.
  std::thread([&] { seen = ErrorOf([&] { conn->Execute("SELECT 1"); }); }).join();
  EXPECT_EQ(seen, err::kWrongThread);
}

// ---- types and conversions ----

TEST(Convert, DeclaredTypes) {
  // The size means different things by class: characters for a text, total digits for a decimal,
  // otherwise a fixed width. Length decides some types as well: TINYINT(1) is read as a Boolean,
  // and a memo reports 2147483647 as its size.
  struct {
    const char* decl;
    DataTypeEnum type;
    TypeClass cls;
    long size;
  } cases[] = {
      {"VARCHAR(50)", adVarWChar, TypeClass::Text, 50},
      {"Varchar(200) NULL", adVarWChar, TypeClass::Text, 200},
      {"TEXT(10)", adVarWChar, TypeClass::Text, 10},
      {"LONGTEXT", adLongVarWChar, TypeClass::LongText, 2147483647},
      {"MEMO", adLongVarWChar, TypeClass::LongText, 2147483647},
      {"CURRENCY", adCurrency, TypeClass::Currency, 8},
      {"DECIMAL(19,4)", adNumeric, TypeClass::Numeric, 19},
      {"DATETIME", adDate, TypeClass::Date, 8},
      {"TIMESTAMP(0)", adDate, TypeClass::Date, 8},
      {"BIT", adBoolean, TypeClass::Boolean, 2},
      {"TINYINT(1)", adBoolean, TypeClass::Boolean, 2},
      {"INTEGER", adInteger, TypeClass::Integer, 4},
      {"DOUBLE", adDouble, TypeClass::Double, 8},
  };
  for (auto& c : cases) {
    ColumnInfo col = ColumnFromDeclaredType("c", c.decl);
    EXPECT_EQ(col.type, c.type) << c.decl;
    EXPECT_EQ(col.cls, c.cls) << c.decl;
    EXPECT_EQ(col.definedSize, c.size) << c.decl;
  }
}

TEST(Convert, OneTableForEveryKind) {
  auto conv = [](const char* decl, const Variant& v) { return ConvertForColumn(v, ColumnFromDeclaredType("c", decl)); };
  // Text length counts characters, not bytes: five lambdas fit VARCHAR(5) although they take ten
  // bytes in UTF-8. Halves round to the even neighbour, so "4.5" gives 4 and 5.5 gives 6. Currency
  // is held in ten-thousandths, so "12.345678" becomes raw 123457. A time zone offset in a date
  // text is ignored and the clock time kept as written.
  struct {
    const char* decl;
    Variant in;
    Variant out;
  } ok[] = {
      {"VARCHAR(5)", Variant("abcde"), Variant("abcde")},
      {"VARCHAR(5)", Variant("λλλλλ"), Variant("λλλλλ")},
      {"VARCHAR(5)", Variant(42), Variant("42")},
      {"BIT", Variant("true"), Variant(true)},
      {"BIT", Variant("False"), Variant(false)},
      {"BIT", Variant("0"), Variant(false)},
      {"INTEGER", Variant(" 7 "), Variant(7)},
      {"INTEGER", Variant("4.5"), Variant(4)},
      {"INTEGER", Variant(5.5), Variant(6)},
      {"CURRENCY", Variant("12.345678"), Variant(Currency::FromRaw(123457))},
      {"CURRENCY", Variant(1.5), Variant(Currency::FromRaw(15000))},
      {"DECIMAL(5,2)", Variant("999.99"), Variant(Currency::FromRaw(9999900))},
      {"DOUBLE", Variant("1e3"), Variant(1000.0)},
      {"DATETIME", Variant("2009-03-05"), Variant(OleDate::FromParts(2009, 3, 5))},
      {"DATETIME", Variant("2009-03-05T14:07:09-08:00"), Variant(OleDate::FromParts(2009, 3, 5, 14, 7, 9))},
      {"DATETIME", Variant(OleDate(0)), Variant(OleDate(0))},
  };
  // A text converts the same whether it comes as a Variant or where it lies.
  auto convText = [](const char* decl, const Variant& v) {
    // Takes the text out of the Variant without a check, so it may only be called with a string;
    // the loop below tests for that first.
    return ConvertTextForColumn(*v.StringPtr(), ColumnFromDeclaredType("c", decl));
  };
  for (auto& c : ok) {
    Variant got = conv(c.decl, c.in);
    // The type is compared on its own as well, since the column's kind decides which type a
    // converted value must have.
    EXPECT_EQ(got.Type(), c.out.Type()) << c.decl << " " << c.in.ToString();
    EXPECT_TRUE(got == c.out) << c.decl << " " << c.in.ToString() << " gave " << got.ToString();
    if (c.in.IsString()) {
      EXPECT_TRUE(convText(c.decl, c.in) == c.out) << c.decl << " " << c.in.ToString();
    }
  }
  for (const char* decl : {"VARCHAR(5)", "BIT", "INTEGER", "DATETIME", "CURRENCY"}) {
    // Both an empty Variant and an explicit Null become Null for these kinds; neither turns into a
    // zero or an empty text.
    EXPECT_TRUE(conv(decl, Variant()).IsNull());
    EXPECT_TRUE(conv(decl, Variant::Null()).IsNull());
  }
  // Several rows sit just past a limit: 2147483648 is one more than a 32-bit integer holds, 40000
  // is beyond 32767, and DECIMAL(5,2) leaves 5 - 2 = 3 whole digits, so 1000 does not fit. An
  // empty text is refused for BIT and DOUBLE instead of being read as false or zero, and 30
  // February is refused rather than moved into March.
  struct {
    const char* decl;
    Variant in;
  } rejected[] = {
      {"VARCHAR(5)", Variant("abcdef")}, {"BIT", Variant("")},          {"BIT", Variant("maybe")},
      {"INTEGER", Variant("x")},         {"INTEGER", Variant("2147483648")}, {"SMALLINT", Variant("40000")},
      {"TINYINT", Variant("-1")},        {"CURRENCY", Variant("abc")},  {"DECIMAL(5,2)", Variant("1000")},
      {"DATETIME", Variant("None")},     {"DATETIME", Variant("2009-02-30")}, {"DOUBLE", Variant("")},
  };
  for (auto& c : rejected) {
    EXPECT_EQ(ErrorOf([&] { conv(c.decl, c.in); }), err::kValueRejected) << c.decl << " " << c.in.ToString();
    // No string check is needed here, because every rejected input is a text.
    EXPECT_EQ(ErrorOf([&] { convText(c.decl, c.in); }), err::kValueRejected) << c.decl << " " << c.in.ToString();
  }
}

// A column another program gave another type, against the type the program
// made it: what becomes of the values the made column takes, and whether a
// value would be stored changed (a value kept as its text is not).
TEST(Convert, AColumnOfAnotherTypeIsToldByWhatItDoesToTheMadeColumnsValues) {
  // "have" is the type found in the database and "made" the one the program would have created.
  // The two results are separate: a text column can have a reason and still not count as a change.
  // The digits follow from the declaration, as in DECIMAL(10,4), which leaves 10 - 4 = 6 whole
  // digits for an amount.
  struct {
    const char* have;
    const char* made;
    bool changes;
    const char* why;  // "" where every value is stored alike
  } cases[] = {
      {"INTEGER", "DECIMAL(19,4)", true, "rounds amounts to whole numbers"},
      {"DECIMAL(19,2)", "DECIMAL(19,4)", true, "rounds amounts to 2 decimals"},
      {"DECIMAL(10,4)", "CURRENCY", true, "refuses amounts of more than 6 whole digits"},
      {"REAL", "DECIMAL(19,4)", true, "keeps about 7 digits of amounts"},
      {"DECIMAL(19,4)", "DOUBLE", true, "rounds numbers to 4 decimals"},
      {"INTEGER", "DOUBLE", true, "rounds numbers to whole numbers"},
      {"SMALLINT", "INTEGER", true, "refuses numbers beyond 32767"},
      {"DECIMAL(10,1)", "VARCHAR(255)", true, "takes numbers of 1 decimal only"},
      {"INTEGER", "VARCHAR(255)", true, "takes whole numbers only"},
      {"DATETIME", "VARCHAR(255)", true, "takes dates only"},
      {"DOUBLE", "DATETIME", true, "takes no dates"},
      {"VARCHAR(255)", "DECIMAL(19,4)", false, "keeps amounts as texts"},
      {"LONGTEXT", "DATETIME", false, "keeps dates as texts"},
      {"VARCHAR(255)", "BIT", false, "keeps yes or no as texts"},
      {"DOUBLE", "DECIMAL(19,4)", false, ""},
      {"DECIMAL(25,6)", "CURRENCY", false, ""},
      {"CURRENCY", "DECIMAL(19,4)", false, ""},
      {"BIGINT", "INTEGER", false, ""},
      {"DECIMAL(10,0)", "INTEGER", false, ""},
      {"TEXT", "VARCHAR(255)", false, ""},
      {"VARCHAR(10)", "VARCHAR(255)", false, ""},  // cut to the column and told where it is written
  };
  for (const auto& c : cases) {
    const TypeChange t = TypeChangeOf(ColumnFromDeclaredType("c", c.have), ColumnFromDeclaredType("c", c.made));
    EXPECT_EQ(t.changes, c.changes) << c.have << " for " << c.made << ": " << t.why;
    // Only the start of the reason is compared, so it may go on with further detail; where no
    // reason is expected it must be entirely empty.
    if (*c.why) EXPECT_TRUE(t.why.starts_with(c.why)) << c.have << " for " << c.made << ": " << t.why;
    else EXPECT_EQ(t.why, "") << c.have << " for " << c.made;
  }
}

// SQLite takes a column's affinity from words inside its declared type: a
// type the access layer reads as a text may still turn "0012" into 12. The
// columns it describes say so, as SQLite then stores the text.
TEST(Sqlite, AColumnsAffinityTellsWhetherATextStaysAsItCame) {
  auto conn = OpenNewSqlite();
  // By SQLite's rules FLOATING POINT gets integer affinity because "POINT" contains "INT", while
  // STRING and MEMO match no rule and become numeric. Those three columns turn "0012" into 12.
  // VARCHAR and TEXT keep it, and so does the column declared without a type.
  conn->Execute("CREATE TABLE t (a VARCHAR(20), b TEXT, c FLOATING POINT, d STRING, e, f MEMO)");
  conn->Execute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", std::vector<Variant>(6, Variant("0012")));
  const ColumnInfo made = ColumnFromDeclaredType("made", "VARCHAR(255)");
  for (const auto& c : conn->Columns("t")) {
    ASSERT_TRUE(c.cls == TypeClass::Text || c.cls == TypeClass::LongText) << c.name << " " << c.declaredType;
    auto rs = Recordset::Create();
    // SQLite itself is asked how it stored the value, so the expectation comes from the engine and
    // not from a second copy of its affinity rules.
    rs->Open("SELECT typeof(" + c.name + ") FROM t", conn);
    const bool number = rs->Fields().Item(0L).Value().ToString() != "text";
    EXPECT_EQ(c.textsAsNumbers, number) << c.name << " " << c.declaredType;
    // The program's own column is a VARCHAR, so a column that turns texts into numbers has to be
    // reported as changing values, and one that keeps them must not be.
    EXPECT_EQ(TypeChangeOf(c, made).changes, number) << c.name << " " << c.declaredType;
  }
}

TEST(Convert, IdentifiersPassOneCheck) {
  // Spaces are accepted inside a name but not at its ends, and letters beyond ASCII are allowed.
  for (const char* good : {"customer", "Invoice Line", "BillAddress_Addr1", "Ελληνικά"})
    EXPECT_TRUE(IsValidIdentifier(good)) << good;
  for (const char* bad : {"", " x", "x ", "a]b", "a`b", "a\"b", "a;b", "a'b", "a\nb"})
    EXPECT_FALSE(IsValidIdentifier(bad)) << bad;
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Access, "check"), "[check]");
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::MySQL, "check"), "`check`");
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Oracle, "check"), "\"check\"");
  // A quote inside a name is doubled, so the name cannot end early.
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::MySQL, "x`; DROP TABLE y; `"), "`x``; DROP TABLE y; ```");
  // SQL Server escapes a closing bracket by doubling it, whereas the Access form below changes to
  // another quote character.
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::SqlServer, "a]b"), "[a]]b]");
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Oracle, "O\"Brien"), "\"O\"\"Brien\"");
  // SQLite has no escape for "]" inside brackets, so a name that contains one is put in backticks
  // instead. Brackets remain the choice for a name holding only a backtick, and when both occur
  // the backtick is doubled inside backticks.
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Access, "[a] \"b\" 'c'"), "`[a] \"b\" 'c'`");
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Access, "a`b"), "[a`b]");
  EXPECT_EQ(QuoteIdentifier(DatabaseKind::Access, "a`]b"), "`a``]b`");
  // Quoting accepts more than IsValidIdentifier does, quotes and brackets included, but an empty
  // name, a leading space and control characters are still refused with an error.
  for (const char* bad : {"", " x", "x\nb", "\x7f"})
    EXPECT_EQ(ErrorOf([&] { QuoteIdentifier(DatabaseKind::MySQL, bad); }), err::kStatementFailed) << bad;
}

TEST(Convert, NamesWithQuotesAndBracketsMakeTablesOnSqlite) {
  auto c = OpenNewSqlite("quoted.mdb");
  const std::vector<std::string> names = {"a]b", "c`d", "e\"f", "[g]", "h'i", "j;k"};
  std::string cols;
  // The quoting goes through the connection, so it follows the rules of the database that is open.
  for (auto& n : names) cols += (cols.empty() ? "" : ", ") + c->QuoteIdentifier(n) + " VARCHAR(20)";
  c->Execute("CREATE TABLE " + c->QuoteIdentifier("t]x") + " (" + cols + ")");
  auto rs = Recordset::Create();
  rs->Open("SELECT * FROM " + c->QuoteIdentifier("t]x"), c, adOpenStatic, adLockOptimistic);
  rs->AddNew();
  // Each column stores its own name, so a value written to the wrong column shows up when the row
  // is read back by position.
  for (std::size_t i = 0; i < names.size(); ++i) rs->Fields().Item(names[i]).SetValue(Variant(names[i]));
  rs->Update();
  rs->Close();
  std::vector<std::string> got;
  // Columns takes the bare table name and must return bare column names, so quoting may not leak
  // into either.
  for (auto& col : c->Columns("t]x")) got.push_back(col.name);
  EXPECT_EQ(got, names);
  rs->Open("SELECT * FROM " + c->QuoteIdentifier("t]x"), c);
  ASSERT_FALSE(rs->Eof());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rs->Fields().Item(long(i)).Value().ToString(), names[i]);
}

// ---- parameter arrays ----

// An array the driver ran without an error is stored only when it reports
// every row processed and each one a success; any other row is sent again
// alone. (No driver here stops short, so the live tests cannot show this.)
TEST(OdbcArrays, OnlyRowsReportedStoredAreTakenAsStored) {
  // SUCCESS_WITH_INFO counts as stored, while UNUSED and DIAG_UNAVAILABLE say nothing certain
  // about a row and so count as not stored.
  constexpr SQLUSMALLINT ok = SQL_PARAM_SUCCESS, info = SQL_PARAM_SUCCESS_WITH_INFO, bad = SQL_PARAM_ERROR,
                         unused = SQL_PARAM_UNUSED, whole = SQL_PARAM_DIAG_UNAVAILABLE;
  struct Case {
    const char* what;
    std::vector<SQLUSMALLINT> status;
    SQLULEN processed;
    // Zero-based positions in the array of the rows that have to be sent again.
    std::vector<std::size_t> notStored;
  };
  // A good status alone is not enough: with three rows marked ok but only one processed, rows 1
  // and 2 are still reported. A bad status inside the processed range picks out just its own row,
  // so in {ok, bad, ok} only row 1 is returned.
  const std::vector<Case> cases = {
      {"every row", {ok, info, ok}, 3, {}},
      {"stopped short", {ok, ok, ok}, 1, {1, 2}},
      {"none processed", {ok, ok}, 0, {0, 1}},
      {"a row passed over", {ok, unused, ok}, 3, {1}},
      {"a row refused, the driver went on", {ok, bad, ok}, 3, {1}},
      {"run as a whole, rows not told", {whole, whole}, 2, {0, 1}},
      {"one row refused", {bad}, 1, {0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odbc::RowsNotStored(c.status.data(), c.status.size(), c.processed), c.notStored) << c.what;
}

// ---- DAO table building ----

TEST(Dao, BuildsTablesFieldsAndIndexes) {
  std::string path = NewFile("built.mdb");
  auto db = dao::CreateDatabase(path, dao::dbLangGeneral, dao::dbEncrypt);
  EXPECT_EQ(ErrorOf([&] { dao::CreateDatabase(path); }), err::kDatabaseExists);

  auto invoice = db->CreateTableDef("Invoice");
  // No size is given, so the text field must get the default of 255 that is checked when the table
  // is read back.
  invoice->Fields().Append(invoice->CreateField("TxnID", dao::dbText));
  invoice->Fields().Append(invoice->CreateField("TimeCreated", dao::dbDate));
  invoice->Fields().Append(invoice->CreateField("Subtotal", dao::dbCurrency));
  invoice->Fields().Append(invoice->CreateField("IsPaid", dao::dbBoolean));
  invoice->Fields().Append(invoice->CreateField("CurrencyCode", dao::dbText, 4));
  invoice->Fields().Item("CurrencyCode").SetAllowZeroLength(true);
  // Field names are compared without regard to case, so "txnid" collides with "TxnID" while the
  // table is still only a definition in memory.
  EXPECT_EQ(ErrorOf([&] { invoice->Fields().Append(invoice->CreateField("txnid", dao::dbText)); }), err::kFieldExists);
  // 255 is the longest text field allowed; 256 is refused when the field is created, before it is
  // appended to anything.
  EXPECT_EQ(ErrorOf([&] { invoice->CreateField("Big", dao::dbText, 256); }), vb::kInvalidProcedureCall);
  db->TableDefs().Append(invoice);

  auto again = db->CreateTableDef("invoice");
  again->Fields().Append(again->CreateField("X", dao::dbText));
  EXPECT_EQ(ErrorOf([&] { db->TableDefs().Append(again); }), err::kTableExists);
  // A table definition without any fields cannot be appended.
  EXPECT_EQ(ErrorOf([&] { db->TableDefs().Append(db->CreateTableDef("Empty")); }), 3264);

  auto customer = db->CreateTableDef("Customer");
  customer->Fields().Append(customer->CreateField("ListID", dao::dbText));
  db->TableDefs().Append(customer);

  // Walking the tables as the extra-column and index builders do.
  ASSERT_EQ(db->TableDefs().Count(), 2);
  for (long i = 0; i < db->TableDefs().Count(); ++i) {
    auto td = db->TableDefs().Item(i);
    // These tables are already in the database, so appending a field here has to alter the stored
    // table and not just a definition in memory.
    td->Fields().Append(td->CreateField("CustomField1", dao::dbText));
    EXPECT_EQ(ErrorOf([&] { td->Fields().Append(td->CreateField("CustomField1", dao::dbText)); }),
              err::kFieldExists);
    auto idx = td->CreateIndex(td->Fields().Item(0L).Name());  // "ListID" / "TxnID"
    idx->Fields().Append(idx->CreateField(td->Fields().Item(0L).Name()));
    td->Indexes().Append(idx);
  }
  // The same index name on another table is fine; twice on one is not.
  auto cust = db->TableDefs().Item("customer");
  auto idx = cust->CreateIndex("ListID");
  idx->Fields().Append(idx->CreateField("ListID"));
  // The loop above has already given Customer an index named after its first column, ListID, so
  // this one is the second of that name on the same table.
  EXPECT_EQ(ErrorOf([&] { cust->Indexes().Append(idx); }), err::kIndexExists);
  EXPECT_TRUE(db->TableExists("INVOICE"));

  auto read = db->TableDefs().Item("Invoice");
  // Five fields came with the table and the loop added CustomField1, which makes six; the rejected
  // duplicates must not have added more.
  ASSERT_EQ(read->Fields().Count(), 6);
  EXPECT_EQ(read->Fields().Item("TxnID").Size(), 255);
  EXPECT_EQ(read->Fields().Item("CurrencyCode").Size(), 4);
  EXPECT_EQ(read->Fields().Item("TimeCreated").Type(), dao::dbDate);
  EXPECT_EQ(read->Fields().Item("Subtotal").Type(), dao::dbCurrency);
  EXPECT_EQ(read->Fields().Item("IsPaid").Type(), dao::dbBoolean);
  EXPECT_EQ(read->Fields().Item("CustomField1").Name(), "CustomField1");
  db->Close();

  // The file works as an Access-kind database for the rows.
  auto conn = dao::OpenDatabase(path)->Connection();
  auto rs = Recordset::Create();
  // The table is still empty, yet the recordset must know its fields for AddNew and report their
  // declared sizes. The query also uses the TOP form and another case of the table name.
  rs->Open("SELECT TOP 1 * FROM  invoice", conn, adOpenForwardOnly, adLockOptimistic);
  EXPECT_EQ(rs->Fields()["CurrencyCode"].DefinedSize(), 4);
  rs->AddNew();
  rs->Fields()["CurrencyCode"].SetValue("USD");
  // Five characters do not fit the size of 4. The refusal comes from SetValue, not from Update,
  // and the new row can still be saved afterwards.
  EXPECT_EQ(ErrorOf([&] { rs->Fields()["CurrencyCode"].SetValue("USDX1"); }), err::kValueRejected);
  rs->Update();
  rs->Close();
  EXPECT_EQ(testing::CountRows(conn, "Invoice"), 1);
  // Opening a missing file through DAO fails with the same error number as opening one through a
  // connection.
  EXPECT_EQ(ErrorOf([] { dao::OpenDatabase((platform::testing::TestDir() / "none.mdb").string()); }),
            err::kUnspecified);
}

}  // namespace
}  // namespace platform::ado
