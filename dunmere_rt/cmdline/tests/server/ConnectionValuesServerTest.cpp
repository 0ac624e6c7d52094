// Passwords of every kind the connection strings must carry (a ';', a brace
// of either side, a blank, a leading quote, an '='), each the password of a
// MariaDB user of its own, through every path that opens a server database:
// the command line's create and load, and the task engine's host with the
// database as its configuration describes it. A value the stored form or
// the ODBC string quotes wrongly reaches the server as another password,
// and the server refuses it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Pavimo60/session/PavimoGlobals.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;
using platform::ado::Connection;
using platform::ado::QuoteConnectionValue;

std::string SqlText(const std::string& v) {
  return "'" + platform::ReplaceAll(platform::ReplaceAll(v, "\\", "\\\\"), "'", "''") + "'";
}
std::string XmlText(const std::string& v) {
  return platform::ReplaceAll(platform::ReplaceAll(platform::ReplaceAll(v, "&", "&amp;"), "<", "&lt;"), "\"", "&quot;");
}

class ConnectionValues : public ServerProgramTest {
 protected:
  ConnectionValues() : ServerProgramTest("kelvaro_pw_") {}
  void TearDown() override {
    if (!base_.empty()) {
      try {
        auto admin = Connection::Create();
        admin->Open(base_);
        for (const auto& u : users_) admin->Execute("DROP USER IF EXISTS " + SqlText(u) + "@'127.0.0.1'");
        for (const auto& d : databases_)
          admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, d));
      } catch (...) {
      }
    }
    ServerProgramTest::TearDown();
  }
  std::vector<std::string> users_, databases_;
};

}  // namespace

TEST_F(ConnectionValues, EveryKindOfPasswordReachesTheServerThroughEveryPath) {
  platform::Clock::UseReal();  // the programs run on the real clock
  const auto target = platform::ado::ParseTarget(base_);
  const std::string engine = Pavimo60::PavimoGlobals::GetDataPath().ToString() + "/Kelvaro/Corvalt";
  fs::create_directories(engine);
  const std::string passwords[] = {"a;b", "x{y", "Zq7Secreta}b", "pa ss", "\"q", "e=q"};
  int n = 0;
  for (const auto& password : passwords) {
    SCOPED_TRACE(password);
    const std::string user = "kv" + platform::IntToText(++n) + "_" + platform::IntToText(getpid());
    const std::string db = name_ + "_" + platform::IntToText(n);
    users_.push_back(user);
    databases_.push_back(db);
    {
      auto admin = Connection::Create();
      admin->Open(base_);
      admin->Execute("CREATE USER " + SqlText(user) + "@'127.0.0.1' IDENTIFIED BY " + SqlText(password));
      admin->Execute("GRANT ALL PRIVILEGES ON *.* TO " + SqlText(user) + "@'127.0.0.1'");
    }
    // The stored form, as the server settings dialog writes it.
    const std::string stored = "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + target.port + ";DATABASE=" + db +
                               ";UID=" + user + ";PWD=" + QuoteConnectionValue(password, true) + ";";
    ProcResult r = RunProgram({"/CONNECT=-", "/CREATEDATABASE", db}, RunOptions{{}, stored + "\n", -1});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram({"/CONNECT=-", "/GETALL", "OVERWRITE,Customer"}, RunOptions{{}, stored + "\n", -1});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Customer\tPopulated\n");

    // The engine's database entry: its fields, the password among them.
    std::ofstream(engine + "/CvConfig.xml", std::ios::trunc)
        << "<CorvaltConfig Version=\"1.0\"><Databases><Database Name=\"Server\"><DBType>MySQL</DBType><DBName>" << db
        << "</DBName><DBPassword>" << XmlText(password) << "</DBPassword><DBPort>" << target.port
        << "</DBPort><DBServer>127.0.0.1</DBServer><DBUser>" << user
        << "</DBUser></Database></Databases><Tasks><Task Name=\"Load\"><QBFile>" << XmlText(company_)
        << "</QBFile><DatabaseName>Server</DatabaseName><Operation>1</Operation><Tables><Table>Vendor</Table>"
           "</Tables></Task></Tasks></CorvaltConfig>\r\n";
    r = platform::testing::RunProcess(CORVALT_HOST_PROGRAM, {"task", "Load"}, RunOptions{});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("task Load: Success"), std::string::npos) << r.err;

    auto check = Connection::Create();
    check->Open(stored);
    for (const char* table : {"customer", "vendor"}) {
      auto rs = platform::ado::Recordset::Create();
      rs->Open(std::string("SELECT COUNT(*) FROM ") + table, check);
      EXPECT_GT(rs->Fields().Item(0L).Value().ToLong(), 0) << table;
    }
  }
}

}  // namespace dunmere_rt::testing
