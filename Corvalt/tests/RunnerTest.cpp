// The one-task runner and the extension contract, in process: the end
// events (complete, failed, canceled, refused, unknown), the extension's
// status reports reaching the owner with their cancel flag, its result and
// status text, its task logs by usage, and the classes it may be made from.
#include <gtest/gtest.h>

#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/CvTaskInterface.h"
#include "platform/testing/TestEnv.h"
#include "Corvalt/Runner.h"
#include "CvRunFixture.h"
#include "CvTestExtension.h"
#include "CvTestUtil.h"
#include "platform/runtime/Clock.h"

namespace Corvalt {
namespace {

using platform::OleDate;

const OleDate kNow = OleDate::FromParts(2024, 6, 3, 12, 0, 0);

// What the owner hears in one run: how often Complete came, the Error texts, and each progress
// report as (current, total).
struct Ended {
  int complete = 0;
  std::vector<std::string> errors;
  std::vector<std::pair<int, int>> progress;
};

class RunnerTest : public testing::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    platform::Clock::SetDate(kNow);
    // The record is shared by the whole process, so without this a test would see the runs of the
    // one before it.
    testing::Seen() = {};
  }
  std::shared_ptr<CvTask> ExtensionTask(const std::string& name, const std::string& parameters,
                                        const std::string& extension = "Ext") {
    auto t = AddTask(name, cvOperExtension);
    t->SetExtensionName(extension);
    t->SetParameters(parameters);
    // Started a day ago and repeated hourly, the task is due at kNow, and the next run after it
    // falls at 13:00.
    t->SetStartTime(kNow.AddDays(-1));
    t->SetRepeatUnits(cvRptHours);
    t->SetRepeatInterval(1);
    return t;
  }
  // Runs the task; a cancel is answered from the `cancelAt`th progress on.
  Ended Run(const std::string& task, int cancelAt = 0) {
    Ended e;
    // One Runner serves the Run calls of a test, so anything it wrongly kept from an earlier task
    // would show in the next one.
    auto runner = runner_ ? runner_ : Runner::Create();
    runner_ = runner;
    runner->SetTaskName(task);
    // The connections are held in a local of this call because the handlers write into its local
    // `e`.
    std::vector<platform::Connection> links;
    links.push_back(runner->Complete.Connect([&] { ++e.complete; }));
    links.push_back(runner->Error.Connect([&](std::string& m) { e.errors.push_back(m); }));
    links.push_back(runner->RecordProcessed.Connect([&](std::int32_t& c, std::int32_t& t, bool& cancel) {
      e.progress.emplace_back(c, t);
      if (cancelAt && int(e.progress.size()) >= cancelAt) cancel = true;
    }));
    // Returns when the run has ended, so `e` is complete on the next line.
    runner->ExecuteBackground();
    return e;
  }
  std::shared_ptr<Runner> runner_;
};

TEST_F(RunnerTest, EndEvents) {
  AddExtension("Ext", testing::kTestExtension);
  ExtensionTask("Good", "<Parameters><Progress>3</Progress></Parameters>");
  ExtensionTask("Bad", "<Parameters><Result>2</Result><Status>first line|second line</Status></Parameters>");
  ExtensionTask("Silent", "<Parameters><Result>1</Result></Parameters>");
  ExtensionTask("Stop", "<Parameters><Progress>5</Progress></Parameters>");
  // No database "Missing" is configured, so this task is refused instead of run.
  ExtensionTask("NoDb", "")->SetDatabaseName("Missing");
  Save();

  Ended good = Run("Good");
  EXPECT_EQ(good.complete, 1);
  EXPECT_TRUE(good.errors.empty());
  // The extension's status reports reach the owner as progress.
  EXPECT_EQ(good.progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(Status("Good")->LastRunStatus(), "Success");
  EXPECT_TRUE(Logged("Corvalt:Runner", "Runner: Start task Good"));
  EXPECT_TRUE(Logged("Corvalt:Runner", "Complete"));

  Ended bad = Run("Bad");
  EXPECT_EQ(bad.complete, 0);
  // The extension turns "|" into CR LF, and CR and LF each become ":" in the message, hence the
  // "::". The same one-line text goes to the event, the status and the log.
  EXPECT_EQ(bad.errors, std::vector<std::string>{"first line::second line"});
  EXPECT_EQ(Status("Bad")->LastRunStatus(), "Failed: first line::second line");
  // A failed run still moves the schedule on: noon plus 3600 seconds. Contrast the canceled run
  // below.
  EXPECT_EQ(Status("Bad")->NextRunTime(), kNow.AddSeconds(3600));
  EXPECT_TRUE(Logged("Corvalt:Runner", "ErrorExit: first line::second line"));

  // A failure without a reason is still a failure.
  Ended silent = Run("Silent");
  // With no status text from the extension, the message is built from its class name and the
  // result.
  EXPECT_EQ(silent.errors, std::vector<std::string>{std::string(testing::kTestExtension) + " failed with result 1"});

  // A cancel answered by the owner reaches the extension; the run ends as
  // complete, "Canceled", and its next run time stays, so it is due again.
  Ended stop = Run("Stop", 2);
  // The owner sets the flag on the second of five reports, and the extension stops there.
  EXPECT_EQ(stop.complete, 1);
  EXPECT_TRUE(stop.errors.empty());
  EXPECT_TRUE(testing::Seen().canceled);
  EXPECT_EQ(testing::Seen().reports, 2);
  EXPECT_EQ(Status("Stop")->LastRunStatus(), "Canceled");
  EXPECT_TRUE(Status("Stop")->NextRunTime().IsNone());

  // A refused task ends with Error carrying the refusal, not an earlier
  // run's error, and not with Complete.
  Run("Bad");
  Ended refused = Run("NoDb");
  EXPECT_EQ(refused.complete, 0);
  ASSERT_EQ(refused.errors.size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the message is not fixed here.
  EXPECT_EQ(refused.errors[0].rfind("Database not configured: the task names the database", 0), 0u) << refused.errors[0];

  Ended unknown = Run("Nobody");
  EXPECT_EQ(unknown.complete, 0);
  ASSERT_EQ(unknown.errors.size(), 1u);
  // An unknown name reaches the owner through Error, but the log gets no ErrorExit line for it.
  EXPECT_FALSE(Logged("Corvalt:Runner", "ErrorExit: " + unknown.errors[0]));
}

TEST_F(RunnerTest, ExtensionsGetTheirTaskDatabaseAndLog) {
  AddDatabase("Target", "/data/target.mdb");
  AddExtension("Shared", testing::kTestExtension, cvLogFileUsageGlobal);
  AddExtension("Own", testing::kTestExtension, cvLogFileUsagePerTask);
  AddExtension("None", testing::kTestExtension, cvLogFileUsageNone);
  // A and B use one extension entry with the global log, C has a log per task and D has none. Only
  // A names a database, so B shows what a run without one sees.
  for (auto [task, ext] : {std::pair{"A", "Shared"}, {"B", "Shared"}, {"C", "Own"}, {"D", "None"}})
    ExtensionTask(task, std::string("<Parameters><Log>entry of ") + task + "</Log></Parameters>", ext)
        ->SetDatabaseName(std::string(task) == "A" ? "Target" : "");
  Save();
  const std::string folder = Engine().logFolder;
  auto read = [&](const std::string& name) { return testing::ReadFile(folder + "/" + name + ".Log"); };

  EXPECT_EQ(Run("A").complete, 1);
  EXPECT_TRUE(testing::Seen().hadDatabase);
  // Nothing here creates /data/target.mdb; the extension receives the connection string without
  // the file being needed.
  EXPECT_NE(testing::Seen().connectionString.find("/data/target.mdb"), std::string::npos);
  EXPECT_EQ(testing::Seen().config, "<Parameters><Log>entry of A</Log></Parameters>");
  EXPECT_EQ(Run("B").complete, 1);
  // B's database name is empty, so asking the runtime for the connection string raised an error,
  // and yet the run completes.
  EXPECT_FALSE(testing::Seen().hadDatabase);
  EXPECT_EQ(Run("C").complete, 1);
  EXPECT_EQ(Run("D").complete, 1);
  EXPECT_EQ(testing::Seen().taskName, "D");

  // A global log is named after the extension entry and collects the entries of both tasks; the
  // per-task log is named after the task.
  std::string shared = read("Shared");
  EXPECT_NE(shared.find("entry of A"), std::string::npos);
  EXPECT_NE(shared.find("entry of B"), std::string::npos);
  EXPECT_NE(read("C").find("entry of C"), std::string::npos);
  // D's parameters do ask for a log entry, so the absent files show that this usage drops it,
  // under the task's name as well as the extension's.
  EXPECT_FALSE(std::filesystem::exists(folder + "/D.Log"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/None.Log"));
}

TEST_F(RunnerTest, OnlyRegisteredExtensionClassesRun) {
  // Another creatable class of the process, and a name nobody registered.
  AddExtension("Factory", "Corvalt.CvTaskInterface");
  AddExtension("Unknown", "Evil.Program");
  AddExtension("Thrower", testing::kTestExtension);
  ExtensionTask("F", "", "Factory");
  ExtensionTask("U", "", "Unknown");
  ExtensionTask("T", "<Parameters><Throw/></Parameters>", "Thrower");
  Save();
  // Both ids must give the same message: being a class of the process does not make one an
  // extension, and the refusal does not tell the two apart.
  for (auto [task, id] : {std::pair{"F", "Corvalt.CvTaskInterface"}, {"U", "Evil.Program"}}) {
    const auto errors = Run(task).errors;
    ASSERT_EQ(errors.size(), 1u) << task;
    EXPECT_EQ(errors[0], std::string("Could not create object: ") + id +
                             ": no extension library loaded registers it; the engine loads extension libraries from " +
                             Corvalt::HostExtensionsFolder() + " (each owned by this user and writable by no other)");
  }
  // The words thrown by the extension are not in this message, which names only the class.
  EXPECT_EQ(Run("T").errors, std::vector<std::string>{std::string("Error running object: ") + testing::kTestExtension});
}

#ifdef CORVALT_TEST_EXTENSION_LIBRARY
TEST(ExtensionLibraries, LoadOnlyFromAFolderAndFilesNoOtherUserCanWrite) {
  namespace fs = std::filesystem;
  auto folder = platform::testing::MakeTempDir("extensions");
  // Set explicitly so that the starting point does not depend on the umask: the owner writes,
  // others may read.
  fs::permissions(folder, fs::perms(0755));
  auto lib = folder / "libTestExtension.so";
  fs::copy_file(CORVALT_TEST_EXTENSION_LIBRARY, lib);

  // With 0777 on the folder there is a single message, about the folder, and the library in it is
  // not loaded.
  fs::permissions(folder, fs::perms(0777));
  auto refused = LoadExtensionLibraries(folder.string());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("other users can write it"), std::string::npos) << refused[0];

  fs::permissions(folder, fs::perms(0755));
  // The folder is in order again, so this refusal comes from the mode of the file itself: 0666
  // lets others write it.
  fs::permissions(lib, fs::perms(0666));
  refused = LoadExtensionLibraries(folder.string());
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("refused: other users can write it"), std::string::npos) << refused[0];
  // Neither refused attempt registered the class, which also makes the check after the real load
  // meaningful.
  EXPECT_FALSE(ExtensionRegistry::Instance().IsRegistered("CvTestLibrary.Extension"));

  fs::permissions(lib, fs::perms(0644));
  // The returned list carries successes as well as refusals, so a list that is not empty does not
  // mean failure; the text tells which it is.
  auto loaded = LoadExtensionLibraries(folder.string());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(loaded[0].ends_with(" loaded")) << loaded[0];
  EXPECT_TRUE(ExtensionRegistry::Instance().IsRegistered("CvTestLibrary.Extension"));
  std::string status;
  std::string config;
  bool interactive = false;
  auto rt = CvRunTime::Create();
  // The result 5 comes from the library's own Run, which shows that the registered factory creates
  // an object that can be called.
  EXPECT_EQ(ExtensionRegistry::Instance().Create("CvTestLibrary.Extension")->Run(*rt, config, interactive, status), 5);
  // A folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(LoadExtensionLibraries((folder / "none").string()).empty());
}
#endif

}  // namespace
}  // namespace Corvalt
