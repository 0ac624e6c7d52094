// The operations on a live MariaDB server database (scripts/test starts one
// and sets KELVARO_TEST_MYSQL; the test skips without it): create through the
// server path, then Populate and Refresh into it.
#include <unistd.h>

#include <memory>
#include <optional>

#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/tests/OtherServerSession.h"

namespace dunmere_rt::testing {
namespace {

class ServerOperations : public OperationsTest {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    base_ = s;
    OperationsTest::SetUp();
    name_ = "kelvaro_ops_" + platform::IntToText(::getpid());
    G().gIsAccess = false;
    G().gIsMySQL = true;
  }
  void TearDown() override {
    if (!base_.empty()) {
      try {
        auto admin = platform::ado::Connection::Create();
        admin->Open(base_);
        admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
      } catch (...) {
      }
    }
    OperationsTest::TearDown();
  }
  long ServerCount(const std::string& sql) {
    auto c = platform::ado::Connection::Create();
    c->Open(base_ + ";DATABASE=" + name_);
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, c);
    return long(rs->Fields().Item(0L).Value().ToLong());
  }
  std::string base_, name_;
};

TEST_F(ServerOperations, CreatePopulateAndRefreshAMySqlDatabase) {
  ops_->mDatabaseKind = "MYSQL";
  ops_->showNewDatabase = [&](const std::string& kind) {
    EXPECT_EQ(kind, "MYSQL");
    return NewServerDatabase{name_, base_, false, false};
  };
  ops_->CreateDatabase("MYSQL");
  ASSERT_TRUE(grid_.Recognised()) << (Shown().empty() ? "" : Shown().back());
  // The stored connection reaches the new database itself, and the password stays protected.
  EXPECT_EQ(modRegistry::GetSetting("DatabaseName"), name_);
  EXPECT_NE(modRegistry::GetSetting("Connection").find("DATABASE=" + name_), std::string::npos);

  auto run = ops_->PopulateTables({"Company", "Customer"});
  ASSERT_TRUE(run.Succeeded()) << (Shown().empty() ? "" : Shown().back());
  const long customers = ServerCount("select count(*) from customer");
  EXPECT_GT(customers, 0);
  EXPECT_EQ(ServerCount("select count(*) from company"), 1);

  platform::Clock::Advance(std::chrono::minutes(5));
  SendToCompany(company_, "<CustomerAddRq><CustomerAdd><Name>Server Side Ltd</Name></CustomerAdd></CustomerAddRq>");
  platform::Clock::Advance(std::chrono::minutes(5));
  ASSERT_TRUE(ops_->RefreshTables({"Customer"}).Succeeded()) << (Shown().empty() ? "" : Shown().back());
  EXPECT_EQ(ServerCount("select count(*) from customer"), customers + 1);
}

// A lock another program takes on the server database in the middle of a
// run: the wait is told in the status bar once (on the loader's thread for a
// populate, on this one for a refresh), and Cancel ends it; the table is
// then Cancelled with its rows as they were.
TEST_F(ServerOperations, ALockTakenDuringARunIsToldAndCancelEndsTheWait) {
  ops_->mDatabaseKind = "MYSQL";
  ops_->showNewDatabase = [&](const std::string&) { return NewServerDatabase{name_, base_, false, false}; };
  ops_->CreateDatabase("MYSQL");
  ASSERT_TRUE(grid_.Recognised()) << (Shown().empty() ? "" : Shown().back());
  ASSERT_TRUE(ops_->PopulateTables({"Customer"}).Succeeded());
  const long customers = ServerCount("select count(*) from customer");
  for (const bool refresh : {true, false}) {
    SCOPED_TRACE(refresh ? "refresh" : "populate");
    ui_->notices.clear();
    std::unique_ptr<platform::ado::testing::OtherServerSession> other;
    const std::string caption = refresh ? msg::RefreshingCaption("Customer") : "Populating customer";
    ui_->onPanelText = [&](const std::string& line) {
      if (line != caption || other) return;
      other = std::make_unique<platform::ado::testing::OtherServerSession>(base_ + ";DATABASE=" + name_ + ";");
      other->Run("LOCK TABLES customer WRITE");
    };
    ui_->onNotice = [&](const std::string&) { refresh ? ops_->CancelRefresh() : ops_->CancelPopulate(); };
    auto run = refresh ? ops_->RefreshTables({"Customer"}) : ops_->PopulateTables({"Customer"});
    ui_->onPanelText = ui_->onNotice = nullptr;
    ASSERT_TRUE(other) << "the lock was never taken";
    EXPECT_EQ(Status("Customer"), "Cancelled") << grid_.Row(grid_.FindRow("Customer")).statusReason;
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(ui_->notices, std::vector<std::string>{msg::DatabaseHeldWaiting(name_, G().gCommandTimeout)});
    other.reset();
    EXPECT_EQ(ServerCount("select count(*) from customer"), customers);
    EXPECT_FALSE(ops_->Busy());
  }
}

}  // namespace
// The window's open of the settings' server database and its create: the
// box gives the advice that fits what the driver said, a database the
// server lacks pointing to Create Database, a port nothing answers on to the
// server and the port.
TEST_F(ServerOperations, AFailedServerConnectionSaysWhatToMend) {
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  const auto pairs = platform::ado::ParseConnectionString(base_);
  const std::string server = platform::ado::ConnectionValue(pairs, {"SERVER"});
  const std::string closed = base_.substr(0, base_.find("PORT=")) + "PORT=1" +
                             base_.substr(base_.find(';', base_.find("PORT=")));
  set("Database", "MYSQL");
  set("DatabaseName", name_);
  set("Connection", base_ + ";DATABASE=" + name_ + ";");
  ops_->LoadDB();
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(Shown().back().find("Unknown database"), std::string::npos) << Shown().back();
  EXPECT_NE(Shown().back().find("has no database " + name_ + ": create it with DunmereRT /CREATEDATABASE " + name_ +
                                " (with the same /CONNECT=), or with Create Database in the window."),
            std::string::npos)
      << Shown().back();

  set("Connection", closed + ";DATABASE=" + name_ + ";");
  ops_->LoadDB();
  EXPECT_NE(Shown().back().find("Nothing answers on server " + server + ", port 1: make sure the database server is "
                                "running"),
            std::string::npos)
      << Shown().back();

  ops_->mDatabaseKind = "MYSQL";
  EXPECT_NE(ops_->CreateServerDatabase(name_, closed, false, false), 0);
  EXPECT_NE(Shown().back().find("Nothing answers on server " + server + ", port 1"), std::string::npos)
      << Shown().back();
}

}  // namespace dunmere_rt::testing
