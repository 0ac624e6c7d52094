#pragma once
// The layer's inside: one backend per kind of engine (SQLite, ODBC). Not for
// use outside platform/ado (callers queue rows through RowInserter.h).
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

// Where a text of a queued row sits: in place, where its caller keeps it
// until the row is sent (`data`), or else in its queue's bytes (at `at`).
// A value that is not a text is its queue's value number `at`.
struct TextSlice {
  const char* data = nullptr;
  std::size_t at = 0, size = 0;
};

// The values of one row to bind, without copying them. A text is a slice of
// `textBytes` or lies where its slice says; any other value is one of
// `values`, the one its slice names.
struct RowView {
  const Variant* values = nullptr;
  const char* textBytes = nullptr;
  const TextSlice* slices = nullptr;
  const char* isText = nullptr;
  std::size_t count = 0;
  bool IsText(std::size_t i) const { return isText[i]; }
  std::string_view Text(std::size_t i) const {
    const TextSlice& s = slices[i];
    return std::string_view(s.data ? s.data : textBytes + s.at, s.size);
  }
  const Variant& Value(std::size_t i) const { return values[slices[i].at]; }
};

// Rows queued for one statement, `width` cells each, row after row, kept
// flat: a text is a view of where it lies or a slice of one buffer, and only
// the cells that are not texts have a value of their own (a cell left unset
// names value 0, a Null every queue begins with), so queueing a row costs no
// allocation of its own and no value for each of its texts.
struct QueuedRows {
  std::size_t width = 0, count = 0;
  // The statement names every column of its table, in the order the caller
  // read them. A MySQL server takes such rows faster by an INSERT that names
  // no column (OdbcBackend), which it may use once it has read the table to
  // have those columns inside the transaction that writes them.
  bool wholeRow = false;
  std::vector<Variant> values;
  std::vector<TextSlice> slices;
  std::vector<char> isText;
  std::string textBytes;
  const Variant& Value(std::size_t cell) const { return values[slices[cell].at]; }
  RowView Row(std::size_t r) const {
    RowView v;
    v.values = values.data();
    v.textBytes = textBytes.data();
    v.slices = slices.data() + r * width;
    v.isText = isText.data() + r * width;
    v.count = width;
    return v;
  }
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
  // Binds cell k of the row to parameter k+1 (its text when it is one, else its value) and runs.
  virtual void Exec(PreparedStatement& stmt, const RowView& row) = 0;
  // Every row of the queue through the single-row INSERT `sql`, in the
  // engine's fastest way: several rows a statement on a server (a multi-row
  // INSERT or parameter arrays), one prepared statement stepped row by row on
  // SQLite. A row the database refuses raises that row's own error.
  virtual void ExecBatch(const std::string& sql, const QueuedRows& rows) = 0;
  // ExecBatch inside the caller's transaction that may return before the
  // rows reach the database: a server takes them while the caller goes on.
  // Nothing of `rows` is used once it returns (a server keeps copies of
  // what it still has to send), so their texts in place may go. Every other
  // call waits for the rows sent first. A table's rows may go together with
  // its rows sent after them, ahead of other tables' inserts sent between,
  // never ahead of any other statement. A refused row's error is raised
  // by every later SendBatch, ExecBatch or Sync until the transaction ends,
  // and by Commit, which then rolls it back; the rows sent after the
  // refused one are dropped.
  virtual void SendBatch(std::string sql, QueuedRows&& rows) { ExecBatch(sql, rows); }
  // Waits for the rows sent; raises the error of a refused one.
  virtual void Sync() {}
  // How many rows a recordset queues inside a transaction before it sends them.
  virtual std::size_t RowsPerSend() const { return 1000; }
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual std::vector<std::string> Tables() = 0;
  // Empty when there is no such table.
  virtual std::vector<ColumnInfo> Columns(std::string_view table) = 0;
  // The same as the database's catalogue describes them, without opening the
  // table (a server's table another session holds is not waited for).
  virtual std::vector<ColumnInfo> CatalogueColumns(std::string_view table) { return Columns(table); }
  // The storage engine of a table whose engine keeps no transactions (a
  // MySQL table made MyISAM); empty for one that keeps them, or a kind whose
  // every table does.
  virtual std::string EngineWithoutTransactions(std::string_view) { return {}; }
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

// A date as "yyyy-mm-dd hh:mm:ss" (and a NUL): sortable, and what SQLite's
// date functions read.
void DateTimeText(OleDate date, char out[20]);

// The error of a value that does not fit a column.
[[noreturn]] void RaiseValueRejected(const ColumnInfo& column, std::string_view why);

}  // namespace platform::ado
