#pragma once
// A thin layer over the SQLite C API for the company files: statements with
// bound parameters, and transactions that writers open with BEGIN IMMEDIATE.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QbSim {

class Db;

class Stmt {
 public:
  Stmt(Db& db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, std::string_view v);
  Stmt& Bind(int i, std::int64_t v);
  Stmt& Bind(int i, int v) { return Bind(i, std::int64_t(v)); }
  Stmt& BindNull(int i);
  Stmt& BindOpt(int i, const std::optional<std::string>& v) {
    return v ? Bind(i, *v) : BindNull(i);
  }
  // True while a row is there.
  bool Step();
  void Run() { while (Step()) {} }
  void Reset();
  std::string Text(int col) const;
  // The text in place: good until the next Step or Reset.
  std::string_view View(int col) const;
  std::int64_t Int(int col) const;
  bool IsNull(int col) const;

 private:
  Db& db_;
  std::string sql_;
  sqlite3_stmt* s_ = nullptr;
};

class Db {
 public:
  // Opens an existing file (create=false) or creates it. Raises
  // ComponentError with the given number when it cannot.
  // `create` makes a missing file; `readOnly` opens an existing one without
  // ever writing it.
  Db(const std::string& path, bool create, bool readOnly = false);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void Exec(std::string_view sql);
  sqlite3* Handle() { return db_; }
  const std::string& Path() const { return path_; }
  [[noreturn]] void Fail(std::string_view what);

  // Prepared statements no Stmt holds, by their text: a request runs the
  // same few statements again and again, and preparing one costs more than
  // running it. Take gives one out (nullptr when none is idle); Keep takes
  // one back, reset and with its bindings cleared.
  sqlite3_stmt* Take(std::string_view sql);
  void Keep(std::string sql, sqlite3_stmt* s);

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  std::vector<std::pair<std::string, sqlite3_stmt*>> idle_;
};

// BEGIN IMMEDIATE (writer) or BEGIN (reader); rolls back unless committed.
class Txn {
 public:
  Txn(Db& db, bool write);
  ~Txn();
  void Commit();

 private:
  Db& db_;
  bool open_ = false;
};

}  // namespace QbSim
