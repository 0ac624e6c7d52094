/*
 * Tests the settings model through whole load and save cycles on a real hive file in the test
 * folder. Each test installs a headless user interface in the shared globals before loading,
 * because the model reports its problems there. Saved values are checked in the raw registry, and
 * a fresh model then loads them to show what survives. Other cases cover a process that ends in
 * the middle of a save, values that do not parse, a hive file with loose permissions and the
 * autostart entry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt;
namespace reg = platform::registry;
namespace fs = std::filesystem;

namespace {

// The test and the globals share ownership, so the test can still look at the recorded messages
// and panels after the model has used them.
std::shared_ptr<HeadlessUi> InstallUi() {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  return ui;
}

// Reads past modRegistry to tell a missing value from an empty one, since GetSetting gives "" for
// both.
std::string Setting(const char* name) {
  reg::Value v;
  if (reg::GetValue(reg::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT", name, v) != 0) return "<missing>";
  return v.data;
}

// Loading checks that database and company paths exist, so the tests need real files; the content
// does not matter here.
std::string MakeFile(const std::string& name) {
  auto p = platform::testing::TestDir() / name;
  std::ofstream(p) << "x";
  return p.string();
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SettingsModel, FirstRunDefaultsAndTheFirstSave) {
  auto ui = InstallUi();
  // Fixes the clock, because the default start time and the stored date come from it: 09:30:00 and
  // 2024-03-10 below.
  platform::Clock::SetDate(platform::OleDate::FromParts(2024, 3, 10, 9, 30, 0));
  SettingsModel m;
  m.LoadConfig(true);
  EXPECT_TRUE(m.ckMistrel);
  // -1 means that no rate is chosen, and the save then leaves RefreshRate and TimeinMin unwritten.
  EXPECT_EQ(m.fpRefreshRate, -1);
  EXPECT_TRUE(m.optGetall);
  EXPECT_TRUE(m.optAccess);
  EXPECT_FALSE(m.AdvancedEnabled());
  EXPECT_FALSE(m.chkShowTaskBarWin);
  EXPECT_FALSE(m.chkDBRefresh);
  EXPECT_TRUE(m.chk2003);
  EXPECT_EQ(m.dtpStartTime.Parts().hour, 9);

  ASSERT_EQ(m.SaveConfig(), 0);
  // The spelling differs from one setting to the next ("True", "true", "1"), so each is compared
  // as exact text.
  struct Expect {
    const char* name;
    const char* value;
  } expected[] = {
      {"Filter-CustFromName", ""}, {"Filter-TransactionAll", "True"}, {"Mistrel", "1"}, {"TaskBar", "0"},
      {"FirstTimeRefreshed", "true"}, {"AutoRun", "0"}, {"OverWrite", "True"}, {"Database", "Access"},
      {"StartTime", "09:30:00"}, {"RefreshMultiplier", "0"}, {"StoredDate", "2024-03-10"}, {"DoRefresh", "0"},
      {"ShowInSysTray", "false"}, {"ALERTFILESIZE", "SHOW"}, {"Show2003", "1"}, {"CompanyPath", ""},
      // Written only when their condition holds, or never.
      {"Filter-Transaction-StartDate", "<missing>"}, {"Filter-Transaction-UseModifiedDate", "<missing>"},
      {"RefreshAllTable", "<missing>"}, {"RefreshRate", "<missing>"}, {"TimeinMin", "<missing>"},
      {"ScheduleAccess", "<missing>"}, {"PrivateUserReports", "<missing>"},
  };
  for (auto& e : expected) EXPECT_EQ(Setting(e.name), e.value) << e.name;
  EXPECT_EQ(ui->panels[5], "dunmere RT");
}

TEST(SettingsModel, SaveAndReloadGiveEqualValuesAndNoClearPasswordAnywhere) {
  InstallUi();
  std::string company = MakeFile("Company.QBW");
  std::string db1 = MakeFile("one.mdb"), db2 = MakeFile("two.mdb"), db3 = MakeFile("three.mdb");
  SettingsModel m;
  m.LoadConfig(true);
  m.chkUseNamefilter = true;
  m.txtFromName = "A";
  // The accented letter checks that text outside ASCII survives the trip through the hive file.
  m.txtToName = "Café";
  m.chkUseItemNameFilter = true;
  m.txtItemfrom = "Bolt";
  m.optGetall = false;
  m.optUseDateFilter = true;
  m.DTPsdate = platform::OleDate::FromParts(2024, 1, 1);
  m.DTPedate = platform::OleDate::FromParts(2024, 2, 1);
  m.optModifiedDate = false;
  m.optTransDate = true;
  m.chkDBRefresh = true;
  // The choice is an index into a list. Entry 7 stands for 60 + 30 minutes, hence the "90" in
  // RefreshMultiplier below.
  m.SelectRefreshRate(7);  // "1:30 Hours"
  // A time of day is a fraction of a day: 8:15 is 29700 seconds, and 29700 / 86400 = 0.34375.
  m.dtpStartTime = platform::OleDate((8 * 3600 + 15 * 60) / 86400.0);
  m.vaSpread1.Append(db1, false);
  m.vaSpread1.Append(db2, true);
  m.vaSpread1.Append(db3, false);
  m.optAllTable = true;
  m.optOverwrite = false;
  m.optAppend = true;
  m.chkFileSizeAlert = false;
  m.chkTaskbar = true;
  m.chkShowTaskBarWin = true;
  m.ckMistrel = false;
  m.chkAutoQB = true;
  // The company path lives in the shared globals, not in the model, but SaveConfig stores it as
  // well.
  G().gCompanyPath = company;
  ASSERT_EQ(m.SaveConfig(), 0);
  m.server.DatabaseName = "sync";
  m.server.ServerName = "127.0.0.1";
  m.server.UserName = "dun";
  m.server.Password = "Hunter2-Secret";
  m.server.Connection = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;UID=dun;PWD=Hunter2-Secret;";
  // The server settings have a save of their own; the SaveConfig call above ran before they were
  // filled in.
  ASSERT_TRUE(m.SaveServerSettings());

  EXPECT_EQ(Setting("RefreshMultiplier"), "90");
  EXPECT_EQ(Setting("TimeinMin"), "1:30 Hours");
  std::vector<reg::NamedValue> dbs;
  reg::EnumValues(reg::Root::LocalMachine, SettingsModel::DatabasesKey(), dbs);
  // The ticked database is stored as "Active" and takes no number, so the third file becomes
  // Database2. The values keep the row order.
  ASSERT_EQ(dbs.size(), 3u);
  EXPECT_EQ(dbs[0].name, "Database1");
  EXPECT_EQ(dbs[1].name, "Active");
  EXPECT_EQ(dbs[1].value.data, db2);
  EXPECT_EQ(dbs[2].name, "Database2");

  platform::ThreadContext::EndCurrent();  // a new run of the program
  InstallUi();
  fs::remove(db3);  // gone since: dropped from the list
  SettingsModel r;
  r.LoadConfig(true);
  EXPECT_TRUE(r.ReadProblems().empty());
  EXPECT_EQ(r.txtFromName, "A");
  EXPECT_EQ(r.txtToName, "Café");
  EXPECT_TRUE(r.chkUseNamefilter);
  EXPECT_EQ(r.txtItemfrom, "Bolt");
  EXPECT_FALSE(r.optGetall);
  EXPECT_EQ(r.DTPsdate, platform::OleDate::FromParts(2024, 1, 1));
  EXPECT_EQ(r.DTPedate, platform::OleDate::FromParts(2024, 2, 1));
  EXPECT_TRUE(r.optTransDate);
  EXPECT_TRUE(r.chkDBRefresh);
  EXPECT_EQ(r.fpRefreshRate, 7);
  EXPECT_EQ(r.dtpStartTime.Parts().minute, 15);
  EXPECT_EQ(G().gRefreshMinutes, 90);
  // With the third file gone, two rows remain, and the second is still the active one.
  ASSERT_EQ(r.vaSpread1.RowCount(), 2);
  EXPECT_TRUE(r.vaSpread1.Rows()[1].ticked);
  EXPECT_TRUE(r.optAppend);
  EXPECT_FALSE(r.chkFileSizeAlert);
  EXPECT_TRUE(r.chkTaskbar);
  EXPECT_TRUE(r.chkShowTaskBarWin);
  EXPECT_FALSE(r.ckMistrel);
  EXPECT_TRUE(r.chkAutoQB);
  EXPECT_EQ(G().gCompanyPath, company);
  EXPECT_EQ(r.server.Password, "Hunter2-Secret");
  EXPECT_EQ(r.server.Connection, "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;UID=dun;PWD=Hunter2-Secret;");
  EXPECT_EQ(r.server.UserName, "dun");

  // Walks the whole test folder, not just the hive, so a copy of the password in any other file
  // would be found too.
  for (auto& e : fs::recursive_directory_iterator(platform::testing::TestDir()))
    if (e.is_regular_file()) {
      EXPECT_EQ(ReadAll(e.path()).find("Hunter2"), std::string::npos) << e.path();
    }
  struct stat st {};
  ASSERT_EQ(::stat(reg::HiveFile(reg::Root::LocalMachine).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(SettingsModel, ASaveKilledMidwayLeavesTheOldSettings) {
  InstallUi();
  std::string db = MakeFile("keep.mdb");
  SettingsModel m;
  m.LoadConfig(true);
  m.txtFromName = "Old";
  m.chkUseNamefilter = true;
  m.vaSpread1.Append(db, true);
  ASSERT_EQ(m.SaveConfig(), 0);
  // Keeps the exact bytes, so even a partial write would show in the comparison after the child
  // has ended.
  std::string before = ReadAll(reg::HiveFile(reg::Root::LocalMachine));

  // The child gets its own copy of the model and can change it without touching the parent's.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ends the child at the point where the registry calls its write hook. _exit runs no
    // destructors or exit handlers, so nothing is tidied up or flushed, as in a sudden end.
    reg::SetWriteHookForTesting([] { ::_exit(0); });
    m.txtFromName = "New";
    m.vaSpread1.Clear();
    m.SaveConfig();
    ::_exit(1);  // the hook did not run
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 0 comes from the hook and 1 from a save that ran to its end, so this shows that the write was
  // really cut short.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(reg::HiveFile(reg::Root::LocalMachine)), before);
  SettingsModel r;
  r.LoadConfig(true);
  EXPECT_EQ(r.txtFromName, "Old");
  ASSERT_EQ(r.vaSpread1.RowCount(), 1);
  EXPECT_EQ(r.vaSpread1.Rows()[0].path, db);
}

TEST(SettingsModel, ABadValueKeepsItsDefaultAndTheRestIsRead) {
  auto ui = InstallUi();
  const char* key = "Software\\Kelvaro\\Dunmere RT";
  auto put = [&](const char* n, const char* v) { reg::SetValue(reg::Root::LocalMachine, key, n, reg::Value::Text(v), true); };
  put("Mistrel", "yes please");  // not a number
  put("RefreshRate", "2");
  put("StartTime", "25:99");  // not a time
  put("AutoRun", "1");
  put("OverWrite", "False");
  put("ALERTFILESIZE", "show");
  put("ShowInSysTray", "TRUE");
  put("DoRefresh", "1");
  put("CompanyPath", "/nowhere/Gone.QBW");
  SettingsModel m;
  m.LoadConfig(true);
  EXPECT_TRUE(m.ckMistrel);  // the default
  EXPECT_EQ(m.fpRefreshRate, 2);
  EXPECT_EQ(m.chkAutoRun, 1);
  EXPECT_TRUE(m.optAppend);
  EXPECT_TRUE(m.chkFileSizeAlert);
  EXPECT_TRUE(m.chkShowTaskBarWin);
  EXPECT_TRUE(m.chkDBRefresh);
  // The two are Mistrel and StartTime. The missing company file is reported by a message instead
  // and its path is cleared.
  EXPECT_EQ(m.ReadProblems().size(), 2u);
  EXPECT_EQ(G().gCompanyPath, "");
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_EQ(ui->shown.back().text, "/nowhere/Gone.QBW not found.");

  // Only the exact "DONTSHOW" clears the alert box; in lower case it leaves the box ticked. The
  // tray value is read without regard to case, and "no" counts as false.
  struct Case {
    const char* alert;
    bool alertTicked;
    const char* tray;
    bool trayTicked;
  } cases[] = {{"DONTSHOW", false, "false", false}, {"dontshow", true, "no", false}, {"SHOW", true, "True", true}};
  for (auto& c : cases) {
    put("ALERTFILESIZE", c.alert);
    put("ShowInSysTray", c.tray);
    SettingsModel s;
    s.LoadConfig(true);
    EXPECT_EQ(s.chkFileSizeAlert, c.alertTicked) << c.alert;
    EXPECT_EQ(s.chkShowTaskBarWin, c.trayTicked) << c.tray;
  }
}

TEST(SettingsModel, ASettingsFileOthersCanChangeIsRefused) {
  auto ui = InstallUi();
  SettingsModel m;
  m.LoadConfig(true);
  ASSERT_EQ(m.SaveConfig(), 0);
  auto hive = reg::HiveFile(reg::Root::LocalMachine);
  ::chmod(hive.c_str(), 0666);
  // Taken after the mode change, so the comparison at the end shows that the refused save left the
  // file alone.
  std::string before = ReadAll(hive);
  SettingsModel r;
  r.LoadConfig(true);
  ASSERT_FALSE(ui->shown.empty());
  EXPECT_NE(ui->shown.back().text.find("can be changed by other users"), std::string::npos);
  // The refusal holds for the save as well as the load: a nonzero result and no byte changed.
  EXPECT_EQ(r.SaveConfig(), 1);
  EXPECT_EQ(ReadAll(hive), before);
}

TEST(SettingsModel, AutostartEntryFollowsTheBox) {
  InstallUi();
  SettingsModel m;
  m.LoadConfig(true);
  m.chkAutoRun = 1;
  ASSERT_EQ(m.SaveConfig(), 0);
  std::string entry = ReadAll(SettingsModel::AutostartFile());
  // The program path is quoted in the entry, so a space in it does not split the command; the next
  // check looks for the closing quote.
  EXPECT_NE(entry.find("Exec=\""), std::string::npos);
  EXPECT_NE(entry.find("/DunmereRT\""), std::string::npos);
  // Saving with the box off removes the entry written by the save before.
  m.chkAutoRun = 0;
  ASSERT_EQ(m.SaveConfig(), 0);
  EXPECT_FALSE(fs::exists(SettingsModel::AutostartFile()));
  ASSERT_EQ(m.SaveConfig(), 0);  // nothing there to remove: no message
}
