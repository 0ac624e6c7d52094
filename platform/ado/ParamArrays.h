#pragma once
// Queued rows as column-wise ODBC parameter arrays: made from a queue,
// joined (a table's rows of several blocks into one array), and bound to a
// statement. Used by the ODBC backend alone.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <vector>

#include "platform/ado/Backend.h"

namespace platform::ado::odbc {

// Rows [from, to) of a queue as column-wise parameter arrays: one buffer
// per parameter, typed by what its values are, holding a copy of every
// value (a queued text is copied once, into its column's buffer), so the
// rows it was made from may go once it is made.
//
// A timestamp goes as the driver's timestamp struct (Stamp), or spelled in
// the server's own literal form, "yyyy-mm-dd hh:mm:ss" (StampText): the
// MariaDB driver keeps 40 bytes of every timestamp struct bound in an array
// of more than one row until the process ends, which a process that loads
// for weeks (the task engine's host) cannot afford.
struct ParamArray {
  enum Kind : std::uint8_t { Int, Dbl, Stamp, Text, Decimal, StampText };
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
  // Whether a column's values lie in its `text` buffer, `width` bytes each.
  static bool InText(Kind k) { return k == Text || k == Decimal || k == StampText; }
};

// How a connection's arrays send what has more than one form.
struct ArrayForm {
  bool stampsAsText = false;
};

// Parameter arrays of a few hundred rows: each is one round trip that the
// sender waits for, and the server's work per statement is spread over
// more rows. Long texts make an array shorter, so that what one array
// sends, and the column buffers it fills (its rows times the longest text
// of a column), stay a few megabytes.
struct ArrayLimits {
  std::size_t rows = 400;
  std::size_t bytes = std::size_t(1) << 20;
  std::size_t buffer = std::size_t(4) << 20;
};
inline constexpr ArrayLimits kArrayLimits{};

ParamArray MakeArray(const QueuedRows& queued, std::size_t from, std::size_t to, const ArrayForm& form = {});

// The end of the array that begins at row `from`: at least one row, at
// most `most` (when fewer than an array's fill one held).
std::size_t ArrayEnd(const QueuedRows& q, std::size_t from, std::size_t most = kArrayLimits.rows,
                     const ArrayLimits& limits = kArrayLimits);

// `add`'s rows after `into`'s, when the two can be one array within the
// limits: each column of the same kind, or all nulls in one of them; false,
// and `into` as it was, when they cannot.
bool AppendArray(ParamArray& into, const ParamArray& add, const ArrayLimits& limits = kArrayLimits);

// Binds parameter k + 1 to column k's values from row `first` on.
SQLRETURN BindArrayColumn(SQLHSTMT st, const ParamArray& a, std::size_t k, std::size_t first);

}  // namespace platform::ado::odbc
