// The window of the deleted-records sweep, as the built program asks
// QuickBooks for it in a refresh: from the day that lies thirty minutes
// before the table's last update, sent as a date (no time of day), up to the
// day of the run; a table without a history row is loaded whole and asks
// for no deletions since a date. Read from the program's own request trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <pugixml.hpp>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;
using platform::OleDate;

class DeletedSweepWindowTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    ProcResult r = RunProgram({"/GETALL", db_ + ",class"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }

  // The requests of the class table's refresh, as the program traced them,
  // in one document.
  pugi::xml_document RefreshTrace() {
    fs::path trace = platform::shell::NativePath(modRegistry::GetAppDataPath() + "/Logs/RefreshClass.XML");
    fs::remove(trace);
    ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",class"});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    const std::string text = ReadWholeFile(trace);
    pugi::xml_document d;
    auto sent = d.append_child("Sent");
    for (std::size_t at = text.find("<OUTGOING>"); at != std::string::npos; at = text.find("<OUTGOING>", at + 1)) {
      auto from = text.find("<QBXML>", at), to = text.find("</QBXML>", at);
      if (from == std::string::npos || to == std::string::npos) break;
      pugi::xml_document one;
      EXPECT_TRUE(one.load_string(text.substr(from, to + 8 - from).c_str())) << text.substr(at, 200);
      sent.append_copy(one.document_element());
    }
    EXPECT_FALSE(sent.empty()) << trace;
    return d;
  }
};

// The text of the first element named `name` anywhere in the trace.
std::optional<std::string> First(const pugi::xml_document& d, const char* name) {
  auto n = d.select_node(("//" + std::string(name)).c_str()).node();
  if (!n) return std::nullopt;
  return std::string(n.text().get());
}

TEST_F(DeletedSweepWindowTest, TheSweepAsksFromTheDayThirtyMinutesBeforeTheLastUpdate) {
  struct Case {
    const char* what;
    std::optional<OleDate> lastUpdate;  // none: the history row is gone
    const char* fromDate;               // nullptr: no deletions since a date are asked for
  } cases[] = {
      {"ten past midnight reaches back into the day before", OleDate::FromParts(2005, 3, 10, 0, 10), "2005-03-09"},
      {"the afternoon asks from the same day", OleDate::FromParts(2005, 3, 10, 14, 0), "2005-03-10"},
      {"half past midnight is still the same day", OleDate::FromParts(2005, 3, 10, 0, 30), "2005-03-10"},
      {"no history row: the table is loaded whole", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.lastUpdate)
      Db()->Execute("UPDATE history SET ModifiedDate = ? WHERE TableName = 'class'", {platform::Variant(*c.lastUpdate)});
    else
      Db()->Execute("DELETE FROM history WHERE TableName = 'class'");
    const std::string before = platform::Clock::NowDate().ToIsoDate();
    auto trace = RefreshTrace();
    const std::string after = platform::Clock::NowDate().ToIsoDate();
    auto from = First(trace, "FromDeletedDate");
    if (!c.fromDate) {
      EXPECT_FALSE(from) << *from;
      EXPECT_FALSE(First(trace, "FromModifiedDate"));
      continue;
    }
    ASSERT_TRUE(trace.select_node("//ListDeletedQueryRq[ListDelType='Class']/DeletedDateRangeFilter"));
    ASSERT_TRUE(from);
    EXPECT_EQ(*from, c.fromDate);
    auto to = First(trace, "ToDeletedDate");
    ASSERT_TRUE(to);
    EXPECT_TRUE(*to == before || *to == after) << *to << ": the date of the run, no time of day";
    // The records changed since the last update are asked from its time less the overlap.
    auto modified = First(trace, "FromModifiedDate");
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->substr(0, 10), c.lastUpdate->AddSeconds(-15).ToIsoDate());
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
