// Server databases through unixODBC: MySQL/MariaDB, SQL Server (FreeTDS) and
// Oracle (whatever Oracle driver is installed).
//
// One commit per row runs about 2,500 rows/s into MariaDB on loopback, one
// transaction per block about 20,000, parameter arrays of 100 about 200,000:
// blocks run in transactions and UpdateBatch sends parameter arrays. A
// transaction is autocommit off and SQLEndTran, but on MariaDB the statements
// START TRANSACTION and COMMIT or ROLLBACK, with autocommit left on: its
// driver sets the attribute by a statement of its own each way, so every
// transaction cost two round trips more.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#include "platform/ado/Backend.h"
#include "platform/ado/OdbcValues.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

SQLHENV Env() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
      Raise(err::kUnspecified, "ODBC", "The ODBC driver manager could not be started.");
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

struct Diag {
  std::string state;
  SQLINTEGER native = 0;
  std::string text;
};

std::vector<Diag> Diags(SQLSMALLINT type, SQLHANDLE h) {
  std::vector<Diag> out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLCHAR text[2048];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len);
    if (!SQL_SUCCEEDED(rc)) break;
    out.push_back({reinterpret_cast<char*>(state), native,
                   std::string(reinterpret_cast<char*>(text), std::size_t(std::min<int>(len, sizeof text - 1)))});
  }
  return out;
}

const char* SourceOf(DatabaseKind kind) {
  switch (kind) {
    case DatabaseKind::SqlServer: return "Microsoft OLE DB Provider for SQL Server";
    case DatabaseKind::Oracle: return "OraOLEDB";
    default: return "Microsoft OLE DB Provider for ODBC Drivers";
  }
}

bool In(SQLINTEGER n, std::initializer_list<SQLINTEGER> set) {
  for (auto v : set)
    if (v == n) return true;
  return false;
}

// A failure after which the server may have rolled back the statement's
// whole transaction, not the statement alone: SQLSTATE class 40 ("transaction
// rollback": a deadlock's victim, a serialization failure) and MySQL's lock
// errors (1213, a deadlock; 1206, more locks than the server has room for,
// as a large load on a small server meets; 1205, a lock waited for too
// long, after which a server so set rolls the transaction back too). Its
// number and text are as for any other failure.
class TransactionRollback : public ComponentError {
 public:
  using ComponentError::ComponentError;
};

[[noreturn]] void RaiseOdbc(SQLSMALLINT type, SQLHANDLE h, DatabaseKind kind, const std::string& secret,
                            bool connecting = false) {
  auto diags = Diags(type, h);
  Diag d = diags.empty() ? Diag{"HY000", 0, "The ODBC driver reported an error without a description."} : diags[0];
  // The first record that is not a mere warning tells what failed.
  for (auto& x : diags)
    if (x.state.compare(0, 2, "01") != 0) {
      d = x;
      break;
    }
  const std::string& st = d.state;
  ErrNum n = err::kStatementFailed;
  if (connecting || st.compare(0, 2, "08") == 0 || st.compare(0, 2, "28") == 0 ||
      In(d.native, {1044, 1045, 1049, 2002, 2003, 2005, 2006, 2013, 18456, 4060, 1017, 12154}))
    n = err::kUnspecified;
  else if (st == "42S02" || In(d.native, {1146, 208, 942}))
    n = err::kNoSuchTable;
  else if (st == "42S22" || In(d.native, {1054, 207, 904}))
    n = err::kNoValueGiven;
  else if (st == "HYT00" || st == "HYT01")
    n = err::kTimeout;
  else if (st.compare(0, 2, "22") == 0 || In(d.native, {1264, 1265, 1292, 1366, 1406, 8152, 245}))
    n = err::kValueRejected;
  else if (st.compare(0, 2, "23") == 0)
    n = err::kIntegrityViolation;
  std::string text = d.text;
  if (kind == DatabaseKind::MySQL) {
    // The system recognises these two conditions by the words MySQL's own
    // client gives them; MariaDB's client words them without "MySQL".
    if (In(d.native, {2002, 2003}) && IFind(text, "Can't connect to MySQL server") == std::string::npos)
      text = IFind(text, "Can't connect to server") != std::string::npos
                 ? ReplaceAll(text, "Can't connect to server", "Can't connect to MySQL server")
                 : text + " (Can't connect to MySQL server)";
    if (In(d.native, {2013}) && IFind(text, "Lost connection to MySQL server during query") == std::string::npos)
      text = IFind(text, "Lost connection to server during query") != std::string::npos
                 ? ReplaceAll(text, "Lost connection to server during query",
                              "Lost connection to MySQL server during query")
                 : text + " (Lost connection to MySQL server during query)";
  }
  if (!connecting && (st.compare(0, 2, "40") == 0 || (kind == DatabaseKind::MySQL && In(d.native, {1205, 1206, 1213}))))
    throw TransactionRollback(n, SourceOf(kind), MaskSecret(text, secret));
  Raise(n, SourceOf(kind), MaskSecret(text, secret));
}

struct StmtHandle {
  SQLHSTMT h = SQL_NULL_HSTMT;
  ~StmtHandle() {
    if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
};

std::string StripTrailingSemicolons(std::string_view sql) {
  std::string s(Trim(sql));
  while (!s.empty() && (s.back() == ';' || IsAsciiSpace(s.back()))) s.pop_back();
  return s;
}

using namespace odbc;

struct OdbcPrepared : PreparedStatement {
  SQLHSTMT st = SQL_NULL_HSTMT;
  ~OdbcPrepared() override {
    if (st) SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
};

// Rows [from, to) of a queue as column-wise parameter arrays: one buffer
// per parameter, typed by what its values are, holding a copy of every
// value (a queued text is copied once, into its column's buffer), so the
// rows it was made from may go once it is made.
struct ParamArray {
  enum Kind : std::uint8_t { Int, Dbl, Stamp, Text, Decimal };
  struct Col {
    Kind kind = Int;
    std::vector<SQLBIGINT> ints;
    std::vector<double> dbls;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    std::vector<char> text;
    std::size_t width = 1;
    std::vector<SQLLEN> ind;
  };
  std::size_t rows = 0;
  std::vector<Col> cols;
};

// A statement and the arrays of its rows, queued for a connection's sender.
struct SendJob {
  std::string sql;
  std::vector<ParamArray> arrays;
};

bool IsNullValue(const Variant& v) { return v.IsNull() || v.IsEmpty() || v.IsMissing(); }

bool AllNull(const ParamArray::Col& c) {
  return std::all_of(c.ind.begin(), c.ind.end(), [](SQLLEN i) { return i == SQL_NULL_DATA; });
}

std::size_t TextBytes(const ParamArray& a) {
  std::size_t n = 0;
  for (const auto& c : a.cols)
    if (c.kind == ParamArray::Text || c.kind == ParamArray::Decimal)
      for (SQLLEN i : c.ind) n += i > 0 ? std::size_t(i) : 0;
  return n;
}

// A column's values in a buffer of `width` bytes a value (the old width or more).
void Restride(ParamArray::Col& c, std::size_t rows, std::size_t width) {
  if (width == c.width) return;
  std::vector<char> wider(rows * width, 0);
  for (std::size_t j = 0; j < rows; ++j)
    std::copy_n(c.text.begin() + long(j * c.width), c.width, wider.begin() + long(j * width));
  c.text.swap(wider);
  c.width = width;
}

// A column of `rows` nulls of the kind `like` has, ready to take its values.
ParamArray::Col NullsLike(const ParamArray::Col& like, std::size_t rows) {
  ParamArray::Col c;
  c.kind = like.kind;
  c.ind.assign(rows, SQL_NULL_DATA);
  switch (c.kind) {
    case ParamArray::Int: c.ints.resize(rows); break;
    case ParamArray::Dbl: c.dbls.resize(rows); break;
    case ParamArray::Stamp: c.stamps.resize(rows); break;
    default: c.text.assign(rows, 0); break;
  }
  return c;
}

// `add`'s rows after `into`'s, when the two can be one array within the
// limits given: each column of the same kind, or all nulls in one of them;
// false, and `into` as it was, when they cannot.
bool AppendArray(ParamArray& into, const ParamArray& add, std::size_t maxRows, std::size_t maxBytes,
                 std::size_t maxBuffer) {
  const std::size_t rows = into.rows + add.rows;
  if (into.cols.size() != add.cols.size() || rows > maxRows || TextBytes(into) + TextBytes(add) > maxBytes)
    return false;
  std::vector<char> nullInto(into.cols.size()), nullAdd(add.cols.size());
  for (std::size_t k = 0; k < into.cols.size(); ++k) {
    const auto &a = into.cols[k], &b = add.cols[k];
    nullInto[k] = AllNull(a);
    nullAdd[k] = AllNull(b);
    if (a.kind != b.kind && !nullInto[k] && !nullAdd[k]) return false;
    const ParamArray::Col& kept = nullInto[k] ? b : a;
    if ((kept.kind == ParamArray::Text || kept.kind == ParamArray::Decimal) &&
        rows * std::max(a.width, b.width) > maxBuffer)
      return false;
  }
  for (std::size_t k = 0; k < into.cols.size(); ++k) {
    ParamArray::Col& a = into.cols[k];
    if (nullInto[k] && !nullAdd[k]) a = NullsLike(add.cols[k], into.rows);
    // The added column as it is, unless it is all nulls of another kind.
    ParamArray::Col nulls;
    const ParamArray::Col* b = &add.cols[k];
    if (nullAdd[k] && a.kind != b->kind) b = &(nulls = NullsLike(a, add.rows));
    a.ind.insert(a.ind.end(), b->ind.begin(), b->ind.end());
    switch (a.kind) {
      case ParamArray::Int: a.ints.insert(a.ints.end(), b->ints.begin(), b->ints.end()); break;
      case ParamArray::Dbl: a.dbls.insert(a.dbls.end(), b->dbls.begin(), b->dbls.end()); break;
      case ParamArray::Stamp: a.stamps.insert(a.stamps.end(), b->stamps.begin(), b->stamps.end()); break;
      default: {
        const std::size_t width = std::max(a.width, b->width);
        Restride(a, into.rows, width);
        a.text.resize((into.rows + add.rows) * width, 0);
        for (std::size_t j = 0; j < add.rows; ++j)
          std::copy_n(b->text.begin() + long(j * b->width), b->width,
                      a.text.begin() + long((into.rows + j) * width));
        break;
      }
    }
  }
  into.rows = rows;
  return true;
}

// The table a row insert names ("INSERT INTO `t` (...) VALUES (?, ?)", or
// "INSERT INTO `t` VALUES (?, ?)": nothing but parameters, so it reads no
// other table); empty for any other statement.
std::string_view InsertTarget(std::string_view sql) {
  constexpr std::string_view kInsert = "INSERT INTO ", kValues = " VALUES (";
  const auto values = sql.rfind(kValues);
  if (!sql.starts_with(kInsert) || values == std::string_view::npos || values <= kInsert.size() ||
      !sql.ends_with(')') || sql.find_first_not_of("?, ", values + kValues.size()) != sql.size() - 1)
    return {};
  const std::string_view into = sql.substr(kInsert.size(), values - kInsert.size());
  const auto end = into.find_first_of(" (");
  if (end == std::string_view::npos) return into;
  // Between the table and the values, a column list and nothing else.
  const std::string_view names = into.substr(end);
  if (!names.starts_with(" (") || !names.ends_with(')')) return {};
  return into.substr(0, end);
}

// The one table a statement writes and reads: the table of a row insert,
// or of a delete whose condition reads no other table ("DELETE FROM t",
// "DELETE FROM t WHERE IDKEY IN (?, ?)"); empty for any other statement.
std::string_view OwnTable(std::string_view sql) {
  if (auto t = InsertTarget(sql); !t.empty()) return t;
  constexpr std::string_view kDelete = "DELETE FROM ", kWhere = " WHERE ";
  if (!sql.starts_with(kDelete)) return {};
  sql.remove_prefix(kDelete.size());
  const auto end = sql.find(' ');
  if (end == std::string_view::npos) return sql;
  const std::string_view rest = sql.substr(end);
  if (!rest.starts_with(kWhere) || IFind(rest, "SELECT") != std::string::npos) return {};
  return sql.substr(0, end);
}

// Whether two statements name one table, quoted by a dialect or not.
bool SameTable(std::string_view a, std::string_view b) {
  auto bare = [](std::string_view n) {
    const bool quoted = n.size() >= 2 && ((n.front() == '`' && n.back() == '`') ||
                                          (n.front() == '"' && n.back() == '"') || (n.front() == '[' && n.back() == ']'));
    return quoted ? n.substr(1, n.size() - 2) : n;
  };
  return IEquals(bare(a), bare(b));
}

ParamArray MakeArray(const QueuedRows& queued, std::size_t from, std::size_t to) {
  ParamArray a;
  const std::size_t r = to - from, n = queued.width;
  a.rows = r;
  a.cols.resize(n);
  auto at = [&](std::size_t j, std::size_t k) { return (from + j) * n + k; };
  // Values of a text column that are not texts, as text: few, so kept apart.
  std::vector<std::pair<std::size_t, std::string>> spelled;
  for (std::size_t k = 0; k < n; ++k) {
    ParamArray::Col& c = a.cols[k];
    bool any = false, allInt = true, allDbl = true, allDate = true, allCur = true, anyText = false;
    for (std::size_t j = 0; j < r; ++j) {
      const std::size_t i = at(j, k);
      if (queued.isText[i]) {
        any = anyText = true;
        c.width = std::max(c.width, queued.slices[i].size + 1);
        continue;
      }
      const Variant& v = queued.Value(i);
      if (IsNullValue(v)) continue;
      VarType t = v.Type();
      any = true;
      allInt &= t == VarType::Bool || t == VarType::Int16 || t == VarType::Int32;
      allDbl &= t == VarType::Single || t == VarType::Double;
      allDate &= t == VarType::Date;
      allCur &= t == VarType::Currency;
    }
    c.kind = !any || anyText ? ParamArray::Text
             : allInt        ? ParamArray::Int
             : allDbl        ? ParamArray::Dbl
             : allDate       ? ParamArray::Stamp
             : allCur        ? ParamArray::Decimal
                             : ParamArray::Text;
    c.ind.assign(r, SQL_NULL_DATA);
    if (c.kind == ParamArray::Text || c.kind == ParamArray::Decimal) {
      spelled.clear();
      for (std::size_t j = 0; j < r; ++j) {
        const std::size_t i = at(j, k);
        if (queued.isText[i] || IsNullValue(queued.Value(i))) continue;
        const Variant& v = queued.Value(i);
        spelled.emplace_back(j, v.Type() == VarType::Currency ? v.ToCurrency().ToText() : v.ToString());
        c.width = std::max(c.width, spelled.back().second.size() + 1);
      }
      c.text.assign(r * c.width, 0);
      auto put = [&](std::size_t j, std::string_view t) {
        std::copy(t.begin(), t.end(), c.text.begin() + long(j * c.width));
        c.ind[j] = SQLLEN(t.size());
      };
      for (std::size_t j = 0; j < r; ++j)
        if (queued.isText[at(j, k)]) put(j, queued.Row(from + j).Text(k));
      for (const auto& [j, t] : spelled) put(j, t);
      continue;
    }
    switch (c.kind) {
      case ParamArray::Int: c.ints.resize(r); break;
      case ParamArray::Dbl: c.dbls.resize(r); break;
      default: c.stamps.resize(r); break;
    }
    for (std::size_t j = 0; j < r; ++j) {
      const Variant& v = queued.Value(at(j, k));
      if (IsNullValue(v)) continue;
      c.ind[j] = 0;
      switch (c.kind) {
        case ParamArray::Int: c.ints[j] = v.Type() == VarType::Bool ? (v.ToBool() ? 1 : 0) : v.ToLong(); break;
        case ParamArray::Dbl: c.dbls[j] = v.ToDouble(); break;
        default: c.stamps[j] = Timestamp(v.ToDate()); break;
      }
    }
  }
  return a;
}

class OdbcBackend : public Backend {
 public:
  OdbcBackend(const std::string& cs, DatabaseKind kind, int timeout, std::string secret)
      : kind_(kind), timeout_(timeout), secret_(std::move(secret)) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Env(), &dbc_)))
      Raise(err::kUnspecified, SourceOf(kind), "No ODBC connection handle could be made.");
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout > 0 ? timeout : 15)),
                      0);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(cs.c_str())),
                                    SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      try {
        RaiseOdbc(SQL_HANDLE_DBC, dbc_, kind_, secret_, true);
      } catch (...) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
        throw;
      }
    }
    connected_ = true;
  }

  ~OdbcBackend() override {
    StopSender();
    runCache_.clear();
    prepared_.clear();
    if (connected_) {
      if (inTrans_) {
        try {
          Rollback();  // lets go of a refused row's error first
        } catch (...) {
        }
      }
      SQLDisconnect(dbc_);
    }
    if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }

  void SetTimeout(int seconds) override { timeout_ = seconds; }

  long Run(std::string_view sqlIn, const std::vector<Variant>& params, ResultData* out) override {
    Idle();
    RefuseAfterRollback();
    try {
      return RunHere(sqlIn, params, out);
    } catch (const TransactionRollback&) {
      NoteRollback(std::current_exception());
      throw;
    }
  }

  PreparedStatement& Prepare(const std::string& sql) override {
    Idle();
    return PrepareHere(sql);
  }

  // Prepare on whichever thread owns the handles now.
  PreparedStatement& PrepareHere(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return *it->second;
    auto p = std::make_unique<OdbcPrepared>();
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &p->st), SQL_HANDLE_DBC, dbc_);
    std::string text = StripTrailingSemicolons(sql);
    Check(SQLPrepare(p->st, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())), SQL_HANDLE_STMT,
          p->st);
    auto& ref = *p;
    prepared_.emplace(sql, std::move(p));
    return ref;
  }

  void Exec(PreparedStatement& ps, const RowView& row) override {
    Idle();
    RefuseAfterRollback();
    SQLHSTMT st = static_cast<OdbcPrepared&>(ps).st;
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    ParamBuffers b(row.count);
    BindRow(st, 1, row, b);
    SQLRETURN rc = SQLExecute(st);
    try {
      if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st);
    } catch (const TransactionRollback&) {
      SQLFreeStmt(st, SQL_CLOSE);
      NoteRollback(std::current_exception());
      throw;
    }
    SQLFreeStmt(st, SQL_CLOSE);
  }

  // Parameter arrays of a few hundred rows a statement, one round trip each
  // (the MariaDB, FreeTDS and Oracle drivers send an array whole).
  void ExecBatch(const std::string& sql, const QueuedRows& queued) override {
    Sync();
    if (queued.count == 0) return;
    auto& ps = PrepareHere(sql);
    for (std::size_t at = 0, to = 0; at < queued.count; at = to) {
      to = ArrayEnd(queued, at);
      ExecArrays(ps, MakeArray(queued, at, to));
    }
  }

  // The rows go to a thread of the connection's own, which sends them while
  // the caller parses and queues the next: the server's work on one part and
  // the program's on the next overlap, instead of each waiting for the
  // other. The rows are made into parameter arrays here, on the caller's
  // thread, so the sender only binds and sends, and nothing it sends
  // points into the caller's texts: a caller goes on (to its next block,
  // whose answer replaces the last) without waiting for the server. The
  // caller's thread touches the connection's handles only when that thread
  // has nothing left to send (Idle), so they are never used by two threads
  // at once.
  //
  // A table's rows come a block at a time, and a block's rows seldom fill
  // their last array: an array short of its rows waits (held) for the
  // table's next rows, which fill it, so a table costs the server one
  // statement for every full array and one for its end, not one more for
  // every block. Held rows go before any statement of their own table and
  // any statement that may read another (a delete of another table's rows
  // by a list of keys passes them: the two are the same in either order),
  // and before anything the caller waits for (a read, the commit).
  void SendBatch(std::string sql, QueuedRows&& rows) override {
    if (!inTrans_) {
      ExecBatch(sql, rows);
      return;
    }
    const std::string_view target = InsertTarget(sql);
    ReleaseHeld(OwnTable(sql), sql);
    SendJob job{std::move(sql), {}};
    std::size_t at = 0;
    if (auto held = held_.find(job.sql); held != held_.end()) {
      ParamArray filled = std::move(held->second);
      held_.erase(held);
      const std::size_t to = ArrayEnd(rows, 0, kArrayRows - filled.rows);
      if (to > 0 && AppendArray(filled, MakeArray(rows, 0, to), kArrayRows, kArrayBytes, kArrayBuffer)) at = to;
      job.arrays.push_back(std::move(filled));
    }
    for (std::size_t to = 0; at < rows.count; at = to) {
      to = ArrayEnd(rows, at);
      job.arrays.push_back(MakeArray(rows, at, to));
    }
    if (!target.empty() && !job.arrays.empty() && job.arrays.back().rows < kArrayRows) {
      held_.emplace(job.sql, std::move(job.arrays.back()));
      job.arrays.pop_back();
    }
    std::unique_lock lock(sendMutex_);
    if (!job.arrays.empty()) Enqueue(std::move(job), lock);
    RaiseSendError(lock);
  }

  // Puts a job in the sender's queue (joined to one queued before when it
  // can be), waiting while the queue is full; after a refused row the job
  // is dropped, as the rows after a refused one are not sent.
  void Enqueue(SendJob&& job, std::unique_lock<std::mutex>& lock) {
    if (!sender_.joinable()) sender_ = std::jthread([this] { SendLoop(); });
    if (JoinQueued(job)) return;
    spaceFree_.wait(lock, [&] { return sendError_ || sendJobs_.size() < kJobsAhead; });
    if (sendError_) return;
    sendJobs_.push_back(std::move(job));
    workReady_.notify_one();
  }

  // The held arrays go to the sender before a statement of `sql`: all of
  // them before a statement that may read any table (empty `table`), those
  // of other statements into its table before one that writes `table`
  // alone. (Called on the caller's thread, the only one that touches held_.)
  void ReleaseHeld(std::string_view table = {}, std::string_view sql = {}) {
    if (held_.empty()) return;
    std::unique_lock lock(sendMutex_);
    for (auto it = held_.begin(); it != held_.end();) {
      if (!table.empty() && (it->first == sql || !SameTable(InsertTarget(it->first), table))) {
        ++it;
        continue;
      }
      SendJob job{it->first, {}};
      job.arrays.push_back(std::move(it->second));
      it = held_.erase(it);
      Enqueue(std::move(job), lock);
    }
  }

  void Sync() override {
    ReleaseHeld();
    std::unique_lock lock(sendMutex_);
    idle_.wait(lock, [&] { return sendJobs_.empty() && !sending_; });
    RaiseSendError(lock);
  }

  std::size_t RowsPerSend() const override { return kArrayRows; }

  // An array the server refuses is sent again row by row, so the row it
  // refuses raises its own error, as when each row was sent alone; the
  // rows before it are stored, and when none is refused the work goes on.
  // So is an array the driver ran but does not report stored whole (it
  // stopped short, or passed rows over): its rows not reported stored go
  // again one by one, and those it stored are not sent twice. Not after a
  // failure that may have rolled back the whole transaction: rows sent
  // again would be stored outside it, without the rows sent before, and
  // the commit would then have nothing to say against it.
  void ExecArrays(PreparedStatement& ps, const ParamArray& a) {
    std::vector<std::size_t> again;
    try {
      again = ExecArray(ps, a, 0, a.rows);
    } catch (const TransactionRollback&) {
      throw;
    } catch (const ComponentError&) {
      if (a.rows == 1) throw;
      // A refused statement stores none of its rows.
      again.resize(a.rows);
      std::iota(again.begin(), again.end(), std::size_t(0));
    }
    for (std::size_t j : again) ExecArray(ps, a, j, 1);
  }

  // Rows [first, first + count) of the array through its statement; the
  // rows of them the driver does not report stored. A single row not
  // stored raises its error instead.
  std::vector<std::size_t> ExecArray(PreparedStatement& ps, const ParamArray& a, std::size_t first,
                                     std::size_t count) {
    SQLHSTMT st = static_cast<OdbcPrepared&>(ps).st;
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    if (a.cols.empty()) {
      // A statement without parameters, run once for each of its rows.
      for (std::size_t j = 0; j < count; ++j) {
        SQLRETURN rc = SQLExecute(st);
        SQLFreeStmt(st, SQL_CLOSE);
        if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st);
      }
      return {};
    }
    std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    std::vector<std::size_t> notStored;
    SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(count)), 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    auto restore = [&] {
      SQLFreeStmt(st, SQL_CLOSE);
      SQLFreeStmt(st, SQL_RESET_PARAMS);
      SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
      SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    };
    try {
      for (std::size_t k = 0; k < a.cols.size(); ++k) {
        const ParamArray::Col& c = a.cols[k];
        SQLUSMALLINT pos = SQLUSMALLINT(k + 1);
        SQLLEN* ind = const_cast<SQLLEN*>(c.ind.data() + first);
        SQLRETURN rc;
        switch (c.kind) {
          case ParamArray::Int:
            rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  const_cast<SQLBIGINT*>(c.ints.data() + first), 0, ind);
            break;
          case ParamArray::Dbl:
            rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  const_cast<double*>(c.dbls.data() + first), 0, ind);
            break;
          case ParamArray::Stamp:
            rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  const_cast<SQL_TIMESTAMP_STRUCT*>(c.stamps.data() + first),
                                  sizeof(SQL_TIMESTAMP_STRUCT), ind);
            break;
          case ParamArray::Decimal:
            rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4,
                                  const_cast<char*>(c.text.data() + first * c.width), SQLLEN(c.width), ind);
            break;
          default:
            rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  c.width > 4001 ? SQL_LONGVARCHAR : SQL_VARCHAR, c.width - 1 ? c.width - 1 : 1, 0,
                                  const_cast<char*>(c.text.data() + first * c.width), SQLLEN(c.width), ind);
            break;
        }
        Check(rc, SQL_HANDLE_STMT, st);
      }
      SQLRETURN rc = SQLExecute(st);
      if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st);
      notStored = RowsNotStored(status.data(), count, processed);
      if (count == 1 && !notStored.empty()) {
        if (processed == 1 && status[0] == SQL_PARAM_ERROR) RaiseOdbc(SQL_HANDLE_STMT, st, kind_, secret_);
        Raise(err::kStatementFailed, SourceOf(kind_), "The ODBC driver did not store a row it was sent.");
      }
    } catch (...) {
      restore();
      throw;
    }
    restore();
    for (auto& j : notStored) j += first;
    return notStored;
  }

  void Begin() override {
    Idle();
    if (kind_ == DatabaseKind::MySQL)
      Run("START TRANSACTION", {}, nullptr);
    else
      Check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, dbc_);
    inTrans_ = true;
  }
  // Rows sent and refused: nothing of the transaction is kept.
  void Commit() override {
    try {
      Sync();
    } catch (...) {
      try {
        Rollback();
      } catch (...) {
      }
      throw;
    }
    End(SQL_COMMIT);
  }
  void Rollback() override {
    held_.clear();  // rows of the transaction: none is sent
    Idle();
    {
      std::lock_guard lock(sendMutex_);
      sendError_ = nullptr;
    }
    if (inTrans_) End(SQL_ROLLBACK);
  }

  std::vector<std::string> Tables() override {
    Idle();
    const char* sql = nullptr;
    switch (kind_) {
      case DatabaseKind::MySQL:
        sql = "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
              "AND table_type = 'BASE TABLE' ORDER BY table_name";
        break;
      case DatabaseKind::Oracle: sql = "SELECT table_name FROM user_tables ORDER BY table_name"; break;
      default:
        sql = "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME";
        break;
    }
    ResultData r;
    Run(sql, {}, &r);
    std::vector<std::string> names;
    for (auto& row : r.rows) names.push_back(row[0].ToString());
    return names;
  }

  std::vector<ColumnInfo> Columns(std::string_view table) override {
    if (kind_ == DatabaseKind::MySQL) {
      // A connection that asks for the columns of many tables (a load) reads
      // every table's in one statement, again once a table changed: a
      // hundred tables cost one round trip, not one each. The first few are
      // asked of their tables, which is cheaper for a connection that needs
      // only those.
      if (columnsRead_ != Connection::TableChangeGeneration() && ++probed_ > kProbedFirst) {
        try {
          ReadEveryColumn();
        } catch (const ComponentError&) {
          probed_ = std::numeric_limits<int>::min() / 2;  // a catalogue it cannot read: each table is asked
        }
      }
      // By the name as the catalogue writes it; any other spelling (a server
      // that folds names) is asked of the table itself.
      if (columnsRead_ == Connection::TableChangeGeneration())
        if (auto it = columns_.find(std::string(table)); it != columns_.end()) return it->second;
    }
    return ProbeColumns(table);
  }

 private:
  long RunHere(std::string_view sqlIn, const std::vector<Variant>& params, ResultData* out) {
    // A statement with parameters is mostly one a caller runs again and
    // again (a history row, a key's deletes): it stays prepared, so the
    // server parses it once and each run is one round trip, not three.
    OdbcPrepared* kept = params.empty() ? nullptr : KeptForRun(sqlIn);
    StmtHandle own;
    SQLHSTMT st = kept ? kept->st : SQL_NULL_HSTMT;
    // One without runs directly: prepared first, it would cost the server a
    // round trip of its own (and a close) for a statement run once.
    std::string direct;
    if (!kept) {
      direct = StripTrailingSemicolons(sqlIn);
      Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &own.h), SQL_HANDLE_DBC, dbc_);
      st = own.h;
      if (timeout_ > 0)
        SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout_)), 0);
    }
    struct Reset {
      SQLHSTMT st;
      bool kept;
      ~Reset() {
        if (!kept) return;
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeStmt(st, SQL_RESET_PARAMS);
      }
    } reset{st, kept != nullptr};
    ParamBuffers b(params.size());
    for (std::size_t i = 0; i < params.size(); ++i)
      Check(BindOne(st, SQLUSMALLINT(i + 1), params[i], b), SQL_HANDLE_STMT, st);
    SQLRETURN rc = kept ? SQLExecute(st)
                        : SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(direct.data()), SQLINTEGER(direct.size()));
    if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, st);
    SQLSMALLINT ncol = 0;
    SQLNumResultCols(st, &ncol);
    if (ncol > 0) {
      if (out) Fetch(st, ncol, *out);
      return 0;
    }
    SQLLEN count = 0;
    SQLRowCount(st, &count);
    return long(count < 0 ? 0 : count);
  }

  // The columns as a query of the table describes them.
  std::vector<ColumnInfo> ProbeColumns(std::string_view table) {
    ResultData r;
    try {
      Run("SELECT * FROM " + QuoteIdentifier(kind_, table) + " WHERE 1 = 0", {}, &r);
    } catch (const ComponentError& e) {
      if (e.Number == err::kNoSuchTable) return {};
      throw;
    }
    return r.columns;
  }

  // The database's columns from the server's catalogue, each described as
  // the driver describes a query's column of that type.
  void ReadEveryColumn() {
    const std::uint64_t generation = Connection::TableChangeGeneration();
    ResultData r;
    Run("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION",
        {}, &r);
    columns_.clear();
    std::set<std::string> unknown;  // tables with a column of a type not described here
    auto number = [](const Variant& v) { return v.IsNull() ? std::int64_t(0) : std::int64_t(v.ToDouble()); };
    for (const auto& row : r.rows) {
      const std::string table = row[0].ToString(), type = ToLower(row[2].ToString());
      SQLSMALLINT odbcType = 0;
      SQLULEN size = 0;
      SQLSMALLINT decimals = 0;
      if (type == "varchar" || type == "char") {
        odbcType = SQL_WVARCHAR;
        size = SQLULEN(number(row[3]));
      } else if (type == "tinytext" || type == "text" || type == "mediumtext" || type == "longtext") {
        odbcType = SQL_WLONGVARCHAR;
      } else if (type == "bit") {
        odbcType = SQL_BIT;
      } else if (type == "tinyint") {
        odbcType = SQL_TINYINT;
      } else if (type == "smallint") {
        odbcType = SQL_SMALLINT;
      } else if (type == "int" || type == "mediumint") {
        odbcType = SQL_INTEGER;
      } else if (type == "bigint") {
        odbcType = SQL_BIGINT;
      } else if (type == "decimal") {
        odbcType = SQL_DECIMAL;
        size = SQLULEN(number(row[4]));
        decimals = SQLSMALLINT(number(row[5]));
      } else if (type == "float") {
        odbcType = SQL_REAL;
      } else if (type == "double") {
        odbcType = SQL_DOUBLE;
      } else if (type == "datetime" || type == "timestamp" || type == "date" || type == "time") {
        odbcType = SQL_TYPE_TIMESTAMP;
      } else {
        unknown.insert(table);  // a type the program never makes: asked of its table
        continue;
      }
      columns_[table].push_back(ColumnOfType(row[1].ToString(), odbcType, size, decimals, type));
    }
    for (const auto& t : unknown) columns_.erase(t);
    columnsRead_ = generation;
  }

  // Parameter arrays of a few hundred rows: each is one round trip that the
  // sender waits for, and the server's work per statement is spread over
  // more rows. Long texts make an array shorter, so that what one array
  // sends, and the column buffers it fills (its rows times the longest
  // text of a column), stay a few megabytes.
  static constexpr std::size_t kArrayRows = 400;
  static constexpr std::size_t kArrayBytes = std::size_t(1) << 20;
  static constexpr std::size_t kArrayBuffer = std::size_t(4) << 20;

  // The end of the array that begins at row `from`: at least one row.
  // (`most` rows at most, when fewer than an array's fill one held.)
  static std::size_t ArrayEnd(const QueuedRows& q, std::size_t from, std::size_t most = kArrayRows) {
    std::size_t to = from, bytes = 0, longest = 0;
    while (to < q.count && to - from < most) {
      std::size_t rowBytes = 0;
      for (std::size_t k = 0; k < q.width; ++k) {
        const std::size_t len = q.slices[to * q.width + k].size;
        rowBytes += len;
        longest = std::max(longest, len);
      }
      if (to > from && (bytes + rowBytes > kArrayBytes || (to - from + 1) * longest > kArrayBuffer)) break;
      bytes += rowBytes;
      ++to;
    }
    return to;
  }
  static constexpr std::size_t kJobsAhead = 8;    // parts queued for the sender at most
  static constexpr std::size_t kRunKept = 128;    // statements Run keeps prepared at most

  OdbcPrepared* KeptForRun(std::string_view sqlIn) {
    auto it = runCache_.find(sqlIn);
    if (it != runCache_.end()) return it->second.get();
    // Texts that name literals would fill it; it starts again when full.
    if (runCache_.size() >= kRunKept) runCache_.clear();
    auto p = std::make_unique<OdbcPrepared>();
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &p->st), SQL_HANDLE_DBC, dbc_);
    if (timeout_ > 0)
      SQLSetStmtAttr(p->st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout_)), 0);
    std::string text = StripTrailingSemicolons(sqlIn);
    Check(SQLPrepare(p->st, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())), SQL_HANDLE_STMT,
          p->st);
    auto* raw = p.get();
    runCache_.emplace(std::string(sqlIn), std::move(p));
    return raw;
  }

  // A block's rows of a table are a few dozen (its header rows, one block's
  // lines): sent as they come, each is a statement the server sets up and a
  // round trip the sender waits for. While a job of the same insert still
  // waits in the queue, the rows join its last array instead, up to an
  // array's limits. Only past other tables' inserts: rows never move past a
  // delete, an update or any statement of their own table, so every table
  // sees its statements in the caller's order. Called with sendMutex_ held.
  bool JoinQueued(SendJob& job) {
    const std::string_view target = InsertTarget(job.sql);
    if (target.empty()) return false;
    for (auto it = sendJobs_.rbegin(); it != sendJobs_.rend(); ++it) {
      if (it->sql == job.sql) {
        if (it->arrays.empty()) return false;
        std::size_t joined = 0;
        while (joined < job.arrays.size() &&
               AppendArray(it->arrays.back(), job.arrays[joined], kArrayRows, kArrayBytes, kArrayBuffer))
          ++joined;
        job.arrays.erase(job.arrays.begin(), job.arrays.begin() + long(joined));
        return job.arrays.empty();
      }
      const std::string_view other = InsertTarget(it->sql);
      if (other.empty() || other == target) return false;
    }
    return false;
  }

  void SendLoop() {
    std::unique_lock lock(sendMutex_);
    for (;;) {
      workReady_.wait(lock, [&] { return stopSender_ || !sendJobs_.empty(); });
      // Rows still queued when the connection goes are in a transaction it
      // rolls back: none is sent.
      if (stopSender_) return;
      SendJob job = std::move(sendJobs_.front());
      sendJobs_.pop_front();
      sending_ = true;
      lock.unlock();
      std::exception_ptr failed;
      try {
        auto& ps = PrepareHere(job.sql);
        for (const auto& a : job.arrays) ExecArrays(ps, a);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      sending_ = false;
      if (failed) {
        // The rows after a refused one are not sent, as when the caller sent them itself.
        sendError_ = failed;
        sendJobs_.clear();
      }
      spaceFree_.notify_all();
      if (sendJobs_.empty()) idle_.notify_all();
    }
  }

  // Waits until the sender has nothing in hand, the held arrays sent; its
  // error stays for Sync.
  void Idle() {
    ReleaseHeld();
    if (!sender_.joinable()) return;
    std::unique_lock lock(sendMutex_);
    idle_.wait(lock, [&] { return sendJobs_.empty() && !sending_; });
  }

  static bool IsRollback(const std::exception_ptr& e) {
    try {
      std::rethrow_exception(e);
    } catch (const TransactionRollback&) {
      return true;
    } catch (...) {
      return false;
    }
  }

  // After a failure that may have rolled back the whole transaction, no
  // statement goes until the caller ends it: the server would run it as
  // one of its own, kept whatever then becomes of the caller's transaction.
  // (After a refused row the transaction is still there, and a statement,
  // such as a read of what was stored, goes on as before.)
  void RefuseAfterRollback() {
    std::unique_lock lock(sendMutex_);
    if (sendError_ && IsRollback(sendError_)) RaiseSendError(lock);
  }

  // A rollback met by a statement of the caller's own stays, as a refused
  // row's does, for every later call and the commit.
  void NoteRollback(std::exception_ptr e) {
    if (!inTrans_) return;
    std::lock_guard lock(sendMutex_);
    sendError_ = std::move(e);
  }

  // The error stays until the transaction ends: a caller that lets one
  // raise pass (a recordset closing in its destructor) cannot make the
  // commit keep what was refused.
  void RaiseSendError(std::unique_lock<std::mutex>& lock) {
    if (!sendError_) return;
    auto e = sendError_;
    lock.unlock();
    std::rethrow_exception(e);
  }

  void StopSender() {
    if (!sender_.joinable()) return;
    {
      std::lock_guard lock(sendMutex_);
      stopSender_ = true;
    }
    workReady_.notify_all();
    sender_.join();
  }
  // Binds one row's values to parameters first, first + 1, ...; texts in place.
  void BindRow(SQLHSTMT st, std::size_t first, const RowView& row, ParamBuffers& b) {
    for (std::size_t k = 0; k < row.count; ++k) {
      auto pos = SQLUSMALLINT(first + k);
      SQLRETURN rc;
      if (row.IsText(k)) {
        std::string_view t = row.Text(k);
        b.inds.push_back(SQLLEN(t.size()));
        rc = SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, t.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                              std::max<SQLULEN>(1, t.size()), 0, const_cast<char*>(t.data()), SQLLEN(t.size()),
                              &b.inds.back());
      } else {
        rc = BindOne(st, pos, row.Value(k), b);
      }
      Check(rc, SQL_HANDLE_STMT, st);
    }
  }

  void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(type, h, kind_, secret_);
  }

  void End(SQLSMALLINT how) {
    if (kind_ == DatabaseKind::MySQL) {
      inTrans_ = false;
      Run(how == SQL_COMMIT ? "COMMIT" : "ROLLBACK", {}, nullptr);
      return;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
    inTrans_ = false;
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    Check(rc, SQL_HANDLE_DBC, dbc_);
  }

  void Fetch(SQLHSTMT st, SQLSMALLINT ncol, ResultData& out) {
    out.columns.clear();
    out.rows.clear();
    for (SQLSMALLINT i = 1; i <= ncol; ++i) out.columns.push_back(DescribeColumn(st, SQLUSMALLINT(i)));
    for (;;) {
      SQLRETURN rc = SQLFetch(st);
      if (rc == SQL_NO_DATA) break;
      Check(rc, SQL_HANDLE_STMT, st);
      std::vector<Variant> row;
      row.reserve(std::size_t(ncol));
      for (SQLSMALLINT i = 1; i <= ncol; ++i) {
        const ColumnInfo& c = out.columns[std::size_t(i - 1)];
        if (c.cls == TypeClass::Boolean) {
          // BIT comes as a raw byte when read as text; as a number every driver gives it right.
          SQLBIGINT v = 0;
          SQLLEN ind = 0;
          Check(SQLGetData(st, SQLUSMALLINT(i), SQL_C_SBIGINT, &v, 0, &ind), SQL_HANDLE_STMT, st);
          row.push_back(ind == SQL_NULL_DATA ? Variant::Null() : Variant(v != 0));
          continue;
        }
        if (c.cls == TypeClass::Double) {
          // As the number itself: a driver's text of a float may keep only six
          // digits (MariaDB's gives 1234567.875 as 1234570).
          double v = 0;
          SQLLEN ind = 0;
          Check(SQLGetData(st, SQLUSMALLINT(i), SQL_C_DOUBLE, &v, 0, &ind), SQL_HANDLE_STMT, st);
          row.push_back(ind == SQL_NULL_DATA ? Variant::Null() : Variant(v));
          continue;
        }
        auto t = GetText(st, SQLUSMALLINT(i), c.cls == TypeClass::Binary);
        row.push_back(t ? FromText(std::move(*t), c) : Variant::Null());
      }
      out.rows.push_back(std::move(row));
    }
  }

  DatabaseKind kind_;
  int timeout_;
  std::string secret_;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  bool inTrans_ = false;
  std::map<std::string, std::unique_ptr<OdbcPrepared>, std::less<>> prepared_;
  std::map<std::string, std::unique_ptr<OdbcPrepared>, std::less<>> runCache_;
  std::mutex sendMutex_;
  std::condition_variable workReady_, spaceFree_, idle_;
  std::deque<SendJob> sendJobs_;
  std::map<std::string, ParamArray, std::less<>> held_;  // by insert statement
  bool sending_ = false, stopSender_ = false;
  std::exception_ptr sendError_;
  static constexpr int kProbedFirst = 8;
  std::map<std::string, std::vector<ColumnInfo>> columns_;  // by table
  std::uint64_t columnsRead_ = 0;
  int probed_ = 0;
  std::jthread sender_;  // last: stopped before the members it uses go
};

}  // namespace

std::vector<std::string> InstalledOdbcDrivers() {
  std::vector<std::string> out;
  SQLCHAR desc[512], attrs[2048];
  SQLSMALLINT dlen = 0, alen = 0;
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDrivers(Env(), dir, desc, sizeof desc, &dlen, attrs, sizeof attrs, &alen))) {
    out.emplace_back(reinterpret_cast<char*>(desc));
    dir = SQL_FETCH_NEXT;
  }
  return out;
}

std::unique_ptr<Backend> OpenOdbcBackend(const std::string& cs, DatabaseKind kind, int timeout,
                                         const std::string& secret) {
  return std::make_unique<OdbcBackend>(kind == DatabaseKind::MySQL ? WithMatchedRowCounts(cs) : cs, kind, timeout,
                                       secret);
}

}  // namespace platform::ado
