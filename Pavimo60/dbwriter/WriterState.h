#pragma once
// The database writer's module data of one thread, the state of the call
// running, and the helpers its parts share. Internal to the writer
// (Pavimo60/dbwriter): callers use modAccess.h.
#include <cstdint>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/Invariant.h"
#include "platform/ado/Ado.h"
#include "platform/ado/RowInserter.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/ThreadContext.h"

namespace Pavimo60 {
class xmlBldr;
}

namespace Pavimo60::modAccess::detail {

using platform::OleDate;
using platform::ado::Connection;
using platform::ado::Recordset;
using platform::ado::RowInserter;

enum class Path { Main, Index, Update };

// A set of 64-bit hashes in one array (open addressing, at most half full):
// a few bytes a member, so it can hold every record key of a large load.
class HashSet64 {
 public:
  // True when the hash was not in the set.
  bool Insert(std::uint64_t h) {
    if (h == 0) h = 1;  // 0 marks a free slot
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == h) return false;
      if (slots_[i] == 0) {
        slots_[i] = h;
        ++used_;
        return true;
      }
    }
  }
  bool Empty() const { return used_ == 0; }
  bool Contains(std::uint64_t h) const {
    if (h == 0) h = 1;
    if (slots_.empty()) return false;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(h) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == h) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void Clear() {
    std::vector<std::uint64_t>().swap(slots_);
    used_ = 0;
  }

 private:
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    used_ = 0;
    for (auto h : old)
      if (h) Insert(h);
  }
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

// How each element of each table is written, worked out once (RowWriter.cpp).
struct ElementPlans;
// The names, detail tables and columns read of each connection's tables (TableLayout.cpp).
struct TablesRead;
// The custom-field names by owner kind (CustomFields.cpp).
struct CustomFieldNames;
// The names list rows held before a call replaced them, and the records it
// renamed (Renames.cpp).
struct Renames;
// The records a dynamic refresh fetches and the history rows waiting for it
// (DynamicRefresh.cpp).
struct RefreshPass;
// A table written in several calls, in one transaction (modAccess.cpp).
struct TableLoadState;
// The tables an overwrite emptied and what their detail tables kept (UpdateMode.cpp).
struct Clearings;
// The keys each member table of a changing group held (ChangedTypes.cpp).
struct MemberKeys;
// The row inserters of a call or load, and the records they wrote (RowSets.cpp).
struct RowSets;
// What the database log was told once (modAccess.cpp).
struct ToldOnce;
struct WriterState;
// Lets go of the inserters (their queued rows unsent) and of the records
// they wrote (RowSets.cpp).
void ForgetSets(WriterState& st);
// What the detail tables kept is no longer known (the clearings may be
// rolled back); the tables emptied stay so (UpdateMode.cpp).
void ForgetClearings(WriterState& st);

// One call of the writer (Write, GenMakeDBRecs): made as the call begins and
// ended as it returns, with all it holds.
struct CallState {
  // The caller's terms: where progress goes, the cancel flag, the block
  // counters and the records the whole load writes (0: unknown).
  struct Terms {
    WriterProgress progress;
    bool* cancel = nullptr;
    std::int32_t progressBase = 0, progressTotal = 0;
    std::int64_t recordsExpected = 0;
  } terms;
  // The table whose custom-field rows are being written.
  std::string ownerTable;
  // The index table's history row was written.
  bool historyWritten = false;
  // Whether records' custom fields go to the numbered CustomField columns
  // (qbXML 2.0 on).
  bool customFieldColumns = false;
  // What the current record is, for log lines and error texts.
  std::string curRecordId, curName, curType;
  // The element being written and its text: views into the call's answer
  // (alive until the call ends), or of curValueOwned for a text the writer
  // made itself (a masked secret, an aggregate's joined text).
  std::string_view curValue, curElement;
  std::string curValueOwned;
  // Record keys written (by table, hashed); a key seen twice sends the
  // queued rows first.
  HashSet64 keysWritten;
  // Detail rows to delete by IDKEY, run just before the queued detail rows
  // are sent (one statement per table and batch of keys).
  std::map<std::string, std::vector<std::string>> pendingDeletes;
  // Tables whose keyless records replaced the table (update mode).
  std::set<std::string> replacedWhole;
  // The records the call writes, or its whole table load.
  std::int64_t recordsAhead = 0;
};

// The writer's module data of one thread: made when the thread first
// writes, ended with its session (a slot of the thread's context that ends
// before the logs, so a connection the writer holds is released first).
// What the Parts keep between calls stands here; every other concern is an
// object of the file that does its work, held here only by pointer, and
// made and ended by the scope it lives for, as each says.
struct WriterState {
  // --- the connection ---
  // The connection every statement of a call uses, and its kind's rules
  // (table quoting, the first-row query, reserved column names): the ones
  // the database was created with.
  std::shared_ptr<Connection> conn;
  bool ownConnection = false;  // opened by the writer (for a file path or a connection string)
  // The writer's connection to a file, kept for every later call on the same
  // file (a populate's tables, a refresh's) while other connections are lent
  // to calls in between; reopened when the file was replaced. The file it is
  // open on, and the file's identity.
  std::shared_ptr<Connection> fileConn;
  std::string openFile;
  std::uintmax_t openFileId = 0;
  const PavimoDB60::SchemaDialect* dialect = &PavimoDB60::DialectFor(PavimoDB60::Access2000);
  bool isMySQL = false;
  void UseConnection(std::shared_ptr<Connection> c, bool own) {
    conn = std::move(c);
    ownConnection = own;
    auto kind = conn ? conn->Kind() : platform::ado::DatabaseKind::Access;
    dialect = &PavimoDB60::DialectFor(PavimoDB60::TypeForKind(kind));
    isMySQL = dialect->kind == PavimoDB60::MySQL;
  }

  // --- what the last call leaves for the next, and for its caller ---
  // The write mode of the call running, or of the last call.
  std::int32_t mode = 1;
  std::string lastPath;
  // The caller's connection, as handed to the last call that named no
  // path: a refresh whose writes named none fetches into it.
  std::shared_ptr<Connection> lastHandedConnection;
  // The connection the last call of any kind wrote on (handed, or opened by
  // the writer for a path), for the dynamic refresh's fetches.
  std::shared_ptr<Connection> lastCallConnection;
  std::string lastTable;
  bool lastTableEmpty = false;
  bool lastCancelled = false;

  // --- the call running, and the table load it may be part of ---
  // The call (modAccess.cpp): none between calls. The writer is not
  // re-entered from its own handlers.
  CallState* call = nullptr;
  // The table load (modAccess.cpp): made by BeginTableLoad, ended by
  // EndTableLoad; none between loads.
  std::shared_ptr<TableLoadState> load;
  // What the following keep lives for a call outside a table load, and for
  // the whole of a load: the row inserters and the records they wrote
  // (RowSets.cpp), the clearings of its overwrites (UpdateMode.cpp) with the
  // member tables' keys (ChangedTypes.cpp), the renames (Renames.cpp), and
  // what the log was told once (modAccess.cpp).
  std::shared_ptr<RowSets> rows;
  std::shared_ptr<Clearings> clearings;
  std::shared_ptr<MemberKeys> memberKeys;
  std::shared_ptr<Renames> renames;
  std::shared_ptr<ToldOnce> told;
  // Counts the times the inserters were let go, over the thread's life: a
  // plan that keeps the inserter of its table keeps this count beside it.
  std::uint64_t detailSetsEpoch = 1;

  // --- what lives as long as the thread's session ---
  // The dynamic refresh's pass (DynamicRefresh.cpp): none until the thread
  // first begins one.
  std::shared_ptr<RefreshPass> pass;
  // The custom-field names the numbered columns follow (CustomFields.cpp).
  std::shared_ptr<CustomFieldNames> customFields;
  // What was read of the tables of each connection (TableLayout.cpp).
  std::shared_ptr<TablesRead> tablesRead;
  // The plans of the tables met (RowWriter.cpp), as they follow from the
  // table, the path and the database kind alone.
  std::shared_ptr<ElementPlans> plans;

  // A call ended: what it kept for a table load stays for the load's next
  // call; outside a load its recordsets go (the connection stays as the
  // caller decides).
  void EndCall() {
    if (load) return;
    told.reset();
    ForgetSets(*this);
    ForgetClearings(*this);
  }
  static void CloseQuietly(const std::shared_ptr<Connection>& c) {
    if (!c) return;
    try {
      if (c->State() == platform::ado::adStateOpen) c->Close();
    } catch (...) {
      // Letting go of a connection is all that is left to do with it, here
      // and at the thread's end, where nothing may escape a destructor.
    }
  }
  // Lets go of the connection in use: one the writer opened for a connection
  // string is closed; the file connection stays for the next call on its file.
  void ReleaseConnection() {
    if (conn && ownConnection && conn != fileConn) {
      ForgetSets(*this);
      CloseQuietly(conn);
    }
    conn.reset();
    ownConnection = false;
  }
  // Closes everything the writer opened (after a failure, a cancel, a file
  // that went away).
  void DropConnection() {
    ForgetSets(*this);
    ReleaseConnection();
    CloseQuietly(fileConn);
    fileConn.reset();
    openFile.clear();
    openFileId = 0;
  }
  ~WriterState() { DropConnection(); }
};

// The thread's module data, reached only by the writer's public entries
// (modAccess.h), once each: every step below them takes what it needs of it
// as a parameter.
WriterState& State();

inline bool InLoad(const WriterState& st) { return st.load != nullptr; }
// The call running; the writer's record-level work happens inside one.
// Every public entry that reaches record-level work opens its call first,
// and the steps that also run between calls (a load's end, the refresh
// pass) test st.call themselves: no caller can break this, only a code
// change can.
inline CallState& Call(WriterState& st) {
  PV_INVARIANT(st.call != nullptr);
  return *st.call;
}
// Whether the table load running began with an overwrite: its later (append)
// blocks then still empty a table they meet first.
bool LoadOverwrites(const WriterState& st);

// --- shared helpers (modAccess.cpp) ---------------------------------------
std::string QuoteTable(const WriterState& st, std::string_view name);
std::string FirstRow(const WriterState& st, std::string_view name);
// Runs a statement on the writer's connection (values bound).
long Exec(WriterState& st, const std::string& sql, const std::vector<platform::Variant>& params = {});
// Exec for a statement whose count nobody reads: inside a transaction on a
// server it goes with the rows sent before it, in order, without a round
// trip of its own; a refusal fails the transaction's commit at the latest.
void ExecInOrder(WriterState& st, const std::string& sql, const std::vector<platform::Variant>& params = {});
void LogErrorLine(platform::ErrNum number, std::string_view description, std::string_view routine,
                  std::string_view table, std::string_view element, std::string_view value,
                  std::string_view recordId);
void LogInfoLine(std::string_view text);
// What is told the log once, by its kind and key: a column whose texts were
// cut; a table, column or element found missing, a record of another type.
enum class Telling { Cut, Missing };
// True the first time the call (or its table load) tells it: the caller then
// writes its line.
bool FirstTelling(WriterState& st, Telling kind, std::string key);
// A text of `length` characters cut to a column that holds `holds`: the log
// and the program's user are told once a call (or table load) for each
// column, with how to widen it.
void TellCutText(WriterState& st, std::string_view table, std::string_view column, std::size_t holds,
                 std::size_t length);
// Whether info lines are written (so a caller builds one only then).
bool LogsDetail();
// Reports record i of n to the call's progress receiver; true when it
// cancelled (the call's cancel flag holds the answer too).
bool ReportProgress(CallState& call, std::int32_t i, std::int32_t n);
// The by-name callers' progress receiver: the session's RecordProcessed2.
WriterProgress SessionProgress();
// The table's name as the database has it (validated, and shortened where
// the kind limits names), unquoted.
std::string TableInDatabase(const WriterState& st, std::string_view name);
// A row inserter on a table for the rest of the call (of the table load);
// raises when the table does not exist.
RowInserter& TableSet(WriterState& st, const std::string& table);
// A new inserter on a table, on the writer's connection, its rows sent as
// the kind sends them best.
std::unique_ptr<RowInserter> NewInserter(WriterState& st, const std::string& table);
// The same for a detail table; nullptr when the table does not exist (logged once).
RowInserter* DetailSet(WriterState& st, const std::string& table);
// Sends the rows queued on every detail inserter.
void FlushDetailSets(WriterState& st);
// Whether the inserters kept are open on the connection.
bool SetsOpenOn(const WriterState& st, const Connection* conn);
// The columns the inserters name that their tables no longer have, read
// again from the database, by table; empty when none is gone.
std::vector<std::pair<std::string, std::vector<std::string>>> ColumnsGoneFromSets(WriterState& st);
// The records written so far are forgotten: a call outside a load begins.
void ForgetRecordsWritten(WriterState& st);
// Deletes the old detail rows of the records begun since the last send.
void RunPendingDeletes(WriterState& st);
bool IsSensitiveField(std::string_view name);
// A card number with all but its last `keep` digits replaced (0: all of them).
std::string MaskCardNumber(std::string_view text, int keep = 4);
void NoteKey(WriterState& st, std::string_view table, std::string_view key);
// A key as a server compares it (letter case and trailing blanks ignored),
// hashed; none for a key with a character outside ASCII.
std::optional<std::uint64_t> FoldedKeyHash(std::string_view key);
// A record an overwrite or append meets a second time in one load (twice in
// one answer, or in two blocks) replaces what was written of it: the rows
// queued so far are sent (those of `alsoQueued` too), and its earlier row
// goes from the tables given (its own, and for an index record the index
// table); its detail rows are replaced as the record is written again. A
// record is known by its key columns and their values.
void ReplaceSeenRecord(WriterState& st, std::span<const std::string_view> tables,
                       std::span<const std::pair<std::string_view, std::string_view>> key,
                       RowInserter* alsoQueued = nullptr);
// A hash of a table's record key (and of further parts of it).
std::uint64_t KeyHash(std::string_view table, std::string_view key);
std::uint64_t KeyHash(std::uint64_t seed, std::string_view text);
// The history row of a table written by the call: none in resynchronise
// mode; inside a table load (or a pass its records asked) it waits.
void UpdateHistory(WriterState& st, std::string table, OleDate modified);
// Writes the table's history row on the writer's connection now.
void StoreHistory(WriterState& st, const std::string& table, OleDate modified);
// Writes (or replaces) the history row of a table on a connection.
void WriteHistoryRow(WriterState& st, Connection& conn, const std::string& table, OleDate modified);
// --- the writer's own questions to QuickBooks (AskForTable.cpp) -----------
// The elements an answer is to carry (IncludeRetElement), on the sessions that
// know the element (qbXML 4.0 on, not the online edition); elsewhere the
// answer carries whole records, of which a reader takes the same fields.
void IncludeOnly(xmlBldr& b, std::span<const std::string> elements);
// Sends the request `b` holds and gives the answer's response element (its
// document in `doc`). An answer that did not read, or a status other than
// success that `taken` does not take, is logged and raised as `failure`
// followed by why: the caller's table is left as it was.
pugi::xml_node AskForTable(xmlBldr& b, std::shared_ptr<pugi::xml_document>& doc, const std::string& table,
                             const std::string& failure, const char* routine,
                             bool (*taken)(pugi::xml_node response) = nullptr);

// True when the table exists on the writer's connection.
bool TableExists(WriterState& st, std::string_view table);
// A table of the layout (or the history) that the connection lacks, or that
// lacks a column its rows are found by, fails the call before it writes:
// raised as 0x80040E37 in the words of MissingTableText. Other names are
// left to the caller.
void RequireTable(WriterState& st, Connection& conn, std::string_view table);
// A statement that failed naming no table, as a table another program
// dropped since the tables were read: its error takes the words of one the
// database no longer holds (the call's own first).
void NameGoneTable(WriterState& st, const std::string& table, platform::ComponentError& e);
// The records of an answer that belong to the table: those of the type its
// query answers (an index table's member types); a record of another type
// is logged once per kind and passed over.
std::vector<pugi::xml_node> RecordsOf(WriterState& st, pugi::xml_node response, std::string_view table);

// --- element rules (RowWriter.cpp) ----------------------------------------
// Writes one field of a record into the row (Main, Index or Update path).
void WriteElement(WriterState& st, pugi::xml_node e, RowInserter& row, const std::string& tableName, Path path);
// How the fields of a table's records are written by a path, worked out as
// they are met (RowWriter.cpp): found once for all the fields of a record.
struct PlanTable;
PlanTable& RecordPlans(WriterState& st, const std::string& table, Path path);
void WriteElement(WriterState& st, pugi::xml_node e, RowInserter& row, const std::string& tableName, Path path,
                  PlanTable& plans);
// MySQL: empty long-text columns get the empty text.
void FillEmptyLongText(const WriterState& st, RowInserter& row);
void WriteCustomFieldDefinition(WriterState& st, pugi::xml_node record, RowInserter& row);
void LoadCustomFieldNames(WriterState& st);
// A custom-field aggregate's value in its numbered CustomField column, by the
// owner kind of the call's table or, for a line, of the items (CustomFields.cpp).
void WriteRecordCustomField(WriterState& st, pugi::xml_node dataExt, RowInserter& row, std::string_view table);
void WriteLineCustomField(WriterState& st, pugi::xml_node dataExt, RowInserter& row, std::string_view table);
// Assigns a value to a column of the row: missing columns and rejected
// values are logged and passed over. Texts are cut to the column's size and
// copied (the row keeps views only of the answer's own texts).
void SetColumn(WriterState& st, RowInserter& row, std::string_view column, std::string_view text, bool clean,
               std::string_view table);
void SetColumnValue(WriterState& st, RowInserter& row, std::string_view column, const platform::Variant& value,
                    std::string_view table);
std::string CleanText(std::string text);
std::string ShortenOracleName(const WriterState& st, std::string_view name, std::size_t maxLength);
// The detail table an aggregate of a record goes to, without "detail".
std::string DetailBaseFor(std::string_view responseName, std::string_view aggregateName,
                          std::string_view tableName);
bool IsDetailAggregate(std::string_view name, Path path);
bool IsDateElement(std::string_view name);

// --- update mode (UpdateMode.cpp) -------------------------------------------
// Queues the deletes of a record's old detail rows, left out where its
// table's clearing left none of its rows.
void DeleteDetailRows(WriterState& st, std::string_view tableName, const std::string& recordId);
void GenDeleteTable(WriterState& st, const std::string& tableName);
// Whether an overwrite of the call or its load emptied the table.
bool Emptied(const WriterState& st, const std::string& table);
// No table counts as emptied: a load's first overwrite empties each again.
void ForgetEmptied(WriterState& st);
// A table the call's records meet (a member of their group holding one of
// their IDs) whose history row names another company file than the
// session's: the ID is that file's record, not one of this file's given
// another type, and the table is emptied with its detail rows, its index
// rows and its history row (the run is told once the transaction commits).
// True when it was; false for a table of this file or none known.
bool EmptiedAsOfOtherFile(WriterState& st, const std::string& table);
// A table load that completed without writing: QuickBooks holds none of the
// table's records. Its rows stay (the refresh's sweep removes what was
// deleted), unless its history row names another company file: those are
// that file's records, which a load from this one, or a refresh that loads
// the table whole for that reason, would otherwise leave standing for good.
// The table is then emptied with its detail rows and its history row.
void EmptyUnwrittenOfOtherFile(WriterState& st, const std::string& table);
// A load of an index table that writes its members' rows (the items, the
// terms), before its records: a member table whose history row names another
// company file holds that file's records, which the index's load would
// neither replace (this file may have none of that type) nor keep apart (its
// history row would be written as this file's). It is emptied as above.
void EmptyMembersOfOtherFiles(WriterState& st, const std::string& indexTable);
// Returns false when the table was empty (nothing written).
bool RefreshDatabase(WriterState& st, pugi::xml_node response, std::string tableName, OleDate lastUpdate);
void UpdateIndexTable(WriterState& st, pugi::xml_node response, const std::string& indexTable, OleDate lastUpdate);
// The index tables (items, terms, entity) list their members' records by type.
bool IsIndexTable(std::string_view table);
// The type tables an index table lists; none for another table.
std::vector<std::string> IndexedTablesOf(std::string_view indexTable);
// Whether a load of the index table writes its members' rows beside its own
// (items, terms), or its own alone (the entity index).
bool IndexWritesTypeRows(std::string_view indexTable);

// --- records that changed type (ChangedTypes.cpp) ----------------------------
// Whether the table is the index or a member of a group whose members'
// records can change type.
bool MembersChangeType(std::string_view table);
// The records (type table, ListID) a call is about to write, of a group whose
// members' records can change type (items, terms, names): those still in
// another member's table leave it, with their rows in the detail tables their
// own type has not, and the index names their own table unless the call
// writes their index rows itself (`indexWritten`; an index that writes no
// member's rows moves none). `skipEmptied`: an overwrite or append, whose
// tables emptied in the load hold none of them.
void LeaveOtherTypeTables(WriterState& st, const std::vector<std::pair<std::string, std::string>>& records,
                          bool indexWritten, bool skipEmptied);
// A refresh of a member table of such a group (update mode, the table's own
// refresh): the records QuickBooks has answered under another member's type
// since the table's last update leave it, with their rows in the detail
// tables their new type has not, the index names their new type's table, and
// a name changed in the same save is carried to the rows naming the record. Raises when QuickBooks' answer did
// not come whole: the table's refresh fails and leaves it as it was.
void LeaveTableOfChangedTypes(WriterState& st, const std::string& table);

// --- renames (Renames.cpp) ---------------------------------------------------
// The names the given records of a list table hold now (update mode), or all
// its rows' (before an overwrite empties it); nothing for a table without names.
void RememberNames(WriterState& st, const std::string& table, const std::vector<std::string>& listIds);
// Whether the table held any row, when it has names to read.
std::optional<bool> RememberAllNames(WriterState& st, const std::string& table);
// A record just written into a table: when its name differs from the one
// remembered for it, it is renamed (or moved under another parent).
void NoteWrittenName(WriterState& st, const std::string& table, pugi::xml_node record, const std::string& listId);
// Brings every row naming a renamed record up to date (the call's rows all
// sent): sub-records' full names and levels, the index tables, and every
// reference that holds its ListID.
void CarryRenames(WriterState& st);
// Whether names were remembered, so a record written is to be told by them.
bool WatchesNames(const WriterState& st);
// Records of `table` about to move to another member table of their group
// (ListID, the table it moves to): their names are remembered under the new one.
void RememberNamesMoving(WriterState& st, const std::string& table,
                         const std::vector<std::pair<std::string, std::string>>& moving);
// A call begins, a call ends, a table load ends: the names remembered and the
// cut ones live for a call outside a table load and for the whole of a load;
// the records renamed, for the call that carries them.
void BeginCallForRenames(WriterState& st);
void EndCallForRenames(WriterState& st);
void EndLoadForRenames(WriterState& st);

// --- sweep (DeletedItems.cpp) -------------------------------------------------
void DoDeleteQuery(WriterState& st, const std::string& tableName, std::string& keyName);
// The time a refresh of the table asks QuickBooks from about what befell its
// records beside their changes (deletions, changes of type): its last update
// less half an hour, so that a QuickBooks clock a little behind ours loses
// nothing; none when the table was never written; the zero date (from the
// start) when the last update is later than the clock.
std::optional<OleDate> AskedSince(WriterState& st, const std::string& table);

// --- values QuickBooks keeps (KeptValues.cpp) ---------------------------------
// After a refresh of a table whose records carry values QuickBooks changes
// without modifying the record (the catalogue's keptByQuickBooks: a
// customer's, a vendor's and an account's balances, an inventory item's
// quantities and average cost), every record's ID and those values
// are asked for and the rows whose values differ are updated. Raises when
// the answer did not come whole: the table's refresh fails and leaves the
// table and its history as they were.
void LevelKeptValues(WriterState& st, const std::string& tableName);

// --- dynamic refresh (DynamicRefresh.cpp) -----------------------------------
// Whether a pass is fetching what the writes referred to: its writes keep
// the connection at the end of a call, sweep nothing and ask nothing of
// what befell records beside their changes.
bool PassRunning(const WriterState& st);
// The call starting on `table` (lower case): whether it remembers what its
// records refer to (update mode in a begun pass that is not running).
void BeginCallForPass(WriterState& st, std::string_view table);
// The call ended: what is written after it (a table load's history rows at
// its end) is neither remembered nor held for it.
void EndCallForPass(WriterState& st);
// The history row of a table whose records asked the pass for others waits
// for the pass (and, inside a table load, for the load first): true when it
// was held so, and is not to be written now.
bool HoldHistoryForPass(WriterState& st, const std::string& table, OleDate modified);
// A table load's end: the rows it held for the pass wait for the pass now
// (completed), or go with the load (not).
void EndLoadForPass(WriterState& st, bool completed);
// Before a table load's commit: the history rows its calls held for the
// pass are told to the run as held, with that commit.
void NoteHeldInLoad(const WriterState& st, platform::ado::Connection& conn);
void RememberReference(WriterState& st, std::string_view owner, pugi::xml_node ref);
void RememberAppliedToTxn(WriterState& st, pugi::xml_node applied);
void RememberLinkedOrder(WriterState& st, const std::string& txnId, std::string_view txnType);
// One query of the type's request for the given IDs (its ID element), its
// answer written into the type's table where the last call wrote; with
// `lines`, the lines and the links where the session may ask for them. The
// refusal it met, empty when it was written.
std::string FetchAndWrite(WriterState& st, const RecordType& type, const std::string& idTag,
                          const std::vector<std::string>& ids, bool lines);

}  // namespace Pavimo60::modAccess::detail
