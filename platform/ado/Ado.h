#pragma once
// Database access: Connection, Recordset and Field over SQLite files (the
// "Access" kind) and ODBC servers (MySQL/MariaDB, SQL Server, Oracle).
//
// Errors are ComponentError with the numbers of AdoErrors.h and the
// provider's own description; no error text ever holds a password.
//
// Rules the layer keeps for its callers:
// - Values are always bound, never spliced into SQL text; identifiers that the
//   layer puts into SQL go through the dialect's quoting (QuoteIdentifier),
//   which doubles the quote character inside a name, so no name can end the
//   quoted identifier early.
// - Assigning a field converts the value by the column's declared type with one
//   conversion table (ConvertForColumn) and raises 0x80040E21 itself when the
//   value does not fit, whatever the database would have done.
// - A recordset reads its whole result when it opens (so no statement stays
//   open across DoEvents, and one connection can run the next statement while
//   a recordset is being walked).
// - AddNew/Update go through one prepared INSERT per table and column set,
//   cached on the connection. With adLockBatchOptimistic, Update queues the
//   row and UpdateBatch sends the queue (parameter arrays on ODBC), inside the
//   caller's transaction or one of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Variant.h"

namespace platform::ado {

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };
enum CursorTypeEnum {
  adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3
};
enum LockTypeEnum {
  adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
  adLockBatchOptimistic = 4
};
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum SchemaEnum { adSchemaColumns = 4, adSchemaTables = 20 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum DataTypeEnum {
  adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6, adDate = 7,
  adBoolean = 11, adVariant = 12, adUnsignedTinyInt = 17, adBigInt = 20, adNumeric = 131,
  adDBTimeStamp = 135, adVarWChar = 202, adLongVarWChar = 203, adLongVarBinary = 205
};

// What a column's type is, for conversions and for the writer's length rules.
enum class TypeClass { Text, LongText, Boolean, Integer, Double, Currency, Numeric, Date, Binary };

struct ColumnInfo {
  std::string name;
  std::string declaredType;   // as the database gives it ("VARCHAR(50)", "DATETIME"); empty for expressions
  DataTypeEnum type = adVarWChar;
  TypeClass cls = TypeClass::Text;
  long definedSize = 255;     // characters for text; bytes for the others, as ADO reports them
  int precision = 0, scale = 0;                 // numeric columns
  std::int64_t minInt = 0, maxInt = 0;          // integer columns
  // A row that leaves the column out gets a value of the column's own (a
  // default other than NULL, a generated or auto-increment value) or is
  // refused (NOT NULL without a default). The sync tables' columns have
  // none; read on the MySQL kind and SQLite.
  bool ownDefault = false;
  // Of those, one that refuses a row leaving it out: NOT NULL without a
  // default, not generated (on MySQL in a strict SQL mode, which refuses
  // such a row; another mode gives it a value of its own).
  bool needsValue = false;
  // The type as the server's catalogue writes it in full ("int(11)
  // unsigned"), for a statement that defines the column again; read on the
  // MySQL kind from its catalogue, else empty.
  std::string catalogueType;
  // A text column that stores a text reading as a number as that number
  // (an SQLite column whose declared type gives it a numeric affinity).
  bool textsAsNumbers = false;
};

// The column a declared type describes (SQLite's declared types, the types
// the system's DDL writes for every kind, and DAO's).
ColumnInfo ColumnFromDeclaredType(std::string name, std::string_view declared);

// What a column of type `have` does with the values a column of type `made`
// takes. `why` is empty when it stores every one alike: a text in any text
// column (a narrower one cuts, which its writer tells), a whole number in a
// wider one or a decimal with room for it, an amount in a decimal with as
// many decimals and whole digits or in an 8-byte double (the kinds that make
// amounts doubles read them back to the cent). Otherwise `why` says what it
// does ("rounds amounts to whole numbers"), and `changes` whether a value
// would be stored changed: a number, date or yes/no kept in a text column
// keeps its text as QuickBooks gives it and changes nothing.
struct TypeChange {
  bool changes = false;
  std::string why;
};
TypeChange TypeChangeOf(const ColumnInfo& have, const ColumnInfo& made);

// The one conversion table: the value as a column of this type stores it
// (Null, Bool, Int32, Double, Currency, Date or String). Empty and Null give
// Null. Raises 0x80040E21 when the value does not fit (text longer than the
// column in characters, a number out of range, a text that is no number or
// date).
Variant ConvertForColumn(const Variant& value, const ColumnInfo& column);
// The same for a text, without a Variant of it.
Variant ConvertTextForColumn(std::string_view text, const ColumnInfo& column);
// The text a date is in a text column: "yyyy-mm-dd", and " hh:mm:ss" when it
// has a time of day; its length (at most kDateTextSize) is returned.
constexpr std::size_t kDateTextSize = 24;
std::size_t DateText(OleDate date, char* out);

// The check for a plain name, one a caller may also put where no quoting
// helps (a connection string, a file name): 1 to 128 characters, no control
// character, no quote or bracket of any dialect, no ';', no blank at either
// end.
bool IsValidIdentifier(std::string_view name);
// The name quoted for the kind, the quote character doubled inside it:
// [name] for SQL Server (] as ]]), `name` for MySQL (` as ``), "name" for
// Oracle (" as ""), and on SQLite [name], or `name` with ` doubled when the
// name holds a ] (SQLite's brackets have no escape). Any text of 1 to 128
// characters without control characters or blanks at either end is a name;
// others raise 0x80040E14.
std::string QuoteIdentifier(DatabaseKind kind, std::string_view name);

class Recordset;
class RowInserter;
class Backend;
class PreparedStatement;

class Connection : public Object, public std::enable_shared_from_this<Connection> {
 public:
  static std::shared_ptr<Connection> Create();
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // As the caller set it; "" means not set up yet.
  const std::string& ConnectionString() const { return connectionString_; }
  // Raises 3705 while the connection is open.
  void SetConnectionString(std::string text);
  void SetCommandTimeout(int seconds);

  // Opens with the given string, or the one set before when empty. A missing
  // Access file is an error (0x80004005), never created; a server that cannot
  // be reached or refuses the login is 0x80004005 with the driver's text.
  void Open(std::string_view connectionString = {}, std::string_view user = {},
            std::string_view password = {}, int options = -1);
  ObjectStateEnum State() const;
  // "Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "MSDASQL.1", "SQLOLEDB.1", "OraOLEDB.Oracle.1".
  std::string Provider() const;
  DatabaseKind Kind() const { return kind_; }

  // Runs one statement with '?' placeholders bound to `params`; returns the
  // number of rows it changed. SQL in Access syntax runs in its SQLite form on
  // the Access kind ("SELECT TOP n", "DELETE * FROM").
  long Execute(std::string_view sql, const std::vector<Variant>& params = {});
  // A statement whose count nobody reads (no DDL): inside a transaction on a
  // server it goes with the rows the connection is sending, in order, and
  // may still be running when this returns; its error is raised by the next
  // UpdateBatch or by CommitTrans, which then rolls back.
  void ExecuteInOrder(std::string_view sql, const std::vector<Variant>& params);

  // adSchemaTables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE; the
  // fourth restriction "TABLE" keeps user tables only. adSchemaColumns:
  // TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH for the table
  // named by the third restriction.
  std::shared_ptr<Recordset> OpenSchema(SchemaEnum schema, const std::vector<Variant>& restrictions = {});
  std::vector<std::string> TableNames();
  bool TableExists(std::string_view table);
  // Raises 0x80040E37 when there is no such table.
  std::vector<ColumnInfo> Columns(std::string_view table);
  // The same from the database's catalogue, without opening the table: a
  // lock another program holds on it is not waited for. Empty when there is
  // no such table.
  std::vector<ColumnInfo> CatalogueColumns(std::string_view table);
  // The storage engine of a table that keeps no transactions ("MyISAM"):
  // its rows stay as each statement leaves them, whatever is rolled back.
  // Empty for a table whose engine keeps them (every SQLite table does).
  std::string EngineWithoutTransactions(std::string_view table);
  std::string QuoteIdentifier(std::string_view name) const { return ado::QuoteIdentifier(kind_, name); }
  // Changes whenever any connection of the process opens or runs a statement
  // that may change tables or columns (CREATE, ALTER, DROP, RENAME): what a
  // caller read of a connection's tables stays good while it holds.
  static std::uint64_t SchemaGeneration();
  // The same for the statements alone (not the opens): what a connection
  // read of its own database's tables stays good while it holds.
  static std::uint64_t TableChangeGeneration();

  // One transaction per block: SQLite BEGIN IMMEDIATE, ODBC autocommit off and
  // SQLEndTran. Nested calls join the outer transaction.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return transDepth_ > 0; }
  // Tells the outermost transactions begun on this connection apart: a new
  // number each time one begins (0 before the first).
  // A fact the open transaction makes true, named by the caller: it counts
  // for the process (Commits.h) once the transaction has committed, never
  // when it rolls back; outside a transaction it counts at once.
  void NoteOnCommit(std::string fact);

  // Rolls back an open transaction and closes.
  void Close();

  // For the layer itself.
  Backend& backend();
  void CheckThread() const;

 private:
  Connection();
  std::string connectionString_;
  int commandTimeout_ = 30;
  DatabaseKind kind_ = DatabaseKind::Unknown;
  std::string provider_;
  std::unique_ptr<Backend> backend_;
  int transDepth_ = 0;
  std::vector<std::string> commitFacts_;  // noted in the open transaction
  std::uintptr_t thread_ = 0;
};

class Field {
 public:
  const std::string& Name() const { return info_.name; }
  // The value of the current row, or of the row being edited; Null included.
  // Raises 3021 when there is no current row.
  Variant Value() const;
  // Converts by the column's type (0x80040E21 when it does not fit) and starts
  // an edit of the current row when none is in progress.
  void SetValue(const Variant& value);
  // The same for a text as it came (a qbXML element's text): a text that fits
  // a text column is kept without a Variant of its own, the fast path of the
  // writer's rows.
  void SetText(std::string_view text);
  long DefinedSize() const { return info_.definedSize; }
  DataTypeEnum Type() const { return info_.type; }
  TypeClass Class() const { return info_.cls; }
  const ColumnInfo& Info() const { return info_; }
  // The 0-based position among the recordset's fields (Fields::Item(long)).
  int Index() const { return index_; }

 private:
  friend class Recordset;
  Field(Recordset* rs, int index, ColumnInfo info) : rs_(rs), index_(index), info_(std::move(info)) {}
  Recordset* rs_;
  int index_;
  ColumnInfo info_;
};

class Fields {
 public:
  long Count() const { return long(fields_.size()); }
  // By 0-based position (raises 3265 outside) or by name without regard to case (3265 when absent).
  Field& Item(long index);
  Field& Item(std::string_view name);
  Field& operator[](std::string_view name) { return Item(name); }
  Field* Find(std::string_view name);
  auto begin() { return fields_.begin(); }
  auto end() { return fields_.end(); }
  // Names the fields as they are: another query's fields, or these read
  // again, have another layout, so a position found by name for one layout
  // holds while the layout is the same (never 0).
  std::uint64_t Layout() const { return layout_; }

 private:
  friend class Recordset;
  std::vector<Field> fields_;
  std::uint64_t layout_ = 0;
  std::size_t hint_ = 0;  // callers assign columns in the same order row after row
};

class Recordset : public Object, public std::enable_shared_from_this<Recordset> {
 public:
  static std::shared_ptr<Recordset> Create();
  ~Recordset() override;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  CursorLocationEnum CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(CursorLocationEnum l) { cursorLocation_ = l; }

  // Opens a query (a table name alone opens the whole table). A read-only
  // lock refuses AddNew and edits; an optimistic lock stores each Update at
  // once; a batch-optimistic lock queues them for UpdateBatch.
  void Open(std::string_view source, const std::shared_ptr<Connection>& connection,
            CursorTypeEnum cursor = adOpenForwardOnly, LockTypeEnum lock = adLockReadOnly,
            int options = -1, const std::vector<Variant>& params = {});
  ObjectStateEnum State() const { return open_ ? adStateOpen : adStateClosed; }
  bool Eof() const;
  bool Bof() const;
  long RecordCount() const;
  void MoveFirst();
  void MoveNext();
  void MoveLast();
  ado::Fields& Fields();
  Field& operator[](std::string_view name) { return Fields().Item(name); }

  // A new row; a row being added or edited is stored first (Update).
  void AddNew();
  // Stores the row being added or edited; nothing when none is.
  void Update();
  // Stores a pending edit and every queued row.
  void UpdateBatch();
  void CancelUpdate();
  // Deletes the current row from its table.
  void Delete();
  // Runs the query again.
  // Queued rows are sent first (UpdateBatch); a pending edit is dropped.
  void Close();
  // Runs before queued rows are sent, whoever sends them: UpdateBatch, Close,
  // or the recordset itself when its queue grows long inside a transaction.
  // A caller that defers statements which must precede its rows (deleting a
  // record's old rows before its new ones) runs them here.
  void SetBeforeSend(std::function<void()> beforeSend);
  const std::shared_ptr<Connection>& ActiveConnection() const { return conn_; }
  // The table AddNew writes to: the single table of the query, "" for other queries.
  const std::string& SourceTable() const { return table_; }

  // A recordset over rows the layer made itself (schemas).
  static std::shared_ptr<Recordset> FromRows(std::vector<ColumnInfo> columns,
                                             std::vector<std::vector<Variant>> rows);

 private:
  friend class Field;
  Recordset();
  void Load(const std::vector<Variant>& params);
  void CheckOpen() const;
  void CheckUpdatable() const;
  Variant CurrentValue(int index) const;
  void BeginEdit();
  void SetFieldValue(int index, Variant&& converted);
  void SetFieldText(int index, std::string_view text);
  Variant Pending(std::size_t index) const;
  void StoreNew();
  void StoreEdit();
  // Sends the queued rows and waits until they are stored (a refused row
  // raises its error here).
  void FlushQueue();
  std::string WhereForRow(std::size_t row, std::vector<Variant>& params) const;

  bool open_ = false;
  std::shared_ptr<Connection> conn_;
  std::string source_;
  std::string sql_;
  bool rowidQuery_ = false;
  std::vector<Variant> params_;
  std::string table_;
  CursorTypeEnum cursor_ = adOpenForwardOnly;
  LockTypeEnum lock_ = adLockReadOnly;
  CursorLocationEnum cursorLocation_ = adUseServer;
  ado::Fields fields_;
  std::vector<std::vector<Variant>> rows_;
  std::vector<std::int64_t> rowids_;  // SQLite rows, for updates of fetched rows
  long pos_ = 0;                      // 0..rows: rows_.size() is EOF; -1 is BOF
  bool onAdded_ = false;              // the current row is the one last added
  long added_ = 0;                    // rows added since the query ran
  EditModeEnum editMode_ = adEditNone;
  std::vector<Variant> buffer_;
  // Texts of the row being edited, kept apart so their storage is reused row after row.
  std::vector<std::string> textBuf_;
  std::vector<char> isText_;
  std::vector<char> changed_;
  // The columns changed since the row began, in the order first assigned;
  // with `bufferClean_` (every other value of the buffer Null) a new row
  // resets only those.
  std::vector<int> changedList_;
  bool bufferClean_ = false;
  void ResetBuffers(std::size_t n);
  // The add path: rows go through one inserter (queued for UpdateBatch
  // with a batch lock, sent at once otherwise).
  std::unique_ptr<RowInserter> inserter_;
  std::function<void()> beforeSend_;
};

}  // namespace platform::ado
