// The writer's entry: connection choice, the overwrite and append loop, the
// index tables, progress and cancel, the transaction of a call, the error
// reactions and the database log.
#include "Pavimo60/dbwriter/modAccess.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/session/Invariant.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/RowInserter.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/threads/CallProgress.h"

namespace Pavimo60::modAccess {

using namespace detail;
using platform::ComponentError;
using platform::OleDate;
using platform::Variant;
namespace ado = platform::ado;

namespace detail {

WriterState& State() {
  return platform::ThreadContext::Current().Get<WriterState>(platform::EndOrder::Session);
}

// A table load: its connection and transaction, and the history rows that
// wait for it to complete. Made by BeginTableLoad, ended by EndTableLoad.
struct TableLoadState {
  std::shared_ptr<Connection> conn;
  bool txn = false;
  bool own = false;  // the load's connection is the writer's own
  std::vector<std::pair<std::string, OleDate>> pendingHistory;
  // Whether the load has written, and whether its first write overwrote:
  // its later (append) blocks then still empty a table they meet first, as
  // the item types of a load in blocks come in any block.
  bool written = false;
  bool overwrites = false;
  // Its tables were found there under its transaction (ConfirmTablesThere).
  bool confirmed = false;
  // Whether any call of the writer ran in the load (QuickBooks answered
  // records, or nothing changed since a refresh's last).
  bool called = false;
  std::string table;  // lower case
};

bool LoadOverwrites(const WriterState& st) { return st.load && st.load->overwrites; }

namespace {
constexpr const char* kSource = "Pavimo:ModAccess";
std::string Lower(std::string_view s) { return platform::ToLower(s); }
}  // namespace

std::string TableInDatabase(const WriterState& st, std::string_view name) {
  std::string lower = Lower(name);
  // Names from the templates only; anything else is refused before it reaches SQL.
  if (!ado::IsValidIdentifier(lower))
    platform::Raise(ado::err::kStatementFailed, kSource, "Invalid table name: " + lower);
  const auto& d = *st.dialect;
  // Names the kind cannot take at their length are the shortened ones the
  // database was created with; a detail table keeps its "detail".
  if (d.identifierLimit && lower.size() > d.identifierLimit) {
    if (lower.size() > 6 && lower.ends_with("detail"))
      lower = PavimoDB60::ShortenName(d, lower.substr(0, lower.size() - 6), PavimoDB60::kDetailBaseLimit) + "detail";
    else
      lower = PavimoDB60::ShortenName(d, lower, d.identifierLimit);
  }
  return Lower(lower);
}

std::string QuoteTable(const WriterState& st, std::string_view name) {
  // Reserved names (check, transaction) take the kind's own form; a kind
  // that quotes no table names writes every other one bare.
  return PavimoDB60::TableNameInStatements(*st.dialect, TableInDatabase(st, name));
}

std::string FirstRow(const WriterState& st, std::string_view name) {
  return PavimoDB60::FirstRowQuery(*st.dialect, QuoteTable(st, name));
}

long Exec(WriterState& st, const std::string& sql, const std::vector<Variant>& params) {
  if (!st.conn) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  return st.conn->Execute(sql, params);
}

void ExecInOrder(WriterState& st, const std::string& sql, const std::vector<Variant>& params) {
  if (!st.conn) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  st.conn->ExecuteInOrder(sql, params);
}

bool IsSensitiveField(std::string_view name) { return SecretKindOf(name) != SecretKind::None; }

std::string MaskCardNumber(std::string_view text, int keep) {
  std::string t(platform::Trim(text));
  // Keep the last `keep` digits; every other character that is a digit or a
  // letter becomes 'x' (QuickBooks' own mask), so a full number never lands.
  std::string out = t;
  for (std::size_t i = out.size(); i-- > 0;) {
    char c = out[i];
    bool alnum = platform::IsAsciiDigit(c) || platform::IsAsciiAlpha(c);
    if (!alnum) continue;
    if (keep > 0 && platform::IsAsciiDigit(c)) {
      --keep;
      continue;
    }
    out[i] = 'x';
  }
  return out;
}

void LogErrorLine(platform::ErrNum number, std::string_view description, std::string_view routine,
                  std::string_view table, std::string_view element, std::string_view value,
                  std::string_view recordId) {
  auto log = SessionState::Current().DBLog;
  if (!log) return;
  std::string v(value);
  if (IsSensitiveField(element)) v = "(value not logged)";
  std::string text = "ERROR: " + std::string(description) + "(" + std::string(routine) + " " +
                     std::string(element) + " in table " + std::string(table) + " " + v + " " +
                     std::string(recordId) + ")";
  log->LogEntry(number, ado::MaskPasswords(text));
}

// What the log was told once: made by the first telling of a call outside a
// table load, or of a load, and ended with that call or load, so a load in
// blocks tells each thing once, not once a block.
struct ToldOnce {
  std::set<std::string> cut, missing;
};

bool FirstTelling(WriterState& st, Telling kind, std::string key) {
  if (!st.told) st.told = std::make_shared<ToldOnce>();
  return (kind == Telling::Cut ? st.told->cut : st.told->missing).insert(std::move(key)).second;
}

bool LogsDetail() {
  auto& s = SessionState::Current();
  return s.DBLogDetail && s.DBLog;
}

void LogInfoLine(std::string_view text) {
  auto& s = SessionState::Current();
  if (!s.DBLogDetail || !s.DBLog) return;
  s.DBLog->LogEntry(0, "INFO: " + std::string(text));
}

bool ReportProgress(CallState& call, std::int32_t i, std::int32_t n) {
  std::int32_t cur = i + 1, total = n;
  if (call.terms.progressTotal != 0) {
    cur = call.terms.progressBase + i + 1;
    total = call.terms.progressTotal;
  }
  bool cancel = call.terms.cancel && *call.terms.cancel;
  if (call.terms.progress) call.terms.progress(cur, total, cancel);
  if (call.terms.cancel) *call.terms.cancel = cancel;
  return cancel;
}

WriterProgress SessionProgress() {
  return [](std::int32_t cur, std::int32_t total, bool& cancel) {
    if (auto qb = SessionState::Current().SharedConnection) qb->RaiseRecordProcessed2(cur, total, cancel);
  };
}

bool TableExists(WriterState& st, std::string_view table) {
  return st.conn && TablesOf(st, *st.conn).count(Lower(table)) > 0;
}

namespace {
// The words every missing-table error holds, by which it is known again
// wherever it is passed on.
constexpr std::string_view kGoneCause = "(another program dropped or renamed it";
// The same of columns gone while the run went on.
constexpr std::string_view kGoneInRun = " during the run, after the run had read the table's columns";

// The columns the writer finds a table's rows by: a record table's key, a
// detail table's IDKEY (its records' key), the three of the history.
std::vector<std::string> ColumnsNeededBy(const std::string& table) {
  if (table == "history") return {"TableName", "ModifiedDate", "QBWFile"};
  if (std::string key = KeyColumnOf(table); !key.empty()) return {key};
  if (IsIndexTable(table)) return {"ListID"};
  if (!OwnersOfDetail(table).empty()) return {"IDKEY"};
  return {};
}

// The first of those `columns` lacks; empty when it has them all.
std::string LackedColumn(const std::string& table, const std::vector<ado::ColumnInfo>& columns) {
  for (const auto& need : ColumnsNeededBy(table)) {
    bool has = false;
    for (const auto& c : columns) has = has || platform::IEquals(c.name, need);
    if (!has) return need;
  }
  return {};
}
}  // namespace

void RequireTable(WriterState& st, Connection& conn, std::string_view name) {
  const std::string table = Lower(name);
  if (table != "history" && !IsLayoutTable(table) && !IsIndexTable(table)) return;
  const std::string inDatabase = TableInDatabase(st, table);
  if (!TablesOf(st, conn).count(inDatabase))
    platform::Raise(ado::err::kNoSuchTable, kSource, MissingTableText(table));
  const std::vector<ado::ColumnInfo>* read = nullptr;
  try {
    read = &ColumnsOf(st, conn, inDatabase);
  } catch (const ComponentError& e) {
    // Dropped since the tables were read.
    if (e.Number == ado::err::kNoSuchTable) platform::Raise(ado::err::kNoSuchTable, kSource, MissingTableText(table));
    throw;
  }
  if (std::string lacked = LackedColumn(table, *read); !lacked.empty())
    platform::Raise(ado::err::kNoSuchTable, kSource, MissingColumnText(table, lacked));
}

// The tables a call writes looked for again, under its transaction: the
// tables as read before may hold one another program has dropped since (a
// run waits for QuickBooks between its tables), and a refresh that finds
// nothing changed sends no statement that would meet its absence. The
// transaction keeps them as found until it commits; a table load looks once.
void ConfirmTablesThere(WriterState& st, const std::string& table) {
  if (st.load) {
    if (st.load->confirmed) return;
    st.load->confirmed = true;
  }
  std::vector<std::string> tables;
  if (IsLayoutTable(table) || IsIndexTable(table)) tables.push_back(table);
  for (const auto& d : DetailsEveryEditionGives(table)) tables.push_back(d);
  if (st.mode != voDatabaseModeResync) tables.push_back("history");
  if (st.conn && st.conn->Kind() == ado::DatabaseKind::MySQL) {
    // The server's list of names, read without opening a table: a SELECT
    // from a table another program holds (LOCK TABLES) would wait for it,
    // and fail a table that has nothing to write there (a refresh that found
    // nothing changed) on a lock that is no concern of its.
    std::string marks;
    std::vector<Variant> names;
    for (const auto& t : tables) {
      marks += marks.empty() ? "?" : ",?";
      names.emplace_back(TableInDatabase(st, t));
    }
    std::set<std::string> there;
    auto rs = Recordset::Create();
    rs->Open("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN (" +
                 marks + ")",
             st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, names);
    for (; !rs->Eof(); rs->MoveNext()) there.insert(Lower(rs->Fields().Item(0L).Value().ToString()));
    rs->Close();
    for (const auto& t : tables)
      if (!there.count(Lower(TableInDatabase(st, t)))) platform::Raise(ado::err::kNoSuchTable, kSource, MissingTableText(t));
    return;
  }
  for (const auto& t : tables) {
    try {
      Exec(st, "SELECT 1 FROM " + QuoteTable(st, t) + " WHERE 1 = 0");
    } catch (const ComponentError& e) {
      if (e.Number == ado::err::kNoSuchTable) platform::Raise(ado::err::kNoSuchTable, kSource, MissingTableText(t));
      throw;
    }
  }
}

void NameGoneTable(WriterState& st, const std::string& table, ComponentError& e) {
  if (e.Number != ado::err::kNoSuchTable || SaysTableMissing(e.Description) || !st.conn) return;
  std::set<std::string> now;
  std::vector<std::string> gone;  // as the tables were read, and not there now
  try {
    // Read again: the tables as read before still hold the one gone.
    for (const auto& t : st.conn->TableNames()) now.insert(Lower(t));
    for (const auto& t : TablesOf(st, *st.conn))
      if (!now.count(t) && (t == "history" || IsLayoutTable(t) || IsIndexTable(t))) gone.push_back(t);
  } catch (const ComponentError&) {
    return;  // the database says no more now: the statement's own words stand
  }
  if (gone.empty()) return;
  // The call's own table, else the history, else the first gone (the
  // statement may have been of a table the call's records leave).
  std::string named = gone.front();
  for (const std::string& first : {std::string("history"), TableInDatabase(st, table)})
    if (std::find(gone.begin(), gone.end(), first) != gone.end()) named = first;
  e.Description = MissingTableText(named);
}

namespace {
// A statement that named a column no longer there: another program dropped
// it (or renamed it) after the run read the table's columns, in the pause
// between two requests to QuickBooks. Said so, naming every such column,
// in place of the driver's words.
void NameGoneColumns(WriterState& st, ComponentError& e) {
  if (e.Number != ado::err::kNoValueGiven || SaysTableMissing(e.Description)) return;
  const auto gone = ColumnsGoneFromSets(st);
  if (!gone.empty()) e.Description = GoneColumnsText(gone);
}

// A record refused for a NOT NULL column it has no value for is told by the
// column, with what allows it, the database's words after; true when so.
bool NameNotNullColumn(WriterState& st, Connection& conn, const std::string& table, ComponentError& e) {
  if (e.Number != ado::err::kIntegrityViolation) return false;
  std::string words = NotNullRefusal(st, conn, table, e.Description);
  if (words.empty()) return false;
  e.Description = words + " (" + e.Description + ")";
  return true;
}
}  // namespace

void UpdateHistory(WriterState& st, std::string table, OleDate modified) {
  // The mode read here is the call's own: between calls it is only the last
  // call's (a table load's end stores its waiting rows with StoreHistory).
  // No caller reaches it outside a call: only a call's own steps write
  // history this way, so no death test can break it short of a code change.
  PV_INVARIANT(st.call != nullptr);
  if (st.mode == voDatabaseModeResync) return;
  table = Lower(table);
  if (HoldHistoryForPass(st, table, modified)) {
    if (st.load) std::erase_if(st.load->pendingHistory, [&](const auto& p) { return p.first == table; });
    return;
  }
  if (st.load) {
    for (auto& p : st.load->pendingHistory)
      if (p.first == table) {
        p.second = modified;
        return;
      }
    st.load->pendingHistory.emplace_back(table, modified);
    return;
  }
  StoreHistory(st, table, modified);
}

void StoreHistory(WriterState& st, const std::string& table, OleDate modified) {
  if (!st.conn) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  // A failure from here on is the history row's, not the last record's (a
  // table load's end writes its rows between calls).
  if (CallState* call = st.call) {
    call->curType = "history row";
    call->curElement = {};
    call->curValue = {};
  }
  WriteHistoryRow(st, *st.conn, table, modified);
}

// Every table's history row keeps the company file's path, by which a refresh
// finds the row again: a path its column cannot hold would fail each table
// after its rows were sent (or, cut, never be found again), so a call stops
// before it writes anything. A database made before the column was widened
// tells its width here; nothing of it is altered.
void CheckCompanyPathFits(WriterState& st, Connection& conn) {
  const std::string& path = SessionState::Current().CompanyPath;
  if (path.empty()) return;
  // The columns are read once per connection; the check itself is a walk of three.
  const std::vector<ado::ColumnInfo>* columns = nullptr;
  try {
    columns = &ColumnsOf(st, conn, "history");
  } catch (const ComponentError&) {
    return;  // no history table: said where the row would be written
  }
  for (const auto& c : *columns) {
    if (!platform::IEquals(c.name, "QBWFile") || c.cls != ado::TypeClass::Text || c.definedSize <= 0) continue;
    const std::size_t length = platform::Utf8Length(path);
    if (length > std::size_t(c.definedSize))
      platform::Raise(ado::err::kStatementFailed, kSource,
                      "The company file's path has " + platform::IntToText(std::int64_t(length)) +
                          " characters; the column QBWFile of the table history holds " +
                          platform::IntToText(c.definedSize) +
                          ". Nothing was loaded. Create the database again (/CREATEDATABASE) to make the column "
                          "wide enough, or open the company file from a shorter path.");
  }
}

void WriteHistoryRow(WriterState& st, Connection& conn, const std::string& table, OleDate modified) {
  // A table whose time of last update cannot be kept is not brought up to
  // date: the refresh would never know it was.
  RequireTable(st, conn, "history");
  if (conn.InTransaction() && conn.Kind() != ado::DatabaseKind::Access) {
    // Inside a transaction on a server the row is replaced whole and goes
    // with the rows sent before it, without a round trip of its own.
    ado::RowInserter row(conn.shared_from_this(), "history", ColumnsOf(st, conn, "history"));
    const int name = row.Find("TableName"), date = row.Find("ModifiedDate"), file = row.Find("QBWFile");
    if (name >= 0 && date >= 0 && file >= 0) {
      if (!RunKnowsNoHistoryRow(conn, table))
        conn.ExecuteInOrder("DELETE FROM " + QuoteTable(st, "history") + " WHERE TableName = ?", {Variant(table)});
      RunWritesHistoryRow(conn, table);
      row.AddNew();
      row.SetValue(name, Variant(table));
      row.SetValue(date, Variant(modified));
      row.SetValue(file, Variant(SessionState::Current().CompanyPath));
      row.Post();
      return;
    }
  }
  // Outside a transaction (the rows that waited for the refresh's pass) the
  // row is written in one of its own, so that it counts as stored with its
  // commit. Counted before a statement that commits by itself, it was told
  // stored by an interrupt's report read while the statement waited for
  // another program's lock, and the server may still run that statement
  // after the process has ended.
  const bool own = !conn.InTransaction();
  if (own) conn.BeginTrans();
  try {
    RunWritesHistoryRow(conn, table);
    auto rs = Recordset::Create();
    rs->SetCursorLocation(ado::adUseClient);
    rs->Open("SELECT TableName, ModifiedDate, QBWFile FROM " + QuoteTable(st, "history") + " WHERE TableName = ?",
             conn.shared_from_this(), ado::adOpenDynamic, ado::adLockOptimistic, -1, {Variant(table)});
    if (rs->Eof()) rs->AddNew();
    (*rs)["TableName"].SetValue(Variant(table));
    (*rs)["ModifiedDate"].SetValue(Variant(modified));
    (*rs)["QBWFile"].SetValue(Variant(SessionState::Current().CompanyPath));
    rs->Update();
    rs->Close();
    if (own) conn.CommitTrans();
  } catch (...) {
    if (own && conn.State() == ado::adStateOpen && conn.InTransaction()) {
      try {
        conn.RollbackTrans();
      } catch (const ComponentError&) {
        // nothing of it was committed: the caller hears of the failure that stopped it
      }
    }
    throw;
  }
}

// The record elements an answer to the table's query may hold: its own
// type's, or, for an index table, its member types'; none known (every
// element taken) for a table the catalogue has no query of.
std::vector<std::string> AnswerKindsOf(std::string_view table) {
  std::vector<std::string> out;
  const RecordType* r = FindRecordType(table);
  if (!r || !*r->request) return out;
  if (r->Has(kIndexTable)) {
    for (const RecordType* member : ChildrenOf(*r))
      if (*member->request) out.push_back(std::string(member->RequestTable()) + "Ret");
  } else {
    out.push_back(std::string(r->RequestTable()) + "Ret");
  }
  return out;
}

std::vector<pugi::xml_node> RecordsOf(WriterState& st, pugi::xml_node response, std::string_view table) {
  const auto kinds = AnswerKindsOf(table);
  std::vector<pugi::xml_node> out;
  for (auto c = response.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = c.name();
    if (kinds.empty() || std::find(kinds.begin(), kinds.end(), name) != kinds.end()) {
      out.push_back(c);
      continue;
    }
    // A record of another type is no row of this table, whatever IDs it holds.
    if (FirstTelling(st, Telling::Missing, "record:" + std::string(table) + ":" + std::string(name)))
      LogErrorLine(0, "A record of another type in the answer was passed over", "GenMakeDBRecs", table, name, "",
                   "");
  }
  return out;
}

}  // namespace detail

namespace {

constexpr const char* kInvalidConnection =
    "Not a valid connection.If you are trying to populate SQL Server database, then please set the \r\n"
    "ADOConnection property of the Connection object to your SQL database connection and then try again.";



std::string TypeOf(pugi::xml_node record) {
  std::string n = record.name();
  return n.size() > 3 ? n.substr(0, n.size() - 3) : n;
}


// A status other than success (0) or "no match" (1) means QuickBooks did not
// answer the whole query: what came is no picture of the table, so nothing
// is touched and the load fails. That holds for a 500 too, which QuickBooks
// marks a warning: taken for an empty answer it would empty the table.
void CheckStatus(pugi::xml_node response, const std::string& table) {
  auto code = response.attribute("statusCode");
  if (!code) return;
  std::string c = code.value();
  if (c.empty()) return;
  if (auto n = platform::ParseInt(platform::Trim(c)); n && StatusSucceeded(*n)) return;
  std::string text = "QuickBooks returned status " + c + " (" + response.attribute("statusMessage").value() +
                     ") for table " + table + "; the table was left as it was.";
  if (auto log = SessionState::Current().DBLog) log->LogEntry(kErrQuickBooksStatus, "ERROR: " + text);
  platform::Raise(kErrQuickBooksStatus, kSource, text);
}

// Rolls back the transaction a failure left open on the connection.
void RollbackAfterFailure(Connection* conn) {
  if (!conn || conn->State() != ado::adStateOpen || !conn->InTransaction()) return;
  try {
    conn->RollbackTrans();
  } catch (const ComponentError&) {
    // Nothing of it was committed: the caller hears of the failure that stopped it.
  }
}

std::uintmax_t FileIdentity(const std::string& file) {
  struct stat sb {};
  if (::stat(file.c_str(), &sb) != 0) return 0;
  return (std::uintmax_t(sb.st_dev) << 40) ^ std::uintmax_t(sb.st_ino);
}

// Picks and opens the connection for a database path ("ADOCON" or a file).
// False when there is none to use (the invalid-connection case: logged,
// nothing written). While a table load runs, its connection serves.
bool OpenConnection(WriterState& st, std::string& path, const std::string& table) {
  auto& s = SessionState::Current();
  if (st.load && st.load->conn) {
    st.UseConnection(st.load->conn, st.load->own);
    return true;
  }
  if (path == "ADOCON") {
    st.ReleaseConnection();
    auto given = std::dynamic_pointer_cast<ado::Connection>(s.adoConnection);
    if (given && !given->ConnectionString().empty()) {
      if (given->State() != ado::adStateOpen) given->Open();
      st.UseConnection(given, false);
    } else if (!s.adoConnStr.empty()) {
      auto c = ado::Connection::Create();
      c->Open(s.adoConnStr);
      if (c->State() != ado::adStateOpen)
        platform::Raise(err::kQuickBooksRefused, src::kPavimo, msg::kUnableToOpenDatabase);
      st.UseConnection(c, true);
    } else {
      // A library shows no message box: the log carries it and nothing is written.
      if (s.DBLog) s.DBLog->LogEntry(err::kQuickBooksRefused, std::string("ERROR: ") + kInvalidConnection);
      return false;
    }
    return true;
  }
  std::error_code ec;
  std::string file = platform::ReplaceAll(path, "\\", "/");
  if (!std::filesystem::is_regular_file(file, ec)) {
    st.DropConnection();
    platform::Raise(err::kValidateFailed, table, msg::kDatabaseFileNotFound);
  }
  std::uintmax_t id = FileIdentity(file);
  // The same file as before: its connection is kept, unless the file was
  // replaced meanwhile (a new database copied over it).
  if (st.fileConn && st.openFile == file && st.openFileId == id && st.fileConn->State() == ado::adStateOpen) {
    if (st.conn != st.fileConn) {
      st.ReleaseConnection();
      st.UseConnection(st.fileConn, true);
    }
    return true;
  }
  st.DropConnection();
  auto c = ado::Connection::Create();
  c->Open(ConnectionStringForFile(path), "", "");
  st.UseConnection(c, true);
  st.fileConn = c;
  st.openFile = file;
  st.openFileId = id;
  return true;
}

void MainStep(WriterState& st, pugi::xml_node record, RowInserter& main, const std::string& lower) {
  // A record met again in one call (two funds of one invoice) stores what
  // was written before it: noted before its own row is begun, so the flush
  // never takes the new row with it.
  for (auto f = record.first_child(); f; f = f.next_sibling()) {
    std::string_view name = f.type() == pugi::node_element ? f.name() : "";
    if (name == "TxnID" || name == "ListID") {
      std::string_view key = platform::Trim(f.text().get());
      NoteKey(st, lower, key);
      const std::string_view tables[] = {lower};
      const pugi::xml_node line = record.child("TxnLineID");
      const std::pair<std::string_view, std::string_view> identity[] = {
          {name, key}, {"TxnLineID", platform::Trim(line.text().get())}};
      ReplaceSeenRecord(st, tables, std::span(identity, line ? 2 : 1));
      break;
    }
  }
  main.AddNew();
  Call(st).curRecordId.clear();
  Call(st).curName.clear();
  PlanTable& plans = RecordPlans(st, lower, Path::Main);
  for (auto f = record.first_child(); f; f = f.next_sibling()) {
    if (f.type() != pugi::node_element) continue;
    std::string_view name = f.name();
    if (name == "TxnID" || name == "ListID" || name == "TxnLineID") {
      if (Call(st).curRecordId.empty() || name != "TxnLineID") {
        Call(st).curRecordId.assign(platform::Trim(f.text().get()));
        // A record keyed by its line alone is noted here, as before.
        if (name == "TxnLineID") NoteKey(st, lower, Call(st).curRecordId);
        DeleteDetailRows(st, lower, Call(st).curRecordId);
      }
    }
    if (name == "FullName" || name == "RefNumber" || name == "Name") Call(st).curName = f.text().get();
    WriteElement(st, f, main, lower, Path::Main, plans);
  }
  FillEmptyLongText(st, main);
  if (WatchesNames(st)) NoteWrittenName(st, lower, record, Call(st).curRecordId);
}

struct IndexCursor {
  std::unique_ptr<RowInserter> type;
  std::string typeTable;
  std::string previousElement;
};

void IndexStep(WriterState& st, pugi::xml_node record, RowInserter& index, const std::string& lower,
               IndexCursor& cur, OleDate lastUpdate) {
  if (!Call(st).historyWritten) {
    UpdateHistory(st, lower, lastUpdate);
    Call(st).historyWritten = true;
  }
  bool withType = IndexWritesTypeRows(lower);
  if (record.name() != cur.previousElement) {
    if (withType && cur.type) {
      cur.type->Post();
      cur.type.reset();
      UpdateHistory(st, cur.typeTable, lastUpdate);
    }
    cur.previousElement = record.name();
    cur.typeTable = Lower(TypeOf(record));
    Call(st).curType = cur.typeTable;
    if (withType) {
      RequireTable(st, *st.conn, cur.typeTable);
      // Each type table is emptied once per call, however the types alternate.
      GenDeleteTable(st, cur.typeTable);
      if (TableExists(st, cur.typeTable)) {
        cur.type = NewInserter(st, cur.typeTable);
      } else if (FirstTelling(st, Telling::Missing, "table:" + cur.typeTable)) {
        LogErrorLine(ado::err::kNoSuchTable, "No table named '" + cur.typeTable + "' was found.",
                     "GenMakeDBRecs", cur.typeTable, "", "", "");
      }
    }
  }
  {
    // Noted before the record's rows are begun, as in MainStep: the flush of
    // a record met again must not take its new rows half-written.
    std::string id = record.child("ListID").text().get();
    if (!id.empty()) NoteKey(st, cur.typeTable, id);
    const std::string_view tables[] = {lower, cur.typeTable};
    const std::pair<std::string_view, std::string_view> identity[] = {{"ListID", platform::Trim(id)}};
    ReplaceSeenRecord(st, std::span(tables, withType ? 2 : 1), identity, cur.type.get());
  }
  if (cur.type) cur.type->AddNew();
  index.AddNew();
  std::string listId, fullName;
  Call(st).curRecordId.clear();
  for (auto f = record.first_child(); f; f = f.next_sibling()) {
    if (f.type() != pugi::node_element) continue;
    std::string_view name = f.name();
    std::string text = f.text().get();
    if (name == "ListID") {
      listId = text;
      Call(st).curRecordId = text;
      // The entity index writes no type rows, so the type's detail rows (an
      // employee's payroll rows) stay as the type's own load left them.
      if (withType) DeleteDetailRows(st, cur.typeTable, text);
    } else if (name == "FullName" || (name == "Name" && fullName.empty())) {
      fullName = text;
      Call(st).curName = text;
    }
    if (!withType) continue;
    if (name == "Notes" && lower == "terms") SetColumn(st, index, "Notes", text, true, lower);
    if (cur.type) {
      Call(st).ownerTable = cur.typeTable;
      WriteElement(st, f, *cur.type, cur.typeTable, Path::Index);
    }
  }
  if (cur.type) FillEmptyLongText(st, *cur.type);
  if (!platform::Trim(listId).empty()) SetColumnValue(st, index, "ListID", Variant(listId), lower);
  if (!platform::Trim(fullName).empty()) SetColumn(st, index, "FullName", fullName, false, lower);
  if (!cur.typeTable.empty()) SetColumnValue(st, index, "TableName", Variant(cur.typeTable), lower);
  FillEmptyLongText(st, index);
  if (WatchesNames(st) && !listId.empty()) {
    if (withType) NoteWrittenName(st, cur.typeTable, record, listId);
    NoteWrittenName(st, lower, record, listId);
  }
}

void OverwriteAppend(WriterState& st, pugi::xml_node response, const std::string& callerTable,
                     const std::string& lower, OleDate lastUpdate) {
  // A load begun by an overwrite empties each table once for the whole
  // load: a type table whose first record came after the first block kept
  // its old rows, and every reload of the items doubled it.
  const bool firstOfLoad = !st.load || !st.load->written;
  if (firstOfLoad) ForgetEmptied(st);
  if (st.load && !st.load->written) {
    st.load->overwrites = st.mode == voDatabaseModeOverwrite;
    st.load->written = true;
  }
  Call(st).ownerTable = callerTable;
  auto records = RecordsOf(st, response, lower);
  std::int32_t n = std::int32_t(records.size());
  Call(st).recordsAhead = std::max({std::int64_t(n), std::int64_t(Call(st).terms.progressTotal), Call(st).terms.recordsExpected});
  GenDeleteTable(st, lower);
  RowInserter* main = &TableSet(st, lower);
  bool index = IsIndexTable(lower);
  if (index && firstOfLoad && st.mode == voDatabaseModeOverwrite) EmptyMembersOfOtherFiles(st, lower);
  if (MembersChangeType(lower)) {
    // A record met here under another type than a table holds it by (an
    // item, a term, a name) leaves that table before its rows are written.
    std::vector<std::pair<std::string, std::string>> typed;
    for (auto r : records) typed.emplace_back(index ? Lower(TypeOf(r)) : lower, r.child("ListID").text().get());
    LeaveOtherTypeTables(st, typed, index, true);
  }
  bool cancel = false;
  if (Call(st).terms.cancel) *Call(st).terms.cancel = false;
  LogInfoLine("Processing " + platform::IntToText(n) + " records. Table=" + callerTable);
  IndexCursor cur;
  for (std::int32_t i = 0; i < n; ++i) {
    platform::DoEvents();
    if (LogsDetail()) LogInfoLine("Processing record " + platform::IntToText(i + 1));
    if (i % 10 == 0) {
      cancel = ReportProgress(Call(st), i, n);
      platform::DoEvents();
    }
    // A creator on another thread hears the progress a block at a time; its
    // cancel is read here for every record all the same.
    if (!cancel && platform::CallCancelled()) {
      cancel = true;
      if (Call(st).terms.cancel) *Call(st).terms.cancel = true;
    }
    if (cancel) {
      // The rows of the records before stay (the call's transaction is
      // committed); no history row, and the session's connection is cleared.
      main->Post();
      if (cur.type) cur.type->Post();
      FlushDetailSets(st);
      st.lastCancelled = true;
      return;
    }
    auto record = records[std::size_t(i)];
    if (lower == "dataextdef") {
      main->AddNew();
      WriteCustomFieldDefinition(st, record, *main);
    } else if (index) {
      IndexStep(st, record, *main, lower, cur, lastUpdate);
    } else {
      MainStep(st, record, *main, lower);
    }
  }
  main->Post();
  if (cur.type) {
    cur.type->Post();
    cur.type.reset();
  }
  FlushDetailSets(st);
  if (lower == "items" || lower == "terms") {
    if (!Call(st).historyWritten) UpdateHistory(st, lower, lastUpdate);
    if (!cur.typeTable.empty()) UpdateHistory(st, cur.typeTable, lastUpdate);
  } else {
    UpdateHistory(st, lower, lastUpdate);
  }
  // An entity load writes index rows only; the name tables got no rows, so
  // their history is left alone. Stamping it would make a later refresh of a
  // customer table that was never (or only partly) loaded fetch just the
  // recent changes and miss every older record.
}

void UpdateDispatch(WriterState& st, pugi::xml_node response, const std::string& lower, OleDate lastUpdate) {
  if (IsIndexTable(lower)) {
    UpdateIndexTable(st, response, lower, lastUpdate);
    return;
  }
  if (!RefreshDatabase(st, response, lower, lastUpdate)) st.lastTableEmpty = true;
}

// A call's scope: its state is the thread's call while it runs, and what
// the call began ends with it.
struct CallScope {
  WriterState& st;
  CallState state;
  CallScope(WriterState& s, CallState::Terms terms) : st(s) {
    state.terms = std::move(terms);
    st.call = &state;
    if (st.load) st.load->called = true;
  }
  ~CallScope() {
    st.call = nullptr;
    EndCallForPass(st);
    EndCallForRenames(st);
    st.EndCall();
  }
};

}  // namespace

std::string ConnectionStringForFile(std::string_view path) {
  std::string p(path);
  if (p.size() >= 4 && platform::ToUpper(p.substr(p.size() - 4)) == ".MDB")
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p;
  return "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + p;
}

std::string QuoteTableName(std::string_view name) { return QuoteTable(State(), name); }
std::string FirstRowQuery(std::string_view name) { return FirstRow(State(), name); }

bool LastTableWasEmpty() { return State().lastTableEmpty; }
bool LastCallCancelled() { return State().lastCancelled; }

std::string MissingTableText(std::string_view table) {
  return "The database has no table " + std::string(table) + " " + std::string(kGoneCause) +
         ", or the database's creation did not finish); nothing was written";
}

std::string MissingColumnText(std::string_view table, std::string_view column) {
  return "Table " + std::string(table) + " of the database has no column " + std::string(column) +
         ", by which its rows are found " + std::string(kGoneCause) + "); nothing was written";
}

std::string GoneColumnsText(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables) {
  std::size_t count = 0;
  const std::string named = ColumnsOfTables(tables, count);
  const bool one = count == 1;
  return named + (one ? " is gone: another program dropped or renamed it" : " are gone: another program dropped or "
                                                                           "renamed them") +
         std::string(kGoneInRun) + ", so nothing of the table was written. Run again: the next run tells " +
         (one ? "the column" : "the columns") + " missing and writes the rest of the table; or create the database "
         "again to have " + (one ? "the column" : "them") + " back";
}

bool SaysTableMissing(std::string_view description) {
  return description.find(kGoneCause) != std::string_view::npos ||
         description.find(kGoneInRun) != std::string_view::npos;
}

std::string HistoryLacks(ado::Connection& conn) {
  std::vector<ado::ColumnInfo> columns;
  try {
    // Asked of the table itself: what was read of the tables before may be
    // older than another program's change.
    conn.Execute("SELECT 1 FROM " + conn.QuoteIdentifier("history") + " WHERE 1 = 0");
    columns = conn.Columns("history");
  } catch (const ComponentError& e) {
    if (e.Number != ado::err::kNoSuchTable) throw;
    return MissingTableText("history");
  }
  const std::string lacked = LackedColumn("history", columns);
  return lacked.empty() ? std::string() : MissingColumnText("history", lacked);
}

namespace {

// The history rows a load of the table writes (an index table writes those
// of its type tables too).
std::vector<std::string> HistoryRowsOf(const std::string& table) {
  std::vector<std::string> out{table};
  for (const auto& t : IndexedTablesOf(table)) out.push_back(t);
  return out;
}

void RollbackLoad(const TableLoadState& load) { RollbackAfterFailure(load.conn.get()); }

// What the calls of a load kept for the whole of it goes with the load.
void ClearLoad(WriterState& st) {
  st.load.reset();
  ForgetSets(st);
  ForgetRecordsWritten(st);
  EndLoadForPass(st, false);
  st.told.reset();
  EndLoadForRenames(st);
  ForgetEmptied(st);
}

}  // namespace

void BeginTableLoad(std::shared_ptr<ado::Connection> connection, const std::string& tableName) {
  auto& st = State();
  // A load begins and ends between calls: a call's inserters and its
  // transaction stand on what the load holds.
  PV_INVARIANT(st.call == nullptr);
  if (st.load) platform::Raise(kErrWriterBusy, kSource, "A table load is already running on this thread.");
  if (!connection) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  if (connection->State() != ado::adStateOpen) connection->Open();
  ClearLoad(st);
  st.load = std::make_shared<TableLoadState>();
  st.load->conn = connection;
  st.load->table = Lower(tableName);
  st.load->own = connection == st.fileConn || (connection == st.conn && st.ownConnection);
  st.UseConnection(connection, st.load->own);
  try {
    if (SessionState::Current().DBUseTxns) {
      connection->BeginTrans();
      st.load->txn = true;
    } else {
      // Without a transaction the old rows go before the new ones are all
      // there: the history must not outlive them, or a refresh would take
      // the part for the whole.
      std::string sql = "DELETE FROM " + QuoteTable(st, "history") + " WHERE TableName = ?";
      for (const auto& t : HistoryRowsOf(Lower(tableName))) connection->Execute(sql, {Variant(t)});
    }
  } catch (...) {
    ClearLoad(st);  // a load that did not begin is none; the caller hears why
    throw;
  }
}

void EndTableLoad(bool completed) {
  auto& st = State();
  PV_INVARIANT(st.call == nullptr);
  if (!st.load) return;
  // The history rows below are written, not kept (nor held for a pass: the
  // calls whose records asked have ended).
  const std::shared_ptr<TableLoadState> load = std::move(st.load);
  const auto& conn = load->conn;
  bool txn = load->txn;
  bool alive = conn && conn->State() == ado::adStateOpen;
  // A write that failed inside the load has rolled it back already.
  if (!completed || !alive || (txn && !conn->InTransaction())) {
    // What the load emptied holds its rows again.
    if (conn) RunRolledBack(*conn);
    if (alive) RollbackLoad(*load);
    ClearLoad(st);
    return;
  }
  try {
    st.UseConnection(conn, load->own);
    // A load no call wrote into: QuickBooks has none of the table's records.
    if (!load->called) {
      CallScope call(st, {});
      EmptyUnwrittenOfOtherFile(st, load->table);
    }
    // The rows the last blocks posted are stored first, or their refusal
    // raised here: the load's transaction may be nested in the caller's.
    FlushDetailSets(st);
    // Stored whatever mode the load's last call ran in: the rows waiting
    // were decided by the calls that wrote their tables (a last call that
    // read records again, in resynchronise mode, writes no history of its own).
    for (auto& [table, date] : load->pendingHistory) StoreHistory(st, table, date);
    // A row the server refused in the load's last blocks fails the commit,
    // which keeps nothing of the load.
    RunLoadsTable(*conn, load->table);
    NoteHeldInLoad(st, *conn);
    if (txn) conn->CommitTrans();
    RunCommitted(*conn);
    // The rows the load held for the pass wait for it now.
    EndLoadForPass(st, true);
  } catch (ComponentError& e) {
    NameGoneColumns(st, e);
    NameNotNullColumn(st, *conn, load->table, e);
    // The record being written is long past: the server's text names the row.
    LogErrorLine(e.Number, e.Description, "GenMakeDBRecs", st.lastTable, "", "", "");
    RunRolledBack(*conn);
    RollbackLoad(*load);
    ClearLoad(st);
    st.DropConnection();
    throw;
  } catch (...) {
    // Whatever else stops the commit, the load is undone before the caller hears of it.
    RunRolledBack(*conn);
    RollbackLoad(*load);
    ClearLoad(st);
    st.DropConnection();
    throw;
  }
  bool own = load->own;
  ClearLoad(st);
  if (!own && !PassRunning(st)) st.ReleaseConnection();
}

std::shared_ptr<ado::Connection> ConnectionFor(std::string databasePath) {
  auto& st = State();
  if (!OpenConnection(st, databasePath, "history"))
    platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  st.lastPath = databasePath;
  return st.conn;
}

namespace {

// A call that failed, whatever stopped it: its transaction rolled back and
// every connection the writer opened closed before the caller hears of it,
// so nothing of the call stays and the next call begins on a fresh one.
void UndoFailedCall(WriterState& st, const std::string& callerTable, platform::ErrNum number,
                    std::string_view description) {
  // The call's deletes are rolled back: no table counts as emptied now.
  ForgetClearings(st);
  if (st.conn) RunRolledBack(*st.conn);
  RollbackAfterFailure(st.conn.get());
  st.DropConnection();
  const CallState& call = Call(st);
  LogErrorLine(number, description, "GenMakeDBRecs: " + call.curName, callerTable, call.curElement, call.curValue,
               call.curRecordId);
}

// One response written under the caller's terms: the connection in st.conn,
// the mode, progress and cancel in st.
void WriteCall(WriterState& st, pugi::xml_node responseNode, const std::string& callerTable,
               OleDate& lastUpdate) {
  auto& s = SessionState::Current();
  Call(st).historyWritten = false;
  st.lastTableEmpty = false;
  st.lastCancelled = false;
  if (Call(st).terms.cancel) *Call(st).terms.cancel = false;
  platform::DoEvents();
  if (lastUpdate.IsNone()) lastUpdate = platform::Clock::NowDate();
  const std::string lower = Lower(callerTable);
  CheckStatus(responseNode, callerTable);
  st.lastCallConnection = st.conn;
  st.lastTable = callerTable;
  // Recordsets kept from a load's earlier calls serve only on their connection.
  if (!SetsOpenOn(st, st.conn.get())) ForgetSets(st);
  Call(st).customFieldColumns = s.SessionQBXMLVersionNumber >= platform::Currency::FromRaw(20000);
  BeginCallForPass(st, lower);
  if (!st.load) ForgetRecordsWritten(st);
  BeginCallForRenames(st);
  if (Call(st).customFieldColumns) LoadCustomFieldNames(st);

  // The table and the history the call writes, there and with the columns
  // their rows are found by, before anything is written.
  RequireTable(st, *st.conn, lower);
  if (st.mode != voDatabaseModeResync) {
    RequireTable(st, *st.conn, "history");
    CheckCompanyPathFits(st, *st.conn);
  }

  // Inside a table load the call's transaction is nested in the load's: a
  // failure rolls back the whole load.
  bool txn = s.DBUseTxns;
  // A rollback can only undo what a table with transactions was given; a
  // column of another type would keep a value changed. Either is told before
  // anything is written.
  if (txn) CheckTablesKeepTransactions(st, *st.conn, lower);
  CheckTablesKeepValues(st, *st.conn, lower);
  bool update = st.mode == voDatabaseModeUpdate || st.mode == voDatabaseModeResync;
  try {
    if (txn) st.conn->BeginTrans();
    ConfirmTablesThere(st, lower);
    if (update)
      UpdateDispatch(st, responseNode, lower, lastUpdate);
    else
      OverwriteAppend(st, responseNode, callerTable, lower, lastUpdate);
    FlushDetailSets(st);
    CarryRenames(st);
    if (txn) st.conn->CommitTrans();
    RunCommitted(*st.conn);
  } catch (ComponentError& e) {
    NameGoneTable(st, lower, e);
    NameGoneColumns(st, e);
    // Read before the call is undone, while its connection is open.
    const bool notNull = st.conn && NameNotNullColumn(st, *st.conn, lower, e);
    UndoFailedCall(st, callerTable, e.Number, e.Description);
    // Said of the table, not of the element being written.
    if (SaysTableMissing(e.Description)) throw;
    const CallState& call = Call(st);
    std::string context = call.curElement.empty() ? call.curType : call.curType + " " + std::string(call.curElement);
    bool lost = e.Number == ado::err::kUnspecified &&
                platform::IFind(e.Description, "lost connection to mysql server during query") !=
                    std::string::npos;
    if (lost) {
      s.adoConnection.reset();
      throw ComponentError(e.Number, e.Source,
                           e.Description + "\r\n(Please reconnect to your database server and try again.)");
    }
    // A full disk is no fault of the element being written, nor a column's
    // type or a NOT NULL column, which their words name.
    if (ado::IsDiskFull(e.Description) || e.Number == kErrColumnType || notNull) throw;
    throw ComponentError(e.Number, e.Source, e.Description + ": " + context + " in table " + callerTable);
  } catch (const std::exception& e) {
    // Not the connection's error (a receiver's, a hook's, memory running
    // out): undone all the same, and it reaches the caller as it came.
    UndoFailedCall(st, callerTable, ado::err::kUnspecified, e.what());
    throw;
  } catch (...) {
    UndoFailedCall(st, callerTable, ado::err::kUnspecified, "an exception of no known kind");
    throw;
  }
  if (!st.load) ForgetSets(st);
}

void RequireNotRunning(const WriterState& st) {
  if (st.call)
    platform::Raise(kErrWriterBusy, kSource, "The database writer is already writing on this thread.");
}

}  // namespace

void Write(pugi::xml_node responseNode, const std::string& tableName, OleDate& lastUpdate,
           const WriterCall& call) {
  auto& st = State();
  RequireNotRunning(st);
  CallScope scope(st, {call.progress, call.cancel, call.progressBase, call.progressTotal, call.recordsExpected});
  if (!call.connection) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  if (call.connection->State() != ado::adStateOpen) call.connection->Open();
  bool own = st.load && call.connection == st.load->conn
                 ? st.load->own
                 : call.connection == st.fileConn || (call.connection == st.conn && st.ownConnection);
  st.UseConnection(call.connection, own);
  st.lastHandedConnection = call.connection;
  st.lastPath.clear();
  st.mode = call.mode;
  WriteCall(st, responseNode, tableName, lastUpdate);
  // The caller's connection stays the caller's.
  if (!own && !PassRunning(st)) st.ReleaseConnection();
}

void GenMakeDBRecs(pugi::xml_node responseNode, std::string& databasePath, std::string& tableName,
                   OleDate& lastUpdate) {
  auto& st = State();
  RequireNotRunning(st);
  auto& s = SessionState::Current();
  // The by-name entry: its terms are the thread's session's.
  CallScope scope(st, {SessionProgress(), &s.WriterCancel, s.WriterProgressBase, s.WriterProgressTotal, 0});
  st.mode = s.DatabaseMode;
  s.WriterCancel = false;
  std::string callerTable = tableName;
  tableName = Lower(tableName);
  // A refused answer is refused before any connection is made.
  CheckStatus(responseNode, callerTable);
  if (!OpenConnection(st, databasePath, callerTable)) return;
  st.lastPath = databasePath;
  WriteCall(st, responseNode, callerTable, lastUpdate);
  if (st.lastCancelled) {
    // Outside a table load the rows written before the cancel stay; the
    // session's connection is cleared, as a client expects after a cancel.
    if (!st.load) {
      st.DropConnection();
      s.adoConnection.reset();
    }
    return;
  }
  // A borrowed connection goes back to its owner; the writer's own file
  // connection stays for the next call on the same file.
  if (!PassRunning(st) && !st.ownConnection) st.ReleaseConnection();
}

}  // namespace Pavimo60::modAccess
