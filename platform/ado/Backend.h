#pragma once
// The layer's inside: one backend per kind of engine (SQLite, ODBC). Not for
// use outside platform/ado.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Ado.h"

namespace platform::ado {

struct ResultData {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Variant>> rows;
};

// The values of one row to bind, without copying them.
struct RowView {
  const Variant* values = nullptr;
  const std::string* texts = nullptr;  // may be null: no texts apart
  const char* isText = nullptr;
  const int* indices = nullptr;        // null: the values in order
  std::size_t count = 0;
  std::size_t Index(std::size_t k) const { return indices ? std::size_t(indices[k]) : k; }
  bool IsText(std::size_t i) const { return texts && isText[i]; }
};

class PreparedStatement {
 public:
  virtual ~PreparedStatement() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void SetTimeout(int seconds) = 0;
  // One statement with bound values; fills `out` (columns and rows) when given
  // and the statement yields columns. Returns the rows changed.
  virtual long Run(std::string_view sql, const std::vector<Variant>& params, ResultData* out) = 0;
  // A statement prepared once and kept for the connection's life.
  virtual PreparedStatement& Prepare(const std::string& sql) = 0;
  // Binds value i = indices[k] to parameter k+1 and runs: texts[i] when isText[i], else values[i].
  virtual void Exec(PreparedStatement& stmt, const RowView& row) = 0;
  // Every row through the same statement (parameter arrays where the engine has them).
  virtual void ExecBatch(PreparedStatement& stmt, const std::vector<std::vector<Variant>>& rows) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual std::vector<std::string> Tables() = 0;
  // Empty when there is no such table.
  virtual std::vector<ColumnInfo> Columns(std::string_view table) = 0;
};

// An SQLite file; `create` only for database creation, otherwise a missing
// file is an error.
std::unique_ptr<Backend> OpenSqliteBackend(const std::string& path, bool create, int timeoutSeconds);
// An ODBC data source; `secret` is masked in every error text.
std::unique_ptr<Backend> OpenOdbcBackend(const std::string& odbcConnectionString, DatabaseKind kind,
                                         int timeoutSeconds, const std::string& secret);

// Access SQL in its SQLite form: "SELECT TOP n ..." gets "LIMIT n" and
// "DELETE * FROM" loses its asterisk. Only the statement's head is looked at,
// never text inside literals.
std::string AccessSqlToSqlite(std::string_view sql);

// The single table of "SELECT <list> FROM <table> [WHERE|ORDER|LIMIT ...]",
// unquoted, and the position of its FROM; table empty for any other query.
struct SelectShape {
  std::string table;
  std::size_t fromPos = 0;
  bool plainList = false;  // the select list has no function call, DISTINCT or GROUP BY
};
SelectShape ParseSelect(std::string_view sql);

// The error of a value that does not fit a column.
[[noreturn]] void RaiseValueRejected(const ColumnInfo& column, std::string_view why);

}  // namespace platform::ado
