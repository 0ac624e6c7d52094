#pragma once
// The program against a live MariaDB server: a database of the test's own on
// the server that scripts/test starts (KELVARO_TEST_MYSQL), dropped after the
// test; skipped when no server is set up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {

class ServerProgramTest : public OperationsTest {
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
  // The connection string of the test's own database on the server.
  std::string Stored() const { return base_ + ";DATABASE=" + name_ + ";"; }
  std::string prefix_, base_, name_;
};

}  // namespace dunmere_rt::testing
