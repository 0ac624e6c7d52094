// What a load or refresh says on the terminal, through the built program as a
// user meets it (standard output and errors in one stream, in the order
// written): its first and last lines name the database it writes and the
// company file it reads, the last says what was done and, where the run
// failed, why and what to do; a missing file of either kind fails the run
// (1), a refused line is 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {
namespace {

class RunWordsTest : public ProgramRunTest {};

TEST_F(RunWordsTest, EachFailureEndsWithWhatToDo) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const auto dir = platform::testing::TestDir();
  const std::string text = (dir / "notes.qbw").string(), gone = (dir / "gone.qbw").string(),
                    noDb = (dir / "none.mdb").string(), textDb = (dir / "text.mdb").string();
  std::ofstream(text) << "not a company file\n";
  std::ofstream(textDb) << "notes, not a database\n";
  // Where the window's settings choose a company file, as its captions read.
  const std::string inSettings =
      "Configure Program, Options: tick \"Automatically connect to  this company file.\", then click Select company "
      "file.";
  const std::string notSync = "The file " + textDb + " is no sync database: Unrecognized database format '" + textDb +
                              "' (file is not a database). Name the sync database file instead, or make a new sync "
                              "database in its place with Create Database (DunmereRT /CREATEDATABASE " +
                              textDb + ",OVERWRITE on the command line), which replaces the file.";
  const std::string customer = db_ + ",OVERWRITE,Customer";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string first, last;  // parts of the first and last lines ("" for none)
  } cases[] = {
      {"no company file", {"/GETALL", customer}, {"QBSIM_COMPANY="}, 1,
       "Populating the database file " + db_ + " from the company file open in QuickBooks.",
       "Nothing was populated in the database file " + db_ +
           ": If the QuickBooks company data file is not open, a call to "
           "the \"BeginSession\" method must include the name of the data file. No company file was named and none "
           "is open in QuickBooks: name the company file with /QBWFILE path on the command line, or choose it in "
           "the window's " + inSettings},
      {"a text file as company", {"/REFRESHDATABASE", db_ + ",Customer", "/QBWFILE", text}, {}, 1,
       "Refreshing the database file " + db_ + " from the company file " + text + ".",
       "Could not open the specified QuickBooks company data file. (" + text + ") The file " + text +
           " is not a QuickBooks company file: name the company file (.qbw) with /QBWFILE path, or choose it in " +
           inSettings},
      // A text file named as the database: no sync database, and what to
      // name or make instead, after the database layer's words; the last
      // line names both files.
      {"a text file as database", {"/GETALL", textDb + ",OVERWRITE,Customer"}, {}, 1,
       "Populating the database file " + textDb + " from the company file open in QuickBooks.",
       "Nothing was populated in the database file " + textDb + " from the company file open in QuickBooks: " +
           notSync},
      {"a text file as database to refresh", {"/REFRESHDATABASE", textDb + ",Customer", "/QBWFILE", company_}, {}, 1,
       "Refreshing the database file " + textDb + " from the company file " + company_ + ".",
       "Nothing was refreshed in the database file " + textDb + " from the company file " + company_ + ": " +
           notSync},
      {"a missing company file", {"/GETALL", customer, "/QBWFILE", gone}, {}, 1,
       "", "The specified company file " + gone + " was not found. Check the path after /QBWFILE"},
      {"a missing database file", {"/GETALL", noDb + ",OVERWRITE,Customer"}, {}, 1,
       "", "The specified database file " + noDb + " was not found. Check the path, or make a new sync database "
           "there first: DunmereRT /CREATEDATABASE " + noDb},
      {"a refused line", {"/GETALL", customer, "/QBWFILE", ""}, {}, 2, "", "Invalid company file specified"},
      {"no database named", {"/GETALL"}, {}, 2, "",
       "You need to specify the MS Access database path for the command to be executed. Name the sync database "
       "after the command (for instance DunmereRT /GETALL path/to/sync.mdb;"},
      {"no database to refresh", {"/REFRESHDATABASE"}, {}, 1, "",
       "Please configure your database and then try again. Name the sync database after the command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t = OnTerminal(c.args, c.env);
    EXPECT_EQ(t.status, c.status) << t.text;
    ASSERT_FALSE(t.lines.empty());
    if (!c.first.empty()) {
      EXPECT_EQ(t.lines.front(), c.first) << t.text;
    }
    EXPECT_NE(t.lines.back().find(c.last), std::string::npos) << t.text;
  }
  EXPECT_EQ(Count("customer"), 0) << "no run wrote a row";
  std::ifstream kept(textDb);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "notes, not a database\n")
      << "the text file is left as it was";
  // What the words say to do works: the file made a sync database, it loads.
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", textDb + ",OVERWRITE"}).status, 0);
  EXPECT_EQ(RunProgram({"/GETALL", textDb + ",OVERWRITE,Customer"}).status, 0);
}

// Too few files the process may hold open: a soft limit the program raises
// itself, a hard one it cannot, which it tells before it reads or writes
// anything, instead of blaming the company file or the database it could
// not open.
TEST_F(RunWordsTest, TooFewOpenFilesAreToldOrRaised) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  RunOptions hard;
  hard.openFilesSoft = hard.openFilesHard = 12;
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"}, hard);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
  EXPECT_EQ(last.rfind("Nothing was populated in the database file " + db_ +
                           " from the company file open in QuickBooks: This process may hold only 12 files open at "
                           "once (ulimit -n 12), and a run needs 64.",
                       0),
            0u)
      << r.err;
  EXPECT_EQ(r.err.find("not a QuickBooks company file"), std::string::npos) << r.err;
  EXPECT_EQ(Count("customer"), 0);

  RunOptions soft;
  soft.openFilesSoft = 12;
  r = RunProgram({"/GETALL", db_}, soft);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(CompanyDifferences(company_, db_)), "");
}

// A run that works says what it wrote, where from, at both ends; a table
// refreshed from another company file than its history names says on its
// line that it was loaded again in full, and holds that company's records.
TEST_F(RunWordsTest, ARunNamesItsDatabaseAndCompanyFileAndAReloadSaysWhy) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  Terminal populate = OnTerminal({"/GETALL", db_ + ",OVERWRITE,Customer"});
  ASSERT_EQ(populate.status, 0) << populate.text;
  EXPECT_EQ(populate.lines.front(),
            "Populating the database file " + db_ + " from the company file open in QuickBooks.");
  EXPECT_EQ(populate.lines.back(),
            "Populated 1 of 1 table of the database file " + db_ + " from the company file " + company_ + ".");

  const std::string other = (platform::testing::TestDir() / "other.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 13;
  o.seed = 7;
  QbSim::Generate(other, host_, o);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Terminal refresh = OnTerminal({"/REFRESHDATABASE", db_ + ",Customer", "/QBWFILE", other});
    ASSERT_EQ(refresh.status, 0) << refresh.text;
    EXPECT_EQ(refresh.lines.front(), "Refreshing the database file " + db_ + " from the company file " + other + ".");
    const std::string done = "Refreshed 1 of 1 table of the database file " + db_ + " from the company file " + other;
    if (run == 0) {
      EXPECT_NE(refresh.text.find("\nCustomer\tRefreshed\tloaded again in full: it was last loaded from the company "
                                  "file " + company_ + ", not from " + other + "\n"),
                std::string::npos)
          << refresh.text;
      EXPECT_EQ(refresh.lines.back(), done +
                                          " (1 of them loaded again in full, as they were last loaded from another "
                                          "company file).");
    } else {
      // Its history now names this file: an ordinary refresh, said plainly.
      EXPECT_NE(refresh.text.find("\nCustomer\tRefreshed\n"), std::string::npos) << refresh.text;
      EXPECT_EQ(refresh.lines.back(), done + ".");
    }
  }
  EXPECT_EQ(Count("customer"), long(Occurrences(QbSim::Dump(other, "Customer"), "<CustomerRet>")));

  // The company file the settings hold, when the line names none.
  modRegistry::SetRegValue(platform::Variant(company_), modRegistry::kRegSz, modRegistry::kSettingsKey, "CompanyPath");
  Terminal settings = OnTerminal({"/GETALL", db_ + ",OVERWRITE,Customer"});
  ASSERT_EQ(settings.status, 0) << settings.text;
  EXPECT_EQ(settings.lines.front(), "Populating the database file " + db_ + " from the company file " + company_ +
                                        " (the one the settings hold).");
}

// A table that fails among others that load: the last line counts both and
// gives the failed table's reason again, after every table's line.
TEST_F(RunWordsTest, TheLastLineNamesAFailedTableAndWhy) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::vector<std::string> args{"/GETALL", db_};
  const int at = RequestNumber(CountedRequests(company_, args), "InvoiceQueryRq", -1);
  ASSERT_GT(at, 0);
  QbSim::Fault f;
  f.atRequest = at;
  f.kind = QbSim::Fault::Kind::Status;
  f.statusCode = 3260;
  QbSim::SetFaultPlan(company_, {f});
  Terminal t = OnTerminal(args);
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(t.status, 1) << t.text;
  auto count = [&](const std::string& part) {
    return long(std::count_if(t.lines.begin(), t.lines.end(),
                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  };
  const std::string head = "Populated " + platform::IntToText(count("\tPopulated")) + " of " +
                           platform::IntToText(count("\t")) + " tables of the database file " + db_ +
                           " from the company file " + company_ + "; ";
  EXPECT_EQ(t.lines.back().rfind(head, 0), 0u) << t.text;
  EXPECT_NE(t.lines.back().find("; 1 failed (Invoice). Invoice failed: Insufficient permission level to perform "
                                "this action. (error 3260). Each table's line above says why it failed"),
            std::string::npos)
      << t.lines.back();
  EXPECT_NE(t.lines.back().find("the error log (DunmereRT /VIEWLOG)"), std::string::npos) << t.lines.back();
}

// /CREATEDATABASE says how many tables the file holds, and how many of them
// the loads fill (one line each in a run's report).
TEST_F(RunWordsTest, CreateSaysHowManyTablesTheFileHolds) {
  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = Db()->TableNames().size();
  ProcResult populate = RunProgram({"/GETALL", db_});
  ASSERT_EQ(populate.status, 0) << populate.err;
  const auto lines = Occurrences(populate.out, "\n");
  EXPECT_GT(all, lines);
  EXPECT_EQ(r.out, "Created " + db_ + " with " + platform::IntToText(long(all)) + " tables: " +
                       platform::IntToText(long(lines)) +
                       " record tables that /GETALL and /REFRESHDATABASE fill, and their line, detail and history "
                       "tables.\n");
}

// Creation writes nothing into the program's own folder: with a settings
// folder that cannot be made (below a plain file, which no user can make a
// folder in, whether the program's root or the home folder names it) or a
// home folder not set, a database is made in a folder that can be written,
// and one in a folder that is not there says so. A database replaced by
// OVERWRITE is whole and new.
TEST_F(RunWordsTest, CreationNeedsOnlyTheDatabasesFolder) {
  const auto dir = platform::testing::TestDir();
  std::ofstream(dir / "plain") << "a file, not a folder\n";
  const std::string below = (dir / "plain" / "settings").string();
  const struct {
    const char* name;
    std::vector<std::string> env;
  } kCases[] = {
      {"the program's root below a file", {"KELVARO_ROOT=" + below}},
      {"the home folder below a file",
       {"KELVARO_ROOT=", "HOME=" + below, "XDG_CONFIG_HOME=", "XDG_DATA_HOME="}},
      {"no home folder", {"KELVARO_ROOT=", "HOME=", "XDG_CONFIG_HOME=" + below, "XDG_DATA_HOME=" + below}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(db_);
    ProcResult r = RunProgram({"/CREATEDATABASE", db_}, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Created " + db_ + " with ", 0), 0u) << r.out << r.err;
    ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"}).status, 0);
    EXPECT_GT(Count("customer"), 0);
    r = RunProgram({"/CREATEDATABASE", db_ + ",OVERWRITE"}, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count("customer"), 0) << "the new database replaced the old one";
    EXPECT_FALSE(std::filesystem::exists(db_ + "-wal"));

    const std::string nowhere = (dir / "no-such-folder" / "sync.mdb").string();
    r = RunProgram({"/CREATEDATABASE", nowhere}, c.env);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The folder " + (dir / "no-such-folder").string() + " does not exist, so the database " +
                         nowhere + " was not created."),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
