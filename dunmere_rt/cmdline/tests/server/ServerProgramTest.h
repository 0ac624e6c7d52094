#pragma once
// The program against a live MariaDB server: a database of the test's own on
// the server that scripts/test starts (KELVARO_TEST_MYSQL), dropped after the
// test; skipped when no server is set up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {

class ServerProgramTest : public OperationsTest, public ProgramDatabase {
 protected:
  explicit ServerProgramTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    OperationsTest::SetUp();
    base_ = s;
    name_ = prefix_ + platform::IntToText(getpid());
  }
  void TearDown() override {
    if (base_.empty()) return;
    OperationsTest::TearDown();
    auto admin = platform::ado::Connection::Create();
    admin->Open(base_);
    admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
  }
  // The value of `key` in the tests' connection string.
  std::string Value(const std::string& key) const {
    auto at = base_.find(key + "=");
    if (at == std::string::npos) return {};
    at += key.size() + 1;
    return base_.substr(at, base_.find(';', at) - at);
  }
  // The tests' connection string with `key` set to `value`.
  std::string With(const std::string& key, const std::string& value) const {
    auto at = base_.find(key + "=") + key.size() + 1;
    auto end = base_.find(';', at);
    return base_.substr(0, at) + value + (end == std::string::npos ? "" : base_.substr(end));
  }
  // The connection string of the test's own database on the server.
  std::string Stored() const { return base_ + ";DATABASE=" + name_ + ";"; }
  std::shared_ptr<platform::ado::Connection> Open() const override {
    auto c = platform::ado::Connection::Create();
    c->Open(Stored());
    return c;
  }
  // The program names the server and database by /CONNECT=; its own
  // parameter keeps only the database's name (for /CREATEDATABASE) and the
  // tables.
  std::vector<std::string> Args(const std::string& command) const override {
    if (command == "/CREATEDATABASE") return {"/CONNECT=" + Stored(), command, name_};
    return {"/CONNECT=" + Stored(), command};
  }
  std::vector<std::string> TableArgs(bool refresh, const std::string& table) const override {
    return refresh ? std::vector<std::string>{"/CONNECT=" + Stored(), "/REFRESHDATABASE", "," + table}
                   : std::vector<std::string>{"/CONNECT=" + Stored(), "/GETALL", "OVERWRITE," + table};
  }
  std::string prefix_, base_, name_;
};

}  // namespace dunmere_rt::testing
