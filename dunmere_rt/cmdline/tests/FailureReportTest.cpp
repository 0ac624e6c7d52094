// Failures said where the user looks, through the built program: a failed
// table's line on the terminal carries its reason, and a full disk, a
// file-size limit or a disk that cannot be read are named as what they are,
// never as a database of the wrong format or a silent end by a signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TestMounts.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

// The text after "table\tERROR\t" up to the line's end; "(none)" when the
// table has no such line.
std::string ReasonOf(const std::string& out, const std::string& table) {
  auto at = out.find(table + "\tERROR\t");
  if (at == std::string::npos) return "(none)";
  at += table.size() + 7;
  return out.substr(at, out.find('\n', at) - at);
}

class FailureReportTest : public ProgramRunTest {
 protected:
  std::string IntegrityOf(const std::string& path) {
    auto c = platform::ado::Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(path));
    auto rs = platform::ado::Recordset::Create();
    rs->Open("PRAGMA integrity_check", c);
    std::string result = rs->Fields().Item(0L).Value().ToString();
    rs->Close();
    c->Close();
    return result;
  }
};

}  // namespace

TEST_F(FailureReportTest, AFailedTableSaysWhyOnItsOwnLine) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Invoice"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int nth;  // which invoice query QuickBooks refuses
    int status;
  } cases[] = {
      {{"/GETALL", db_ + ",OVERWRITE,Invoice"}, -1, 3260},
      {{"/REFRESHDATABASE", db_ + ",Invoice"}, 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    int at = RequestNumber(CountedRequests(company_, c.args), "InvoiceQueryRq", c.nth);
    ASSERT_GT(at, 0);
    ProcResult r = RunWithFault(company_, c.args, at, QbSim::Fault::Kind::Status, c.status);
    EXPECT_EQ(r.status, 1) << r.err;
    std::string reason = ReasonOf(r.out, "Invoice");
    EXPECT_NE(reason.find(std::to_string(c.status)), std::string::npos) << r.out;
    EXPECT_GT(reason.size(), 30u) << "QuickBooks' own message stands there too: " << reason;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  }
}

// A disk that fills during a load, and the next start on that full disk.
TEST_F(FailureReportTest, AFullDiskIsNamedAndLeavesTheDatabaseSound) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"}).status, 0);  // in its everyday journal mode
  fs::path disk = platform::testing::MakeTempDir("small-disk");
  TestMount small("tmpfs", disk.string(), "tmpfs", 0, "size=" + std::to_string(fs::file_size(db_) + (1 << 20)));
  if (!small) GTEST_SKIP() << "mounting a file system is not permitted here";
  std::string db = (disk / "sync.mdb").string();
  fs::copy_file(db_, db);
  // Leaves `room` bytes of the disk free.
  auto fill = [&](std::uintmax_t room) {
    auto space = fs::space(disk);
    std::ofstream filler(disk / "filler", std::ios::binary | std::ios::trunc);
    std::string block(4096, 'x');
    for (std::uintmax_t n = space.available > room ? space.available - room : 0; n >= block.size(); n -= block.size())
      if (!filler.write(block.data(), std::streamsize(block.size()))) break;
  };

  // Room for the first tables only.
  fill(64 * 1024);
  ProcResult r = RunProgram({"/GETALL", db});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\tERROR\tThe disk holding the database file '" + db +
                       "' is full (database or disk is full): free space on it and run again"),
            std::string::npos)
      << r.out;
  fs::remove(disk / "filler");
  EXPECT_EQ(IntegrityOf(db), "ok");

  // Filled to the last byte, the disk cannot take the file SQLite makes
  // beside a database when it opens one: that is a disk error, not a file
  // of another kind the user should replace.
  fill(0);
  r = RunProgram({"/GETALL", db});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("Unrecognized database format"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The database file '" + db + "' cannot be read: disk I/O error"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(the disk holding it is full: free space on it and run again)"), std::string::npos) << r.err;
  fs::remove(disk / "filler");
  EXPECT_EQ(IntegrityOf(db), "ok");
}

// Under a file-size limit (ulimit -f) a write past it ends the run with a
// message and status 1, not by SIGXFSZ halfway through a write.
TEST_F(FailureReportTest, AFileSizeLimitEndsTheRunWithAMessage) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  RunOptions limited;
  limited.fileSizeLimit = 64 * 1024;
  ProcResult r = RunProgram({"/GETALL", db_}, limited);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.err << r.out;
  EXPECT_NE(r.out.find("\tERROR\tdisk I/O error (this run may not write files past 65536 bytes: its file-size limit)"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_EQ(IntegrityOf(db_), "ok");
}

}  // namespace dunmere_rt::testing
