#include "platform/ado/OdbcArraySend.h"

#include <numeric>

#include "platform/ado/OdbcErrors.h"
#include "platform/ado/OdbcValues.h"
#include "platform/ado/ServerLockWatch.h"

namespace platform::ado::odbc {

namespace {

struct Sending {
  SQLHSTMT st;
  DatabaseKind kind;
  const std::string& secret;
  ServerLockWatch* watch;
  void Check(SQLRETURN rc) const {
    if (!SQL_SUCCEEDED(rc)) RaiseOdbc(SQL_HANDLE_STMT, st, kind, secret, false, watch);
  }
  SQLRETURN Execute() const { return Watched(watch, [this] { return SQLExecute(st); }); }
};

// Rows [first, first + count) of the array through its statement; the
// rows of them the driver does not report stored. A single row not
// stored raises its error instead.
std::vector<std::size_t> ExecArray(const Sending& s, const ParamArray& a, std::size_t first, std::size_t count) {
  SQLHSTMT st = s.st;
  SQLFreeStmt(st, SQL_RESET_PARAMS);
  if (a.cols.empty()) {
    // A statement without parameters, run once for each of its rows.
    for (std::size_t j = 0; j < count; ++j) {
      SQLRETURN rc = s.Execute();
      // The failure is read before the statement is closed: any call on the
      // handle clears its diagnostics, and with them what failed and why.
      try {
        if (rc != SQL_NO_DATA) s.Check(rc);
      } catch (...) {
        SQLFreeStmt(st, SQL_CLOSE);
        throw;
      }
      SQLFreeStmt(st, SQL_CLOSE);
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
    for (std::size_t k = 0; k < a.cols.size(); ++k) s.Check(BindArrayColumn(st, a, k, first));
    SQLRETURN rc = s.Execute();
    if (rc != SQL_NO_DATA) s.Check(rc);
    notStored = RowsNotStored(status.data(), count, processed);
    if (count == 1 && !notStored.empty()) {
      if (processed == 1 && status[0] == SQL_PARAM_ERROR) RaiseOdbc(SQL_HANDLE_STMT, st, s.kind, s.secret, false, s.watch);
      Raise(err::kStatementFailed, SourceOf(s.kind), "The ODBC driver did not store a row it was sent.");
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  for (auto& j : notStored) j += first;
  return notStored;
}

}  // namespace

void ExecArrays(SQLHSTMT st, const ParamArray& a, DatabaseKind kind, const std::string& secret,
                ServerLockWatch* watch) {
  const Sending s{st, kind, secret, watch};
  std::vector<std::size_t> again;
  try {
    again = ExecArray(s, a, 0, a.rows);
  } catch (const TransactionRollback&) {
    throw;
  } catch (const ComponentError& e) {
    if (a.rows == 1 || e.Number == err::kTimeout) throw;
    // A refused statement stores none of its rows.
    again.resize(a.rows);
    std::iota(again.begin(), again.end(), std::size_t(0));
  }
  for (std::size_t j : again) ExecArray(s, a, j, 1);
}

}  // namespace platform::ado::odbc
