// The writer's row inserters (one per table a call or a table load
// writes), the deletes of a record's old detail rows deferred until its new
// ones are sent, and the records met a second time in one load.
#include <algorithm>
#include <optional>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

// The row inserters of the tables a call writes (detail tables, and the
// main table of a call), their queued rows sent at the end of each call: a
// queued row holds views of the call's answer, so none outlives it. Kept for
// the whole of a table load, so its blocks read each table's columns once;
// let go when a call outside a load or a load ends, and when their
// connection goes.
struct RowSets {
  std::map<std::string, std::unique_ptr<RowInserter>> byTable;
  const Connection* conn = nullptr;  // the connection they are open on
  // The records (table and key, hashed) an overwrite or append has written
  // in the call, or in the whole table load: a record met again replaces its
  // row, as a refresh does. (A hash shared by two keys only sends a delete
  // that finds nothing.)
  HashSet64 recordsWritten;
};

namespace {
constexpr const char* kSource = "Pavimo:ModAccess";

RowSets& SetsOf(WriterState& st) {
  if (!st.rows) st.rows = std::make_shared<RowSets>();
  return *st.rows;
}
}  // namespace

void ForgetSets(WriterState& st) {
  if (st.rows) {
    st.rows->byTable.clear();
    st.rows->conn = nullptr;
  }
  ++st.detailSetsEpoch;
}

bool SetsOpenOn(const WriterState& st, const Connection* conn) {
  return (st.rows ? st.rows->conn : nullptr) == conn;
}

std::vector<std::pair<std::string, std::vector<std::string>>> ColumnsGoneFromSets(WriterState& st) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  if (!st.rows) return out;
  for (const auto& [table, rows] : st.rows->byTable) {
    if (!rows || !rows->ActiveConnection()) continue;
    // Asked of the table itself: what was read of its columns before holds
    // the ones gone.
    std::vector<std::string> now;
    try {
      auto rs = Recordset::Create();
      rs->Open("SELECT * FROM " + QuoteTable(st, table) + " WHERE 1 = 0", rows->ActiveConnection(),
               ado::adOpenForwardOnly, ado::adLockReadOnly);
      for (long i = 0; i < rs->Fields().Count(); ++i) now.push_back(rs->Fields().Item(i).Name());
      rs->Close();
    } catch (const platform::ComponentError&) {
      continue;  // the table itself gone, or the database says no more: told otherwise
    }
    std::vector<std::string> gone;
    for (int i = 0; i < rows->ColumnCount(); ++i) {
      const std::string& name = rows->Column(i).name;
      if (std::none_of(now.begin(), now.end(), [&](const std::string& n) { return platform::IEquals(n, name); }))
        gone.push_back(name);
    }
    if (!gone.empty()) out.emplace_back(table, std::move(gone));
  }
  return out;
}

void ForgetRecordsWritten(WriterState& st) {
  if (st.rows) st.rows->recordsWritten.Clear();
}

std::unique_ptr<RowInserter> NewInserter(WriterState& st, const std::string& table) {
  // What it writes the run no longer knows empty, from now on.
  RunWrites(*st.conn, table);
  std::string name = TableInDatabase(st, table);
  // A column another program added with a value of its own (a default, NOT
  // NULL, generated) is left to it: a row naming it would give it a NULL
  // the program made up, or be refused. One database creation makes is the
  // program's, whatever default another program gave it: every row names
  // it, and a record without its element leaves it as in a table as made,
  // never the default.
  const auto& all = ColumnsOf(st, *st.conn, name);
  const std::set<std::string>* creation = ColumnsCreationMakes(*st.dialect, name);
  std::vector<ado::ColumnInfo> made;
  bool ownWithDefault = false;
  for (const auto& c : all) {
    if (!c.ownDefault) {
      made.push_back(c);
    } else if (MadeByCreation(creation, c.name)) {
      made.push_back(c);
      ownWithDefault = true;
    } else {
      NoteColumnNotMade(name, c.name);
    }
  }
  const bool whole = made.size() == all.size();
  auto rows = std::make_unique<RowInserter>(st.conn, name, whole ? all : std::move(made), whole);
  // On a server every statement is a round trip: the sync tables' columns
  // have no defaults, so each row names them all and a table's rows go a few
  // hundred to a statement, however their elements vary. SQLite takes a row
  // per step anyway, and binds fewer values with only the set columns, but
  // a column of the program's that another program gave a default must be
  // named in every row, or a row without its element would take the default.
  if (st.conn->Kind() != ado::DatabaseKind::Access || ownWithDefault) rows->SetEveryColumn(true);
  return rows;
}

RowInserter& TableSet(WriterState& st, const std::string& table) {
  auto& sets = SetsOf(st);
  auto it = sets.byTable.find(table);
  if (it != sets.byTable.end() && it->second) return *it->second;
  auto rows = NewInserter(st, table);
  // The inserter sends its rows in parts when they are many; a record's old
  // detail rows must be gone before any of its new rows reach the table, so
  // the deferred deletes run first, whenever the rows go.
  // The run hears of its rows as they go, also after the table was emptied again.
  rows->SetBeforeSend([&st, table] {
    RunWrites(*st.conn, table);
    RunPendingDeletes(st);
  });
  auto& ref = *rows;
  sets.byTable[table] = std::move(rows);
  sets.conn = st.conn.get();
  return ref;
}

RowInserter* DetailSet(WriterState& st, const std::string& table) {
  auto& sets = SetsOf(st);
  auto it = sets.byTable.find(table);
  if (it != sets.byTable.end()) {
    if (!it->second && FirstTelling(st, Telling::Missing, "table:" + table))
      LogErrorLine(ado::err::kNoSuchTable, "No table named '" + table + "' was found.", "GenMakeDBRecs",
                   table, "", "", Call(st).curRecordId);
    return it->second.get();
  }
  RequireTable(st, *st.conn, table);
  if (!TableExists(st, table)) {
    if (FirstTelling(st, Telling::Missing, "table:" + table))
      LogErrorLine(ado::err::kNoSuchTable, "No table named '" + table + "' was found.", "GenMakeDBRecs",
                   table, "", "", Call(st).curRecordId);
    sets.byTable[table] = nullptr;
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
    // A delete into a table the run knows holds no row of the key finds nothing.
    if (RunKnowsEmpty(*st.conn, table)) continue;
    std::erase_if(keys, [&st, &table = table](const std::string& k) {
      return RunKnowsNoKeyRows(*st.conn, table, k);
    });
    for (std::size_t i = 0; i < keys.size();) {
      const std::size_t left = keys.size() - i;
      std::size_t size = kSizes[0];
      for (std::size_t s : kSizes)
        if (size < left) size = s;
      const std::size_t n = std::min(size, left);
      std::string sql = "DELETE FROM " + QuoteTable(st, table) + " WHERE IDKEY IN (";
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

void FlushDetailSets(WriterState& st) {
  // Old detail rows of the records go first (each set runs them before it
  // sends), then the new rows are sent. Inside a table load a server takes
  // them while the writer goes on to its next block (every later statement
  // comes after them); any other call, and the load's end, waits for them
  // here: the transaction they went in may be nested in the caller's, whose
  // commit would otherwise be the first to hear of a refused row, after the
  // writer had said all went well.
  RunPendingDeletes(st);
  for (auto& [name, rows] : SetsOf(st).byTable) {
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
  if (!Call(st).keysWritten.Insert(KeyHash(table, key))) FlushDetailSets(st);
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

// (A fund line of a payment to deposit is known by its TxnID and its TxnLineID.)
void ReplaceSeenRecord(WriterState& st, std::span<const std::string_view> tables,
                       std::span<const std::pair<std::string_view, std::string_view>> key,
                       RowInserter* alsoQueued) {
  if (key.empty() || key.front().second.empty()) return;
  std::uint64_t identity = KeyHash(tables.front(), key.front().second);
  for (std::size_t i = 1; i < key.size(); ++i) identity = KeyHash(identity, key[i].second);
  if (SetsOf(st).recordsWritten.Insert(identity)) return;
  // Met before: rare, so the statement is built only now.
  std::string where;
  std::vector<Variant> values;
  for (const auto& [column, value] : key) {
    where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + " = ?";
    values.emplace_back(value);
  }
  if (alsoQueued) alsoQueued->Post();
  FlushDetailSets(st);
  for (const auto& t : tables)
    if (TableExists(st, t)) Exec(st, "DELETE FROM " + QuoteTable(st, t) + where, values);
}

}  // namespace Pavimo60::modAccess::detail
