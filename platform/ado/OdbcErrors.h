#pragma once
// An ODBC driver's diagnostics as the layer's errors: the number callers
// branch on, the text (with the password masked), and whether the server
// may have rolled back the whole transaction. Used by the ODBC backend alone.
#include <sql.h>
#include <sqlext.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/ado/Ado.h"

namespace platform::ado {
class ServerLockWatch;
}

namespace platform::ado::odbc {

struct Diag {
  std::string state;
  SQLINTEGER native = 0;
  std::string text;
};

// Every diagnostic record of a handle, in order.
std::vector<Diag> Diags(SQLSMALLINT type, SQLHANDLE h);

// The error source a kind's failures name.
const char* SourceOf(DatabaseKind kind);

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

bool IsRollback(const std::exception_ptr& e);

// What a failure's diagnostics come to (before the password is masked).
struct OdbcFailure {
  ErrNum number = 0;
  std::string text;
  bool rollback = false;
  bool lockWaitBound = false;  // the server ended a wait for a lock at its bound
};
OdbcFailure FailureOf(const std::vector<Diag>& diags, DatabaseKind kind, bool connecting);

// Raises the failure a handle's diagnostics tell (TransactionRollback where
// the transaction may be gone), `secret` masked in its text; a wait for a
// lock in the words of the connection's `watch`, when it has one.
[[noreturn]] void RaiseOdbc(SQLSMALLINT type, SQLHANDLE h, DatabaseKind kind, const std::string& secret,
                            bool connecting = false, const ServerLockWatch* watch = nullptr);

}  // namespace platform::ado::odbc
