// An SQLite database file that another program replaces or removes while
// this process has connections open on it: they store and read nothing more,
// saying what happened, no connection opens the file now at the path beside
// them (it would read their log as its own), and none of them leaves in
// that log anything of the file it opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ado/Ado.h"
#include "platform/ado/Commits.h"
#include "platform/ado/Dao.h"
#include "platform/ado/tests/SharedCases.h"
#include "platform/testing/TestEnv.h"

namespace platform::ado {
namespace {

namespace fs = std::filesystem;

std::string Path(const char* name) { return (platform::testing::TestDir() / name).string(); }

std::shared_ptr<Connection> Open(const std::string& path) {
  auto c = Connection::Create();
  c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  return c;
}

// A new file with a table of `rows` rows, written and left in its log.
std::shared_ptr<Connection> NewFile(const std::string& path, int rows) {
  dao::CreateDatabase(path)->Close();
  auto c = Open(path);
  c->Execute("CREATE TABLE t (v INTEGER)");
  c->BeginTrans();
  for (int i = 0; i < rows; ++i) c->Execute("INSERT INTO t VALUES (?)", {Variant(i)});
  c->CommitTrans();
  return c;
}

std::string Failure(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ComponentError& e) {
    return e.Description;
  }
  return "(no failure)";
}

long Rows(Connection& c) {
  auto rs = Recordset::Create();
  rs->Open("SELECT COUNT(*) FROM t", c.shared_from_this());
  return long(rs->Fields().Item(0L).Value().ToLong());
}

std::string Integrity(Connection& c) {
  auto rs = Recordset::Create();
  rs->Open("PRAGMA integrity_check", c.shared_from_this());
  return rs->Fields().Item(0L).Value().ToString();
}

TEST(ReplacedFile, ConnectionsToAFileReplacedOrRemovedStoreNothingMore) {
  struct Case {
    const char* name;
    bool removed;  // else another database, closed whole, is moved to the path
    const char* words;
  } cases[] = {{"moved over", false, "' was replaced by another file while this program had it open"},
               {"removed", true, "' was removed by another program while this program had it open"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.removed ? "removed.mdb" : "moved.mdb"), other = Path("other.mdb");
    auto writer = NewFile(path, 5);
    auto reader = Open(path);
    ASSERT_EQ(Rows(*reader), 5);
    NewFile(other, 1)->Close();
    const std::uint64_t mark = CommitMark();
    writer->BeginTrans();
    writer->Execute("INSERT INTO t VALUES (6)");
    writer->NoteOnCommit("stored");
    if (c.removed)
      fs::remove(path);
    else
      fs::rename(other, path);

    EXPECT_NE(Failure([&] { writer->CommitTrans(); }).find("'" + path + c.words), std::string::npos);
    const auto facts = CommittedSince(mark);
    EXPECT_EQ(std::count(facts.begin(), facts.end(), "stored"), 0) << "told stored";
    EXPECT_NE(Failure([&] { writer->BeginTrans(); }).find(c.words), std::string::npos);
    EXPECT_NE(Failure([&] { Rows(*reader); }).find(c.words), std::string::npos);
    EXPECT_NE(Failure([&] { Open(path); }).find("'" + path + c.words), std::string::npos);

    writer->Close();
    reader->Close();
    if (c.removed) {
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    // The other database as it was, none of the first file's rows in it.
    auto moved = Open(path);
    EXPECT_EQ(Integrity(*moved), "ok");
    EXPECT_EQ(Rows(*moved), 1);
  }
}

// A connection that ends, unused since another file was moved to its path,
// leaves nothing of its own in the log beside the path.
TEST(ReplacedFile, AConnectionEndingAfterItsFileWasReplacedLeavesTheNewFileItsOwnRows) {
  const std::string path = Path("unused.mdb"), other = Path("other.mdb");
  auto first = NewFile(path, 5);
  NewFile(other, 1)->Close();
  fs::rename(other, path);
  first->Close();
  auto moved = Open(path);
  EXPECT_EQ(Integrity(*moved), "ok");
  EXPECT_EQ(Rows(*moved), 1);
}

}  // namespace
}  // namespace platform::ado
