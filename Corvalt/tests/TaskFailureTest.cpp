// What a failing task says, through the built host on the Access kind (an
// SQLite file) and the simulated QuickBooks: each way its database or
// company file fails keeps the driver's words and says what happened and
// what to do, naming the configuration's own places (the database entry and
// its field, the task's QBFile, the file's full path) and the command that
// mends it, on the task's line and in its status alike. The server's cases
// are in server/TaskFailureServerTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "CvRunFixture.h"
#include "CvTestUtil.h"
#include "FailedTask.h"
#include "PavimoDB60/PvDatabase.h"
#include "platform/ado/Ado.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"

#ifdef CORVALT_HOST_PROGRAM

namespace Corvalt {
namespace {

namespace fs = std::filesystem;

class TaskFailureTest : public testing::RunFixture {};

TEST_F(TaskFailureTest, EachFailingTaskSaysWhatHappenedAndWhatToDo) {
  const std::string company = Company();
  const fs::path dir = platform::testing::TestDir();
  const std::string gone = (dir / "gone.mdb").string();
  const std::string text = (dir / "notes.mdb").string();
  testing::WriteFile(text, "not a database\n");
  const std::string sync = SyncDatabase();
  const std::string bare = SyncDatabase("bare.mdb");
  {
    auto c = platform::ado::Connection::Create();
    c->Open(PavimoDB60::BuildJetConnectionString(bare));
    c->Execute("DROP TABLE customer");
  }
  const std::string held = SyncDatabase("held.mdb");
  AddDatabase("Gone", gone);
  AddDatabase("Text", text);
  AddDatabase("Sync", sync);
  AddDatabase("Bare", bare);
  AddDatabase("Held", held);
  const std::string config = Config()->ConfigPath();
  auto task = [&](const std::string& name, std::int32_t operation, const std::string& database) {
    auto t = AddTask(name, operation, database);
    t->SetTables({"", "Customer"});
    return t;
  };
  task("Load gone", cvOperPopulate, "Gone");
  auto report = task("Report gone", cvOperReport, "Gone");
  report->SetReportXML(
      "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
      "</GeneralSummaryReportQueryRq>");
  report->SetReportTable("profitandloss");
  task("Refresh notes", cvOperRefresh, "Text");
  task("Nightly load", cvOperPopulate, "Bare");
  task("Refresh bare", cvOperRefresh, "Bare");
  task("Lost company", cvOperPopulate, "Sync")->SetQBFile((dir / "moved.qbw").string());
  task("Database as company", cvOperPopulate, "Sync")->SetQBFile(sync);
  task("No company", cvOperRefresh, "Sync")->SetQBFile("");
  auto hourly = task("Hourly", cvOperPopulate, "Held");
  hourly->SetStartTime(platform::Clock::NowDate().AddDays(-1));
  hourly->SetRepeatUnits(cvRptHours);
  hourly->SetRepeatInterval(1);
  Save();

  const std::string in = " in " + config;
  const std::string unspecified = ":-2147467259";
  const testing::FailingCase cases[] = {
      {"Load gone", "Could not find file '" + gone + "'.",
       {"The sync database file " + gone + " is not there: make it with DunmereRT /CREATEDATABASE " + gone +
            " /QBWFILE " + company,
        "or correct the DBName (the file's full path) of <Database Name = \"Gone\">" + in,
        "or add a corrected database with CvBrowser's File menu and name it in the task's DatabaseName."},
       unspecified},
      // A report's own connection to the database meets the same.
      {"Report gone", "Could not find file '" + gone + "'.",
       {"is not there: make it with DunmereRT /CREATEDATABASE " + gone, "<Database Name = \"Gone\">" + in},
       unspecified},
      {"Refresh notes", "Unrecognized database format '" + text + "' (file is not a database).",
       {"The file " + text + " is no sync database: make a new sync database in its place with DunmereRT "
                             "/CREATEDATABASE " + text + ",OVERWRITE /QBWFILE " + company + " (which replaces the file)",
        "or correct the DBName (the sync database file's full path) of <Database Name = \"Text\">" + in},
       unspecified},
      // A populate task loads the database made again; its name is quoted
      // as a command needs it.
      {"Nightly load", "The database has no table customer",
       {"Create the database again and load it: DunmereRT /CREATEDATABASE " + bare + ",OVERWRITE /QBWFILE " + company +
        ", then run this task again (CorvaltHost task \"Nightly load\")."},
       ":-2147217865"},
      {"Refresh bare", "The database has no table customer",
       {"Create the database again and load it: DunmereRT /CREATEDATABASE " + bare + ",OVERWRITE /QBWFILE " + company +
        ", then load it whole with a populate task, or with DunmereRT /GETALL " + bare + " /QBWFILE " + company + "."},
       ":-2147217865"},
      {"Lost company", "Could not open the specified QuickBooks company data file.",
       {"The company file " + (dir / "moved.qbw").string() + " is not there: correct the QBFile of <Task Name = "
                                                             "\"Lost company\">" + in + " (the company file's full path)"},
       ": -2147220477"},
      {"Database as company", "Could not open the specified QuickBooks company data file.",
       {"The file " + sync + " is not a QuickBooks company file: correct the QBFile of <Task Name = \"Database as "
                             "company\">" + in + " to the full path of the company file (.qbw)."},
       ": -2147220477"},
      {"No company", "The task names no company file",
       {"Name the company file (its full path) in the QBFile of <Task Name = \"No company\">" + in + "."},
       ":-2147221243"},
  };
  for (const auto& c : cases) testing::ExpectFailsWithAdvice(CORVALT_HOST_PROGRAM, c);

  // Another program holds the database past the run's wait: the schedule
  // runs the task again.
  platform::ado::testing::HeldByAnotherProgram other(held, "BEGIN IMMEDIATE");
  testing::ExpectFailsWithAdvice(
      CORVALT_HOST_PROGRAM,
      {"Hourly", "The database file '" + held + "' is held by another program",
       {"; run again when it has finished. The schedule runs the task again at its next run time, CorvaltHost task "
        "Hourly at once."},
       ":-2147217871"},
      {"KELVARO_TEST_LOCK_WAIT_SECONDS=1"});
}

#ifdef CORVALT_SAMPLE_EXTENSION
// An extension that cannot open the task's database: the failure names it
// with the advice a populate gets, where it said only "Error running object".
TEST_F(TaskFailureTest, AnExtensionThatCannotOpenItsDatabaseSaysWhatToDo) {
  Company();
  const fs::path bin = platform::testing::TestDir() / "bin";
  fs::create_directories(bin / "extensions");
  fs::permissions(bin / "extensions", fs::perms(0755));
  fs::copy_file(CORVALT_HOST_PROGRAM, bin / "CorvaltHost");
  fs::copy_file(CORVALT_SAMPLE_EXTENSION, bin / "extensions" / fs::path(CORVALT_SAMPLE_EXTENSION).filename());
  const std::string gone = (platform::testing::TestDir() / "gone.mdb").string();
  AddDatabase("Gone", gone);
  AddExtension("Counts", "Kelvaro.RowCount");
  auto t = AddTask("Count rows", cvOperExtension, "Gone");
  t->SetExtensionName("Counts");
  t->SetParameters("<Parameters><Table>customer</Table></Parameters>");
  Save();
  testing::ExpectFailsWithAdvice(
      (bin / "CorvaltHost").string(),
      {"Count rows", "Error running object: Kelvaro.RowCount: Could not find file '" + gone + "'.",
       {"The sync database file " + gone + " is not there: make it with DunmereRT /CREATEDATABASE " + gone,
        "<Database Name = \"Gone\"> in " + Config()->ConfigPath()},
       ":-2147467259"});
}
#endif

}  // namespace
}  // namespace Corvalt

#endif
