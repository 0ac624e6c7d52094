/*
 * Runs SQL on a company file over one SQLite connection and reuses prepared statements. A Stmt
 * takes an idle statement with the same text from its Db, or prepares one, and its destructor
 * gives it back, so a Stmt must go before the Db it refers to. Failures to open, prepare, step or
 * execute are raised as component errors. A Txn still open at the end of its scope rolls back.
 */
#include "qbsim/Sqlite.h"

#include "platform/runtime/ComponentError.h"

namespace QbSim {

namespace {
// Long enough for any block another session writes; sessions never hold a
// transaction across a call.
constexpr int kBusyTimeoutMs = 60000;
// More than the statements one request runs; a query's own filters make a
// text of their own, so the oldest idle one goes when there are more.
constexpr std::size_t kIdleStatements = 32;
}

Db::Db(const std::string& path, bool create, bool readOnly) : path_(path) {
  // NOMUTEX leaves the connection without a lock of its own, so two threads must not use it at
  // once. With `readOnly`, `create` is ignored.
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
              (create && !readOnly ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle, which holds the message. The text is copied before
    // the close, and the close is done here because a throwing constructor runs no destructor.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    platform::Raise(platform::HResult(0x80040403u), "QbSim",
                    "Could not open the specified QuickBooks company data file. (" + msg + ")");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
}

Db::~Db() {
  for (auto& [sql, s] : idle_) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

sqlite3_stmt* Db::Take(std::string_view sql) {
  // The last kept first: a loop's statement is the one it just gave back.
  for (auto it = idle_.rbegin(); it != idle_.rend(); ++it)
    if (it->first == sql) {
      sqlite3_stmt* s = it->second;
      // A reverse iterator's base() is one past its element: with three entries and `it` on index
      // 2, it.base() is 3 and next(it).base() is 2, the one to erase.
      idle_.erase(std::next(it).base());
      return s;
    }
  return nullptr;
}

void Db::Keep(std::string sql, sqlite3_stmt* s) {
  // Resetting ends the statement's run but leaves its bindings, hence the second call.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (idle_.size() >= kIdleStatements) {
    sqlite3_finalize(idle_.front().second);
    idle_.erase(idle_.begin());
  }
  idle_.emplace_back(std::move(sql), s);
}

void Db::Fail(std::string_view what) {
  platform::Raise(platform::HResult(0x80040402u), "QbSim",
                  std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Db::Exec(std::string_view sql) {
  std::string s(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string m = err ? err : "error";
    sqlite3_free(err);
    platform::Raise(platform::HResult(0x80040402u), "QbSim", "Company file: " + m);
  }
}

Stmt::Stmt(Db& db, std::string_view sql) : db_(db), sql_(sql) {
  s_ = db.Take(sql);
  if (!s_ && sqlite3_prepare_v2(db.Handle(), sql.data(), int(sql.size()), &s_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s_);
    s_ = nullptr;
    db.Fail("Company file statement");
  }
}
Stmt::~Stmt() {
  if (s_) db_.Keep(std::move(sql_), s_);
}

Stmt& Stmt::Bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT has SQLite copy the text, so a caller may bind a temporary. Parameters count
  // from 1.
  sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  return *this;
}
Stmt& Stmt::Bind(int i, std::int64_t v) {
  sqlite3_bind_int64(s_, i, v);
  return *this;
}
Stmt& Stmt::BindNull(int i) {
  sqlite3_bind_null(s_, i);
  return *this;
}
bool Stmt::Step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.Fail("Company file");
}
void Stmt::Reset() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}
std::string Stmt::Text(int col) const {
  // The text is fetched before its length, since fetching may convert the value. NULL reads as an
  // empty string; only IsNull tells the two apart.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
  return p ? std::string(p, size_t(sqlite3_column_bytes(s_, col))) : std::string();
}
std::string_view Stmt::View(int col) const {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
  return p ? std::string_view(p, size_t(sqlite3_column_bytes(s_, col))) : std::string_view();
}
std::int64_t Stmt::Int(int col) const { return sqlite3_column_int64(s_, col); }
bool Stmt::IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

Txn::Txn(Db& db, bool write) : db_(db) {
  db_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = true;
}
Txn::~Txn() {
  // Calls SQLite directly because Exec would raise, and a destructor must not.
  if (open_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}
void Txn::Commit() {
  db_.Exec("COMMIT");
  // Cleared only after COMMIT succeeds; if it raises, the destructor still rolls back.
  open_ = false;
}

}  // namespace QbSim
