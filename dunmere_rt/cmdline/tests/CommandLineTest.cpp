/*
 * Checks the way from the program's arguments to a plan: BuildCommandLine joins an argument vector
 * into one line, and ParseCommandLine reads such a line, with a flag for the configured kind of
 * database, into a plan that holds either the values read or a refusal. The small helpers for
 * quotes, file endings and dates come first, then tables of lines with what is expected of them.
 * No command is run and no database is opened. The files made in the test directory are empty, and
 * the tests use only their paths.
 */
#include "dunmere_rt/cmdline/CommandLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dunmere_rt/common/UiPort.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt::cmdline;
namespace mb = dunmere_rt::mb;

// StripQuotes drops the blanks outside the quotes along with the quotes, and keeps the blank
// inside the name. The file ending is compared whole and without regard to case, so "MdB" counts
// and "mdbx" does not.
TEST(CommandLineTest, HelpersStripQuotesAndKnowAccessFiles) {
  EXPECT_EQ(StripQuotes("  \"/data/My Books.mdb\"  "), "/data/My Books.mdb");
  EXPECT_TRUE(IsAccessFile("/x/Books.MdB"));
  EXPECT_TRUE(IsAccessFile("/x/books.accdb"));
  EXPECT_FALSE(IsAccessFile("/x/books.mdbx"));
  EXPECT_FALSE(IsAccessFile("/x/books.sqlite"));
  // The form with slashes is month first: 3/31/2024 is the last of March.
  EXPECT_EQ(ParseCommandDate("2024-02-29")->ToIsoDate(), "2024-02-29");
  EXPECT_EQ(ParseCommandDate("3/31/2024")->ToIsoDate(), "2024-03-31");
  // Each fails for its own reason: 2023 is no leap year, there is no month 31, a word is no date,
  // "2024-1" has no day, and an empty text gives no date either.
  for (const char* bad : {"2023-02-29", "31/31/2024", "yesterday", "2024-1", ""})
    EXPECT_FALSE(ParseCommandDate(bad)) << bad;
}

// A shell takes the quotes off before the program sees its arguments, so they must be put back
// where a blank would split a value. In "/data/My Books.mdb,APPEND,Customer" only the path is
// quoted, which leaves the commas as separators; after /QBWFILE the comma in "/co/My Co, Inc.qbw"
// belongs to the name and the whole is quoted. A value that already has its quotes gets no second
// pair.
TEST(CommandLineTest, ArgumentsAreRebuiltIntoTheLineTheGrammarReads) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"/GETALL", "/data/My Books.mdb,APPEND,Customer"}, "/GETALL \"/data/My Books.mdb\",APPEND,Customer"},
      {{"/GETALL", "/data/b.mdb,", "APPEND"}, "/GETALL /data/b.mdb, APPEND"},
      {{"/CONNECT=DRIVER={MariaDB Unicode};DATABASE=books;", "/GETALL", "APPEND"},
       "/CONNECT=\"DRIVER={MariaDB Unicode};DATABASE=books;\" /GETALL APPEND"},
      {{"/CONNECT=\"x;Catalog=a;\""}, "/CONNECT=\"x;Catalog=a;\""},
      {{"/REFRESHDATABASE", "/d/b.mdb", "/QBWFILE", "/co/My Co, Inc.qbw"},
       "/REFRESHDATABASE /d/b.mdb /QBWFILE \"/co/My Co, Inc.qbw\""},
      {{"/home/u/My Books.mdb"}, "\"/home/u/My Books.mdb\""},
      {{"/GETALL", "\"/a b.mdb\""}, "/GETALL \"/a b.mdb\""},
  };
  for (auto& c : cases) EXPECT_EQ(BuildCommandLine(c.args), c.line);
}

// The configured kind is only the starting point. A path to an Access file makes the plan an
// Access one even when a server is configured, and an empty first place, as in "/REFRESHDATABASE
// ,Customer", makes it a server one even when Access is configured. Commands and modes are read in
// either case.
TEST(CommandLineTest, RawLinesReadIntoPlans) {
  auto db = (platform::testing::TestDir() / "books.mdb").string();
  // The unnamed stream is closed at the end of the statement, so the empty file is there before
  // the first line is parsed.
  std::ofstream(db) << "";
  // For a server, databasePath holds the bare name given to /CREATEDATABASE ("books"). A third
  // place after a server's /GETALL is not refused: the mode still counts, but the table stays
  // empty.
  struct Case {
    std::string line;
    bool configuredAccess;
    Command command;
    bool isAccess;
    std::string databasePath, table;
    bool append;
  } cases[] = {
      {"/disablepopulate", true, Command::DisablePopulate, true, "", "", false},
      {"", true, Command::None, true, "", "", false},
      {"/GETALL " + db, true, Command::GetAll, true, db, "", false},
      {"/getall \"" + db + "\",append,Customer", false, Command::GetAll, true, db, "Customer", true},
      // Server: the mode comes first; ",APPEND" loads a table named APPEND.
      {"/GETALL APPEND", false, Command::GetAll, false, "", "", true},
      {"/GETALL APPEND,Customer", false, Command::GetAll, false, "", "Customer", true},
      {"/GETALL ,APPEND", false, Command::GetAll, false, "", "APPEND", false},
      {"/GETALL APPEND,Customer,x", false, Command::GetAll, false, "", "", true},
      {"/GETBYDATE 2024-12-31,2024-01-01," + db + ",APPEND,Invoice", true, Command::GetByDate, true, db,
       "Invoice", true},
      {"/GETBYDATE 01/01/2024,12/31/2024", false, Command::GetByDate, false, "", "", false},
      {"/CREATEDATABASE \"" + db + "\"", false, Command::CreateDatabase, true, db, "", false},
      {"/CREATEDATABASE books", false, Command::CreateDatabase, false, "books", "", false},
      {"/REFRESHDATABASE " + db + ",Customer,Vendor", true, Command::RefreshDatabase, true, db, "Customer",
       false},
      {"/REFRESHDATABASE " + db, true, Command::RefreshDatabase, true, db, "", false},
      {"/REFRESHDATABASE ,Customer", true, Command::RefreshDatabase, false, "", "Customer", false},
      {"/REFRESHDATABASE, Customer", true, Command::RefreshDatabase, false, "", "Customer", false},
      {"/VIEWLOG", true, Command::ViewLog, true, "", "", false},
      {"/Help", true, Command::Help, true, "", "", false},
      {"/REFRESHREPORT Profit & Loss", true, Command::RefreshReport, true, "", "", false},
      {"\"" + db + "\"", true, Command::OpenDatabase, true, db, "", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto plan = ParseCommandLine(c.line, c.configuredAccess);
    // The refusal's text is read only when the assertion fails, which is when there is a refusal
    // to read.
    ASSERT_FALSE(plan.refusal) << plan.refusal->text;
    EXPECT_EQ(plan.command, c.command);
    EXPECT_EQ(plan.isAccess, c.isAccess);
    EXPECT_EQ(plan.databasePath, c.databasePath);
    EXPECT_EQ(plan.table, c.table);
    EXPECT_EQ(plan.append, c.append);
  }
  auto dates = ParseCommandLine("/GETBYDATE 2024-12-31,2024-01-01," + db, true);
  EXPECT_EQ(dates.startDate.ToIsoDate(), "2024-01-01");  // swapped into order
  EXPECT_EQ(dates.endDate.ToIsoDate(), "2024-12-31");
  // The blank after the comma and the lower case do not matter, and the path comes out without its
  // quotes.
  auto create = ParseCommandLine("/CREATEDATABASE \"" + db + "\", overwrite", false);
  EXPECT_TRUE(create.overwrite);
  EXPECT_EQ(create.databasePath, db);
  EXPECT_FALSE(ParseCommandLine("/CREATEDATABASE " + db, false).overwrite);
  // The blanks around the report's name go, the one within it stays.
  EXPECT_EQ(ParseCommandLine("/REFRESHUSERREPORT  My Sales ", true).reportName, "My Sales");
  EXPECT_FALSE(ParseCommandLine("/VIEWLOG", true).ConnectsQuickBooks());
  EXPECT_FALSE(ParseCommandLine("/HELP", true).ConnectsQuickBooks());
  EXPECT_TRUE(ParseCommandLine("/GETALL " + db, true).ConnectsQuickBooks());
}

TEST(CommandLineTest, ConnectAndCompanyFileFormsAreReadOrRefused) {
  auto company = (platform::testing::TestDir() / "My Co.qbw").string();
  std::ofstream(company) << "";

  // Access is passed as the configured kind, yet APPEND is read as the mode, as for a server: the
  // connection string decides which grammar reads the rest.
  auto p = ParseCommandLine("/CONNECT=\"DRIVER={MariaDB Unicode};SERVER=127.0.0.1;DATABASE=books;\" /GETALL APPEND",
                            true);
  ASSERT_FALSE(p.refusal);
  EXPECT_TRUE(p.connectionFromCommandLine);
  EXPECT_EQ(p.connection, "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;DATABASE=books;");
  EXPECT_EQ(p.databaseName, "books");
  EXPECT_FALSE(p.isAccess);
  EXPECT_EQ(p.command, Command::GetAll);
  EXPECT_TRUE(p.append);
  EXPECT_EQ(p.databaseKind, "MYSQL");  // the driver names the kind, whatever is configured

  // Only the database name needs its closing semicolon. The string may end without one after
  // another value, as here after the user, while the first refused line below ends right after the
  // catalog's name.
  p = ParseCommandLine("/CONNECT=\"Provider=SQLOLEDB;Initial Catalog=books;User ID=sa\"", true);
  EXPECT_EQ(p.databaseName, "books");
  EXPECT_EQ(p.command, Command::None);
  EXPECT_EQ(p.databaseKind, "SQLSERVER");
  p = ParseCommandLine("/CONNECT=\"Provider=OraOLEDB.Oracle;Data Source=x\" /REFRESHDATABASE ,Customer", true);
  EXPECT_TRUE(p.isOracle);
  EXPECT_EQ(p.table, "Customer");
  EXPECT_EQ(p.databaseKind, "ORACLE");

  // "-": the string is the first line of standard input, its line end dropped.
  std::istringstream input("DRIVER={MariaDB Unicode};SERVER=db;DATABASE=books;UID=u;PWD=x\r\nnext line\n");
  p = ParseCommandLine(BuildCommandLine({"/CONNECT=-", "/REFRESHDATABASE", ",Customer"}), true, &input);
  ASSERT_FALSE(p.refusal);
  // The carriage return must go with the newline, or it would become the last character of the
  // password.
  EXPECT_EQ(p.connection, "DRIVER={MariaDB Unicode};SERVER=db;DATABASE=books;UID=u;PWD=x");
  EXPECT_EQ(p.databaseName, "books");
  EXPECT_EQ(p.table, "Customer");
  // An empty first line is refused just as a missing input is.
  std::istringstream empty("\n");
  EXPECT_TRUE(ParseCommandLine("/CONNECT=\"-\" /GETALL", true, &empty).refusal);
  EXPECT_TRUE(ParseCommandLine("/CONNECT=\"-\" /GETALL", true).refusal);  // no input to read

  p = ParseCommandLine("/GETALL /QBWFILE \"" + company + "\"", false);
  ASSERT_FALSE(p.refusal);
  EXPECT_EQ(*p.companyPath, company);
  EXPECT_EQ(p.command, Command::GetAll);
  // The path holds a blank and is not quoted, and is still taken whole; without a command beside
  // it the plan's command is None.
  EXPECT_EQ(ParseCommandLine("/QBWFILE " + company, true).command, Command::None);
  // The option's name inside a path is not the option.
  EXPECT_FALSE(ParseCommandLine("/GETALL /data/qbwfile/books.mdb", true).companyPath);

  // Shared by the two lines below whose password holds a quote. The text repeats nothing of the
  // string, so no part of a password is shown.
  const std::string kQuoteInside = std::string(text::kInvalidConnect) +
                                   " A double quote inside the connection string ends it early; give the string on "
                                   "standard input instead (/CONNECT=\"-\").";
  // The limits on places follow the kind. With Access, /GETALL takes path, mode and table, so a
  // fourth place is too many, and /GETBYDATE puts two dates before them, so a sixth is. A server's
  // /GETBYDATE has no path, and its fifth is too many. Keys in the connection string are matched
  // by case: "Database=books;" names no database where "DATABASE=books;" does.
  struct Refused {
    std::string line;
    bool configuredAccess;
    std::string text;
    int style;
  } refused[] = {
      {"/CONNECT=\"Provider=SQLOLEDB;Initial Catalog=books\"", true,
       std::string(text::kInvalidConnect) +
           " The database name after Initial Catalog= is not ended by a semicolon: write Initial Catalog=name; .",
       0},
      {"/CONNECT=\"DRIVER=x;Database=books;\"", true,
       std::string(text::kInvalidConnect) + " The connection string names no database: add DATABASE=name; to it.", 0},
      {"/CONNECT=\"DRIVER=x;DATABASE=books;", true,
       std::string(text::kInvalidConnect) + " The connection string has no closing double quote.", 0},
      {"/GETALL /QBWFILE  " + company, true, "Invalid company file specified", 0},
      {"/GETALL /QBWFILE /no/such.qbw", true, text::CompanyFileNotFound("/no/such.qbw"), mb::kCritical},
      {"/GETALL", true, std::string(text::kNeedAccessPath) + " " + std::string(text::kNameADatabase),
       mb::kExclamation},
      {"/GETALL a.mdb,OVERWRITE,Customer,x", true, "Too many parameter specified.", mb::kExclamation},
      {"/GETALL a,b,c,d,e", false, "Too many parameter specified.", mb::kExclamation},
      {"/GETBYDATE", true, "Not sufficient parameter specified to continue.", mb::kExclamation},
      {"/GETBYDATE 2024-01-01,2024-02-01", true, "Not sufficient parameter specified to continue.",
       mb::kExclamation},
      {"/GETBYDATE 2024-01-01", false, "Insufficient parameter specified to continue.", mb::kExclamation},
      {"/GETBYDATE a,b,c,d,e,f", true, "Too many parameter specified.", mb::kExclamation},
      {"/GETBYDATE 2024-01-01,2024-01-01,APPEND,Customer,x", false, "Too many parameter specified.",
       mb::kExclamation},
      {"/GETBYDATE 2024-13-01,2024-02-01,a.mdb", true, "Invalid date specified or Invalid date range specified.",
       mb::kCritical},
      {"/CREATEDATABASE  ", true, "You need to specify the database path for the command to be executed.",
       mb::kExclamation},
      // The whole line must be the option; with more it is an unknown command.
      {"/DISABLEPOPULATE /GETALL", true, text::UnrecognizedCommand("/DISABLEPOPULATE"), mb::kExclamation},
      // Server: the first place is the database's, so "Customer" alone names no table.
      {"/REFRESHDATABASE Customer", true, text::ServerRefreshNeedsComma("Customer"), mb::kExclamation},
      {"/GETALL \"/d/x;Mode=Share.mdb\"", true, text::PathWithSemicolon("/d/x;Mode=Share.mdb"), mb::kCritical},
      {"/FETCH a.mdb,b", true, text::UnrecognizedCommand("/FETCH"), mb::kExclamation},
      // A word before a path is a misspelt command, not a path with a blank.
      {"/GETALLX a.mdb", true, text::UnrecognizedCommand("/GETALLX"), mb::kExclamation},
      {"\"/d/a.mdb\" x.mdb", true, text::UnrecognizedCommand("\"/d/a.mdb\""), mb::kExclamation},
      // A quote inside a value ended the string early: nothing of the rest is read.
      {"/CONNECT=\"DRIVER=x;DATABASE=b;PWD=a\"TAIL;\" /GETALL", true, kQuoteInside, 0},
      {"/CONNECT=\"DRIVER=x;DATABASE=b;PWD={a\" TAIL};\" /GETALL", true, kQuoteInside, 0},
      // After /CONNECT= an unknown word may be what is left of a password.
      {"/CONNECT=\"DRIVER=x;DATABASE=b;PWD=a\" TAIL;\" /GETALL", true, text::UnrecognizedCommand("********"),
       mb::kExclamation},
      {"/data/books.sqlite", true, text::UnrecognizedCommand("/data/books.sqlite"), mb::kExclamation},
  };
  for (auto& r : refused) {
    SCOPED_TRACE(r.line);
    auto plan = ParseCommandLine(r.line, r.configuredAccess);
    // This must stop the test, since the next two lines read through the refusal.
    ASSERT_TRUE(plan.refusal);
    EXPECT_EQ(plan.refusal->text, r.text);
    EXPECT_EQ(plan.refusal->style, r.style);
    EXPECT_TRUE(plan.RunsCommand());  // a refused line ends the program
  }
  // The table above compares with the result of this same function, so a change of its wording
  // would pass there; this holds part of the text itself.
  EXPECT_NE(text::UnrecognizedCommand("/FETCH").find(" is not recognized by the application.\r\nPlease refer"),
            std::string::npos);
}
