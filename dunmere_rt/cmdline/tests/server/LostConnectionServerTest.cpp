// A server connection lost while a run waits for QuickBooks, through the
// built program on a MariaDB of the test's own: the run's sessions ended by
// an administrator, the server stopped (and left so), the server restarted,
// the session idle past the server's wait_timeout. The table the run was in
// fails saying the connection was lost, why that happens and what to do, the
// run stops there (its hold on the database went with the connection), the
// last line names the database and the company file, and the run the words
// advise loads every row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/InterruptionCases.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "platform/testing/OwnMariaDb.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

class LostConnectionServer : public ServerProgramTest {
 protected:
  LostConnectionServer() : ServerProgramTest("kelvaro_lost_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    // A short folder: the server's socket path must fit a socket address.
    dir_ = std::filesystem::temp_directory_path() / ("kelvaro-lost-" + platform::IntToText(getpid()));
    own_ = platform::testing::OwnMariaDb::Start(platform::testing::SourceDir() / "scripts" / "mariadb-test-server",
                                                dir_);
    ASSERT_TRUE(own_) << "the server did not start: see " << (dir_ / "error.log");
    base_ = own_->Connection();
  }
  void TearDown() override {
    if (own_ && own_->Stopped()) own_->Resume();
    ServerProgramTest::TearDown();
  }
  ~LostConnectionServer() override {
    own_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  void Admin(const std::string& sql) {
    auto c = platform::ado::Connection::Create();
    c->Open(base_);
    c->Execute(sql);
  }
  // Ends every session on the test's database but the asking one, as an
  // administrator's KILL does.
  void KillSessions() {
    auto admin = Open();
    auto sessions = platform::ado::Recordset::Create();
    sessions->Open(
        "SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + name_ + "' AND ID <> CONNECTION_ID()", admin);
    std::vector<std::string> ids;
    for (; !sessions->Eof(); sessions->MoveNext()) ids.push_back(sessions->Fields().Item(0L).Value().ToString());
    sessions->Close();
    ASSERT_FALSE(ids.empty());
    for (const auto& id : ids) {
      try {
        admin->Execute("KILL " + id);
      } catch (const platform::ComponentError&) {
        // the session had ended
      }
    }
  }
  std::filesystem::path dir_;
  std::unique_ptr<platform::testing::OwnMariaDb> own_;
};

}  // namespace

TEST_F(LostConnectionServer, ALostConnectionSaysWhyAndWhatToDoAndTheAdvisedRunConverges) {
  enum class Act { Kill, Stop, Restart, Idle, Packet };
  struct Case {
    const char* name;
    Act act;
    bool refresh = false;
    int pauseMs = 2000;  // the run waits for QuickBooks at its first customer query
  } cases[] = {
      {"the run's sessions killed", Act::Kill},
      {"the run's sessions killed in a refresh", Act::Kill, true},
      {"the server stopped and left stopped", Act::Stop},
      {"the server restarted", Act::Restart},
      // Past the server's own timeout, the one wait here that needs the clock.
      {"idle past a wait_timeout of 2 s", Act::Idle, false, 4000},
      // Nothing while the run waits: an invoice's rows go over the server's bound.
      {"a statement past max_allowed_packet", Act::Packet, false, 0},
  };
  const std::string lost = "The connection to the database server was lost during the run: the server may have been "
                           "stopped or restarted, an administrator may have ended the session, a statement may have "
                           "been larger than the server's max_allowed_packet, or the session was idle longer than its "
                           "wait_timeout.";
  const std::string toDo = "Run again once the server answers. Should it happen again while the server runs "
                           "throughout, have its administrator raise max_allowed_packet";
  const std::string database = "the database " + name_ + " on server " + Value("SERVER") + ", port " + Value("PORT");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Admin("DROP DATABASE IF EXISTS " + name_);
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    if (c.refresh) {
      ASSERT_EQ(RunProgram(Args("/GETALL")).status, 0);
    }
    const std::vector<std::string> args = Args(c.refresh ? "/REFRESHDATABASE" : "/GETALL");
    const int at = c.pauseMs ? PlanPauseAt(company_, args, "CustomerQueryRq", 1, c.pauseMs) : 0;
    if (c.pauseMs) {
      ASSERT_GT(at, 0);
    }
    if (c.act == Act::Idle) Admin("SET GLOBAL wait_timeout = 2");
    if (c.act == Act::Packet) Admin("SET GLOBAL max_allowed_packet = 4096");
    StartedProgram run = StartProgram(args, "lost" + std::to_string(++n));
    if (at) AwaitRequest(company_, at);
    if (c.act == Act::Kill) KillSessions();
    if (c.act == Act::Stop || c.act == Act::Restart) own_->Stop();
    if (c.act == Act::Restart) {
      ASSERT_TRUE(own_->Resume());
    }
    const int status = run.Wait();
    QbSim::ClearFaultPlan(company_);
    if (own_->Stopped()) {
      ASSERT_TRUE(own_->Resume());
    }
    Admin("SET GLOBAL wait_timeout = DEFAULT");
    const std::string out = ReadWholeFile(run.outPath), err = ReadWholeFile(run.errPath);
    EXPECT_EQ(status, 1) << out << err;

    // The table the connection was lost in says so, why and what to do, and
    // the run stops there: the tables after it were not run. The ones
    // before it are done and hold the company file's rows, but in a refresh
    // those whose records named others to fetch afterwards, over the lost
    // connection: they failed for the same cause.
    const auto lines = ReportLines(out);
    std::size_t lostAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].status == "ERROR") lostAt = i;
    ASSERT_LT(lostAt, lines.size()) << out;
    const std::string failed = lines[lostAt].table;
    if (c.pauseMs) {
      EXPECT_EQ(failed, "Customer") << out;
    }
    std::set<std::string> done;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      if (line.status == "ERROR") {
        EXPECT_TRUE(i == lostAt || c.refresh) << line.table << " " << line.reason;
        EXPECT_NE(line.reason.find(lost), std::string::npos) << line.table << " " << line.reason;
        EXPECT_NE(line.reason.find(toDo), std::string::npos) << line.table << " " << line.reason;
      } else if (i > lostAt) {
        EXPECT_EQ(line.status, "not run") << line.table << " " << line.reason;
      } else if (line.status != "SKIPPED") {
        EXPECT_EQ(line.status, c.refresh ? "Refreshed" : "Populated") << line.table << " " << line.reason;
        done.insert(platform::ToLower(line.table));
      }
    }
    EXPECT_EQ(StrictDifferences(company_, *Open(), c.refresh ? std::set<std::string>{} : done), "");
    // The last line names the database and the company file, and tells the
    // same cause and what to do.
    const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
    EXPECT_EQ(last.rfind(std::string(c.refresh ? "Refreshed " : "Populated "), 0), 0u) << last;
    EXPECT_NE(last.find(" tables of " + database + " from the company file " + company_ + "; "), std::string::npos)
        << last;
    EXPECT_NE(last.find(failed + ")"), std::string::npos) << last;
    EXPECT_NE(last.find(" not run. "), std::string::npos) << last;
    EXPECT_NE(last.find(lost), std::string::npos) << last;
    EXPECT_NE(last.find(toDo), std::string::npos) << last;

    // What the words advise: run again once the server answers; a statement
    // past the server's bound fails so again, and the bound is raised.
    if (c.act == Act::Packet) {
      ProcResult same = RunProgram(args);
      EXPECT_EQ(same.status, 1);
      EXPECT_NE(same.out.find(failed + "\tERROR\t"), std::string::npos) << same.out;
      Admin("SET GLOBAL max_allowed_packet = DEFAULT");
    }
    ProcResult again = RunProgram(args);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(Lines(CompanyDifferences(company_, *Open())), "");
  }
}

// The run's hold on the database is a session of its own that sends nothing
// while the run goes on: a server's short wait_timeout ended it, and the
// lock with it, so another user's run began on the database the first was
// still filling. The hold outlasts the server's timeout; the first run's own
// sessions meet it as above.
TEST_F(LostConnectionServer, TheRunsHoldOutlastsAShortWaitTimeout) {
  ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
  const std::vector<std::string> args = Args("/GETALL");
  const int at = PlanPauseAt(company_, args, "CustomerQueryRq", 1, 8000);
  ASSERT_GT(at, 0);
  Admin("SET GLOBAL wait_timeout = 2");
  StartedProgram run = StartProgram(args, "held");
  AwaitRequest(company_, at);
  // Past the server's timeout: the one wait here on the clock, as it is the server's.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  auto probe = platform::ado::Recordset::Create();
  auto c = platform::ado::Connection::Create();
  c->Open(base_);
  probe->Open("SELECT IS_USED_LOCK('kelvaro.sync:" + name_ + "') IS NOT NULL", c);
  const bool held = probe->Fields().Item(0L).Value().ToLong() == 1;
  probe->Close();
  // Another user's run: this user's own second run is refused before it
  // reaches the database.
  ProcResult second = RunProgram(args, {"KELVARO_ROOT=" + (dir_ / "another-user").string()});
  Admin("SET GLOBAL wait_timeout = DEFAULT");
  run.Wait();
  QbSim::ClearFaultPlan(company_);
  EXPECT_TRUE(held) << "the run's lock went with its idle session";
  EXPECT_NE(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.err.find("being populated or refreshed by another run"), std::string::npos) << second.err;
  ProcResult again = RunProgram(args);
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(Lines(CompanyDifferences(company_, *Open())), "");
}

}  // namespace dunmere_rt::testing
