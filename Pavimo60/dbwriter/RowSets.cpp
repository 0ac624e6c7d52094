// The writer's row inserters (one per table a call or a table load
// writes), the deletes of a record's old detail rows deferred until its new
// ones are sent, and the records met a second time in one load.
#include <algorithm>
#include <optional>

#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

namespace {
constexpr const char* kSource = "Pavimo:ModAccess";
std::string Lower(std::string_view s) { return platform::ToLower(s); }
}  // namespace

std::unique_ptr<RowInserter> NewInserter(WriterState& st, const std::string& table) {
  std::string name = TableInDatabase(table);
  auto rows = std::make_unique<RowInserter>(st.conn, name, ColumnsOf(*st.conn, name));
  // On a server every statement is a round trip: the sync tables' columns
  // have no defaults, so each row names them all and a table's rows go a few
  // hundred to a statement, however their elements vary. SQLite takes a row
  // per step anyway, and binds fewer values with only the set columns.
  if (st.conn->Kind() != ado::DatabaseKind::Access) rows->SetEveryColumn(true);
  return rows;
}

RowInserter& TableSet(WriterState& st, const std::string& table) {
  auto it = st.detailSets.find(table);
  if (it != st.detailSets.end() && it->second) return *it->second;
  auto rows = NewInserter(st, table);
  // The inserter sends its rows in parts when they are many; a record's old
  // detail rows must be gone before any of its new rows reach the table, so
  // the deferred deletes run first, whenever the rows go.
  rows->SetBeforeSend([&st] { RunPendingDeletes(st); });
  auto& ref = *rows;
  st.detailSets[table] = std::move(rows);
  st.detailSetsConn = st.conn.get();
  return ref;
}

RowInserter* DetailSet(WriterState& st, const std::string& table) {
  auto it = st.detailSets.find(table);
  if (it != st.detailSets.end()) {
    if (!it->second && st.loggedMissing.insert("table:" + table).second)
      LogErrorLine(ado::err::kNoSuchTable, "No table named '" + table + "' was found.", "GenMakeDBRecs",
                   table, "", "", Call(st).curRecordId);
    return it->second.get();
  }
  if (!TableExists(table)) {
    if (st.loggedMissing.insert("table:" + table).second)
      LogErrorLine(ado::err::kNoSuchTable, "No table named '" + table + "' was found.", "GenMakeDBRecs",
                   table, "", "", Call(st).curRecordId);
    st.detailSets[table] = nullptr;
    return nullptr;
  }
  return &TableSet(st, table);
}

void RunPendingDeletes(WriterState& st) {
  // Between calls (a table load's end sending its last rows) none is pending.
  if (!st.call || st.call->pendingDeletes.empty()) return;
  if (!st.conn) platform::Raise(platform::vb::kObjectVariableNotSet, kSource, "No database connection.");
  auto pending = std::move(Call(st).pendingDeletes);
  Call(st).pendingDeletes.clear();
  // A few sizes of key list, the last key repeated to fill one: a handful of
  // statement texts per table, each prepared once.
  constexpr std::size_t kSizes[] = {1, 4, 16, 64, 200};
  for (auto& [table, keys] : pending) {
    for (std::size_t i = 0; i < keys.size();) {
      const std::size_t left = keys.size() - i;
      std::size_t size = kSizes[0];
      for (std::size_t s : kSizes)
        if (size < left) size = s;
      const std::size_t n = std::min(size, left);
      std::string sql = "DELETE FROM " + QuoteTable(table) + " WHERE IDKEY IN (";
      std::vector<Variant> params;
      params.reserve(size);
      for (std::size_t k = 0; k < size; ++k) {
        sql += k ? ",?" : "?";
        params.emplace_back(keys[i + std::min(k, n - 1)]);
      }
      // Sent with the rows, in order: no wait for the rows sent before it.
      st.conn->ExecuteInOrder(sql + ")", params);
      i += n;
    }
  }
}

void FlushDetailSets() {
  auto& st = State();
  // Old detail rows of the records go first (each set runs them before it
  // sends), then the new rows are sent. Inside a table load a server takes
  // them while the writer goes on to its next block (every later statement
  // comes after them); any other call, and the load's end, waits for them
  // here: the transaction they went in may be nested in the caller's, whose
  // commit would otherwise be the first to hear of a refused row, after the
  // writer had said all went well.
  RunPendingDeletes(st);
  for (auto& [name, rows] : st.detailSets) {
    if (!rows) continue;
    if (InLoad(st))
      rows->Post();
    else
      rows->Send();
  }
}

std::uint64_t KeyHash(std::uint64_t seed, std::string_view text) {
  std::uint64_t h = std::hash<std::string_view>{}(text);
  return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::uint64_t KeyHash(std::string_view table, std::string_view key) {
  return KeyHash(std::hash<std::string_view>{}(table), key);
}

void NoteKey(WriterState& st, std::string_view table, std::string_view key) {
  // A record met twice in one call: its earlier rows must be stored before
  // its old detail rows are deleted again. (Two keys of one hash only send
  // the rows a little early.)
  if (!Call(st).keysWritten.Insert(KeyHash(table, key))) FlushDetailSets();
}

std::optional<std::uint64_t> FoldedKeyHash(std::string_view key) {
  // Servers compare keys by their columns' collation: without regard to
  // case, and with trailing blanks ignored. A character outside ASCII may
  // equal another there, so such a key has no hash to go by.
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  std::uint64_t h = 14695981039346656037ull;
  for (char c : key) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return std::nullopt;
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
    h = (h ^ u) * 1099511628211ull;
  }
  return h;
}

namespace {

// The statement of at most `n` distinct keys of each of the detail tables,
// each row led by its table's place in the list, in the words of the
// connection's kind: one round trip for all a table's shared tables.
std::string DistinctKeys(const WriterState& st, const std::vector<std::string>& detailTables, std::int64_t n) {
  const std::string limit = platform::IntToText(n);
  std::string sql;
  for (std::size_t i = 0; i < detailTables.size(); ++i) {
    const std::string from = QuoteTable(detailTables[i]), place = platform::IntToText(std::int64_t(i)),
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

}  // namespace

void NoteKeptKeys(WriterState& st, const std::vector<std::string>& detailTables, std::int64_t recordsAhead) {
  // What an earlier clearing of the tables kept is no longer all they keep.
  for (const auto& d : detailTables) st.keptKeys.erase(d);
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
    if (usable[i]) st.keptKeys[detailTables[i]] = std::move(keys[i]);
}

void DeleteDetailRows(WriterState& st, std::string_view tableName, const std::string& recordId) {
  if (recordId.empty() || !st.conn) return;
  // A populate empties most detail tables (or clears them of the table's
  // rows) and then meets each key once: deletes there would find nothing,
  // and cost as much as the rows.
  const bool keyNew = st.keysSinceEmptied.Insert(std::hash<std::string_view>{}(recordId));
  std::optional<std::uint64_t> folded;
  bool foldedKnown = false;
  for (const auto& d : DetailTablesOf(*st.conn, Lower(tableName))) {
    if (keyNew && !st.keptKeys.empty()) {
      if (auto kept = st.keptKeys.find(d); kept != st.keptKeys.end()) {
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

// (A fund line of a payment to deposit is known by its TxnID and its TxnLineID.)
void ReplaceSeenRecord(WriterState& st, std::span<const std::string_view> tables,
                       std::span<const std::pair<std::string_view, std::string_view>> key,
                       RowInserter* alsoQueued) {
  if (key.empty() || key.front().second.empty()) return;
  std::uint64_t identity = KeyHash(tables.front(), key.front().second);
  for (std::size_t i = 1; i < key.size(); ++i) identity = KeyHash(identity, key[i].second);
  if (st.recordsWritten.Insert(identity)) return;
  // Met before: rare, so the statement is built only now.
  std::string where;
  std::vector<Variant> values;
  for (const auto& [column, value] : key) {
    where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + " = ?";
    values.emplace_back(value);
  }
  if (alsoQueued) alsoQueued->Post();
  FlushDetailSets();
  for (const auto& t : tables)
    if (TableExists(t)) Exec("DELETE FROM " + QuoteTable(t) + where, values);
}

}  // namespace Pavimo60::modAccess::detail
