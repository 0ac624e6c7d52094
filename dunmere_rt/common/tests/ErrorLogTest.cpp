#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"

using namespace dunmere_rt;

namespace {
std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(ErrorLog, TwoEntriesInTheirExactForm) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  platform::Clock::SetDate(platform::OleDate::FromParts(2024, 3, 10, 14, 5, 9));
  modMistrel::HandleError("LoadDB Error: File not found", 53, "frmMain.LoadDB");
  platform::Clock::Advance(std::chrono::seconds(61));
  modMistrel::WriteErrorLog("OpenDatabase Error: Login failed; PWD=topsecret; Café", -2147467259, "PvDatabase");
  std::string path = modRegistry::GetAppDataPath() + "/Logs/dunlog.txt";
  EXPECT_EQ(modMistrel::ErrorLogPath(), path);
  EXPECT_EQ(ReadAll(path),
            "\r\n2024-03-10 14:05:09\t53\tfrmMain.LoadDB\tLoadDB Error: File not found\r\n"
            "\r\n2024-03-10 14:06:10\t-2147467259\tPvDatabase\tOpenDatabase Error: Login failed; PWD=********; "
            "Caf\xE9\r\n");
  // Reporting off: logged, and the status bar says so; no dialog.
  EXPECT_EQ(ui->panels[1], "ERROR(S) LOGGED.");
  EXPECT_TRUE(ui->shown.empty());
}

// A message with advice on lines of its own (as a message box shows it), a
// source with a break and a tab: each entry is still an empty line and one
// line of four fields, the breaks told as " | ".
TEST(ErrorLog, AnEntryWithLineBreaksAndTabsStaysOneLineOfFourFields) {
  G().ui = std::make_shared<HeadlessUi>();
  platform::Clock::SetDate(platform::OleDate::FromParts(2024, 3, 10, 14, 5, 9));
  struct Case {
    std::string message, source, line;
  } cases[] = {
      {"Can't connect (115)\r\n\r\nNothing answers on server h: start it.\r\nTried user u; PWD=secret;\r\n",
       "Error", "Error\tCan't connect (115) | Nothing answers on server h: start it. | Tried user u; PWD=********;"},
      {"one\ntwo  \r  three\r\n\r\n", "Refresh\r\nTABLE\tcustomer", "Refresh | TABLE customer\tone | two | three"},
      {"  kept as it is  ", "s", "s\t  kept as it is  "},
  };
  std::string expected;
  for (const auto& c : cases) {
    modMistrel::WriteErrorLog(c.message, 7, c.source);
    expected += "\r\n2024-03-10 14:05:09\t7\t" + c.line + "\r\n";
  }
  EXPECT_EQ(ReadAll(modMistrel::ErrorLogPath()), expected);
}

TEST(ErrorLog, CommandLineReportingAndAMissingLogsFolder) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  // "Logs" cannot be made: the log lies in the data folder itself.
  std::string data = modRegistry::GetAppDataPath();
  std::ofstream(data + "/Logs") << "a file";
  G().gCommandLineMode = true;
  G().gReportErrors = true;
  modMistrel::HandleError("m", 5, "s");
  EXPECT_EQ(modMistrel::ErrorLogPath(), data + "/dunlog.txt");
  EXPECT_NE(ReadAll(data + "/dunlog.txt").find("\t5\ts\tm\r\n"), std::string::npos);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(ui->panels[1], "");

  // Reporting on without the report library: the failure is shown and the
  // error still logged.
  G().gCommandLineMode = false;
  modMistrel::HandleError("second", 6, "s");
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_NE(ReadAll(data + "/dunlog.txt").find("\t6\ts\tsecond\r\n"), std::string::npos);
}

TEST(ErrorLog, OpeningAMissingLogSaysSo) {
  auto ui = std::make_shared<HeadlessUi>();
  G().ui = ui;
  modMistrel::OpenErrorLog();
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(ui->shown[0].text, "No log file exist.");
  EXPECT_EQ(modMistrel::VersionText(), "6.0  (6.0.12)");
}
