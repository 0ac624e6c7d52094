/*
 * Carries values both ways between Variants and an ODBC statement. Going out, BindOne puts most
 * values into the statement's ParamBuffers and hands the driver their addresses, which it reads
 * only when the statement runs. Coming back, DescribeColumn works out a column's ColumnInfo,
 * GetText fetches a value in parts, and FromText parses a text by that ColumnInfo. A text that
 * does not parse as its column's type stays a text instead of raising an error.
 */
#include "platform/ado/OdbcValues.h"

#include <cstdint>

#include "platform/runtime/Text.h"

namespace platform::ado::odbc {

// The fraction field stays zero from the initialiser, so a time reaches the server in whole
// seconds.
SQL_TIMESTAMP_STRUCT Timestamp(OleDate d) {
  DateParts p = d.Parts();
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = SQLSMALLINT(p.year);
  ts.month = SQLUSMALLINT(p.month);
  ts.day = SQLUSMALLINT(p.day);
  ts.hour = SQLUSMALLINT(p.hour);
  ts.minute = SQLUSMALLINT(p.minute);
  ts.second = SQLUSMALLINT(p.second);
  return ts;
}

// Gives zero-based positions in ascending order. With count 5, processed 3 and only status[1] an
// error, the result is 1, 3 and 4. The processed test comes first, so a status past that count,
// which the driver need not have set, is not consulted.
std::vector<std::size_t> RowsNotStored(const SQLUSMALLINT* status, std::size_t count, SQLULEN processed) {
  std::vector<std::size_t> out;
  for (std::size_t j = 0; j < count; ++j)
    if (j >= processed || (status[j] != SQL_PARAM_SUCCESS && status[j] != SQL_PARAM_SUCCESS_WITH_INFO))
      out.push_back(j);
  return out;
}

// Adds one entry to b.inds and at most one to another vector, so buffers reserved for the number
// of parameters do not reallocate. A reallocation would leave the driver holding dangling
// addresses from the earlier calls.
SQLRETURN BindOne(SQLHSTMT st, SQLUSMALLINT pos, const Variant& v, ParamBuffers& b) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing:
      b.inds.push_back(SQL_NULL_DATA);
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.inds.back());
    case VarType::Bool:
    case VarType::Int16:
    case VarType::Int32:
      b.ints.push_back(v.Type() == VarType::Bool ? (v.ToBool() ? 1 : 0) : v.ToLong());
      b.inds.push_back(0);
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.ints.back(), 0,
                              &b.inds.back());
    case VarType::Single:
    case VarType::Double:
      b.dbls.push_back(v.ToDouble());
      b.inds.push_back(0);
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.dbls.back(), 0,
                              &b.inds.back());
    case VarType::Date:
      b.stamps.push_back(Timestamp(v.ToDate()));
      b.inds.push_back(0);
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                              &b.stamps.back(), 0, &b.inds.back());
    case VarType::Currency:
      // Goes as decimal text, not as a double, so the amount is not rounded in binary on its way
      // to DECIMAL(19,4).
      b.texts.push_back(v.ToCurrency().ToText());
      b.inds.push_back(SQLLEN(b.texts.back().size()));
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4, b.texts.back().data(),
                              SQLLEN(b.texts.back().size()), &b.inds.back());
    default: {
      // A string the Variant holds is bound through its own pointer, without a copy, so v must
      // stay alive and unchanged until the statement has run. Other types are spelled into
      // b.texts.
      const std::string* s = v.StringPtr();
      if (!s) {
        b.texts.push_back(v.ToString());
        s = &b.texts.back();
      }
      b.inds.push_back(SQLLEN(s->size()));
      // 4000 bytes still go as VARCHAR, 4001 as LONGVARCHAR; BindArrayColumn draws the same line.
      // An empty text is declared with size 1, while its indicator still says 0 bytes.
      SQLSMALLINT type = s->size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, type, std::max<SQLULEN>(1, s->size()), 0,
                              const_cast<char*>(s->data()), SQLLEN(s->size()), &b.inds.back());
    }
  }
}

// Spells the ODBC type as a declaration and lets ColumnFromDeclaredType derive the column from it:
// SQL_DECIMAL of size 10 with 2 decimals becomes DECIMAL(10,2).
ColumnInfo ColumnOfType(std::string name, SQLSMALLINT dataType, SQLULEN size, SQLSMALLINT decimals,
                        std::string_view typeName) {
  std::string decl;
  bool stamp = false;
  switch (dataType) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
      decl = size == 0 || size > 65535 ? "LONGTEXT" : "VARCHAR(" + IntToText(std::int64_t(size)) + ")";
      break;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: decl = "LONGTEXT"; break;
    case SQL_BIT: decl = "BIT"; break;
    case SQL_TINYINT: decl = "TINYINT"; break;
    case SQL_SMALLINT: decl = "SMALLINT"; break;
    case SQL_INTEGER: decl = "INTEGER"; break;
    case SQL_BIGINT: decl = "BIGINT"; break;
    case SQL_DECIMAL: case SQL_NUMERIC:
      // Money is reported as a decimal too, so only the server's type name tells it apart;
      // smallmoney matches as well.
      decl = IFind(typeName, "money") != std::string::npos
                 ? "MONEY"
                 : "DECIMAL(" + IntToText(std::int64_t(size)) + "," + IntToText(decimals) + ")";
      break;
    case SQL_REAL: decl = "REAL"; break;
    case SQL_FLOAT: case SQL_DOUBLE: decl = "DOUBLE"; break;
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: case SQL_TIMESTAMP:
      decl = "DATETIME";
      stamp = true;
      break;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: decl = "BLOB"; break;
    case SQL_GUID: decl = "VARCHAR(36)"; break;
    default: decl = "VARCHAR(255)"; break;
  }
  ColumnInfo c = ColumnFromDeclaredType(std::move(name), decl);
  // Replaces the type derived from the DATETIME declaration, so it has to follow that call.
  if (stamp) c.type = adDBTimeStamp;
  // MySQL's FLOAT is single precision, as REAL is elsewhere: told by its own name.
  if (dataType == SQL_REAL && IEquals(typeName, "float")) c.declaredType = "FLOAT";
  return c;
}

ColumnInfo DescribeColumn(SQLHSTMT st, SQLUSMALLINT i) {
  SQLCHAR name[256];
  SQLSMALLINT nameLen = 0, dataType = 0, decimals = 0, nullable = 0;
  SQLULEN size = 0;
  SQLDescribeCol(st, i, name, sizeof name, &nameLen, &dataType, &size, &decimals, &nullable);
  SQLCHAR typeName[128] = {0};
  SQLSMALLINT tnLen = 0;
  SQLColAttribute(st, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tnLen, nullptr);
  return ColumnOfType(std::string(reinterpret_cast<char*>(name), std::size_t(nameLen)), dataType, size, decimals,
                      reinterpret_cast<char*>(typeName));
}

// Each SQLGetData call continues where the last one stopped, so a text of 10000 bytes arrives as
// 4095, 4095 and 1810. A null gives nullopt, which keeps it apart from an empty text.
std::optional<std::string> GetText(SQLHSTMT st, SQLUSMALLINT i, bool binary) {
  std::string out;
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, i, binary ? SQL_C_BINARY : SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return out;
    // Has to precede the length test: cast to size_t, this negative marker would pass for a huge
    // length.
    if (ind == SQL_NULL_DATA) return std::nullopt;
    // The driver ends each character part with a NUL, which takes one byte of buf; binary parts
    // have none.
    std::size_t room = binary ? sizeof buf : sizeof buf - 1;
    if (ind == SQL_NO_TOTAL || std::size_t(ind) > room) {
      out.append(buf, room);
      continue;
    }
    out.append(buf, std::size_t(ind));
    break;
  }
  return out;
}

Variant FromText(std::string&& t, const ColumnInfo& c) {
  switch (c.cls) {
    case TypeClass::Boolean:
      if (t == "1" || IEquals(t, "true")) return Variant(true);
      if (t == "0" || IEquals(t, "false")) return Variant(false);
      break;
    case TypeClass::Integer:
      if (auto v = ParseInt(t)) {
        // Past 32 bits the number becomes a double: 3000000000 is exact, as whole numbers are up
        // to 2^53.
        if (*v >= INT32_MIN && *v <= INT32_MAX) return Variant(int(*v));
        return Variant(double(*v));
      }
      break;
    case TypeClass::Double:
      if (auto v = ParseDouble(t)) return Variant(*v);
      break;
    case TypeClass::Currency:
    case TypeClass::Numeric:
      if (auto v = Currency::Parse(t)) return Variant(*v);
      if (auto v = ParseDouble(t)) return Variant(*v);
      break;
    case TypeClass::Date: {
      // A zero date is the servers' "no date", as 0 is the system's.
      if (t.compare(0, 10, "0000-00-00") == 0) return Variant(OleDate(0));
      // Cuts off fractions of a second and puts in the ISO separator: "2024-03-05 14:30:00.123"
      // becomes "2024-03-05T14:30:00". A date alone is shorter than 19 and is parsed as it stands.
      std::string iso = t.substr(0, 19);
      if (iso.size() >= 19) iso[10] = 'T';
      if (auto d = OleDate::ParseIso(iso)) return Variant(*d);
      break;
    }
    default:
      break;
  }
  return Variant(std::move(t));
}

}  // namespace platform::ado::odbc
