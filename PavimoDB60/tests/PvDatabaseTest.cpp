// The database object: its properties, Connect and the state guard (with the
// company-file check), opening and closing with the hand-over to the writer.
#include <gtest/gtest.h>

#include <fstream>

#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/tests/TestSupport.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/shell/Folders.h"

namespace PavimoDB60 {
namespace {

using testing::ErrorOf;
namespace ado = platform::ado;

// Drives the database object from outside and reads the effects back from thread-wide state:
// LibraryState for the caller and the edition, SessionState for the connection and its string as
// the writer finds them. The guarded calls check in a fixed order, first that Connect was called,
// then that the session is on the right company file, then that a database is open, and the error
// number tells which step refused. NewSqliteFile makes a database file and closes it again,
// because OpenDatabase fails on a file that does not exist.
std::string NewSqliteFile(const std::string& name) {
  auto path = (platform::testing::TestDir() / name).string();
  platform::dao::CreateDatabase(path)->Close();
  return path;
}

TEST(PvDatabase, Properties) {
  auto db = PvDatabase::Create();
  EXPECT_EQ(db->RefreshOverlapSeconds(), 15);
  for (std::int16_t bad : {std::int16_t(0), std::int16_t(-5)}) {
    // Both 0 and -5 lie below the minimum of 1; the refused values must leave the default of 15 in
    // place, which is read again after the loop.
    auto e = ErrorOf([&] { db->SetRefreshOverlapSeconds(bad); });
    EXPECT_EQ(e.Number, err::kOverlapTooSmall);
    EXPECT_EQ(e.Description, "RefreshOverlapSeconds must be at least 1");
  }
  EXPECT_EQ(db->RefreshOverlapSeconds(), 15);
  db->SetRefreshOverlapSeconds(1);
  // Takes the largest value a 16-bit integer holds, so the setting has a lower bound but no upper
  // one short of its type.
  db->SetRefreshOverlapSeconds(32767);
  EXPECT_EQ(db->RefreshOverlapSeconds(), 32767);
  EXPECT_EQ(PvDatabase::Version(), "6.0.61");
  EXPECT_EQ(db->DBVersion(), USVersion);
}

TEST(PvDatabase, JetConnectionStrings) {
  // The extension picks the provider whatever its case: ".mDb" gives Jet 4.0, while ".accdb" below
  // gives ACE 12.0. The path itself goes into the string unchanged.
  EXPECT_EQ(BuildJetConnectionString("C:\\data\\sync.mDb"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\sync.mDb");
  EXPECT_EQ(BuildJetConnectionString("/srv/sync.accdb"), "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/srv/sync.accdb");
  // A path cannot smuggle keys of its own into the string.
  auto cs = BuildJetConnectionString("/srv/a;Provider=x.mdb");
  // Read as plain text, the semicolon would end the data source at "/srv/a" and start a second
  // Provider key. Parsing the string back must give the whole path instead.
  EXPECT_EQ(ado::ParseTarget(cs).filePath, "/srv/a;Provider=x.mdb");
}

TEST(PvDatabase, ConnectRecordsCallerAndEdition) {
  auto db = PvDatabase::Create();
  db->Connect("Dunmere", "QBOE");
  EXPECT_TRUE(LibraryState::Current().isOnlineEdition);
  EXPECT_TRUE(LibraryState::Current().isConnected);
  db->Connect("Dunmere", "qboe");
  // The edition is matched with its case: "QBOE" is the online edition, "qboe" is not. The second
  // Connect also shows that the flag is set anew each time and does not stick from the first.
  EXPECT_FALSE(LibraryState::Current().isOnlineEdition);
  EXPECT_EQ(LibraryState::Current().appName, "Dunmere");

  auto log = Pavimo60::SessionState::Current().DBLog;
  ASSERT_TRUE(log);
  std::ifstream in(platform::shell::NativePath(log->LogPath()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Connect from: Dunmere"), std::string::npos) << text;

  db.reset();
  EXPECT_EQ(LibraryState::Current().appName, "") << "released with its object";
  EXPECT_TRUE(LibraryState::Current().isConnected) << "the thread stays connected";
}

TEST(PvDatabase, CallsThatNeedConnectRefuseBeforeIt) {
  auto db = PvDatabase::Create();
  EXPECT_EQ(ErrorOf([&] { db->PopulateTable(1); }).Number, err::kConnectRequired);
  EXPECT_EQ(ErrorOf([&] { db->CreateDataBase2("x", "DSN=y", MySQL); }).Number, err::kConnectRequired);
  EXPECT_EQ(ErrorOf([&] { db->CloseDatabase(); }).Number, err::kConnectRequired);
  // These two need no Connect: they fail on their arguments instead.
  EXPECT_EQ(ErrorOf([&] { db->AddTablesToDatabase("", "DSN=y"); }).Number, err::kNoDatabaseName);
  EXPECT_EQ(ErrorOf([&] { db->AddTablesToDatabase("x", ""); }).Number, err::kEmptyConnectionString);
  // Succeeds with no Connect before it, unlike CreateDataBase2 above, which is refused.
  EXPECT_EQ(db->CreateDataBase((platform::testing::TestDir() / "a.mdb").string()), 0);
}

class StateGuard : public testing::FixedClockTest {};

TEST_F(StateGuard, OpensTheSessionThenWantsADatabase) {
  auto company = testing::MakeCompany("a.qbw");
  auto db = PvDatabase::Create();
  db->Connect("test", company);
  auto e = ErrorOf([&] { db->PopulateTable(1); });
  EXPECT_EQ(e.Number, err::kOpenDatabaseRequired);
  EXPECT_EQ(e.Source, "pavimoDB");
  // The call was refused for want of a database, but by then the session is already open on the
  // company file given to Connect.
  EXPECT_EQ(Pavimo60::PavimoGlobals::QBConnection()->CompanyPath(), company);
}

TEST_F(StateGuard, RefusesASessionOnAnotherCompanyFile) {
  auto a = testing::MakeCompany("a.qbw"), b = testing::MakeCompany("b.qbw");
  auto first = PvDatabase::Create();
  first->Connect("test", a);
  // The refusal is expected and serves as setup: after it the session is open on a.qbw, and that
  // is the session the second object runs into.
  EXPECT_EQ(ErrorOf([&] { first->PopulateTable(1); }).Number, err::kOpenDatabaseRequired);

  auto second = PvDatabase::Create();
  second->Connect("test", b);
  auto e = ErrorOf([&] { second->PopulateTable(1); });
  EXPECT_EQ(e.Number, err::kOtherCompanyFile);
  EXPECT_NE(e.Description.find("b.qbw"), std::string::npos);
  EXPECT_EQ(Pavimo60::PavimoGlobals::QBConnection()->CompanyPath(), a) << "the open session is left alone";

  // The same file, however it is spelled, is no other file; an object
  // connected without a path takes the session as it is.
  auto same = PvDatabase::Create();
  same->Connect("test", platform::ReplaceAll(a, "/", "\\"));
  EXPECT_EQ(ErrorOf([&] { same->PopulateTable(1); }).Number, err::kOpenDatabaseRequired);
  auto any = PvDatabase::Create();
  // No Connect was called on this object. The connected flag belongs to the thread and was set by
  // the objects before it, so the guard passes that check and stops at the missing database.
  EXPECT_EQ(ErrorOf([&] { any->PopulateTable(1); }).Number, err::kOpenDatabaseRequired);
}

TEST(PvDatabase, OpenAccessFileHandsThePathToTheWriter) {
  auto path = NewSqliteFile("sync.MDB");
  auto db = PvDatabase::Create();
  db->OpenDatabase(path);
  EXPECT_TRUE(db->IsDatabaseOpen());
  EXPECT_EQ(db->DatabaseLocation(), path);
  EXPECT_EQ(db->DatabaseKind(), Access2000);
  auto& session = Pavimo60::SessionState::Current();
  // The writer shares the very connection of the database object; it does not open one of its own
  // from the string.
  EXPECT_EQ(session.adoConnection, db->DbConnection());
  EXPECT_EQ(session.adoConnStr, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  EXPECT_EQ(db->DbConnection()->State(), ado::adStateOpen);

  // OpenDatabase worked without Connect, but CloseDatabase is refused without it, so Connect has
  // to come before the close.
  db->Connect("test", "");
  EXPECT_EQ(db->CloseDatabase(), 0);
  EXPECT_FALSE(db->IsDatabaseOpen());
  EXPECT_EQ(db->DbConnection(), nullptr);
  EXPECT_EQ(session.adoConnection, nullptr) << "no closed connection is left for the writer";
  EXPECT_EQ(ErrorOf([&] { db->CloseDatabase(); }).Number, err::kOpenDatabaseRequired);

  auto accdb = NewSqliteFile("sync.accdb");
  db->OpenDatabase(accdb);
  EXPECT_EQ(session.adoConnStr, "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + accdb);
  // Opening again switches to a new connection.
  auto before = db->DbConnection();
  // Opens over a database that is still open, with no CloseDatabase in between.
  db->OpenDatabase(path);
  EXPECT_NE(db->DbConnection(), before);
}

TEST(PvDatabase, OpenFailureLeavesTheDatabaseClosed) {
  auto db = PvDatabase::Create();
  EXPECT_NE(ErrorOf([&] { db->OpenDatabase((platform::testing::TestDir() / "missing.mdb").string()); }).Number, 0);
  EXPECT_FALSE(db->IsDatabaseOpen());
}

TEST(PvDatabase, ServerKindFollowsTheDriver) {
  struct Case {
    const char* cs;
    DatabaseType kind;
  } cases[] = {
      {"DRIVER={MySQL ODBC 5.1 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p", MySQL},
      {"DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p", MySQL},
      {"Provider=OraOLEDB.Oracle;Data Source=nowhere;User Id=u;Password=p", Oracle},
      {"Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=x;User ID=u;Password=p", SQLServer},
  };
  for (const auto& c : cases) {
    auto db = PvDatabase::Create();
    // ErrorOf catches the failed open so the loop can go on. Kind, location and connection string
    // are checked afterwards, so they must be set from the text alone, whether or not the server
    // answers.
    ErrorOf([&] { db->OpenDatabase(c.cs); });  // nothing listens there
    EXPECT_EQ(db->DatabaseKind(), c.kind) << c.cs;
    EXPECT_EQ(db->IsMySQL(), c.kind == MySQL);
    EXPECT_EQ(db->IsOracle(), c.kind == Oracle);
    // A connection string has no file path to report, so this fixed word stands in its place; a
    // file gives its own path.
    EXPECT_EQ(db->DatabaseLocation(), "ADOCON");
    EXPECT_EQ(Pavimo60::SessionState::Current().adoConnStr, c.cs);
  }
}

}  // namespace
}  // namespace PavimoDB60
