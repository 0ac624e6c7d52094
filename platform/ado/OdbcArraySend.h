#pragma once
// A parameter array through its prepared statement, and what is sent again
// when the server refuses it or stores it only in part. Used by the ODBC
// backend alone.
#include "platform/ado/ParamArrays.h"

namespace platform::ado {
class ServerLockWatch;
}

namespace platform::ado::odbc {

// An array the server refuses is sent again row by row, so the row it
// refuses raises its own error, as when each row was sent alone; the rows
// before it are stored, and when none is refused the work goes on. So is
// an array the driver ran but does not report stored whole (it stopped
// short, or passed rows over): its rows not reported stored go again one
// by one, and those it stored are not sent twice. Not after a failure that
// may have rolled back the whole transaction: rows sent again would be
// stored outside it, without the rows sent before, and the commit would
// then have nothing to say against it.
// A wait for a lock given up or bounded is no refused row: the rows are not
// sent again, as each would wait again. `watch`, when the connection has
// one, watches each statement's waits (ServerLockWatch.h).
void ExecArrays(SQLHSTMT st, const ParamArray& a, DatabaseKind kind, const std::string& secret,
                ServerLockWatch* watch = nullptr);

}  // namespace platform::ado::odbc
