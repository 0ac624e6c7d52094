/*
 * Puts one ADO-style connection object in front of a SQLite or ODBC backend. Open reads the
 * connection string, picks the backend by the kind of database and hides the password in errors;
 * calls that reach the database check the calling thread and go through backend(), which raises
 * while the connection is closed. Transactions are counted, so only the outermost begin and commit
 * reach the engine, and facts noted in between are published with that commit through the
 * process's commit gate. Two process-wide counters tell readers when tables they looked at may
 * have changed.
 */
#include <atomic>
#include <functional>
#include <thread>

#include "platform/ado/Backend.h"
#include "platform/ado/Commits.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {
constexpr std::string_view kDiskFull = "The disk holding ";
}  // namespace

std::string DiskFullText(std::string_view holding, std::string_view databaseText) {
  return std::string(kDiskFull) + std::string(holding) + " is full (" + std::string(databaseText) +
         "): free space on it and run again";
}

bool IsDiskFull(std::string_view description) { return description.starts_with(kDiskFull); }

std::string_view LostConnectionAdvice() {
  return "The connection to the database server was lost during the run: the server may have been stopped or "
         "restarted, an administrator may have ended the session, a statement may have been larger than the "
         "server's max_allowed_packet, or the session was idle longer than its wait_timeout. What the table had not "
         "committed was rolled back. Run again once the server answers. Should it happen again while the server runs "
         "throughout, have its administrator raise max_allowed_packet (the largest statement it takes) and "
         "wait_timeout (how long a session may be idle; a wait for QuickBooks counts), as SET GLOBAL "
         "max_allowed_packet = 67108864 and SET GLOBAL wait_timeout = 28800 do, and in its configuration to keep "
         "them.";
}

// The advice comes after the server's own words, so it is looked for anywhere in the text. It must
// be there whole: a caller that shortens or rewords an error's text loses this recognition.
bool IsLostConnection(std::string_view description) {
  return description.find(LostConnectionAdvice()) != std::string_view::npos;
}

namespace {

constexpr const char* kSource = "ADODB.Connection";

std::uintptr_t ThisThread() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }

ColumnInfo TextColumn(const char* name) { return ColumnFromDeclaredType(name, "VARCHAR(255)"); }

// Both counters start at 1 and only go up, so 0 can stand for nothing read yet. Opening a
// connection raises the first alone; a statement that may change tables raises both.
std::atomic<std::uint64_t> g_schemaGeneration{1};
std::atomic<std::uint64_t> g_tableChanges{1};

// The first word of a statement that may change tables or columns.
bool ChangesSchema(std::string_view sql) {
  // Blanks and opening parentheses before the word are passed over: in " (drop table t" i stops at
  // 2 and j at 6, which gives "drop".
  std::size_t i = 0;
  while (i < sql.size() && (IsAsciiSpace(sql[i]) || sql[i] == '(')) ++i;
  std::size_t j = i;
  while (j < sql.size() && IsAsciiAlpha(sql[j])) ++j;
  std::string_view word = sql.substr(i, j - i);
  return IEquals(word, "CREATE") || IEquals(word, "ALTER") || IEquals(word, "DROP") || IEquals(word, "RENAME");
}

// What to write instead, for a file and for a server. A string with no "="
// is most likely a bare path: the example for a file then names it. The
// server example leaves its password blank, as any text there would be
// masked as a password wherever the message goes.
std::string ConnectionStringExample(std::string_view given) {
  const std::string_view trimmed = Trim(given);
  const bool barePath = !trimmed.empty() && trimmed.find('=') == std::string_view::npos;
  return "For a sync database file write Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
         (barePath ? std::string(trimmed) : std::string("/path/to/sync.mdb")) +
         "; for a server DRIVER={MariaDB Unicode};SERVER=host;PORT=3306;DATABASE=name;UID=user;PWD=; with the "
         "password written in after the last equals sign.";
}

}  // namespace

std::uint64_t Connection::SchemaGeneration() { return g_schemaGeneration.load(std::memory_order_acquire); }
std::uint64_t Connection::TableChangeGeneration() { return g_tableChanges.load(std::memory_order_acquire); }

namespace {

}  // namespace

std::shared_ptr<Connection> Connection::Create() { return std::shared_ptr<Connection>(new Connection()); }

Connection::Connection() : thread_(ThisThread()) {}

Connection::~Connection() {
  try {
    // A transaction still open is undone, never committed, so work cut short by an exception is
    // not stored by half.
    if (backend_ && transDepth_ > 0) backend_->Rollback();
  } catch (...) {
    // a destructor never throws; the backend ends the transaction as it closes
  }
  backend_.reset();
}

void Connection::CheckThread() const {
  if (ThisThread() != thread_)
    Raise(err::kWrongThread, kSource, "The connection belongs to another thread and cannot be used from this one.");
}

void Connection::SetConnectionString(std::string text) {
  if (backend_) Raise(err::kObjectOpen, kSource, "Operation is not allowed when the object is open.");
  connectionString_ = std::move(text);
}

void Connection::SetCommandTimeout(int seconds) {
  commandTimeout_ = seconds < 0 ? 0 : seconds;
  if (backend_) backend_->SetTimeout(commandTimeout_);
}

ObjectStateEnum Connection::State() const { return backend_ ? adStateOpen : adStateClosed; }

std::string Connection::Provider() const {
  // provider_ is set by a successful Open and stays after Close; before that the answer comes from
  // the string. With neither, it is the ODBC bridge, ADO's default provider.
  if (!provider_.empty()) return provider_;
  std::string p = ParseTarget(connectionString_).provider;
  return p.empty() ? "MSDASQL.1" : p;
}

Backend& Connection::backend() {
  if (!backend_) Raise(err::kObjectClosed, kSource, "Operation is not allowed when the object is closed.");
  return *backend_;
}

void Connection::Open(std::string_view connectionString, std::string_view user, std::string_view password, int) {
  CheckThread();
  if (backend_) Raise(err::kObjectOpen, kSource, "Operation is not allowed when the object is open.");
  // An empty argument leaves the string set earlier. User and password change only this call's
  // target: they are not written into connectionString_, so a later Open without them takes what
  // the string says.
  if (!connectionString.empty()) connectionString_ = std::string(connectionString);
  ConnectionTarget t = ParseTarget(connectionString_);
  if (!user.empty()) t.user = std::string(user);
  if (!password.empty()) t.password = std::string(password);
  try {
    switch (t.kind) {
      case DatabaseKind::Access:
        backend_ = OpenSqliteBackend(t.filePath, false, commandTimeout_);
        break;
      case DatabaseKind::MySQL:
      case DatabaseKind::SqlServer:
      case DatabaseKind::Oracle:
        backend_ = OpenOdbcBackend(OdbcConnectionString(t, InstalledOdbcDrivers()), t.kind, commandTimeout_,
                                   t.password);
        break;
      case DatabaseKind::Unknown:
        if (connectionString_.empty()) Raise(err::kUnspecified, kSource, "No connection string was given.");
        if (!t.provider.empty())
          Raise(err::kProviderNotFound, kSource,
                "Provider cannot be found. It may not be properly installed. (Provider=" + t.provider + ")");
        Raise(err::kUnspecified, kSource,
              "The connection string names no provider and no driver this system can use: " +
                  MaskPasswords(connectionString_) + ". " + ConnectionStringExample(connectionString_));
    }
  } catch (ComponentError& e) {
    // Whatever a driver says, the password stays out of the text.
    throw ComponentError(e.Number, e.Source, MaskSecret(e.Description, t.password));
  }
  // Reached only when a backend was opened; a failed Open leaves the former kind and provider, and
  // the connection closed.
  kind_ = t.kind;
  provider_ = t.provider;
  transDepth_ = 0;
  // Another database may now be behind this object, so descriptions of tables read earlier have to
  // be read again.
  g_schemaGeneration.fetch_add(1, std::memory_order_acq_rel);
}

long Connection::Execute(std::string_view sql, const std::vector<Variant>& params) {
  CheckThread();
  auto& b = backend();
  // Counted before and after: a reader that looks while the statement runs
  // reads again afterwards.
  bool ddl = ChangesSchema(sql);
  auto changed = [] {
    g_schemaGeneration.fetch_add(1, std::memory_order_acq_rel);
    g_tableChanges.fetch_add(1, std::memory_order_acq_rel);
  };
  if (ddl) changed();
  long n = b.Run(sql, params, nullptr);
  if (ddl) changed();
  return n;
}

void Connection::ExecuteInOrder(std::string_view sql, const std::vector<Variant>& params) {
  // Three cases run at once: a file has no server to work ahead of; without a transaction no
  // commit would follow to raise a refused statement's error; and a schema change has to be
  // counted by Execute. Otherwise the error may come only from a later call or the commit.
  if (kind_ == DatabaseKind::Access || transDepth_ == 0 || ChangesSchema(sql)) {
    Execute(sql, params);
    return;
  }
  CheckThread();
  QueuedRows one;
  one.width = params.size();
  one.count = 1;
  one.values = params;
  one.slices.resize(params.size());
  // Each parameter is a value of its own, with no cell marked as text: for three parameters the
  // slices name values 0, 1 and 2. No cell is left unset, so no leading Null is needed.
  for (std::size_t i = 0; i < params.size(); ++i) one.slices[i].at = i;
  one.isText.assign(params.size(), 0);
  backend().SendBatch(std::string(sql), std::move(one));
}

std::vector<std::string> Connection::TableNames() {
  CheckThread();
  return backend().Tables();
}

bool Connection::TableExists(std::string_view table) {
  for (auto& t : TableNames())
    if (IEquals(t, table)) return true;
  return false;
}

std::vector<ColumnInfo> Connection::Columns(std::string_view table) {
  CheckThread();
  auto cols = backend().Columns(table);
  if (cols.empty()) Raise(err::kNoSuchTable, kSource, "No table named '" + std::string(table) + "' was found.");
  return cols;
}

std::vector<ColumnInfo> Connection::CatalogueColumns(std::string_view table) {
  CheckThread();
  return backend().CatalogueColumns(table);
}

std::string Connection::EngineWithoutTransactions(std::string_view table) {
  CheckThread();
  return backend().EngineWithoutTransactions(table);
}

std::shared_ptr<Recordset> Connection::OpenSchema(SchemaEnum schema, const std::vector<Variant>& restrictions) {
  auto restriction = [&](std::size_t i) {
    // Restrictions go by position, as in ADO: 2 is the table name, 3 the table type. One that is
    // missing or no string becomes empty, which filters nothing.
    return i < restrictions.size() && restrictions[i].IsString() ? restrictions[i].ToString() : std::string();
  };
  if (schema == adSchemaTables) {
    std::vector<ColumnInfo> cols{TextColumn("TABLE_CATALOG"), TextColumn("TABLE_SCHEMA"), TextColumn("TABLE_NAME"),
                                 TextColumn("TABLE_TYPE")};
    std::vector<std::vector<Variant>> rows;
    std::string name = restriction(2), type = restriction(3);
    if (type.empty() || IEquals(type, "TABLE"))
      for (auto& t : TableNames())
        if (name.empty() || IEquals(name, t))
          rows.push_back({Variant::Null(), Variant::Null(), Variant(t), Variant("TABLE")});
    return Recordset::FromRows(std::move(cols), std::move(rows));
  }
  if (schema == adSchemaColumns) {
    std::vector<ColumnInfo> cols{TextColumn("TABLE_NAME"), TextColumn("COLUMN_NAME"),
                                 ColumnFromDeclaredType("ORDINAL_POSITION", "INTEGER"),
                                 ColumnFromDeclaredType("DATA_TYPE", "INTEGER"),
                                 ColumnFromDeclaredType("CHARACTER_MAXIMUM_LENGTH", "INTEGER")};
    std::vector<std::vector<Variant>> rows;
    std::string table = restriction(2);
    for (auto& t : TableNames()) {
      if (!table.empty() && !IEquals(table, t)) continue;
      int pos = 0;
      // Asked of the backend directly, as Columns would raise: a table dropped since the names
      // were listed just adds no rows.
      for (auto& c : backend().Columns(t)) {
        bool text = c.cls == TypeClass::Text || c.cls == TypeClass::LongText;
        rows.push_back({Variant(t), Variant(c.name), Variant(++pos), Variant(int(c.type)),
                        text ? Variant(int(c.definedSize)) : Variant::Null()});
      }
    }
    return Recordset::FromRows(std::move(cols), std::move(rows));
  }
  Raise(err::kStatementFailed, kSource, "This schema is not supported.");
}

void Connection::BeginTrans() {
  CheckThread();
  auto& b = backend();
  if (transDepth_ == 0) {
    b.Begin();
  }
  // Counted after Begin, so a Begin that throws leaves the depth at 0. Inner calls only count: the
  // engine sees one transaction.
  ++transDepth_;
}

void Connection::CommitTrans() {
  CheckThread();
  auto& b = backend();
  if (transDepth_ == 0) Raise(err::kStatementFailed, kSource, "No transaction is active.");
  // From depth 2 this goes to 1 and returns; from 1 it goes to 0 and commits. As the depth is
  // lowered first, a commit that throws leaves no transaction to roll back, and RollbackTrans
  // would then raise.
  if (--transDepth_ > 0) return;
  // The engine's commit and the counting of what it stores pass the
  // process's gate together: whoever stops the commits and then reads what
  // was committed finds exactly what the database holds.
  std::vector<std::string> facts = std::move(commitFacts_);
  commitFacts_.clear();
  // Waits for good once the commits are stopped, so it must come before the engine's commit. Its
  // destructor leaves the gate also when Commit throws; otherwise StopCommits would count this
  // commit as still in progress.
  detail::CommitSection section;
  b.Commit();  // a commit that fails has rolled back: its facts go with it
  section.Committed(facts);
}

void Connection::NoteOnCommit(std::string fact) {
  // Inside a transaction, at whatever depth, the fact waits for the outermost commit. Outside one
  // it counts at once, yet still passes the gate, so none is added after the commits were stopped.
  if (transDepth_ > 0) {
    commitFacts_.push_back(std::move(fact));
    return;
  }
  std::vector<std::string> facts{std::move(fact)};
  detail::CommitSection section;
  section.Committed(facts);
}

void Connection::RollbackTrans() {
  CheckThread();
  auto& b = backend();
  if (transDepth_ == 0) Raise(err::kStatementFailed, kSource, "No transaction is active.");
  // Ends the transaction at whatever depth: after a rollback at depth 3 the two outer CommitTrans
  // calls raise. Depth and facts are cleared first, so they are gone even when the engine's
  // rollback throws.
  transDepth_ = 0;
  commitFacts_.clear();
  b.Rollback();
}

void Connection::Close() {
  CheckThread();
  if (!backend_) Raise(err::kObjectClosed, kSource, "Operation is not allowed when the object is closed.");
  try {
    if (transDepth_ > 0) backend_->Rollback();
  } catch (...) {
    // the backend ends a transaction it cannot roll back as it closes
  }
  transDepth_ = 0;
  commitFacts_.clear();
  backend_.reset();
}

}  // namespace platform::ado
