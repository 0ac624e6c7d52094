// Table clearing before an overwrite with what it tells of the records' old
// detail rows, update mode (each returned record replaces its row), and the
// index tables in update mode.
#include <algorithm>
#include <map>
#include <optional>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

// The clearings of the overwrites of a call, or of a whole table load begun
// by an overwrite: the tables emptied whole (each at most once), and of
// those the detail tables cleared, each with the keys (folded and hashed,
// see FoldedKeyHash) of the rows it kept: none when it was emptied whole;
// when it was cleared of this table's rows only (a table other tables'
// records share), those of the others' rows, read when they were few. With
// the record keys (hashed) whose old detail rows were asked to go since, a
// key new since the clearing and not among the kept ones has no rows there
// to delete. (A hash shared by two keys only sends a delete that finds
// nothing.) Made when the thread first clears a table; what it holds is
// forgotten when a call outside a load or a load ends, and (but for the
// tables emptied) when a call fails.
struct Clearings {
  std::set<std::string> emptied;
  std::map<std::string, HashSet64, std::less<>> keptKeys;
  HashSet64 keysSinceEmptied;
};

namespace {

Clearings& ClearingsOf(WriterState& st) {
  if (!st.clearings) st.clearings = std::make_shared<Clearings>();
  return *st.clearings;
}

std::string Lower(std::string_view s) { return platform::ToLower(s); }

// What befalls records without a change of their own (the values QuickBooks
// keeps, a change of type) is asked for by the table's own refresh, not
// again for the records a refresh fetches by ID (resynchronise mode) nor in
// a pass.
bool OwnRefresh(const WriterState& st) { return st.mode == voDatabaseModeUpdate && !PassRunning(st); }

bool SweepAllowed(const WriterState& st) {
  return TellsDeletions(SessionState::Current().SessionQBXMLVersionNumber) && !PassRunning(st);
}


pugi::xml_node FirstElement(pugi::xml_node record) {
  for (auto c = record.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

bool ProgressCancelled(CallState& call, std::int32_t i, std::int32_t n) {
  bool cancel = ReportProgress(call, i, n);
  platform::DoEvents();
  return cancel;
}

// The table must be one of the sync layout's: a name that is not is refused
// before anything is written, and one the database lacks fails as missing.
void RequireKnownTable(WriterState& st, const std::string& table) {
  RequireTable(st, *st.conn, table);
  if (!TableExists(st, table))
    platform::Raise(err::kInvalidEnumString, src::kPavimo,
                    std::string(msg::kInvalidEnumString) + " (" + table + ")");
}

// One record in update mode: its old detail rows go, then every element is
// written into the new row.
void UpdateEntryDB(WriterState& st, pugi::xml_node record, RowInserter& row, const std::string& table,
                   const std::string& key) {
  Call(st).curRecordId = key;
  Call(st).curName.clear();
  if (!key.empty()) DeleteDetailRows(st, table, key);
  for (auto e = record.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view n = e.name();
    if (n == "FullName" || n == "Name" || n == "RefNumber") Call(st).curName = e.text().get();
    WriteElement(st, e, row, table, Path::Update);
  }
  FillEmptyLongText(st, row);
}

// The index table that lists a type table's records, "" when none does.
std::string IndexTableOf(std::string_view type) {
  const RecordType* r = FindRecordType(type);
  const RecordType* group = r ? ParentOf(*r) : nullptr;
  return group && group->Has(kIndexTable) ? Lower(group->tableName) : "";
}

// The type tables an index table lists.
std::vector<std::string> MembersOf(std::string_view indexTable) {
  std::vector<std::string> out;
  if (const RecordType* group = FindRecordType(indexTable))
    for (const RecordType* member : ChildrenOf(*group)) out.push_back(Lower(member->tableName));
  return out;
}

}  // namespace

std::string IndexTableFor(std::string_view type) { return IndexTableOf(type); }

bool IsIndexTable(std::string_view table) {
  const RecordType* r = FindRecordType(table);
  return r && r->Has(kIndexTable) && Lower(r->tableName) == Lower(table);
}

// The children of any other table are its detail tables, which hold no
// records of their own: a type table's sub-records stand in its group's
// member tables, not in its detail tables.
std::vector<std::string> IndexedTablesOf(std::string_view indexTable) {
  return IsIndexTable(indexTable) ? MembersOf(indexTable) : std::vector<std::string>{};
}

bool IndexWritesTypeRows(std::string_view indexTable) {
  const RecordType* r = FindRecordType(indexTable);
  return !(r && r->Has(kIndexRowsOnly));
}

bool Emptied(const WriterState& st, const std::string& table) {
  return st.clearings && st.clearings->emptied.count(table) > 0;
}

void ForgetEmptied(WriterState& st) {
  if (st.clearings) st.clearings->emptied.clear();
  ForgetClearings(st);
}

void ForgetClearings(WriterState& st) {
  if (st.clearings) {
    st.clearings->keysSinceEmptied.Clear();
    st.clearings->keptKeys.clear();
  }
  st.memberKeys.reset();
}

namespace {

// The statement of at most `n` distinct keys of each of the detail tables,
// each row led by its table's place in the list, in the words of the
// connection's kind: one round trip for all a table's shared tables.
std::string DistinctKeys(const WriterState& st, const std::vector<std::string>& detailTables, std::int64_t n) {
  const std::string limit = platform::IntToText(n);
  std::string sql;
  for (std::size_t i = 0; i < detailTables.size(); ++i) {
    const std::string from = QuoteTable(st, detailTables[i]), place = platform::IntToText(std::int64_t(i)),
                      alias = " k" + place;
    if (i) sql += " UNION ALL ";
    switch (st.dialect->kind) {
      case PavimoDB60::SQLServer:
        sql += "SELECT " + place + ", IDKEY FROM (SELECT DISTINCT TOP (" + limit + ") IDKEY FROM " + from + ")" + alias;
        break;
      case PavimoDB60::Oracle:
        sql += "SELECT " + place + ", IDKEY FROM (SELECT DISTINCT IDKEY FROM " + from + ") WHERE ROWNUM <= " + limit;
        break;
      default:
        sql += "SELECT " + place + ", IDKEY FROM (SELECT DISTINCT IDKEY FROM " + from + " LIMIT " + limit + ")" + alias;
        break;
    }
  }
  return sql;
}


// Shared detail tables just cleared of a table's rows: the keys of the rows
// each keeps (other tables'), so that the records to come, about
// `recordsAhead`, send no delete that would find nothing. All of them are
// read in one statement.
void NoteKeptKeys(WriterState& st, std::vector<std::string> detailTables, std::int64_t recordsAhead) {
  auto& cl = ClearingsOf(st);
  // What an earlier clearing of the tables kept is no longer all they keep.
  for (const auto& d : detailTables) cl.keptKeys.erase(d);
  // What the run knows of a table's keys needs no reading: none in a table
  // that holds no row, the run's own where all its rows are.
  std::erase_if(detailTables, [&](const std::string& d) {
    if (RunKnowsEmpty(*st.conn, d)) {
      cl.keptKeys[d].Clear();
      return true;
    }
    HashSet64 known;
    if (!RunKnowsKeyRows(*st.conn, d, known)) return false;
    cl.keptKeys[d] = std::move(known);
    return true;
  });
  // Reading the keys costs a statement, and about what a tenth of the
  // deletes they spare would a key: read only for more than a few records
  // to come, and keys not many more than they. One more key than that is
  // asked for, to tell a table of too many: a count of its rows first would
  // cost a statement (and a scan of the table) at every clearing.
  if (recordsAhead < 32 || detailTables.empty()) return;
  const std::int64_t most = std::max<std::int64_t>(1000, 4 * recordsAhead);
  std::vector<HashSet64> keys(detailTables.size());
  // A table of too many keys, or of one no hash stands for, sends every delete.
  std::vector<char> usable(detailTables.size(), 1);
  std::vector<std::int64_t> read(detailTables.size(), 0);
  try {
    auto rs = Recordset::Create();
    rs->Open(DistinctKeys(st, detailTables, most + 1), st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
      const std::int64_t at = rs->Fields().Item(0L).Value().ToLong();
      if (at < 0 || std::size_t(at) >= detailTables.size() || !usable[std::size_t(at)]) continue;
      const auto i = std::size_t(at);
      if (++read[i] > most) {
        usable[i] = 0;
        continue;
      }
      Variant v = rs->Fields().Item(1L).Value();
      if (v.IsNull()) continue;
      auto h = FoldedKeyHash(v.ToString());
      if (!h) {
        usable[i] = 0;
        continue;
      }
      keys[i].Insert(*h);
    }
    rs->Close();
  } catch (const platform::ComponentError&) {
    return;  // the keys are a saving only: without them every delete is sent
  }
  for (std::size_t i = 0; i < detailTables.size(); ++i)
    if (usable[i]) cl.keptKeys[detailTables[i]] = std::move(keys[i]);
}

}  // namespace

void DeleteDetailRows(WriterState& st, std::string_view tableName, const std::string& recordId) {
  if (recordId.empty() || !st.conn) return;
  auto& cl = ClearingsOf(st);
  // A populate empties most detail tables (or clears them of the table's
  // rows) and then meets each key once: deletes there would find nothing,
  // and cost as much as the rows.
  const bool keyNew = cl.keysSinceEmptied.Insert(std::hash<std::string_view>{}(recordId));
  std::optional<std::uint64_t> folded;
  bool foldedKnown = false;
  for (const auto& d : DetailTablesOf(st, *st.conn, Lower(tableName))) {
    if (keyNew && !cl.keptKeys.empty()) {
      if (auto kept = cl.keptKeys.find(d); kept != cl.keptKeys.end()) {
        if (kept->second.Empty()) continue;
        if (!foldedKnown) {
          folded = FoldedKeyHash(recordId);
          foldedKnown = true;
        }
        if (folded && !kept->second.Contains(*folded)) continue;
      }
    }
    Call(st).pendingDeletes[d].push_back(recordId);
  }
}


namespace {

// The company file each table's history row names (by the table's name in
// lower case), read once for a clearing and what it empties with it.
using HistoryFiles = std::map<std::string, std::string, std::less<>>;

std::string Bare(std::string_view table) {
  std::string t = Lower(table);
  if (t.size() > 2 && (t.front() == '[' || t.front() == '`')) t = t.substr(1, t.size() - 2);
  return t;
}

HistoryFiles ReadHistoryFiles(WriterState& st) {
  HistoryFiles files;
  if (!TableExists(st, "history")) return files;
  auto rs = Recordset::Create();
  rs->Open("SELECT TableName, QBWFile FROM " + QuoteTable(st, "history"), st.conn, ado::adOpenForwardOnly,
           ado::adLockReadOnly);
  for (; !rs->Eof(); rs->MoveNext()) {
    Variant name = rs->Fields().Item(0L).Value(), file = rs->Fields().Item(1L).Value();
    if (name.IsNull() || name.IsEmpty() || file.IsNull() || file.IsEmpty()) continue;
    files[Bare(name.ToString())] = file.ToString();
  }
  rs->Close();
  return files;
}

// Whether the table's history row names a company file other than the
// session's (compared as the refresh compares them, without regard to case).
bool FromAnotherFile(const HistoryFiles& files, std::string_view table) {
  const std::string& company = SessionState::Current().CompanyPath;
  auto it = files.find(Bare(table));
  return !company.empty() && it != files.end() && platform::ToUpper(it->second) != platform::ToUpper(company);
}

void ForgetHistoryRow(WriterState& st, std::string_view table) {
  if (!RunKnowsNoHistoryRow(*st.conn, table))
    ExecInOrder(st, "DELETE FROM " + QuoteTable(st, "history") + " WHERE TableName = ?", {Variant(Bare(table))});
}

void ClearTable(WriterState& st, const std::string& table, std::optional<HistoryFiles>& files);

// A table that holds another company file's records (its history row names
// that file) and stands in the way of this one's: emptied, with its detail
// rows and its history row, in the transaction of the load that meets it, so
// that its next refresh loads it whole from whichever file it names; the run
// is told of it once that transaction commits. Its index keeps its rows: they
// are what the company file the index's own history row names holds, whether
// that is the other file or this one.
void EmptyOfOtherFile(WriterState& st, const std::string& table, std::optional<HistoryFiles>& files) {
  LogInfoLine("Table " + table + " holds the records of " + files->at(Bare(table)) + ": emptied before the records of " +
              SessionState::Current().CompanyPath + " meet its records' IDs");
  ClearTable(st, table, files);
  ForgetHistoryRow(st, table);
  RunEmptiedOfOtherFile(*st.conn, Bare(table));
  files->erase(Bare(table));
}

// Detail rows several tables share are told apart by their record's key
// alone: QuickBooks never gives one ID twice in a company file, so that holds
// while those tables hold one company file's records. A database moved to
// another company file holds both for a while (a refresh naming the other
// file reloads its tables one by one), and a key of the one may be a key of
// the other's records in another table: clearing a table by its old keys
// then took rows the other file's records had just been given. So before a
// table writes its rows beside them, each table that shares such a detail
// table with it and still holds another company file's records is emptied
// (EmptyOfOtherFile). (The custom-field rows tell their owner's type
// themselves.)
void EmptyTablesOfOtherFiles(WriterState& st, const std::string& table, std::optional<HistoryFiles>& files) {
  auto& cl = ClearingsOf(st);
  const std::string self = Bare(table);
  std::vector<std::string> sharing;
  for (const auto& d : DetailTablesOf(st, *st.conn, table)) {
    if (d == "dataextdetail" || !IsSharedDetail(d)) continue;
    for (const auto& o : OwnersOfDetail(d))
      if (o != self && !cl.emptied.count(o) && TableExists(st, o) && !RunKnowsEmpty(*st.conn, o) &&
          !RunKnowsNoHistoryRow(*st.conn, o) && std::find(sharing.begin(), sharing.end(), o) == sharing.end())
        sharing.push_back(o);
  }
  if (sharing.empty()) return;
  if (!files) files = ReadHistoryFiles(st);
  for (const auto& o : sharing)
    // One emptied along with another one of them is done.
    if (!cl.emptied.count(o) && FromAnotherFile(*files, o)) EmptyOfOtherFile(st, o, files);
}

}  // namespace

void GenDeleteTable(WriterState& st, const std::string& tableName) {
  if (st.mode == voDatabaseModeAppend && !LoadOverwrites(st)) return;
  std::optional<HistoryFiles> files;
  ClearTable(st, Lower(tableName), files);
}

void EmptyUnwrittenOfOtherFile(WriterState& st, const std::string& table) {
  if (!TableExists(st, table) || RunKnowsEmpty(*st.conn, table) || RunKnowsNoHistoryRow(*st.conn, table)) return;
  std::optional<HistoryFiles> files = ReadHistoryFiles(st);
  if (!FromAnotherFile(*files, table)) return;
  LogInfoLine("Table " + table + " holds the records of " + files->at(Bare(table)) + ", of which " +
              SessionState::Current().CompanyPath + " has none: emptied");
  ClearTable(st, table, files);
  ForgetHistoryRow(st, table);
}

void EmptyMembersOfOtherFiles(WriterState& st, const std::string& indexTable) {
  if (!IndexWritesTypeRows(indexTable)) return;
  std::optional<HistoryFiles> files;
  for (const auto& m : IndexedTablesOf(indexTable)) {
    if (Emptied(st, m) || !TableExists(st, m) || RunKnowsEmpty(*st.conn, m) || RunKnowsNoHistoryRow(*st.conn, m))
      continue;
    if (!files) files = ReadHistoryFiles(st);
    if (FromAnotherFile(*files, m)) EmptyOfOtherFile(st, m, files);
  }
}

bool EmptiedAsOfOtherFile(WriterState& st, const std::string& table) {
  if (Emptied(st, table) || RunKnowsNoHistoryRow(*st.conn, table)) return false;
  std::optional<HistoryFiles> files = ReadHistoryFiles(st);
  if (!FromAnotherFile(*files, table)) return false;
  EmptyOfOtherFile(st, table, files);
  return true;
}

namespace {

void ClearTable(WriterState& st, const std::string& table, std::optional<HistoryFiles>& files) {
  auto& cl = ClearingsOf(st);
  if (!cl.emptied.insert(table).second) return;
  if (!TableExists(st, table)) return;
  EmptyTablesOfOtherFiles(st, table, files);
  // The rows that belong to the table's records go with them: a detail table
  // of this table alone is emptied whole, a shared one loses the rows keyed by
  // this table's records only.
  std::string key = KeyColumnOf(table);
  // A table the run knows to hold no row has no names to remember, no rows
  // of its records elsewhere and nothing to delete.
  const bool none = RunKnowsEmpty(*st.conn, table);
  // The names its rows hold go with them: a record written again under
  // another name is a rename. Reading them tells whether it holds any row.
  // Rows of another company file's records name none of this one's, though
  // their IDs may be the same: a record of this file written with such an ID
  // renames nothing that names the other's.
  std::optional<bool> hasRows;
  if (none) {
    hasRows = false;
  } else {
    if (!files && !RunKnowsNoHistoryRow(*st.conn, table)) files = ReadHistoryFiles(st);
    if (!files || !FromAnotherFile(*files, table)) hasRows = RememberAllNames(st, table);
  }
  // A shared table is cleared of the rows keyed by the table's records: a
  // table without any (a first populate's) has none there, and the clearing
  // would scan the whole shared table for nothing, once for each table
  // loaded, the servers looking up every row's key in the empty table.
  auto keyedRows = [&] {
    if (key.empty()) return false;
    if (!hasRows) {
      auto first = Recordset::Create();
      first->Open(FirstRow(st, table), st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
      hasRows = !first->Eof();
      first->Close();
    }
    return *hasRows;
  };
  std::vector<std::string> kept;  // the shared tables cleared of the table's rows
  for (const auto& d : DetailTablesOf(st, *st.conn, table)) {
    if (cl.emptied.count(d)) continue;
    if (d == "dataextdetail") {
      // Custom-field rows belong to their owner type: those of records
      // QuickBooks deleted go too, though the table no longer holds them.
      const bool keyed = keyedRows();
      if (keyed || !RunKnowsNoOwnerRows(*st.conn, table))
        ExecInOrder(st, "DELETE FROM " + QuoteTable(st, d) + " WHERE OwnerType = ?" +
                            (keyed ? " OR IDKEY IN (SELECT " + key + " FROM " + QuoteTable(st, table) + ")"
                                   : std::string()),
                    {Variant(table)});
      kept.push_back(d);
    } else if (IsSharedDetail(d)) {
      if (keyedRows())
        ExecInOrder(st, "DELETE FROM " + QuoteTable(st, d) + " WHERE IDKEY IN (SELECT " + key + " FROM " +
                    QuoteTable(st, table) + ")");
      if (!key.empty()) kept.push_back(d);
    } else {
      if (!RunKnowsEmpty(*st.conn, d)) ExecInOrder(st, "DELETE FROM " + QuoteTable(st, d));
      RunEmptied(*st.conn, d);
      cl.emptied.insert(d);
      cl.keptKeys[d].Clear();  // it keeps no rows
    }
  }
  NoteKeptKeys(st, std::move(kept), Call(st).recordsAhead);
  if (!none) ExecInOrder(st, "DELETE FROM " + QuoteTable(st, table));
  RunEmptied(*st.conn, table);
}

}  // namespace

bool RefreshDatabase(WriterState& st, pugi::xml_node response, std::string table, OleDate lastUpdate) {
  table = Lower(table);
  RequireKnownTable(st, table);
  auto records = RecordsOf(st, response, table);
  std::string keyName;
  // After the changed records are written: the deletions, the records given
  // another type, the values QuickBooks keeps, and the new history row.
  auto finish = [&] {
    if (SweepAllowed(st)) DoDeleteQuery(st, table, keyName);
    if (OwnRefresh(st) && MembersChangeType(table)) LeaveTableOfChangedTypes(st, table);
    if (OwnRefresh(st)) LevelKeptValues(st, table);
    UpdateHistory(st, table, lastUpdate);
  };
  if (records.empty()) {
    finish();
    return true;
  }
  {
    auto count = Recordset::Create();
    count->Open("SELECT count(*) FROM " + QuoteTable(st, table), st.conn, ado::adOpenKeyset, ado::adLockReadOnly);
    Variant v = count->Fields().Item(0L).Value();
    count->Close();
    // An empty table is not filled with the changes alone: the caller loads
    // it in full, and nothing (history included) is written here.
    if (v.ToLong() == 0) return false;
  }
  RowInserter* rs = DetailSet(st, table);
  std::int32_t n = std::int32_t(records.size());
  {
    std::vector<std::string> ids;
    for (auto r : records)
      if (auto f = FirstElement(r); f && std::string_view(f.name()) == "ListID") ids.push_back(f.text().get());
    if (MembersChangeType(table)) {
      std::vector<std::pair<std::string, std::string>> typed;
      for (const auto& id : ids) typed.emplace_back(table, id);
      LeaveOtherTypeTables(st, typed, false, false);
    }
    RememberNames(st, table, ids);
  }
  LogInfoLine("Processing " + platform::IntToText(n) + " records. Table=" + table);
  if (Call(st).terms.cancel) *Call(st).terms.cancel = false;
  for (std::int32_t i = 0; i < n; ++i) {
    if (LogsDetail()) LogInfoLine("Processing record " + platform::IntToText(i + 1));
    if (ProgressCancelled(Call(st), i, n)) {
      FlushDetailSets(st);
      st.lastCancelled = true;
      return true;
    }
    auto record = records[std::size_t(i)];
    auto first = FirstElement(record);
    std::string key, column;
    std::string_view fn = first ? first.name() : "";
    if (fn == "TxnType") {
      auto second = first.next_sibling();
      while (second && second.type() != pugi::node_element) second = second.next_sibling();
      key = second ? second.text().get() : "";
      column = "TxnID";
    } else if (fn == "ListID" || fn == "TxnID") {
      key = first.text().get();
      column = std::string(fn);
      if (keyName.empty()) keyName = column;
    }
    if (!column.empty()) {
      NoteKey(st, table, key);
      Exec(st, "DELETE FROM " + QuoteTable(st, table) + " WHERE " + column + " = ?", {Variant(key)});
    } else if (Call(st).replacedWhole.insert(table).second) {
      // Records without an ID (the company record, the custom-field
      // definitions) come back whole: they replace the table's rows.
      FlushDetailSets(st);
      Exec(st, "DELETE FROM " + QuoteTable(st, table));
    }
    rs->AddNew();
    if (table == "dataextdef")
      WriteCustomFieldDefinition(st, record, *rs);
    else
      UpdateEntryDB(st, record, *rs, table, key);
    if (column == "ListID") NoteWrittenName(st, table, record, key);
  }
  FlushDetailSets(st);
  finish();
  return true;
}

void UpdateIndexTable(WriterState& st, pugi::xml_node response, const std::string& indexTable, OleDate lastUpdate) {
  EmptyMembersOfOtherFiles(st, indexTable);
  auto records = RecordsOf(st, response, indexTable);
  std::int32_t n = std::int32_t(records.size());
  bool withType = IndexWritesTypeRows(indexTable);
  std::vector<std::string> types;
  // A record's name is told by its type's row, or by the index where no
  // type row is written.
  auto namedIn = [&](pugi::xml_node record) {
    std::string name = record.name();
    std::string type = Lower(name.size() > 3 ? name.substr(0, name.size() - 3) : name);
    return withType && TableExists(st, type) ? type : indexTable;
  };
  {
    std::map<std::string, std::vector<std::string>> ids;
    std::vector<std::pair<std::string, std::string>> typed;
    for (auto r : records)
      if (auto f = FirstElement(r); f && std::string_view(f.name()) == "ListID") {
        ids[namedIn(r)].push_back(f.text().get());
        std::string name = r.name();
        typed.emplace_back(Lower(name.size() > 3 ? name.substr(0, name.size() - 3) : name), f.text().get());
      }
    if (MembersChangeType(indexTable)) LeaveOtherTypeTables(st, typed, true, false);
    for (const auto& [table, list] : ids) RememberNames(st, table, list);
  }
  if (Call(st).terms.cancel) *Call(st).terms.cancel = false;
  for (std::int32_t i = 0; i < n; ++i) {
    if (ProgressCancelled(Call(st), i, n)) {
      FlushDetailSets(st);
      st.lastCancelled = true;
      return;
    }
    auto record = records[std::size_t(i)];
    std::string name = record.name();
    std::string type = Lower(name.size() > 3 ? name.substr(0, name.size() - 3) : name);
    Call(st).curType = type;
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    auto first = FirstElement(record);
    std::string listId = first && std::string_view(first.name()) == "ListID" ? first.text().get() : "";
    if (listId.empty()) continue;
    std::string fullName = record.child("FullName").text().get();
    if (fullName.empty()) fullName = record.child("Name").text().get();
    NoteKey(st, type, listId);
    if (withType && TableExists(st, type)) {
      Exec(st, "DELETE FROM " + QuoteTable(st, type) + " WHERE ListID = ?", {Variant(listId)});
      RowInserter* rs = DetailSet(st, type);
      rs->AddNew();
      UpdateEntryDB(st, record, *rs, type, listId);
    }
    if (TableExists(st, indexTable)) {
      Exec(st, "DELETE FROM " + QuoteTable(st, indexTable) + " WHERE ListID = ?", {Variant(listId)});
      RowInserter* idx = DetailSet(st, indexTable);
      idx->AddNew();
      SetColumnValue(st, *idx, "ListID", Variant(listId), indexTable);
      if (!platform::Trim(fullName).empty()) SetColumn(st, *idx, "FullName", fullName, false, indexTable);
      SetColumnValue(st, *idx, "TableName", Variant(type), indexTable);
      if (indexTable == "terms" && record.child("Notes"))
        SetColumn(st, *idx, "Notes", record.child("Notes").text().get(), true, indexTable);
    }
    NoteWrittenName(st, namedIn(record), record, listId);
  }
  FlushDetailSets(st);
  // Deletions are swept from every type table the index covers, and with them
  // from the index itself.
  const std::vector<std::string> all = MembersOf(indexTable);
  if (SweepAllowed(st))
    for (const auto& t : all) {
      if (!TableExists(st, t)) continue;
      std::string keyName = "ListID";
      DoDeleteQuery(st, t, keyName);
    }
  if (OwnRefresh(st) && withType)
    for (const auto& t : all) LevelKeptValues(st, t);
  UpdateHistory(st, indexTable, lastUpdate);
  // The entity index holds no name's own row: the name tables keep their history.
  if (withType)
    for (const auto& t : all) UpdateHistory(st, t, lastUpdate);
}

}  // namespace Pavimo60::modAccess::detail
