// What a command says when it cannot do its work, through the built program
// as a script runs it: each failure names what happened and what to do
// (standard error, exit status). An interrupted run: InterruptionTest.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/ado/Ado.h"
#include "platform/ado/LockWait.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

class FailureAdviceTest : public ProgramRunTest {};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

TEST_F(FailureAdviceTest, EachRefusalSaysWhatToDo) {
  const std::string missing = (platform::testing::TestDir() / "none.mdb").string();
  const std::string driver = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // one sentence of it
  } cases[] = {
      {{"/GETALL", missing}, 1, "was not found. Check the path, or make a new sync database there first: "
                                "DunmereRT /CREATEDATABASE " + missing},
      {{"/REFRESHDATABASE", missing + ",Customer"}, 1, "DunmereRT /CREATEDATABASE " + missing},
      {{"/CONNECT=SERVER=127.0.0.1;DATABASE=books;UID=u;", "/GETALL"}, 2,
       "Invalid connect string specified. The connection string names no driver: begin it with DRIVER="},
      {{"/CONNECT=" + driver + "UID=u;", "/GETALL"}, 2,
       "Invalid connect string specified. The connection string names no database: add DATABASE=name; to it."},
      {{"/CONNECT=" + driver + "DATABASE=books", "/GETALL"}, 2,
       "The database name after DATABASE= is not ended by a semicolon"},
      {{"/CONNECT=\"" + driver + "DATABASE=books; /GETALL"}, 2, "The connection string has no closing double quote."},
      {{"/CONNECT=-", "/GETALL"}, 2, "No connection string came on standard input."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    ProcResult r = RunProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(missing)) << "nothing is made for the user";
}

// Another program inside a write of the database: the run says at once that
// it waits and for how long, and at the end of the wait that the database is
// held and what to do; it loads nothing. (The program's own waits pass at
// once in a test, so its wait ends at once.)
TEST_F(FailureAdviceTest, ADatabaseAnotherProgramHoldsIsToldAtOnceAndAtTheEnd) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  auto other = platform::ado::Connection::Create();
  other->Open(modGeneralInfo::GetAccessConnectString(db_));
  other->BeginTrans();
  other->Execute("DELETE FROM history WHERE 1 = 0");
  const std::string waiting =
      "The database " + db_ + ": waiting for another program that holds the database (for up to 2 s).";
  const std::string held =
      "The database " + db_ + " is held by another program; run again when it has finished. Nothing was loaded.";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE,Customer"},
                                               {"/REFRESHDATABASE", db_ + ",Customer"}}) {
    SCOPED_TRACE(args[0]);
    ProcResult r = RunProgram(args, {std::string(platform::ado::kLockWaitBoundVariable) + "=2"});
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_NE(r.err.find(waiting), std::string::npos) << r.err;
    EXPECT_LT(r.err.find(waiting), r.err.find(held)) << r.err;
    EXPECT_EQ(Occurrences(BeforeLastLine(r.err), "held by another program"), 1u) << r.err;
    EXPECT_EQ(r.out.find("Populated"), std::string::npos) << r.out;
  }
  other->RollbackTrans();
  other->Close();
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("waiting for another program"), std::string::npos) << r.err;
  EXPECT_GT(Count("customer"), 0);
}

}  // namespace dunmere_rt::testing
