/*
 * Measures how fast a plain ODBC client can put a database's rows into MariaDB, with no layer of
 * the program between. ReadServerRows fetches each table into column arrays cut into chunks, and
 * LoadServerRows binds those arrays straight to prepared INSERTs, so conversion happens before the
 * clock starts. The tables to load must exist already, with their columns in the order they were
 * read. TableChecksums lets a caller compare the contents of two databases afterwards. ODBC errors
 * that reach Check end the process through Fail instead of returning to the caller.
 */
#include "bench/populate/ServerFloor.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Ends the process with status 1. std::exit does not unwind the stack, so destructors of local
// connections and statements do not run.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_populate: %s\n", what.c_str());
  std::exit(1);
}

// Reads only the first diagnostic record of the handle. The state buffer holds the five characters
// of an SQLSTATE and a terminator.
std::string Diagnostic(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[6] = {0}, text[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len))) return "no diagnostic";
  return std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(text);
}

// Lets SQL_SUCCESS_WITH_INFO through, which TextOf relies on for a piece cut at the buffer's end,
// and SQL_NO_DATA, which a statement touching no rows may return.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const std::string& what) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail(what + ": " + Diagnostic(type, h));
}

// One connection of the raw client, autocommit off.
struct Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  explicit Odbc(const std::string& connection) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // SQLDriverConnect takes a non-const string, so it gets a copy of its own.
    std::string cs = connection;
    Check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "raw client connect");
  }
  // ODBC wants this order: disconnect, then free the connection, then its environment. Statements
  // must be gone by now, which holds for a Stmt declared after its Odbc in the same scope.
  ~Odbc() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  Odbc(const Odbc&) = delete;
  Odbc& operator=(const Odbc&) = delete;
};

// Owns one statement handle. Freeing it also closes an open cursor, so the next Stmt on the
// connection starts with no result pending.
struct Stmt {
  SQLHSTMT h = SQL_NULL_HSTMT;
  explicit Stmt(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h); }
  ~Stmt() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  void Run(const std::string& sql) {
    Check(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT, h,
          sql);
  }
};

// A column's whole text (null: nullopt), read in pieces.
bool TextOf(SQLHSTMT st, SQLUSMALLINT col, std::string& out) {
  out.clear();
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    // Each call goes on where the last one stopped. A text of 10,000 bytes comes as 4095, 4095 and
    // 1810, since every full piece gives up one byte of the buffer to the terminator.
    SQLRETURN rc = SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, st, "read a text");
    // A null returns false, while an empty text returns true with `out` empty; ReadServerRows
    // keeps the two apart in the indicators.
    if (ind == SQL_NULL_DATA) return false;
    // The indicator tells what was left before this call, not what was copied, so a value of the
    // buffer's size or more, or an unknown total, means a full buffer less its terminator.
    const std::size_t got = ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) ? sizeof buf - 1 : std::size_t(ind);
    out.append(buf, got);
    if (rc == SQL_SUCCESS) break;
  }
  return true;
}

// The database's tables, by name.
std::vector<std::string> TableNames(const Odbc& c) {
  // Relies on the connection naming a database: without one DATABASE() is null and the list is
  // empty. Views are left out by the table type.
  Stmt s(c.dbc);
  s.Run("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() AND "
        "table_type = 'BASE TABLE' ORDER BY table_name");
  std::vector<std::string> names;
  std::string name;
  while (SQL_SUCCEEDED(SQLFetch(s.h)))
    if (TextOf(s.h, 1, name)) names.push_back(name);
  return names;
}

// Rows in one parameter array. A table of 1000 rows becomes chunks of 400, 400 and 200.
constexpr std::size_t kArrayRows = 400;

}  // namespace

// The raw client's own arrays, as any client of the driver would make
// them: the floor owes nothing to the program's database layer.
enum class RawKind { Int, Dbl, Stamp, Text };

// Only the vector that matches `kind` is filled, along with `ind`, which has an entry for each row
// whatever the kind.
struct RawColumn {
  RawKind kind = RawKind::Text;
  std::vector<SQLBIGINT> ints;
  std::vector<double> dbls;
  std::vector<SQL_TIMESTAMP_STRUCT> stamps;
  std::vector<char> text;
  // Bytes per row in `text`, terminator included; it means nothing for the other kinds.
  std::size_t width = 1;
  std::vector<SQLLEN> ind;
};
struct RawChunk {
  std::size_t rows = 0;
  std::vector<RawColumn> cols;
};
struct RawTable {
  std::string name;
  // The number of columns here, not bytes as in RawColumn.
  std::size_t width = 0;
  std::vector<RawChunk> chunks;
};
struct RawServerRows {
  std::vector<RawTable> tables;
};

std::int64_t RowCount(const RawServerRows& rows) {
  std::int64_t n = 0;
  for (const auto& t : rows.tables)
    for (const auto& c : t.chunks) n += std::int64_t(c.rows);
  return n;
}

std::unique_ptr<BenchServer> BenchServer::Start(const fs::path& dir, const std::vector<std::string>& options) {
  auto server = platform::testing::OwnMariaDb::Start(KELVARO_SOURCE_DIR "/scripts/mariadb-test-server", dir, options);
  if (!server) Fail("the MariaDB server in " + dir.string() + " did not start (see its error.log)");
  // The constructor is private, so make_unique cannot reach it. A failed start has already ended
  // the process, so callers never get null.
  return std::unique_ptr<BenchServer>(new BenchServer(std::move(server)));
}

namespace {
// The process's state letter and its user and system ticks; false when it is gone.
bool ProcStat(pid_t pid, char& state, double& ticks) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  if (!std::getline(in, all)) return false;
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last closing one.
  const auto close = all.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  if (f.size() < 13) return false;
  state = f[0].empty() ? '?' : f[0][0];
  // f[0] is the state, the third field of the line, so f[11] and f[12] are the fourteenth and
  // fifteenth.
  ticks = std::stod(f[11]) + std::stod(f[12]);  // utime, stime
  return true;
}
}  // namespace

double BenchServer::CpuSeconds() const {
  char state = 0;
  double ticks = 0;
  // A process that is gone reads as 0 seconds. Otherwise 250 ticks at 100 a second give 2.5.
  if (!ProcStat(server_->Pid(), state, ticks)) return 0;
  return ticks / double(::sysconf(_SC_CLK_TCK));
}

BenchServer::~BenchServer() = default;

std::shared_ptr<const RawServerRows> ReadServerRows(const std::string& connection) {
  auto out = std::make_shared<RawServerRows>();
  Odbc c(connection);
  const std::vector<std::string> names = TableNames(c);
  for (const auto& name : names) {
    Stmt s(c.dbc);
    s.Run("SELECT * FROM `" + name + "`");
    SQLSMALLINT ncol = 0;
    SQLNumResultCols(s.h, &ncol);
    RawTable t;
    t.name = name;
    t.width = std::size_t(ncol);
    std::vector<RawKind> kinds;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(ncol); ++i) {
      SQLCHAR colName[256];
      SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeCol(s.h, i, colName, sizeof colName, &nameLen, &type, &size, &decimals, &nullable);
      switch (type) {
        case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
          kinds.push_back(RawKind::Int);
          break;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: kinds.push_back(RawKind::Dbl); break;
        case SQL_TYPE_TIMESTAMP: kinds.push_back(RawKind::Stamp); break;
        // Decimals stay text so that no digit is lost to a double; the server converts them back
        // on insert.
        default: kinds.push_back(RawKind::Text); break;
      }
    }
    // A chunk's texts, kept apart until the chunk is whole and its widths known.
    std::vector<std::vector<std::string>> texts(t.width);
    RawChunk chunk;
    // Needs `kinds` complete, and must run before the first fetch, because the row loop takes each
    // column's kind from the chunk.
    auto startChunk = [&] {
      chunk = RawChunk{};
      chunk.cols.resize(t.width);
      for (std::size_t k = 0; k < t.width; ++k) {
        chunk.cols[k].kind = kinds[k];
        texts[k].clear();
      }
    };
    // Packs the texts into one block of equal slots, as column-wise binding needs. With "ab" and
    // "abcde" the width is 6, so the second row starts at byte 6, and the zero fill supplies the
    // terminators. An empty chunk is dropped, so 800 rows make two chunks and an empty table none.
    auto closeChunk = [&] {
      if (chunk.rows == 0) return;
      for (std::size_t k = 0; k < t.width; ++k) {
        RawColumn& col = chunk.cols[k];
        if (col.kind != RawKind::Text) continue;
        for (const auto& v : texts[k]) col.width = std::max(col.width, v.size() + 1);
        col.text.assign(chunk.rows * col.width, 0);
        for (std::size_t j = 0; j < chunk.rows; ++j)
          std::copy(texts[k][j].begin(), texts[k][j].end(), col.text.begin() + long(j * col.width));
      }
      t.chunks.push_back(std::move(chunk));
    };
    startChunk();
    std::string text;
    while (SQL_SUCCEEDED(SQLFetch(s.h))) {
      for (std::size_t k = 0; k < t.width; ++k) {
        RawColumn& col = chunk.cols[k];
        const auto n = SQLUSMALLINT(k + 1);
        SQLLEN ind = 0;
        switch (col.kind) {
          case RawKind::Int: {
            SQLBIGINT v = 0;
            Check(SQLGetData(s.h, n, SQL_C_SBIGINT, &v, 0, &ind), SQL_HANDLE_STMT, s.h, "read " + name);
            col.ints.push_back(v);
            break;
          }
          case RawKind::Dbl: {
            double v = 0;
            Check(SQLGetData(s.h, n, SQL_C_DOUBLE, &v, 0, &ind), SQL_HANDLE_STMT, s.h, "read " + name);
            col.dbls.push_back(v);
            break;
          }
          case RawKind::Stamp: {
            SQL_TIMESTAMP_STRUCT v{};
            Check(SQLGetData(s.h, n, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind), SQL_HANDLE_STMT, s.h,
                  "read " + name);
            col.stamps.push_back(v);
            break;
          }
          case RawKind::Text:
            ind = TextOf(s.h, n, text) ? SQLLEN(text.size()) : SQL_NULL_DATA;
            // A null still takes a slot, here an empty string and 0 for the other kinds, so that
            // row j sits at index j in every column.
            texts[k].push_back(ind == SQL_NULL_DATA ? std::string() : text);
            break;
        }
        // Becomes the length/indicator array of the insert: the byte length for a text,
        // SQL_NULL_DATA for a null, and 0 for a fixed-size value, whose length the driver does not
        // need.
        col.ind.push_back(ind == SQL_NULL_DATA ? SQL_NULL_DATA : col.kind == RawKind::Text ? ind : 0);
      }
      if (++chunk.rows == kArrayRows) {
        closeChunk();
        startChunk();
      }
    }
    closeChunk();
    out->tables.push_back(std::move(t));
  }
  return out;
}

RawLoad LoadServerRows(const std::string& connection, const RawServerRows& rows) {
  Odbc c(connection);
  // Turned off only for loading, so that each table is one transaction; the other connections here
  // keep the driver's default.
  SQLSetConnectAttr(c.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  RawLoad load;
  // The clock starts after connecting, so the time covers preparing, binding, executing and
  // committing.
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& t : rows.tables) {
    if (t.chunks.empty()) continue;
    Stmt s(c.dbc);
    // Names no columns, so values go in by position, in the order SELECT * gave them.
    std::string sql = "INSERT INTO `" + t.name + "` VALUES (";
    for (std::size_t k = 0; k < t.width; ++k) sql += k ? ",?" : "?";
    sql += ")";
    Check(SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())), SQL_HANDLE_STMT, s.h, sql);
    SQLSetStmtAttr(s.h, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    for (const auto& chunk : t.chunks) {
      SQLFreeStmt(s.h, SQL_RESET_PARAMS);
      // Set anew for each chunk, as the last one of a table is usually shorter.
      SQLSetStmtAttr(s.h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(chunk.rows)), 0);
      for (std::size_t k = 0; k < t.width; ++k) {
        const RawColumn& col = chunk.cols[k];
        const auto pos = SQLUSMALLINT(k + 1);
        // ODBC takes non-const pointers even for input parameters, which it only reads. The arrays
        // are bound, not copied, and must stay put until SQLExecute returns.
        SQLLEN* ind = const_cast<SQLLEN*>(col.ind.data());
        SQLRETURN rc = SQL_ERROR;
        switch (col.kind) {
          case RawKind::Int:
            rc = SQLBindParameter(s.h, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  const_cast<SQLBIGINT*>(col.ints.data()), 0, ind);
            break;
          case RawKind::Dbl:
            rc = SQLBindParameter(s.h, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                  const_cast<double*>(col.dbls.data()), 0, ind);
            break;
          case RawKind::Stamp:
            rc = SQLBindParameter(s.h, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  const_cast<SQL_TIMESTAMP_STRUCT*>(col.stamps.data()), sizeof(SQL_TIMESTAMP_STRUCT),
                                  ind);
            break;
          case RawKind::Text:
            rc = SQLBindParameter(s.h, pos, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  col.width > 4001 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                  col.width > 1 ? col.width - 1 : 1, 0, const_cast<char*>(col.text.data()),
                                  SQLLEN(col.width), ind);
            break;
        }
        Check(rc, SQL_HANDLE_STMT, s.h, "bind " + t.name);
      }
      Check(SQLExecute(s.h), SQL_HANDLE_STMT, s.h, "raw insert into " + t.name);
      // Counts executions, not rows: a table of 1000 rows adds 3 here and 1 to the commits.
      ++load.inserts;
    }
    Check(SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_COMMIT), SQL_HANDLE_DBC, c.dbc, "commit " + t.name);
    ++load.commits;
  }
  load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return load;
}

std::map<std::string, std::string> TableChecksums(const std::string& connection) {
  Odbc c(connection);
  const std::vector<std::string> names = TableNames(c);
  std::map<std::string, std::string> sums;
  for (const auto& name : names) {
    Stmt s(c.dbc);
    s.Run("CHECKSUM TABLE `" + name + "`");
    std::string table, sum;
    // Keyed by the bare name, since the first result column carries the database's name too, which
    // would keep two databases from comparing equal. A null checksum leaves the table out.
    if (SQL_SUCCEEDED(SQLFetch(s.h)) && TextOf(s.h, 1, table) && TextOf(s.h, 2, sum)) sums[name] = sum;
  }
  return sums;
}

}  // namespace bench
