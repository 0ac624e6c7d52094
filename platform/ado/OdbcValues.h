#pragma once
// Values between the database layer and ODBC: parameters bound from Variants,
// columns described and read back as the database layer's values. Used by the
// ODBC backend alone.
#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Backend.h"

namespace platform::ado::odbc {

SQL_TIMESTAMP_STRUCT Timestamp(OleDate d);

// Buffers of one statement's bound parameters, kept until it has run.
struct ParamBuffers {
  std::vector<SQLBIGINT> ints;
  std::vector<double> dbls;
  std::vector<SQL_TIMESTAMP_STRUCT> stamps;
  std::vector<std::string> texts;
  std::vector<SQLLEN> inds;
  explicit ParamBuffers(std::size_t n) {
    ints.reserve(n);
    dbls.reserve(n);
    stamps.reserve(n);
    texts.reserve(n);
    inds.reserve(n);
  }
};

SQLRETURN BindOne(SQLHSTMT st, SQLUSMALLINT pos, const Variant& v, ParamBuffers& b);
ColumnInfo DescribeColumn(SQLHSTMT st, SQLUSMALLINT i);
// A column of the ODBC type, size and decimals the driver reports for it
// (`typeName` the server's own name of the type).
ColumnInfo ColumnOfType(std::string name, SQLSMALLINT dataType, SQLULEN size, SQLSMALLINT decimals,
                        std::string_view typeName);
std::optional<std::string> GetText(SQLHSTMT st, SQLUSMALLINT i, bool binary);

// The rows of a parameter array that its driver, having run it without an
// error, does not report as stored: rows past the count it says it
// processed, and rows it passed over (unused), refused while it went on, or
// ran as a whole without saying how each went. None: the array is stored.
std::vector<std::size_t> RowsNotStored(const SQLUSMALLINT* status, std::size_t count, SQLULEN processed);
Variant FromText(std::string&& t, const ColumnInfo& c);

}  // namespace platform::ado::odbc
