// What a command says when it cannot do its work, through the built program
// as a script runs it: each failure names what happened and what to do
// (standard error, exit status), and an interrupted run says which tables it
// completed and which one it was in, whose rows and history stay as they
// were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <thread>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/ado/Ado.h"

extern char** environ;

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
      "The database " + db_ + ": waiting for another program that holds the database (for up to 60 s).";
  const std::string held =
      "The database " + db_ + " is held by another program; run again when it has finished. Nothing was loaded.";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE,Customer"},
                                               {"/REFRESHDATABASE", db_ + ",Customer"}}) {
    SCOPED_TRACE(args[0]);
    ProcResult r = RunProgram(args);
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

namespace {

// The table of a query request's name: "InvoiceQueryRq" -> "Invoice".
std::string TableOfRequest(const std::string& request) { return request.substr(0, request.find("QueryRq")); }

}  // namespace

// Ctrl-C or SIGTERM in the middle of a table: the tables done are told as a
// finished run tells them, the table the run was in says "interrupted" and
// keeps its rows and history as they were, and the status is 130.
TEST_F(FailureAdviceTest, AnInterruptedRunTellsWhatItCompletedAndKeepsTheTableItWasIn) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int signal;
    std::string word;
    int block;  // the table's request the run stops at
  } cases[] = {
      {{"/GETALL", db_}, SIGINT, "Populated", 2},
      {{"/REFRESHDATABASE", db_}, SIGTERM, "Refreshed", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    if (c.word == "Refreshed") {
      ASSERT_EQ(RunProgram({"/GETALL", db_}).status, 0);
    }
    // The run stops, for longer than the test waits, at a request of a table
    // (its second block, for a load, so that rows of it were written) after
    // some tables are done.
    auto names = CountedRequests(company_, c.args);
    std::map<std::string, int> seen;
    int at = 0;
    for (std::size_t i = 10; i < names.size() && at == 0; ++i) {
      const std::string& n = names[i];
      if (n.ends_with("QueryRq") && !n.starts_with("Item") && n.find("Deleted") == std::string::npos &&
          ++seen[n] == c.block)
        at = int(i) + 1;
    }
    ASSERT_GT(at, 0) << "no such request";
    const std::string table = TableOfRequest(names[std::size_t(at) - 1]);
    auto history = [&](const std::string& t) {
      auto rs = platform::ado::Recordset::Create();
      rs->Open("select ModifiedDate from history where TableName = ?", Db(), platform::ado::adOpenStatic,
               platform::ado::adLockReadOnly, -1, {platform::Variant(platform::ToLower(t))});
      return rs->Eof() ? std::string("none") : rs->Fields().Item(0L).Value().ToString();
    };
    const std::string historyBefore = history(table);
    const long rowsBefore = Count(platform::ToLower(table));

    QbSim::Fault pause;
    pause.atRequest = at;
    pause.kind = QbSim::Fault::Kind::Delay;
    pause.delayMs = 120000;
    QbSim::SetFaultPlan(company_, {pause});
    StartedProgram run = StartProgram(c.args, c.args[0].substr(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (int(QbSim::PlannedRequests(company_).size()) < at && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(run.pid, c.signal);
    EXPECT_EQ(run.Wait(), 130);
    QbSim::ClearFaultPlan(company_);
    const std::string out = ReadWholeFile(run.outPath), err = ReadWholeFile(run.errPath);

    EXPECT_EQ(Occurrences(out, "\tinterrupted\n"), 1u) << out;
    EXPECT_NE(platform::ToLower(out).find("\n" + platform::ToLower(table) + "\tinterrupted\n"), std::string::npos)
        << table << "\n" << out;
    EXPECT_GE(Occurrences(out, "\t" + c.word + "\n"), 1u) << out;
    EXPECT_NE(err.find(std::string(" was interrupted (") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                       "). Tables completed: "),
              std::string::npos)
        << err;
    EXPECT_NE(platform::ToLower(err).find(platform::ToLower("Table interrupted: " + table +
                                                           "; its rows were rolled back and its history is unchanged")),
              std::string::npos)
        << err;
    EXPECT_EQ(history(table), historyBefore);
    EXPECT_EQ(Count(platform::ToLower(table)), rowsBefore);
  }
}

}  // namespace dunmere_rt::testing
