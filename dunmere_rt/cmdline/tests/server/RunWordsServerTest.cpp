// What a load says of a server database, through the built program against
// the tests' MariaDB: each way the connection fails gets the advice that fits
// what the driver reported, and a run on the database the settings hold
// names it (server, port, database, never the password) on its first and
// last lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class RunWordsServer : public ServerProgramTest {
 protected:
  RunWordsServer() : ServerProgramTest("kelvaro_words_") {}
};

}  // namespace

TEST_F(RunWordsServer, EachConnectionFailureGetsItsOwnAdvice) {
  const std::string server = Value("SERVER"), port = Value("PORT"), closed = platform::IntToText(ClosedPort());
  struct Case {
    std::string name, connection, advice;
  } cases[] = {
      {"a closed port", With("PORT", closed) + ";DATABASE=" + name_ + ";",
       "Nothing answers on server " + server + ", port " + closed +
           ": make sure the database server is running on that machine and that the port is the one it listens on."},
      {"an unknown database", Stored(),
       "The server " + server + " has no database " + name_ + ": create it with DunmereRT /CREATEDATABASE " + name_ +
           " (with the same /CONNECT=), or with Create Database in the window."},
      {"a wrong password", With("PWD", "not-the-password") + ";DATABASE=" + name_ + ";",
       "Please make sure that you entered the server name, user name and password correctly."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t = OnTerminal({"/CONNECT=" + c.connection, "/GETALL", "OVERWRITE,Customer"});
    EXPECT_EQ(t.status, 1) << t.text;
    ASSERT_FALSE(t.lines.empty());
    EXPECT_EQ(t.lines.front().rfind("Populating the database " + name_ + " on server " + server + ", port ", 0), 0u)
        << t.text;
    EXPECT_NE(t.lines.back().find(c.advice), std::string::npos) << t.text;
    // The last line names the database and the company file it would have read.
    EXPECT_EQ(t.lines.back().rfind("Nothing was populated in the database " + name_ + " on server " + server, 0), 0u)
        << t.text;
    EXPECT_NE(t.lines.back().find(" from the company file open in QuickBooks: "), std::string::npos) << t.text;
    EXPECT_EQ(t.text.find(Value("PWD")), std::string::npos) << "the password is never shown";
    EXPECT_EQ(t.text.find("not-the-password"), std::string::npos);
  }
}

// Created with /CONNECT=, the database stays in the settings: a later run
// that names none writes it, and says so at its start and its end.
TEST_F(RunWordsServer, ARunOnTheSettingsDatabaseNamesIt) {
  ProcResult created = RunProgram(Args("/CREATEDATABASE"));
  ASSERT_EQ(created.status, 0) << created.err;
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + name_ + "'", Open());
  const std::string tables = rs->Fields().Item(0L).Value().ToString();
  EXPECT_EQ(created.out.rfind("Created the server database " + name_ + " with " + tables + " tables: 70 record tables",
                              0),
            0u)
      << created.out;

  Terminal t = OnTerminal({"/GETALL", "OVERWRITE,Customer"});
  ASSERT_EQ(t.status, 0) << t.text;
  const std::string database = "the database " + name_ + " on server " + Value("SERVER") + ", port " +
                               Value("PORT") + " (the database the settings hold: no /CONNECT= was given)";
  EXPECT_EQ(t.lines.front(), "Populating " + database + " from the company file open in QuickBooks.") << t.text;
  EXPECT_EQ(t.lines.back(), "Populated 1 of 1 table of " + database + " from the company file " + company_ + ".")
      << t.text;
  EXPECT_EQ(t.text.find(Value("PWD")), std::string::npos) << "the password is never shown";
  auto customers = platform::ado::Recordset::Create();
  customers->Open("SELECT COUNT(*) FROM customer", Open());
  EXPECT_GT(customers->Fields().Item(0L).Value().ToLong(), 0);
}

// With the server in the settings, a path where the line holds a mode or a
// server database's name is a file the user meant: each command refuses it
// (2), naming the path and the server it would have written, and writes
// nothing there; a bare name counts when a file or folder of that name is
// there, and the grammar's own words still pass.
TEST_F(RunWordsServer, APathWhereTheServerOfTheSettingsWouldBeWrittenIsRefused) {
  ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
  const std::filesystem::path here = platform::testing::TestDir() / "work";
  std::filesystem::create_directories(here / "books");
  std::ofstream(here / "books" / "sync.db") << "";
  std::ofstream(here / "sync.db") << "";
  struct Case {
    std::vector<std::string> args;
    std::string path;
  } cases[] = {
      {{"/GETALL", "books/sync.db"}, "books/sync.db"},
      {{"/GETALL", "books"}, "books"},
      {{"/GETALL", "sync.db,Customer"}, "sync.db"},
      {{"/GETBYDATE", "2020-01-01,2030-12-31,books/sync.db"}, "books/sync.db"},
      {{"/GETBYDATE", "2020-01-01,2030-12-31,sync.db"}, "sync.db"},
      {{"/REFRESHDATABASE", "books/sync.db"}, "books/sync.db"},
      {{"/CREATEDATABASE", "books/mine.db"}, "books/mine.db"},
      {{"/CREATEDATABASE", "books"}, "books"},
      {{"/CREATEDATABASE", "sync.db"}, "sync.db"},
  };
  RunOptions options;
  options.folder = here.string();
  const std::string server = "server " + Value("SERVER") + ", port " + Value("PORT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ProcResult r = RunProgram(c.args, options);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(c.path + " is a path, but " + c.args[0] + " here "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(server), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".mdb or .accdb"), std::string::npos) << r.err;
  }
  auto count = [&](const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Open());
    return rs->Fields().Item(0L).Value().ToLong();
  };
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), 0) << "nothing was loaded into the server database";
  EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%mine%' OR "
                  "SCHEMA_NAME LIKE '%sync.db%' OR SCHEMA_NAME = 'books'"),
            0)
      << "no server database is named after a path";
  EXPECT_FALSE(std::filesystem::exists(here / "books" / "mine.db"));
  // The grammar's own words where nothing of that name is a file.
  ProcResult loaded = RunProgram({"/GETALL", "OVERWRITE,Customer"}, options);
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_GT(count("SELECT COUNT(*) FROM customer"), 0);
}

}  // namespace dunmere_rt::testing
