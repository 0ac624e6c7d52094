#include "platform/ado/OdbcErrors.h"

#include <algorithm>
#include <initializer_list>

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/ServerLockWatch.h"
#include "platform/runtime/Text.h"

namespace platform::ado::odbc {

namespace {

bool In(SQLINTEGER n, std::initializer_list<SQLINTEGER> set) {
  for (auto v : set)
    if (v == n) return true;
  return false;
}

}  // namespace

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

bool IsRollback(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const TransactionRollback&) {
    return true;
  } catch (...) {
    return false;
  }
}

OdbcFailure FailureOf(const std::vector<Diag>& diags, DatabaseKind kind, bool connecting) {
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
  else if (st == "HYT00" || st == "HYT01" || (kind == DatabaseKind::MySQL && d.native == 1205))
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
    // A connection lost in the middle of the run (2006 gone away, 2013 lost
    // during a query) or found lost by a later statement: the driver's words
    // say neither why nor what to do.
    if (!connecting && (In(d.native, {2006, 2013}) || st == "08S01" || st == "08003"))
      text += (text.ends_with('.') ? " " : ". ") + std::string(LostConnectionAdvice());
    // The server's words for a full disk, and for a table it has no room
    // left for (an InnoDB table on a full disk, or one at its size limit).
    if (In(d.native, {1021, 1114})) text = DiskFullText("the database server's data", text);
  }
  const bool rollback =
      !connecting && (st.compare(0, 2, "40") == 0 || (kind == DatabaseKind::MySQL && In(d.native, {1205, 1206, 1213})));
  // 1205 ends a wait for any lock, a row's as a table's, at the session's bound.
  return {n, std::move(text), rollback, kind == DatabaseKind::MySQL && d.native == 1205};
}

void RaiseOdbc(SQLSMALLINT type, SQLHANDLE h, DatabaseKind kind, const std::string& secret, bool connecting,
               const ServerLockWatch* watch) {
  OdbcFailure f = FailureOf(Diags(type, h), kind, connecting);
  if (watch) watch->Explain(f);
  if (f.rollback) throw TransactionRollback(f.number, SourceOf(kind), MaskSecret(f.text, secret));
  Raise(f.number, SourceOf(kind), MaskSecret(f.text, secret));
}

}  // namespace platform::ado::odbc
