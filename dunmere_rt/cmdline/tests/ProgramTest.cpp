// The built program run as a scheduler or a script runs it: a real process
// with a command line, against the simulated QuickBooks and an Access-kind
// (SQLite) sync database, judged by its exit status, its output, the rows it
// leaves and its error log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dunmere_rt/cmdline/CommandLine.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/common/FileSafety.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/shell/SingleInstance.h"


namespace dunmere_rt::testing {
namespace {

std::string ErrorLog() { return platform::Cp1252ToUtf8(ReadWholeFile(platform::shell::NativePath(modMistrel::ErrorLogPath()))); }

class ProgramTest : public ProgramRunTest {
 protected:
  long CompanyCount(const std::string& type) {
    std::string dump = QbSim::Dump(company_, type);
    long n = 0;
    for (std::size_t at = 0; (at = dump.find("<" + type + "Ret>", at)) != std::string::npos; ++at) ++n;
    return n;
  }
};

}  // namespace

TEST_F(ProgramTest, CreateLoadAndRefreshAnAccessDatabase) {
  ProcResult r = RunProgram({"/CREATEDATABASE", db_});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GE(Count("history"), 0);
  // Creating over it needs the modifier.
  r = RunProgram({"/CREATEDATABASE", db_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("OVERWRITE"), std::string::npos);

  r = RunProgram({"/GETALL", db_});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Customer\tPopulated"), std::string::npos);
  EXPECT_NE(r.err.find("Customer: "), std::string::npos);  // the progress line of the table
  long customers = CompanyCount("Customer");
  ASSERT_GT(customers, 0);
  EXPECT_EQ(Count("customer"), customers);
  EXPECT_EQ(Count("invoice"), CompanyCount("Invoice"));
  EXPECT_EQ(Count("company"), 1);
  EXPECT_EQ(Count("history", "TableName = 'customer'"), 1);

  // Another user changes the company file; one table is brought level.
  std::string customer = FirstId("Customer", "ListID");
  std::string dump = QbSim::Dump(company_, "Customer");
  auto es = dump.find("<EditSequence>") + 14;
  std::string editSequence = dump.substr(es, dump.find('<', es) - es);
  SendToCompany(company_, "<CustomerModRq><CustomerMod><ListID>" + customer + "</ListID><EditSequence>" +
                              editSequence +
                              "</EditSequence><Phone>555-0199</Phone></CustomerMod></CustomerModRq>"
                              "<CustomerAddRq><CustomerAdd><Name>Added By Test</Name></CustomerAdd></CustomerAddRq>");
  r = RunProgram({"/REFRESHDATABASE", db_ + ",Customer"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out, "Customer\tRefreshed\n");
  EXPECT_EQ(Count("customer"), customers + 1);
  EXPECT_EQ(Count("customer", "ListID = '" + customer + "' and Phone = '555-0199'"), 1);

  // A date range, given in either order, into a table of a second database.
  std::string db2 = (platform::testing::TestDir() / "dated.mdb").string();
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db2}).status, 0);
  r = RunProgram({"/GETBYDATE", "2100-12-31,1999-01-01," + db2 + ",APPEND,Invoice"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Invoice\tPopulated\n");
}

TEST_F(ProgramTest, FailuresEndWithANonZeroStatusAndReachTheErrorLog) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"/GETALL", "/no/such/books.mdb"}, 1, "The specified database file /no/such/books.mdb was not found"},
      {{"/FETCH", "x"}, 2, "Unrecognized command. The specified command /FETCH is not recognized"},
      {{"/GETALL"}, 2, "You need to specify the MS Access database path"},
      {{"/GETBYDATE", "2024-02-30,2024-03-01,x.mdb"}, 2, "Invalid date specified or Invalid date range specified."},
      {{"/REFRESHREPORT", "Profit & Loss"}, 1, "Memorized Report Profit & Loss not found."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(ErrorLog().find(c.err), std::string::npos);
  }

  // A database the program did not make.
  std::string foreign = (platform::testing::TestDir() / "foreign.mdb").string();
  QbSim::CreateCompany(foreign, host_);  // an SQLite file with tables of its own
  {
    ProcResult r = RunProgram({"/GETALL", foreign});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(ErrorLog().find("\t-2147221405\tError\tThe Database you have selected to populate is not the one"),
              std::string::npos);
  }

  // QuickBooks cannot open the company file.
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ::setenv("QBSIM_COMPANY", (platform::testing::TestDir() / "gone.qbw").c_str(), 1);
  ProcResult r = RunProgram({"/GETALL", db_});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(Count("customer"), 0);

  // What needs nobody: the help, and a start without a command.
  EXPECT_EQ(RunProgram({"/HELP"}).status, 0);
}

// A scheduled job with a typo must fail, not start the window and sync
// nothing: only a path alone on the line (or nothing) asks for the window,
// and without a display that too is refused.
TEST_F(ProgramTest, OnlyABarePathOrNothingAsksForTheWindowAndWithoutADisplayThatIsRefused) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string refused = "Unrecognized command. The specified command ";
  struct Case {
    std::vector<std::string> args;
    std::string err;  // what standard error and (for a refused line) the error log hold
  } cases[] = {
      {{"/REFRESHDATABSE", db_}, refused + "/REFRESHDATABSE is not recognized"},
      {{"/GETALLX", db_}, refused + "/GETALLX is not recognized"},
      {{"/FOO", db_ + ",OVERWRITE,Customer"}, refused + "/FOO is not recognized"},
      {{"/GETALLX"}, refused + "/GETALLX is not recognized"},
      {{"getall", db_}, refused + "getall is not recognized"},
  };
  // With a display the window would open and wait for a person: the run is
  // bounded, so a fault that comes back fails instead of hanging the suite.
  auto run = [](const std::vector<std::string>& args, bool display) {
    std::vector<std::string> all{"60", DUNMERE_RT_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    return platform::testing::RunProcess("/usr/bin/timeout", all,
                                         RunOptions{{display ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM="}, {}, -1});
  };
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ::unsetenv(v);
  for (bool display : {false, true})
    for (auto& c : cases) {
      SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + (display ? " (display)" : ""));
      ProcResult r = run(c.args, display);
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_NE(ErrorLog().find(c.err), std::string::npos);
      EXPECT_EQ(Count("history", "ModifiedDate is not null"), 0) << "nothing was loaded";
    }
  // Asking for the window where none can be shown is no success either.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {db_}, {"/DISABLEPOPULATE"}}) {
    SCOPED_TRACE(args.empty() ? "(nothing)" : args[0]);
    ProcResult r = run(args, false);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("no display to show the main window on"), std::string::npos) << r.err;
  }
  ProcResult r = RunProgram({"/HELP"});
  EXPECT_NE(r.out.find("\"Unrecognized command\" and status 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the\n                     string ends in \";\""), std::string::npos) << r.out;
}

// The usage text stands once, in the help page: /HELP prints the page's
// block as the build installs it, and both name every word the command line
// reads.
TEST_F(ProgramTest, HelpPrintsTheUsageBlockOfTheInstalledPageAndBothNameEveryWordOfTheLine) {
  ProcResult r = RunProgram({"/HELP"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = ReadWholeFile(std::filesystem::path(DUNMERE_RT_HELP_DIR) / "command-line.html");
  const std::string open = "<pre id=\"usage\">";
  const auto from = page.find(open), to = page.find("</pre>", from);
  ASSERT_NE(to, std::string::npos) << page;
  std::string usage = page.substr(from + open.size(), to - from - open.size());
  for (auto [escaped, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    usage = platform::ReplaceAll(usage, escaped, plain);
  EXPECT_EQ(r.out, usage + "\n\n");
  for (const cmdline::Switch& s : cmdline::kSwitches) {
    EXPECT_NE(r.out.find(s.word), std::string::npos) << s.word;
    EXPECT_NE(page.find(s.word), std::string::npos) << s.word;
  }
}

// The platform's way of asking a program how to use it: usage on standard
// output and status 0, for each program and both spellings, with nothing of
// the machine touched; the main program answers with its /HELP text.
TEST_F(ProgramTest, EveryProgramPrintsItsUsageForHelp) {
  const std::string help = RunProgram({"/HELP"}).out;
  for (const char* program : {"DunmereRT", "CvBrowser", "CorvaltHost", "qbsim", "roworacle", "soak"}) {
    const std::string path = std::string(KELVARO_PROGRAMS_DIR) + "/" + program;
    if (!std::filesystem::exists(path)) {
      std::cerr << program << " is not built here; not asked\n";
      continue;
    }
    for (const char* ask : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program) + " " + ask);
      ProcResult r = platform::testing::RunProcess(path, {ask}, RunOptions{{"QT_QPA_PLATFORM=", "DISPLAY="}, {}, -1});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.out.find(program), std::string::npos) << r.out;  // its usage names it
      // A terminal of 80 columns shows each line whole.
      std::istringstream lines(r.out);
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(platform::Utf8Length(line), 80u) << line;
      if (std::string(program) == "DunmereRT") {
        EXPECT_EQ(r.out, help);
      }
    }
  }
}

// Whatever came after /CONNECT= is secret, however it was quoted: a quote
// inside a password ends the quoted string early, and the rest of the
// password must not come back as an "unrecognized command" on the terminal
// or in the error log.
TEST_F(ProgramTest, NoPartOfAConnectStringIsEchoedWhateverItsQuoting) {
  const std::string secret = "TAILSECRET";
  const std::string head = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=d;UID=u;";
  const std::vector<std::string> lines[] = {
      {"/CONNECT=\"" + head + "PWD={abc\"" + secret + "};\"", "/GETALL"},  // glued to the closing quote
      {"/CONNECT=\"" + head + "PWD={abc\" " + secret + "};\"", "/GETALL"},  // a braced value left open
      {"/CONNECT=" + head + "PWD=ab\" " + secret + ";", "/GETALL"},          // the shell took the quotes
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args[0]);
    ProcResult r = RunProgram(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("Dunmere Real Time: "), std::string::npos) << r.err;
    const std::string trace = ReadWholeFile(platform::shell::NativePath(ops_->TracePath()));
    EXPECT_EQ((r.out + r.err + ErrorLog() + trace).find(secret), std::string::npos) << r.err;
  }
}

// A refresh table list that cannot be used refreshes nothing: refreshing
// every table in its place would read as success to the script that asked.
TEST_F(ProgramTest, ARefreshTableListThatNamesNoKnownTableIsRefused) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"}).status, 0);
  const auto list = platform::shell::NativePath(RefreshTableFilePath());
  auto history = [&] {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select count(*) from history where ModifiedDate is not null", Db());
    return rs->Fields().Item(0L).Value().ToLong();
  };
  const auto before = history();
  struct Case {
    const char* what;
    std::string text;  // the file's bytes
    std::string err;
  } cases[] = {
      {"not XML", "<DUNRT><Tables><TableName>customer</TableName>", "cannot be read: "},
      {"no known table", RefreshTableFileText({"nosuchtable", "customerz"}),
       "names no table of the open database (it lists nosuchtable, customerz)."},
      {"no table at all", RefreshTableFileText({}), "names no table of the open database (it lists none)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileAtomically(list, c.text);
    ProcResult r = RunProgram({"/REFRESHDATABASE", db_});
    EXPECT_EQ(r.status, 1) << r.err << r.out;
    EXPECT_NE(r.err.find("The table list " + list.string() + " "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nothing was refreshed"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no table was run";
    EXPECT_EQ(history(), before);
  }
  // An unknown name beside known ones is told, and the known ones are refreshed.
  WriteRefreshTableFile(list, {"nosuchtable", "customer"});
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out, "Customer\tRefreshed\n");
  EXPECT_NE(r.err.find("names nosuchtable, which the open database does not hold"), std::string::npos) << r.err;
}

// /CONNECT=- reads the connection string from standard input, so a
// scheduled run names no password on a command line others can read.
TEST_F(ProgramTest, TheConnectionStringComesFromStandardInputWhenAsked) {
  const std::string secret = "s3cret-on-stdin";
  // A server that is not there: the run fails, and nothing shows the password.
  ProcResult r = RunProgram({"/CONNECT=-", "/GETALL", "OVERWRITE,Customer"},
                            RunOptions{{}, "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=1;DATABASE=books;UID=u;"
                                           "PWD=" + secret + ";\r\n", -1});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.find("Invalid connect string"), std::string::npos) << r.err;
  EXPECT_EQ((r.out + r.err + ErrorLog()).find(secret), std::string::npos) << r.err;
  // Nothing on standard input, or an empty line: the line is refused.
  for (const char* input : {"", "\n"}) {
    r = RunProgram({"/CONNECT=-", "/GETALL", "OVERWRITE,Customer"}, RunOptions{{}, std::string(input), -1});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("Invalid connect string specified."), std::string::npos) << r.err;
  }
  r = RunProgram({"/HELP"});
  EXPECT_NE(r.out.find("/CONNECT=-"), std::string::npos) << r.out;
}

// A command while the main window runs: handed over, and told in the
// window's sentence with what to do.
TEST_F(ProgramTest, ACommandWhileAnInstanceRunsIsHandedOverAndFails) {
  std::vector<std::string> received;
  platform::shell::SingleInstance running("DunmereRT");
  ASSERT_TRUE(running.TryAcquire([&](const std::string& r) { received.push_back(r); }));
  running.Describe(msg::kTheMainWindow);
  ProcResult r = RunProgram({"/GETALL", db_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("To run Dunmere Real Time from Command line close the User Interface session of the application."
                       " (The main window runs as process " + std::to_string(getpid()) + "; close it"),
            std::string::npos)
      << r.err;
  auto queue = platform::ThreadContext::Current().Queue();
  for (int i = 0; i < 100 && received.empty(); ++i)
    queue->WaitAndRun(platform::Clock::Now() + std::chrono::milliseconds(20));
  EXPECT_EQ(received, std::vector<std::string>{"ACTIVATE"});
}

// A command while another command-line run works: refused (1) naming that
// run's command and process, not the main window, which is not open.
TEST_F(ProgramTest, ACommandWhileAnotherCommandRunsNamesThatRun) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::vector<std::string> args{"/GETALL", db_};
  const int at = PlanPauseAt(company_, args, "CustomerQueryRq", 1, 3000);
  ASSERT_GT(at, 0);
  StartedProgram first = StartProgram(args, "first");
  AwaitRequest(company_, at);
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",Customer"});
  EXPECT_EQ(first.Wait(), 0);
  QbSim::ClearFaultPlan(company_);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Another Dunmere Real Time run is at work for this user (the command /GETALL, process " +
                       std::to_string(first.pid) + "); one runs at a time. Run this command again when it has ended."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("User Interface"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, AScheduledRunLogsItsOutcomeByWhatTheTablesGot) {
  CreateDatabase();
  ops_.reset();
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("Database", "Access");
  set("RefreshAllTable", "False");
  modRegistry::CreateRegKey(SettingsModel::DatabasesKey());
  modRegistry::SetRegValue(platform::Variant(db_), modRegistry::kRegSz, SettingsModel::DatabasesKey(), "Active");
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), {"customer", "BillPaymentCheck"});

  {
    Program program;
    G().ui = ui_;
    ASSERT_EQ(program.PrepareScheduledDatabase("0"), 0);
    EXPECT_EQ(G().gDatabasePath, db_);
    EXPECT_TRUE(program.RunScheduledRefresh());
    auto log = ErrorLog();
    EXPECT_NE(log.find("\t0\tRefresh performed successfully.\tRefresh was successfully performed on database:" + db_ +
                       "[Refresh Time:"),
              std::string::npos)
        << log;
    EXPECT_EQ(Count("customer"), CompanyCount("Customer"));

    // The program does not end under a running operation.
    program.Operations().mPopulating = true;
    EXPECT_FALSE(program.ExitProgram());
    ASSERT_FALSE(ui_->boxes.shown.empty());
    EXPECT_EQ(ui_->boxes.shown.back().text, msg::Busy("Dunmere Real Time"));
    program.Operations().mPopulating = false;
    EXPECT_TRUE(program.ExitProgram());
  }

  // A sample company refuses the refresh: the run is a failure, not a success.
  auto host = QbSim::GetHost(company_);
  std::filesystem::remove(company_);
  QbSim::GenerateOptions o;
  o.scale = 10;
  o.sample = true;
  QbSim::Generate(company_, host, o);
  {
    Program program;
    G().ui = ui_;
    ASSERT_EQ(program.PrepareScheduledDatabase("0"), 0);
    EXPECT_TRUE(program.RunScheduledRefresh());
    EXPECT_NE(ErrorLog().find("\t0\tRefresh Failed.\tRefresh failed on database:" + db_), std::string::npos);
  }

  // The scheduled database is gone: the run's error is logged.
  std::filesystem::remove(db_);
  {
    Program program;
    G().ui = ui_;
    ASSERT_EQ(program.PrepareScheduledDatabase("0"), 0);  // that way tests no file
    EXPECT_FALSE(program.RunScheduledRefresh());
    EXPECT_NE(ErrorLog().find("\tRefresh failed\tRefresh Error: "), std::string::npos);
  }
}

}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {

TEST_F(ProgramTest, AStartWithTheLogonScheduleRefreshesTheScheduledDatabaseAndEnds) {
  CreateDatabase();
  ops_.reset();
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("DoRefresh", "1");
  set("RefreshRate", "1");
  set("Database", "Access");
  modRegistry::CreateRegKey(SettingsModel::DatabasesKey());
  modRegistry::SetRegValue(platform::Variant(db_), modRegistry::kRegSz, SettingsModel::DatabasesKey(), "Active");
  ASSERT_EQ(Count("customer"), 0);
  {
    Program program;
    EXPECT_EQ(program.Run({}), kExitOk);
    EXPECT_FALSE(program.Schedule().ClockEnabled());
  }
  // A table without history is loaded whole by its refresh.
  EXPECT_EQ(Count("customer"), CompanyCount("Customer"));
}

}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {

TEST_F(ProgramTest, AnIntervalScheduleRefreshesTheOpenFileAndTellsOnceWhenItIsGone) {
  CreateDatabase();
  ops_.reset();
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("DoRefresh", "1");
  set("RefreshRate", "2");
  set("RefreshMultiplier", "5");
  set("StartTime", "00:00:00");
  set("FirstTimeRefreshed", "true");
  set("Database", "Access");
  set("RefreshAllTable", "False");
  modRegistry::CreateRegKey(SettingsModel::DatabasesKey());
  modRegistry::SetRegValue(platform::Variant(db_), modRegistry::kRegSz, SettingsModel::DatabasesKey(), "Active");
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), {"customer"});

  platform::Clock::SetDate(platform::OleDate::FromParts(2026, 3, 2, 10, 0));
  Program program;
  G().ui = ui_;
  auto& schedule = program.Schedule();
  schedule.Arm();
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      platform::Clock::Advance(std::chrono::minutes(1));
      schedule.Tick();
    }
  };
  tick(6);
  EXPECT_EQ(Count("customer"), CompanyCount("Customer"));
  EXPECT_NE(ErrorLog().find("Refresh was successfully performed on database:" + db_), std::string::npos);

  std::filesystem::remove(db_);
  tick(6 * 4);
  int told = 0;
  for (auto& m : ui_->boxes.shown)
    if (m.text == "The Access database file " + db_ + " was not found. Cannot proceed.") ++told;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(schedule.ClockEnabled());
}

}  // namespace dunmere_rt::testing
