// What a failing task says of a server database, through the built host
// against the tests' MariaDB: nothing answering on the entry's port, a
// refused login (by the entry's fields or a whole connection string of its
// own), a database the server does not have, and one without the sync
// tables. Each keeps the driver's words and adds what happened and what to
// do with the entry's fields named; no password reaches a line, a status or
// the engine's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "Corvalt/CvEngine.h"
#include "../CvRunFixture.h"
#include "../CvTestUtil.h"
#include "../FailedTask.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"
#include "platform/testing/ClosedPort.h"

#ifdef CORVALT_HOST_PROGRAM

namespace Corvalt {
namespace {

using platform::testing::ClosedPort;

class TaskFailureServer : public testing::RunFixture {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    RunFixture::SetUp();
    base_ = s;
    server_ = platform::ado::ParseTarget(base_);
    name_ = "kelvaro_task_" + platform::IntToText(::getpid());
  }
  void TearDown() override {
    if (base_.empty()) return;
    auto admin = platform::ado::Connection::Create();
    admin->Open(base_);
    admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
  }
  // A MySQL entry on the tests' server, by its fields.
  std::shared_ptr<CvDatabase> Entry(const std::string& name, const std::string& database) {
    auto d = Config()->Databases()->Add(name);
    d->SetDBTypeNumber(cvDBTypeMySQL);
    d->SetDBName(database);
    d->SetDBServer(server_.server);
    d->SetDBPort(server_.port);
    d->SetDBUser(server_.user);
    d->SetDBPassword(server_.password);
    return d;
  }
  std::string base_, name_;
  platform::ado::ConnectionTarget server_;
};

TEST_F(TaskFailureServer, EachConnectionFailureOfATaskSaysWhatToDo) {
  const std::string company = Company();
  const std::string wrong = "not-the-password";
  const std::string closed = platform::IntToText(ClosedPort());
  Entry("Closed", name_)->SetDBPort(closed);
  Entry("Refused", name_)->SetDBPassword(wrong);
  Entry("Whole", "")->SetOverrideConnectionString("DRIVER={MariaDB Unicode};SERVER=" + server_.server +
                                                  ";PORT=" + server_.port + ";DATABASE=" + name_ + ";UID=" +
                                                  server_.user + ";PWD=" + wrong + ";");
  Entry("Unknown", name_);
  for (const char* database : {"Closed", "Refused", "Whole", "Unknown"})
    AddTask(std::string("Load ") + database, cvOperPopulate, database)->SetTables({"", "Customer"});
  AddTask("Refresh unknown", cvOperRefresh, "Unknown")->SetTables({"", "Customer"});
  Save();

  const std::string in = " in " + Config()->ConfigPath();
  const std::string at = "server " + server_.server + ", port " + server_.port;
  const std::string tried = "Tried user " + server_.user + " on " + at + ", database " + name_ + ".";
  const std::string login = "Please make sure that you entered the server name, user name and password correctly. ";
  const testing::FailingCase cases[] = {
      {"Load Closed", "[ma-",
       {"Can't connect to",
        "Nothing answers on server " + server_.server + ", port " + closed +
            ": make sure the database server is running on that machine and that the port is the one it listens on. "
            "Or correct the DBServer and DBPort of <Database Name = \"Closed\">" + in},
       ":-2147467259"},
      {"Load Refused", "[ma-",
       {"Access denied for user", login + tried + " Correct the DBUser and DBPassword of <Database Name = \"Refused\">" + in,
        "or add a corrected database with CvBrowser's File menu and name it in the task's DatabaseName."},
       ":-2147467259"},
      {"Load Whole", "[ma-",
       {"Access denied for user", login + tried + " Correct the OverrideConnectionString of <Database Name = \"Whole\">" + in},
       ":-2147467259"},
      {"Load Unknown", "[ma-",
       {"Unknown database '" + name_ + "'",
        "The server " + server_.server + " has no database " + name_ + ": create it with DunmereRT /CREATEDATABASE " +
            name_ + " (with /CONNECT= giving the server and login of <Database Name = \"Unknown\">), or with Create "
                    "Database in the window. Or correct the DBName of <Database Name = \"Unknown\">" + in},
       ":-2147467259"},
  };
  for (const auto& c : cases) testing::ExpectFailsWithAdvice(CORVALT_HOST_PROGRAM, c);

  // The database made, but none of its tables: what a create stopped before
  // its first table leaves. A populate loads it once it is made again; a
  // refresh misses the history first.
  {
    auto admin = platform::ado::Connection::Create();
    admin->Open(base_);
    admin->Execute("CREATE DATABASE " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
  }
  const std::string create = "Create the database again and load it: DunmereRT /CONNECT=... /CREATEDATABASE " + name_ +
                             ",OVERWRITE /QBWFILE " + company +
                             " (with /CONNECT= giving the server and login of <Database Name = \"Unknown\">), then ";
  testing::ExpectFailsWithAdvice(CORVALT_HOST_PROGRAM, {"Load Unknown", "The database has no table customer",
                                                        {create + "run this task again (CorvaltHost task \"Load Unknown\")."},
                                                        ":-2147217865"});
  testing::ExpectFailsWithAdvice(
      CORVALT_HOST_PROGRAM,
      {"Refresh unknown", "The database has no table history",
       {create + "load it whole with a populate task, or with DunmereRT /CONNECT=... /GETALL /QBWFILE " + company + "."},
       ":-2147217865"});

  // Neither the entries' password nor the wrong one stands anywhere the
  // engine writes.
  const std::string written = testing::ReadFile(Engine().engineLogPath) +
                              testing::ReadFile(std::filesystem::path(Config()->ConfigPath()).parent_path() / "CvStatus.xml");
  for (const auto& secret : {server_.password, wrong}) EXPECT_EQ(written.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace Corvalt

#endif
