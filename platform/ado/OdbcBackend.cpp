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

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "platform/ado/Backend.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/OdbcArraySend.h"
#include "platform/ado/OdbcErrors.h"
#include "platform/ado/OdbcSender.h"
#include "platform/ado/OdbcValues.h"
#include "platform/ado/ParamArrays.h"
#include "platform/ado/ServerLockWatch.h"
#include "platform/ado/StatementShape.h"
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

struct StmtHandle {
  SQLHSTMT h = SQL_NULL_HSTMT;
  ~StmtHandle() {
    if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
};

using namespace odbc;

struct OdbcPrepared : PreparedStatement {
  SQLHSTMT st = SQL_NULL_HSTMT;
  ~OdbcPrepared() override {
    if (st) SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
};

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
    if (kind_ == DatabaseKind::MySQL) {
      watch_ = std::make_unique<ServerLockWatch>(dbc_, cs, timeout);
      sender_.SetAwait([this](std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& done) { watch_->Await(cv, lock, done); });
    }
  }

  ~OdbcBackend() override {
    sender_.Stop();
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

  void SetTimeout(int seconds) override {
    timeout_ = seconds;
    if (watch_) watch_->SetBound(seconds);
  }

  long Run(std::string_view sqlIn, const std::vector<Variant>& params, ResultData* out) override {
    sender_.Idle();
    sender_.RefuseAfterRollback();
    try {
      return RunHere(sqlIn, params, out);
    } catch (const TransactionRollback&) {
      NoteRollback(std::current_exception());
      throw;
    }
  }

  PreparedStatement& Prepare(const std::string& sql) override {
    sender_.Idle();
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
    sender_.Idle();
    sender_.RefuseAfterRollback();
    SQLHSTMT st = static_cast<OdbcPrepared&>(ps).st;
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    ParamBuffers b(row.count);
    BindRow(st, 1, row, b);
    SQLRETURN rc = Watched(watch_.get(), [&] { return SQLExecute(st); });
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
    auto& ps = PrepareHere(Statement(sql, queued.wholeRow));
    for (std::size_t at = 0, to = 0; at < queued.count; at = to) {
      to = ArrayEnd(queued, at);
      ExecArrays(static_cast<OdbcPrepared&>(ps).st, MakeArray(queued, at, to, Form()), kind_, secret_, watch_.get());
    }
  }

  void SendBatch(std::string sql, QueuedRows&& rows) override {
    if (!inTrans_) {
      ExecBatch(sql, rows);
      return;
    }
    sender_.Post(std::move(sql), std::move(rows));
  }

  void Sync() override { sender_.Sync(); }

  std::size_t RowsPerSend() const override { return kArrayLimits.rows; }

  void Begin() override {
    sender_.Idle();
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
    sender_.Drop();
    if (inTrans_) End(SQL_ROLLBACK);
  }

  std::vector<std::string> Tables() override {
    sender_.Idle();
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

  // On MySQL every table's columns from the catalogue, in one statement and
  // again once a table changed, apart from what Columns keeps: no table is
  // opened, so none another program holds is waited for.
  std::vector<ColumnInfo> CatalogueColumns(std::string_view table) override {
    if (kind_ != DatabaseKind::MySQL) return Columns(table);
    const std::uint64_t generation = Connection::TableChangeGeneration();
    if (!catalogueKnown_ || catalogueRead_ != generation) {
      catalogue_ = ReadCatalogue(true).columns;
      catalogueKnown_ = true;
      catalogueRead_ = generation;
    }
    for (const auto& [name, columns] : catalogue_)
      if (IEquals(name, table)) return columns;
    return {};
  }

  // Every table of the database whose engine keeps no transactions, read in
  // one statement and again once a table changed.
  std::string EngineWithoutTransactions(std::string_view table) override {
    if (kind_ != DatabaseKind::MySQL) return {};
    const std::uint64_t generation = Connection::TableChangeGeneration();
    if (!enginesKnown_ || enginesRead_ != generation) {
      ResultData r;
      Run("SELECT t.TABLE_NAME, t.ENGINE FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e "
          "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE' "
          "AND t.ENGINE IS NOT NULL AND COALESCE(e.TRANSACTIONS, 'NO') <> 'YES'",
          {}, &r);
      withoutTransactions_.clear();
      for (const auto& row : r.rows) withoutTransactions_[ToLower(row[0].ToString())] = row[1].ToString();
      enginesKnown_ = true;
      enginesRead_ = generation;
    }
    auto it = withoutTransactions_.find(ToLower(table));
    return it == withoutTransactions_.end() ? std::string() : it->second;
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
    SQLRETURN rc = Watched(watch_.get(), [&] {
      return kept ? SQLExecute(st)
                  : SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(direct.data()), SQLINTEGER(direct.size()));
    });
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

  // Whether a column of information_schema.COLUMNS gives itself a value
  // (ColumnInfo::ownDefault), as 1 or 0. MariaDB writes a default of NULL
  // as the text NULL, MySQL as no value.
  static constexpr const char* kOwnDefault =
      "CASE WHEN IS_NULLABLE = 'NO' OR EXTRA <> '' OR (COLUMN_DEFAULT IS NOT NULL AND COLUMN_DEFAULT <> 'NULL') "
      "THEN 1 ELSE 0 END";
  // Of those, one a row must name (ColumnInfo::needsValue): a strict mode
  // refuses a row without it, where another fills in the type's own zero.
  static constexpr const char* kNeedsValue =
      "CASE WHEN IS_NULLABLE = 'NO' AND COLUMN_DEFAULT IS NULL AND EXTRA = '' AND @@SESSION.sql_mode LIKE '%STRICT%' "
      "THEN 1 ELSE 0 END";

  // The columns as a query of the table describes them; on the MySQL kind
  // with those that give themselves a value from the server's catalogue.
  std::vector<ColumnInfo> ProbeColumns(std::string_view table) {
    ResultData r;
    try {
      Run("SELECT * FROM " + QuoteIdentifier(kind_, table) + " WHERE 1 = 0", {}, &r);
    } catch (const ComponentError& e) {
      if (e.Number == err::kNoSuchTable) return {};
      throw;
    }
    if (kind_ == DatabaseKind::MySQL) {
      ResultData own;
      Run("SELECT COLUMN_NAME, " + std::string(kNeedsValue) +
              ", COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
              "AND " + std::string(kOwnDefault) + " = 1",
          {Variant(std::string(table))}, &own);
      for (const auto& row : own.rows)
        for (auto& c : r.columns)
          if (IEquals(c.name, row[0].ToString())) {
            c.ownDefault = true;
            c.needsValue = row[1].ToDouble() != 0;
            c.catalogueType = row[2].ToString();
          }
    }
    return r.columns;
  }


  // The database's columns from the server's catalogue, each described as
  // the driver describes a query's column of that type; by table, as the
  // catalogue writes its name. A column of a type not described here (one
  // the program never makes) puts its table in `unknown`, or with
  // `declaredOthers` is read as its own declared type.
  struct Catalogue {
    std::map<std::string, std::vector<ColumnInfo>> columns;
    std::set<std::string> unknown;
  };
  Catalogue ReadCatalogue(bool declaredOthers) {
    ResultData r;
    Run("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, " +
            std::string(kOwnDefault) + ", COLUMN_TYPE, " + std::string(kNeedsValue) +
            " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
            "ORDER BY TABLE_NAME, ORDINAL_POSITION",
        {}, &r);
    Catalogue out;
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
      } else if (declaredOthers) {
        out.columns[table].push_back(ColumnFromDeclaredType(row[1].ToString(), row[7].ToString()));
      } else {
        out.unknown.insert(table);  // asked of its table
        continue;
      }
      if (odbcType != 0) out.columns[table].push_back(ColumnOfType(row[1].ToString(), odbcType, size, decimals, type));
      ColumnInfo& c = out.columns[table].back();
      c.ownDefault = number(row[6]) != 0;
      c.needsValue = number(row[8]) != 0;
      c.catalogueType = row[7].ToString();
    }
    return out;
  }

  void ReadEveryColumn() {
    const std::uint64_t generation = Connection::TableChangeGeneration();
    Catalogue c = ReadCatalogue(false);
    columns_ = std::move(c.columns);
    for (const auto& t : c.unknown) columns_.erase(t);
    columnsRead_ = generation;
  }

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

  // A rollback met by a statement of the caller's own stays, as a refused
  // row's does, for every later call and the commit.
  void NoteRollback(std::exception_ptr e) {
    if (inTrans_) sender_.NoteRollback(std::move(e));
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

  // MySQL's timestamps go as text (see ParamArray); the other kinds' drivers
  // take their native struct.
  ArrayForm Form() const { return {kind_ == DatabaseKind::MySQL}; }

  void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(type, h, kind_, secret_, false, watch_.get());
  }

  // The statement to run for rows of `sql` (see QueuedRows::wholeRow). A
  // MySQL server fills a row whose statement names its columns from the
  // table's default row first, a copy the width of the whole row (tens of
  // kilobytes for a wide table of texts) for every row it inserts: rows
  // that give every column go by an INSERT naming none. Such a statement
  // puts each value in whatever column stands in its place, and another
  // program may reorder, add or drop a table's columns at any moment: so
  // it is used only once the table was read, inside the transaction that
  // writes the rows, to have exactly the columns the insert names, in their
  // order. The server's metadata lock that the read takes then keeps any
  // change of the table out until the commit. Outside a transaction, and
  // when the table has other columns, the rows name theirs (a column added
  // since keeps its own default). Called on the thread that owns the handles.
  const std::string& Statement(const std::string& sql, bool wholeRow) {
    if (!wholeRow || kind_ != DatabaseKind::MySQL || !inTrans_) return sql;
    auto known = unnamed_.find(sql);
    if (known == unnamed_.end()) known = unnamed_.emplace(sql, Unnamed{UnnamedInsert(sql), InsertColumns(sql)}).first;
    const Unnamed& u = known->second;
    if (u.text.empty()) return sql;
    const std::string table(InsertTarget(sql));
    auto held = shapeHeld_.find(table);
    if (held == shapeHeld_.end()) {
      ResultData now;
      RunHere("SELECT * FROM " + table + " WHERE 1 = 0", {}, &now);
      const bool same = std::equal(now.columns.begin(), now.columns.end(), u.columns.begin(), u.columns.end(),
                                   [](const ColumnInfo& a, const std::string& b) { return IEquals(a.name, b); });
      held = shapeHeld_.emplace(table, same).first;
    }
    return held->second ? u.text : sql;
  }

  void End(SQLSMALLINT how) {
    shapeHeld_.clear();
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
  static constexpr int kProbedFirst = 8;
  std::map<std::string, std::vector<ColumnInfo>> columns_;  // by table
  std::uint64_t columnsRead_ = 0;
  int probed_ = 0;
  std::map<std::string, std::vector<ColumnInfo>> catalogue_;  // by table, every column described
  std::uint64_t catalogueRead_ = 0;
  bool catalogueKnown_ = false;
  std::map<std::string, std::string> withoutTransactions_;  // lower-case table: its engine
  std::uint64_t enginesRead_ = 0;
  bool enginesKnown_ = false;
  // Of each insert naming every column of its table: the same naming none,
  // and the columns it names (empty text for one that cannot be so written).
  struct Unnamed {
    std::string text;
    std::vector<std::string> columns;
  };
  std::map<std::string, Unnamed, std::less<>> unnamed_;
  // Tables read in the transaction open, and whether each had the columns
  // its unnamed insert relies on. Touched by whichever thread owns the
  // handles, and emptied when the transaction ends (the sender idle).
  std::map<std::string, bool, std::less<>> shapeHeld_;
  std::unique_ptr<ServerLockWatch> watch_;  // a server's waits for locks (MySQL kind)
  // Last: stopped before the members its sends use go.
  OdbcSender sender_{[this](const SendJob& job) {
                       auto& ps = static_cast<OdbcPrepared&>(PrepareHere(Statement(job.sql, job.wholeRow)));
                       for (const auto& a : job.arrays) ExecArrays(ps.st, a, kind_, secret_, watch_.get());
                     },
                     Form()};
};

}  // namespace

namespace {

// The files the driver manager reads its drivers from, each with the time
// it was last changed (0 when it is not there).
std::vector<std::pair<std::string, std::int64_t>> DriverFiles() {
  std::vector<std::string> paths{"/etc/odbcinst.ini"};
  if (const char* d = std::getenv("ODBCSYSINI"); d && *d) paths.push_back(std::string(d) + "/odbcinst.ini");
  if (const char* f = std::getenv("ODBCINSTINI"); f && *f) paths.emplace_back(f);
  if (const char* h = std::getenv("HOME"); h && *h) paths.push_back(std::string(h) + "/.odbcinst.ini");
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (auto& p : paths) {
    struct stat st {};
    const std::int64_t changed =
        ::stat(p.c_str(), &st) == 0 ? std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
    out.emplace_back(std::move(p), changed);
  }
  return out;
}

}  // namespace

std::vector<std::string> InstalledOdbcDrivers() {
  // Read once and kept while the driver manager's files stay as they were:
  // every listing leaks a little of the driver manager's memory, and a
  // process that runs for weeks opens a connection per table of every task.
  static std::mutex mu;
  static std::vector<std::pair<std::string, std::int64_t>> files;
  static std::vector<std::string> drivers;
  static bool read = false;
  std::lock_guard lock(mu);
  auto now = DriverFiles();
  if (read && now == files) return drivers;
  std::vector<std::string> out;
  SQLCHAR desc[512], attrs[2048];
  SQLSMALLINT dlen = 0, alen = 0;
  SQLUSMALLINT dir = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDrivers(Env(), dir, desc, sizeof desc, &dlen, attrs, sizeof attrs, &alen))) {
    out.emplace_back(reinterpret_cast<char*>(desc));
    dir = SQL_FETCH_NEXT;
  }
  drivers = out;
  files = std::move(now);
  read = true;
  return out;
}

std::unique_ptr<Backend> OpenOdbcBackend(const std::string& cs, DatabaseKind kind, int timeout,
                                         const std::string& secret) {
  return std::make_unique<OdbcBackend>(kind == DatabaseKind::MySQL ? WithMatchedRowCounts(cs) : cs, kind, timeout,
                                       secret);
}

}  // namespace platform::ado
