#pragma once
// Another program's hold on an Access-kind file: a raw SQLite connection,
// which the database layer does not count among the program's own. "BEGIN
// IMMEDIATE" holds the write lock; "BEGIN EXCLUSIVE" on
// a file in rollback-journal mode keeps readers out too. Released by Release
// or at the end of the scope.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <string_view>

namespace platform::ado::testing {

struct HeldByAnotherProgram {
  sqlite3* db = nullptr;
  HeldByAnotherProgram(const std::string& path, std::string_view begin) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, std::string(begin).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
  }
  void Release() {
    if (db) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~HeldByAnotherProgram() { Release(); }
  HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
  HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;
};

}  // namespace platform::ado::testing
