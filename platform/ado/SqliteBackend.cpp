// The Access kind: an SQLite file.
//
// The program, its loader threads and the writer open one file at once, so
// the file runs in WAL mode with a busy timeout longer than the longest block,
// and writers begin their transactions with BEGIN IMMEDIATE (a deferred
// transaction that read first fails at once with SQLITE_BUSY_SNAPSHOT,
// whatever the timeout). The wait for a lock is the backend's own busy
// handler, so that a wait for another program is told and can be given up
// (LockWait.h); it is noexcept, and nothing else is called back from SQLite's
// C frames.
//
// Another program may move another file to the database's path, or remove
// the file, while a connection has it open: SQLite goes on writing the file
// it opened, and its log and shared-memory files beside the path, which a
// file now at the path reads as its own; and a connection of ours that
// begins to use the log after that takes the new file's as its own. So a connection
// reads and stores nothing once its path names another file or none (each
// commit, and each statement outside a transaction, looks first), and a
// connection opened at a path where this process's connections have
// another file open is refused (see OpenAtPath below).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "platform/ado/Backend.h"
#include "platform/ado/LockWait.h"
#include "platform/runtime/Text.h"
#include "platform/threads/CallProgress.h"

namespace platform::ado {

namespace {

constexpr const char* kSource = "SQLite";

// What lies under SQLite's "disk I/O error": what the system said when
// SQLite still knows it ("File too large", "Input/output error"), else a
// file-size limit of this process (ulimit -f), which makes every write past
// it fail that way. Empty for every other failure.
std::string SystemReason(sqlite3* db, int rc) {
  int primary = rc & 0xff;
  if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)) return {};
  int e = sqlite3_system_errno(db);
  if (e > 0 && e != ENOENT) return std::string(" (") + std::strerror(e) + ")";
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return " (this run may not write files past " + IntToText(std::int64_t(limit.rlim_cur)) +
           " bytes: its file-size limit)";
  return {};
}

// The file or the folder that holds it may not be written (a read-only
// file, folder or mount): SQLite needs both, for its log and shared-memory
// files beside the database.
bool FileOrFolderReadOnly(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = std::filesystem::path(path).parent_path().string();
  return ::access(path.c_str(), W_OK) != 0 || ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
}

std::string ReadOnlyText(const std::string& path) {
  return "The database file '" + path + "' cannot be written: the file or its folder is read-only";
}

// What a user can do about a lock another program holds, after SQLite's own
// word for it; the wait was the connection's busy timeout.
std::string HeldText(const std::string& path, std::string_view sqliteText) {
  return "The database file '" + path + "' is held by another program (" + std::string(sqliteText) +
         "); run again when it has finished";
}

// What a user can do about a database file another program replaced or
// removed while this program had it open.
std::string ReplacedText(const std::string& path) {
  return "The database file '" + path +
         "' was replaced by another file while this program had it open (another program put a file at that "
         "path): nothing more is stored, and what this run stored before is not in the file now at that "
         "path. Load every table of that file whole again, or put the database back at that path and run again";
}
std::string RemovedText(const std::string& path) {
  return "The database file '" + path +
         "' was removed by another program while this program had it open: nothing more is stored, and what this "
         "run stored went with the file. Create the database again and load every table whole, or put the file "
         "back at that path and run again";
}

// ---- the file at the path ----

// A file by its device and inode: what a path names at one moment.
using FileId = std::pair<dev_t, ino_t>;

// The file at `path`; none when there is none (`gone`) or when the path
// cannot be looked at now (a folder without the right to search it).
std::optional<FileId> FileAt(const std::string& path, bool& gone) {
  struct stat st {};
  gone = false;
  if (::stat(path.c_str(), &st) == 0) return FileId{st.st_dev, st.st_ino};
  gone = errno == ENOENT || errno == ENOTDIR;
  return std::nullopt;
}

// This process's connections by the database path each opened, with the file
// each found there. While some have a file open, another file put at that
// path shares with them the log, shared-memory and journal files beside it,
// which each would read as its own: the second file is not opened until they
// have all ended. (When no such file is beside the path, as after a
// creation that removed them with the file before, nothing is shared.)
struct OpenAtPath {
  std::mutex m;
  std::map<std::string, std::map<FileId, int>> open;
};
OpenAtPath& Opened() {
  static auto* opened = new OpenAtPath;  // never destroyed: connections may end as the process does
  return *opened;
}

std::string PathKey(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return (ec ? std::filesystem::path(path) : abs).lexically_normal().string();
}

bool AnySideFile(const std::string& path) {
  std::error_code ec;
  for (const char* side : {"-wal", "-shm", "-journal"})
    if (std::filesystem::exists(path + side, ec)) return true;
  return false;
}

// Whether the process has connections open at the path's key.
bool OpenAt(const std::string& key) {
  auto& o = Opened();
  std::lock_guard lock(o.m);
  return o.open.count(key) > 0;
}

// Counts a connection to `id` at the key; false, counting nothing, when
// others have another file open there that the side files may belong to.
bool CountOpen(const std::string& key, const FileId& id, const std::string& path) {
  auto& o = Opened();
  std::lock_guard lock(o.m);
  auto& files = o.open[key];
  if (!files.empty() && !files.count(id) && AnySideFile(path)) return false;
  ++files[id];
  return true;
}

void CountClosed(const std::string& key, const FileId& id) noexcept {
  auto& o = Opened();
  std::lock_guard lock(o.m);
  auto at = o.open.find(key);
  if (at == o.open.end()) return;
  if (auto f = at->second.find(id); f != at->second.end() && --f->second <= 0) at->second.erase(f);
  if (at->second.empty()) o.open.erase(at);
}

// Whether the file system of `path` has no room left for this user.
bool DiskFull(const std::string& path) {
  struct statvfs vfs {};
  std::string folder = std::filesystem::path(path).parent_path().string();
  return ::statvfs(folder.empty() ? "." : folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, std::string_view context = {}) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  msg += SystemReason(db, rc);
  int primary = rc & 0xff;
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  const std::string path = file ? file : "";
  if (!path.empty() && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) msg = HeldText(path, msg);
  else if (!path.empty() && primary == SQLITE_READONLY && FileOrFolderReadOnly(path)) msg = ReadOnlyText(path);
  // SQLite says "database or disk is full", or "disk I/O error" where it
  // could not make a file it needs beside the database.
  else if (!path.empty() && (primary == SQLITE_FULL || (primary == SQLITE_IOERR && DiskFull(path))))
    msg = DiskFullText("the database file '" + path + "'", msg);
  ErrNum n = err::kStatementFailed;
  if (IFind(msg, "no such table") != std::string::npos) n = err::kNoSuchTable;
  else if (IFind(msg, "no such column") != std::string::npos || IFind(msg, "has no column named") != std::string::npos)
    n = err::kNoValueGiven;
  else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) n = err::kTimeout;
  else if (primary == SQLITE_CONSTRAINT) n = err::kIntegrityViolation;
  else if (primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG || primary == SQLITE_RANGE) n = err::kValueRejected;
  else if (primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
           primary == SQLITE_READONLY || primary == SQLITE_FULL || primary == SQLITE_CORRUPT ||
           primary == SQLITE_PERM || primary == SQLITE_AUTH || primary == SQLITE_NOMEM)
    n = err::kUnspecified;
  if (!context.empty()) msg += " (" + std::string(context) + ")";
  Raise(n, kSource, msg);
}

// " (the disk holding it is full: ...)" when the file system of `path` has no
// room left for this user, else nothing: SQLite says "disk I/O error" when
// it cannot make the files it needs beside a database on a full disk.
std::string DiskFullNote(const std::string& path) {
  return DiskFull(path) ? " (the disk holding it is full: free space on it and run again)" : "";
}

// SQLite's own count of the memory it holds takes a lock around every
// allocation (several for each row written); nothing here reads the count or
// sets a heap limit, so it is switched off. It can only be set before SQLite
// starts, which the first connection of the process does (ours or the
// simulated company file's): hence when the library loads.
const bool kMemoryCountOff = [] {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return true;
}();

// ---- waits for a lock ----

// How many connections of this process are in a write transaction on each
// file: a lock none of them holds is another program's.
std::shared_ptr<std::atomic<int>> WritersOf(const std::string& file) {
  static std::mutex mu;
  static std::map<std::string, std::weak_ptr<std::atomic<int>>> files;
  std::lock_guard<std::mutex> lock(mu);
  for (auto it = files.begin(); it != files.end();) it = it->second.expired() ? files.erase(it) : std::next(it);
  auto& slot = files[file];
  auto writers = slot.lock();
  if (!writers) slot = writers = std::make_shared<std::atomic<int>>(0);
  return writers;
}

// A wait shorter than this is not told: another program's short write (or a
// checkpoint) passes before anyone could read the notice.
constexpr std::chrono::milliseconds kUntoldWait{200};

struct Stmt {
  sqlite3_stmt* st = nullptr;
  ~Stmt() { sqlite3_finalize(st); }
};

int Digits(const unsigned char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

std::optional<OleDate> ParseStoredDate(const unsigned char* s, int len) {
  if (len < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  int y = Digits(s, 4), m = Digits(s + 5, 2), d = Digits(s + 8, 2);
  int hh = 0, mm = 0, ss = 0;
  if (len >= 19 && (s[10] == ' ' || s[10] == 'T') && s[13] == ':' && s[16] == ':') {
    hh = Digits(s + 11, 2);
    mm = Digits(s + 14, 2);
    ss = Digits(s + 17, 2);
  }
  if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31 || hh < 0 || mm < 0 || ss < 0) return std::nullopt;
  try {
    return OleDate::FromParts(y, m, d, hh, mm, ss);
  } catch (const ComponentError&) {
    return std::nullopt;
  }
}

Variant IntValue(sqlite3_int64 x) {
  if (x >= INT32_MIN && x <= INT32_MAX) return Variant(int(x));
  return Variant(double(x));
}

Variant ReadColumn(sqlite3_stmt* st, int i, const ColumnInfo& c) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
      return Variant::Null();
    case SQLITE_INTEGER: {
      sqlite3_int64 x = sqlite3_column_int64(st, i);
      switch (c.cls) {
        case TypeClass::Boolean: return Variant(x != 0);
        case TypeClass::Currency: return Variant(Currency::FromInt(x));
        case TypeClass::Date: return Variant(OleDate(double(x)));
        case TypeClass::Double: return Variant(double(x));
        case TypeClass::Text:
        case TypeClass::LongText: return Variant(IntToText(x));
        default: return IntValue(x);
      }
    }
    case SQLITE_FLOAT: {
      double x = sqlite3_column_double(st, i);
      switch (c.cls) {
        case TypeClass::Currency:
        case TypeClass::Numeric:
          try {
            return Variant(Currency::FromDouble(x));
          } catch (const ComponentError&) {
            return Variant(x);
          }
        case TypeClass::Date: return Variant(OleDate(x));
        case TypeClass::Boolean: return Variant(x != 0);
        case TypeClass::Text:
        case TypeClass::LongText: return Variant(DoubleToText(x));
        default: return Variant(x);
      }
    }
    case SQLITE_TEXT: {
      const unsigned char* t = sqlite3_column_text(st, i);
      int n = sqlite3_column_bytes(st, i);
      std::string_view sv(reinterpret_cast<const char*>(t), std::size_t(n));
      switch (c.cls) {
        case TypeClass::Date:
          if (auto d = ParseStoredDate(t, n)) return Variant(*d);
          break;
        case TypeClass::Currency:
        case TypeClass::Numeric:
          if (auto cur = Currency::Parse(sv)) return Variant(*cur);
          break;
        case TypeClass::Boolean:
          if (IEquals(sv, "true")) return Variant(true);
          if (IEquals(sv, "false")) return Variant(false);
          break;
        default:
          break;
      }
      return Variant(std::string(sv));
    }
    default: {
      const void* b = sqlite3_column_blob(st, i);
      int n = sqlite3_column_bytes(st, i);
      return Variant(std::string(static_cast<const char*>(b), std::size_t(n)));
    }
  }
}

// A column as SQLite stores what it is given. SQLite takes a column's
// affinity from words inside its declared type, not from the type as the
// other kinds read it: "FLOATING POINT" holds INT, and "STRING" or "MEMO"
// no word at all, so each turns a text that reads as a number into that
// number ("0012" is stored as 12), where the type reads as a text.
ColumnInfo SqliteColumn(std::string name, std::string_view declared) {
  ColumnInfo c = ColumnFromDeclaredType(std::move(name), declared);
  if (c.cls != TypeClass::Text && c.cls != TypeClass::LongText) return c;
  const std::string d = ToUpper(declared);
  auto has = [&](std::string_view w) { return d.find(w) != std::string::npos; };
  const bool text = !has("INT") && (has("CHAR") || has("CLOB") || has("TEXT"));
  const bool none = !has("INT") && !text && (has("BLOB") || Trim(d).empty());
  c.textsAsNumbers = !text && !none;
  return c;
}

// Date texts of one statement's run, so they too are bound without a copy.
struct DateSlots {
  char text[16][20];
  int used = 0;
};

// Binds a value already converted for its column. Text is bound without a
// copy: the caller keeps the values alive until the statement has stepped.
int BindValue(sqlite3_stmt* st, int pos, const Variant& v, std::vector<std::string>& scratch, DateSlots& dates) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing:
      return sqlite3_bind_null(st, pos);
    case VarType::Bool:
      return sqlite3_bind_int(st, pos, v.ToBool() ? 1 : 0);
    case VarType::Int16:
    case VarType::Int32:
      return sqlite3_bind_int64(st, pos, v.ToLong());
    case VarType::Single:
    case VarType::Double:
      return sqlite3_bind_double(st, pos, v.ToDouble());
    case VarType::Currency: {
      Currency c = v.ToCurrency();
      if (c.Raw() % Currency::kScale == 0) return sqlite3_bind_int64(st, pos, c.Raw() / Currency::kScale);
      return sqlite3_bind_double(st, pos, c.ToDouble());
    }
    case VarType::Date: {
      if (dates.used < 16) {
        char* buf = dates.text[dates.used++];
        DateTimeText(v.ToDate(), buf);
        return sqlite3_bind_text(st, pos, buf, 19, SQLITE_STATIC);
      }
      char buf[20];
      DateTimeText(v.ToDate(), buf);
      return sqlite3_bind_text(st, pos, buf, 19, SQLITE_TRANSIENT);
    }
    case VarType::String: {
      const std::string* s = v.StringPtr();
      return sqlite3_bind_text(st, pos, s->data(), int(s->size()), SQLITE_STATIC);
    }
    default:
      scratch.push_back(v.ToString());
      return sqlite3_bind_text(st, pos, scratch.back().data(), int(scratch.back().size()), SQLITE_STATIC);
  }
}

struct SqlitePrepared : PreparedStatement {
  sqlite3_stmt* st = nullptr;
  ~SqlitePrepared() override { sqlite3_finalize(st); }
};

class SqliteBackend : public Backend {
 public:
  SqliteBackend(const std::string& path, bool create, int timeoutSeconds) : path_(path) {
    namespace fs = std::filesystem;
    if (path.empty()) Raise(err::kUnspecified, kSource, "The connection string names no database file.");
    std::error_code ec;
    key_ = PathKey(path);
    if (!create && !fs::exists(path, ec))
      Raise(err::kUnspecified, kSource,
            OpenAt(key_) ? RemovedText(path) + "." : "Could not find file '" + path + "'.");
    if (create && fs::exists(path, ec))
      Raise(err::kDatabaseExists, kSource, "Database already exists: '" + path + "'.");
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      Raise(err::kUnspecified, kSource, "Cannot open database file '" + path + "': " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Before the file is read: its header and the log beside it.
    bool gone = false;
    id_ = FileAt(path, gone);
    if (id_ && !CountOpen(key_, *id_, path)) {
      id_.reset();
      sqlite3_close_v2(db_);
      db_ = nullptr;
      Raise(err::kUnspecified, kSource, ReplacedText(path) + ".");
    }
    const char* file = sqlite3_db_filename(db_, "main");
    file_ = file && *file ? file : path;
    writers_ = WritersOf(file_);
    SetTimeout(timeoutSeconds);
    // Reading the schema tells a database from any other file.
    rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    EndWait();
    if (rc != SQLITE_OK) {
      std::string msg = sqlite3_errmsg(db_) + SystemReason(db_, rc);
      sqlite3_close_v2(db_);
      db_ = nullptr;
      if (id_) CountClosed(key_, *id_);
      id_.reset();
      int primary = rc & 0xff;
      if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        Raise(err::kUnspecified, kSource, "Unrecognized database format '" + path + "' (" + msg + ").");
      if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) Raise(err::kTimeout, kSource, HeldText(path, msg) + ".");
      if ((primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) && FileOrFolderReadOnly(path))
        Raise(err::kUnspecified, kSource, ReadOnlyText(path) + ".");
      // A sound file that cannot be read now (a full or failing disk, a lock):
      // calling it no database would have the user make a new one over it.
      Raise(err::kUnspecified, kSource,
            "The database file '" + path + "' cannot be read: " + msg + DiskFullNote(path) + ".");
    }
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A new file is switched to WAL at once; an existing one only before its
    // first write, so a file that is only looked at (one refused as not a sync
    // database, an empty file) is left exactly as it was.
    if (create) BeforeWrite();
  }

  ~SqliteBackend() override {
    prepared_.clear();
    kept_.clear();
    if (db_) {
      // SQLite leaves the log beside the path as it is when the last
      // connection to a file moved away ends: a file now at the path would
      // read what it holds as its own.
      bool gone = false;
      if (auto now = id_ ? FileAt(path_, gone) : std::nullopt; now && now != id_) EmptyOwnLog();
      sqlite3_close_v2(db_);
    }
    if (id_) CountClosed(key_, *id_);
    CountAsWriter(false);
  }

  void SetTimeout(int seconds) override {
    bound_ = std::chrono::seconds(LockWaitBoundSeconds(seconds));
    sqlite3_busy_handler(db_, &SqliteBackend::OnBusy, this);
  }

  long Run(std::string_view sql, const std::vector<Variant>& params, ResultData* out) override {
    if (!out && IsRowChange(sql)) return RunKept(sql, params);
    Settled settled{*this};
    BeforeStatement();
    std::string text = AccessSqlToSqlite(sql);
    Stmt s;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, text.data(), int(text.size()), &s.st, &tail);
    if (rc != SQLITE_OK) RaiseSqlite(db_, rc);
    if (!s.st) return 0;
    for (const char* p = tail; p && p < text.data() + text.size(); ++p)
      if (!IsAsciiSpace(*p) && *p != ';')
        Raise(err::kStatementFailed, kSource, "Only one statement can run at a time.");
    int expected = sqlite3_bind_parameter_count(s.st);
    if (expected != int(params.size()))
      Raise(err::kNoValueGiven, kSource,
            "The statement has " + IntToText(expected) + " parameters; " + IntToText(std::int64_t(params.size())) +
                " values were given.");
    std::vector<std::string> scratch;
    scratch.reserve(params.size());
    DateSlots dates;
    for (std::size_t i = 0; i < params.size(); ++i) BindValue(s.st, int(i) + 1, params[i], scratch, dates);
    if (!sqlite3_stmt_readonly(s.st)) BeforeWrite();
    int ncol = sqlite3_column_count(s.st);
    std::vector<bool> inferred;
    if (out) {
      out->columns.clear();
      out->rows.clear();
      for (int i = 0; i < ncol; ++i) {
        const char* decl = sqlite3_column_decltype(s.st, i);
        out->columns.push_back(ColumnFromDeclaredType(sqlite3_column_name(s.st, i), decl ? decl : ""));
        inferred.push_back(decl == nullptr);
      }
    }
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
      if (!out) continue;
      // An expression's type is the type of its first value that is not Null.
      for (int i = 0; i < ncol; ++i) {
        if (!inferred[i] || sqlite3_column_type(s.st, i) == SQLITE_NULL) continue;
        ColumnInfo& c = out->columns[i];
        switch (sqlite3_column_type(s.st, i)) {
          case SQLITE_INTEGER: c = ColumnFromDeclaredType(c.name, "INTEGER"); break;
          case SQLITE_FLOAT: c = ColumnFromDeclaredType(c.name, "DOUBLE"); break;
          case SQLITE_BLOB: c = ColumnFromDeclaredType(c.name, "BLOB"); break;
          default: c = ColumnFromDeclaredType(c.name, "TEXT(255)"); break;
        }
        inferred[i] = false;
      }
      std::vector<Variant> row;
      row.reserve(ncol);
      for (int i = 0; i < ncol; ++i) row.push_back(ReadColumn(s.st, i, out->columns[i]));
      out->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) RaiseSqlite(db_, rc);
    return ncol == 0 ? long(sqlite3_changes(db_)) : 0;
  }

  PreparedStatement& Prepare(const std::string& sql) override {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return *it->second;
    BeforeStatement();  // preparing reads the schema
    auto p = std::make_unique<SqlitePrepared>();
    std::string text = AccessSqlToSqlite(sql);
    int rc = sqlite3_prepare_v3(db_, text.data(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &p->st, nullptr);
    if (rc != SQLITE_OK) RaiseSqlite(db_, rc);
    auto& ref = *p;
    prepared_.emplace(sql, std::move(p));
    return ref;
  }

  void Exec(PreparedStatement& ps, const RowView& row) override {
    sqlite3_stmt* st = static_cast<SqlitePrepared&>(ps).st;
    BeforeStatement();
    if (!sqlite3_stmt_readonly(st)) BeforeWrite();
    // A kept statement is always left reset (below), so it binds at once.
    std::vector<std::string> scratch;
    DateSlots dates;
    for (std::size_t k = 0; k < row.count; ++k) {
      if (row.IsText(k)) {
        std::string_view t = row.Text(k);
        sqlite3_bind_text(st, int(k) + 1, t.data(), int(t.size()), SQLITE_STATIC);
      } else
        BindValue(st, int(k) + 1, row.Value(k), scratch, dates);
    }
    int rc = sqlite3_step(st);
    if (waitTold_) EndWait();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      sqlite3_reset(st);
      RaiseSqlite(db_, rc);
    }
    sqlite3_reset(st);
  }

  void ExecBatch(const std::string& sql, const QueuedRows& rows) override {
    auto& ps = Prepare(sql);
    for (std::size_t r = 0; r < rows.count; ++r) Exec(ps, rows.Row(r));
  }

  void Begin() override {
    CheckStillAtPath();
    BeforeWrite();
    Simple("BEGIN IMMEDIATE");
  }
  void Commit() override {
    CheckStillAtPath();
    Simple("COMMIT");
  }
  void Rollback() override {
    Settled settled{*this};  // a failed statement may have ended the transaction already
    if (!sqlite3_get_autocommit(db_)) Simple("ROLLBACK");
  }

  std::vector<std::string> Tables() override {
    ResultData r;
    Run("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name",
        {}, &r);
    std::vector<std::string> names;
    for (auto& row : r.rows) names.push_back(row[0].ToString());
    return names;
  }

  std::vector<ColumnInfo> Columns(std::string_view table) override {
    ResultData r;
    // A NOT NULL column without a default refuses a row that leaves it out,
    // unless it is the rowid's own name (the one INTEGER PRIMARY KEY), which
    // takes the next rowid.
    Run("SELECT name, type, \"notnull\" OR dflt_value IS NOT NULL OR pk, \"notnull\" AND dflt_value IS NULL AND NOT "
        "(pk = 1 AND upper(type) = 'INTEGER' AND (SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0) = 1) "
        "FROM pragma_table_info(?)",
        {Variant(table), Variant(table)}, &r);
    std::vector<ColumnInfo> cols;
    for (auto& row : r.rows) {
      cols.push_back(SqliteColumn(row[0].ToString(), row[1].ToString()));
      cols.back().ownDefault = row[2].ToLong() != 0;
      cols.back().needsValue = row[3].ToLong() != 0;
    }
    return cols;
  }

 private:
  // An INSERT, UPDATE or DELETE: statements a writer runs again and again
  // with other values (a record's old detail rows, a history row), so they
  // are prepared once and kept. A schema change makes SQLite prepare a kept
  // statement again by itself.
  static bool IsRowChange(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && IsAsciiSpace(sql[i])) ++i;
    auto head = sql.substr(i, 6);
    return IEquals(head, "INSERT") || IEquals(head, "UPDATE") || IEquals(head, "DELETE");
  }

  long RunKept(std::string_view sql, const std::vector<Variant>& params) {
    Settled settled{*this};
    BeforeStatement();
    auto it = kept_.find(sql);
    if (it == kept_.end()) {
      std::string text = AccessSqlToSqlite(sql);
      auto p = std::make_unique<SqlitePrepared>();
      const char* tail = nullptr;
      int rc = sqlite3_prepare_v3(db_, text.data(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &p->st, &tail);
      if (rc != SQLITE_OK) RaiseSqlite(db_, rc);
      if (!p->st) return 0;
      for (const char* c = tail; c && c < text.data() + text.size(); ++c)
        if (!IsAsciiSpace(*c) && *c != ';')
          Raise(err::kStatementFailed, kSource, "Only one statement can run at a time.");
      // Bounded: a writer's statements are few; texts that vary without end
      // (a last, shorter batch of keys) are let go now and then.
      if (kept_.size() >= kKeptStatements) kept_.clear();
      it = kept_.emplace(std::string(sql), std::move(p)).first;
    }
    sqlite3_stmt* st = it->second->st;
    int expected = sqlite3_bind_parameter_count(st);
    if (expected != int(params.size()))
      Raise(err::kNoValueGiven, kSource,
            "The statement has " + IntToText(expected) + " parameters; " + IntToText(std::int64_t(params.size())) +
                " values were given.");
    // Reset however the run ends, so the kept statement holds no lock.
    struct ResetAfter {
      sqlite3_stmt* st;
      ~ResetAfter() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
    } reset{st};
    std::vector<std::string> scratch;
    scratch.reserve(params.size());
    DateSlots dates;
    for (std::size_t i = 0; i < params.size(); ++i) BindValue(st, int(i) + 1, params[i], scratch, dates);
    if (!sqlite3_stmt_readonly(st)) BeforeWrite();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) RaiseSqlite(db_, rc);
    return sqlite3_column_count(st) == 0 ? long(sqlite3_changes(db_)) : 0;
  }

  // WAL, because the program, its loader threads and the writer open one file
  // at once. The mode stays with the file; it can only change outside a
  // transaction, and a file on a read-only share keeps its journal.
  void BeforeWrite() {
    if (walChecked_ || !sqlite3_get_autocommit(db_)) return;
    walChecked_ = true;
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }

  // A statement outside a transaction begins one of its own, which finds
  // the log by its name beside the path (a connection that has not used it
  // yet opens it then), and commits as it ends.
  void BeforeStatement() {
    if (sqlite3_get_autocommit(db_)) CheckStillAtPath();
  }

  // Nothing is read or stored once the path names another file than the one
  // this connection opened, or none: the transaction is rolled back, the
  // connection's own log emptied, and the statement fails saying what
  // happened to the file. A path that cannot be looked at now (no right to
  // search its folder) is let be.
  void CheckStillAtPath() {
    if (!id_) return;
    bool gone = false;
    const auto now = FileAt(path_, gone);
    if (now == id_ || (!now && !gone)) return;
    try {
      Rollback();
    } catch (const ComponentError&) {
      // a transaction SQLite could not roll back ends as the connection does
    }
    EmptyOwnLog();
    Raise(err::kUnspecified, kSource, gone ? RemovedText(path_) : ReplacedText(path_));
  }

  // What the connection's log holds goes into the connection's own file and
  // the log is cut to nothing, at once or not at all, so that a file now at
  // the path does not read it as its own. Only a log the connection has open
  // already: SQLite would find one by its name, beside a path that names
  // another file now, and write that file's log into this one.
  void EmptyOwnLog() noexcept {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
      return;
    sqlite3_busy_handler(db_, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_handler(db_, &SqliteBackend::OnBusy, this);
  }

  void Simple(const char* sql) {
    Settled settled{*this};
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RaiseSqlite(db_, rc);
  }

  // SQLite's busy handler: true (1) to wait on, 0 to let the statement fail
  // with SQLITE_BUSY, which then raises the connection's own error. `count`
  // is how many times it was called in this wait.
  static int OnBusy(void* self, int count) noexcept { return static_cast<SqliteBackend*>(self)->Busy(count); }

  int Busy(int count) noexcept {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (count == 0) {
      waitStart_ = now;
      receiverFailed_ = waitFailed_ = false;
    }
    const auto waited = duration_cast<milliseconds>(now - waitStart_);
    if (waited >= bound_ || platform::CallCancelled() ||
        (waited >= kUntoldWait && !receiverFailed_ && writers_->load() - (countedAsWriter_ ? 1 : 0) <= 0 &&
         TellWait(LockWait::Phase::Waiting, waited))) {
      waitFailed_ = true;
      return 0;
    }
    // SQLite's own steps: a lock of the program's own connections, the usual
    // case, is met again within milliseconds; past them, a tenth of a second,
    // so that a cancel ends the wait at once.
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int delay = count < int(std::size(kDelays)) ? kDelays[count] : 100;
    sqlite3_sleep(int(std::min<long long>(delay, (bound_ - waited).count())));
    return 1;
  }

  // Calls the receiver; true when it gave the wait up.
  bool TellWait(LockWait::Phase phase, std::chrono::milliseconds waited) noexcept {
    LockWait w;
    w.phase = phase;
    w.first = phase == LockWait::Phase::Waiting && !waitTold_;
    w.goesOn = phase == LockWait::Phase::Ended && !waitFailed_;
    w.file = file_;
    w.boundSeconds = int(bound_.count() / 1000);
    w.waited = waited;
    waitTold_ = phase == LockWait::Phase::Waiting;
    return TellLockWait(w, receiverFailed_);
  }

  // A told wait ended: the statement went on or failed.
  void EndWait() noexcept {
    if (!waitTold_) return;
    waitTold_ = false;
    TellWait(LockWait::Phase::Ended, std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - waitStart_));
  }

  void CountAsWriter(bool writing) noexcept {
    if (writing == countedAsWriter_ || !writers_) return;
    countedAsWriter_ = writing;
    writers_->fetch_add(writing ? 1 : -1);
  }

  // After a statement: its told wait ends, and the connection counts among
  // the file's writers while it is in a write transaction.
  struct Settled {
    SqliteBackend& b;
    ~Settled() {
      b.EndWait();
      b.CountAsWriter(b.db_ && sqlite3_txn_state(b.db_, nullptr) == SQLITE_TXN_WRITE);
    }
  };

  std::string path_;
  std::string key_;             // the path made absolute: this process's connections to it (OpenAtPath)
  std::optional<FileId> id_;    // the file the connection opened there
  std::string file_;
  sqlite3* db_ = nullptr;
  std::chrono::milliseconds bound_{600000};
  std::chrono::steady_clock::time_point waitStart_{};
  bool waitTold_ = false, waitFailed_ = false, receiverFailed_ = false, countedAsWriter_ = false;
  std::shared_ptr<std::atomic<int>> writers_;
  bool walChecked_ = false;
  std::map<std::string, std::unique_ptr<SqlitePrepared>, std::less<>> prepared_;
  static constexpr std::size_t kKeptStatements = 64;
  std::map<std::string, std::unique_ptr<SqlitePrepared>, std::less<>> kept_;
};

}  // namespace

std::unique_ptr<Backend> OpenSqliteBackend(const std::string& path, bool create, int timeoutSeconds) {
  return std::make_unique<SqliteBackend>(path, create, timeoutSeconds);
}

}  // namespace platform::ado
