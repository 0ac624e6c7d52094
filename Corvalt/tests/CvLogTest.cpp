// Task logs: names, the line, masking, roll-over at the limit, SaveAs.
#include <gtest/gtest.h>

#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvLog.h"
#include "CvTestUtil.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace Corvalt {
namespace {

using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(CvLog, NamesLinesAndMasking) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2007, 3, 14, 14, 5, 9));
  auto log = CvLog::Create();
  // With no name set there is no path, so the entry is dropped and SaveAs gives back an empty
  // string.
  log->LogEntry(cvLogEntryInfo, 0, "before a name", "x");  // nothing, no error
  EXPECT_EQ(log->Path(), "");
  EXPECT_EQ(log->SaveAs((platform::testing::TestDir() / "copy.log").string()), "");

  log->SetName("Daily: A/B");
  // The colon and the slash each become a space, so ": " turns into two spaces.
  EXPECT_EQ(log->Name(), "Daily  A B");
  EXPECT_EQ(log->Path(), Engine().logFolder + "/Daily  A B.Log");
  // SetName alone creates the file, before the first entry is written.
  EXPECT_TRUE(fs::is_regular_file(log->Path()));
  log->LogEntry(cvLogEntryError, -1, "Failed", "Nightly");
  // CR and LF are each replaced by " | ", which gives "one |  | two" and keeps one entry on one
  // line.
  log->LogEntry(cvLogEntryWarning, 7, "one\r\ntwo", "Src");
  // The mask is eight asterisks for a six-character password, so the line does not show its
  // length.
  log->LogEntry(cvLogEntryInfo, 0, "Connecting DRIVER={MariaDB};UID=u;PWD=s3cr3t;", "Ext");
  EXPECT_EQ(ReadFile(log->Path()),
            "2007-03-14 14:05:09\t2\t-1\tNightly\tFailed\r\n"
            "2007-03-14 14:05:09\t1\t7\tSrc\tone |  | two\r\n"
            "2007-03-14 14:05:09\t0\t0\tExt\tConnecting DRIVER={MariaDB};UID=u;PWD=********;\r\n");

  // Setting the name of an existing log keeps its content; Clear empties it.
  auto again = CvLog::Create();
  again->SetName("Daily: A/B");
  EXPECT_EQ(fs::file_size(again->Path()), ReadFile(log->Path()).size());
  std::string copy = (platform::testing::TestDir() / "out" / "copy.log").string();
  EXPECT_EQ(again->SaveAs(copy), copy);
  EXPECT_EQ(ReadFile(copy), ReadFile(log->Path()));
  again->Clear();
  EXPECT_EQ(fs::file_size(again->Path()), 0u);
  fs::remove(again->Path());
  std::string missing = (platform::testing::TestDir() / "missing.log").string();
  // The log's own file was removed just above, so SaveAs gives an empty string and creates no
  // target.
  EXPECT_EQ(again->SaveAs(missing), "");
  EXPECT_FALSE(fs::exists(missing));

  auto logs = CvLogs::Create();
  logs->Add("Weekly: X");
  // Lookup takes the name as it was given to Add and ignores case, while Name() gives the form
  // with the colon replaced.
  EXPECT_TRUE(logs->ItemExists("weekly: x"));
  EXPECT_EQ(logs->Item(1)->Name(), "Weekly  X");
}

TEST(CvLog, RollsOverOnlyPastOneHundredThousandBytes) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2007, 3, 14, 14, 5, 9));
  auto log = CvLog::Create();
  log->SetName("Roll");
  // A line is the time (19), four TABs, "0", "0", "s", the text and CR LF.
  const std::size_t fixed = 19 + 4 + 3 + 2;
  WriteFile(log->Path() + "-old", "older copy");
  // 99,950 bytes, so that the next line of 28 + 22 = 50 bytes brings the file to exactly 100,000,
  // which does not roll over yet.
  WriteFile(log->Path(), std::string(100000 - 50, 'x'));
  log->LogEntry(cvLogEntryInfo, 0, std::string(50 - fixed, 'y'), "s");
  EXPECT_EQ(fs::file_size(log->Path()), 100000u);
  EXPECT_EQ(ReadFile(log->Path() + "-old"), "older copy");
  // 29 more bytes make 100,029. The line is written first and the file then moves to "-old",
  // replacing the older copy. No new file exists until the next entry.
  log->LogEntry(cvLogEntryInfo, 0, "z", "s");
  EXPECT_FALSE(fs::exists(log->Path()));
  EXPECT_EQ(fs::file_size(log->Path() + "-old"), 100000u + fixed + 1);
  log->LogEntry(cvLogEntryInfo, 0, "next", "s");
  EXPECT_EQ(fs::file_size(log->Path()), fixed + 4);
}

}  // namespace
}  // namespace Corvalt
