// Renamed list records carried through. QuickBooks answers a reference with
// the referenced record's current name, but renaming a customer (or moving a
// job under another one) changes nothing else's TimeModified: its jobs, its
// invoices and every other record naming it never come back in a refresh.
// So when a call replaces a list record whose name differs from the one its
// row held, the same call, in the same transaction, gives every row that
// names it the new name: its sub-records' full names and levels, its rows in
// the index tables, and every reference column that holds its ListID, in
// every table of the layout, detail tables included.
//
// Which columns name a record is read from the database's own columns (a
// reference is the pair X_ListID and X_FullName, as the layout makes every
// reference), once per connection and schema; each reference's ListID is
// indexed, so a rename costs the rows it changes, not a scan of the tables.
#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

std::string IndexTableFor(std::string_view type);

struct NameColumns {
  struct Column {
    std::string name;
    long size = 0;  // characters; 0 when the column gives none
  };
  struct Reference {
    Column id, name;
  };
  struct Table {
    std::vector<Reference> references;
    // The record's own name: its column (FullName, else Name, else the sales
    // rep's initials) and the element it is written from.
    Column own;
    std::string ownElement;
    Column leaf;  // the Name column: a sub-record's own part of its full name
    bool listId = false, sublevel = false, parentRef = false;
    bool cleaned = false;  // its name is written cleaned (a type table; the index tables keep it as sent)
  };
  // By table (lower case), read when first asked; none for a table that names nothing.
  std::map<std::string, std::optional<Table>> tables;
  const ado::Connection* conn = nullptr;
  std::uint64_t generation = 0;
};

// The ledger of renames. Made when the thread first remembers a name; the
// names and the cut records are kept for a call outside a table load and for
// the whole of a load (BeginCallForRenames, EndCallForRenames,
// EndLoadForRenames), the records renamed until the call carries them.
struct Renames {
  // The names the rows of a list table held before the call replaced them
  // (by table, then ListID).
  std::map<std::string, std::unordered_map<std::string, std::string>> namesBefore;
  struct Renamed {
    std::string table, listId, name;
    int sublevel = -1;  // its level, -1 when the record gives none
  };
  // The records whose name the call changed, carried to every row naming
  // them before the call commits.
  std::vector<Renamed> renamed;
  // Sub-records whose full name a rename could not rebuild because the
  // columns it is rebuilt from both hold it cut (by table, their ListIDs):
  // they are read again from QuickBooks before the load completes.
  std::map<std::string, std::vector<std::string>> cutNames;
  // Which columns name records, for the connection and schema last read.
  std::shared_ptr<NameColumns> columns;
};

namespace {

constexpr std::size_t kChunk = 100;
using Renamed = Renames::Renamed;

Renames& Ledger(WriterState& st) {
  if (!st.renames) st.renames = std::make_shared<Renames>();
  return *st.renames;
}

NameColumns& Cache(WriterState& st) {
  auto generation = ado::Connection::SchemaGeneration();
  auto& cache = Ledger(st).columns;
  if (!cache || cache->conn != st.conn.get() || cache->generation != generation) {
    cache = std::make_shared<NameColumns>();
    cache->conn = st.conn.get();
    cache->generation = generation;
  }
  return *cache;
}

// What names list records in one table of the layout, read from its columns
// once; nullptr for a table that names none.
const NameColumns::Table* ColumnsOf(WriterState& st, const std::string& table) {
  auto& cache = Cache(st);
  if (auto it = cache.tables.find(table); it != cache.tables.end()) return it->second ? &*it->second : nullptr;
  auto& slot = cache.tables[table];
  if (!TablesOf(st, *st.conn).count(table) || (!IsLayoutTable(table) && !IsIndexTable(table))) return nullptr;
  NameColumns::Table t;
  std::map<std::string, long, platform::ILess> names;
  for (const auto& c : detail::ColumnsOf(st, *st.conn, table))
    if (ado::IsValidIdentifier(c.name)) names.emplace(c.name, c.cls == ado::TypeClass::Text ? c.definedSize : 0);
  auto find = [&](std::string_view n) -> std::optional<NameColumns::Column> {
    auto it = names.find(std::string(n));
    if (it == names.end()) return std::nullopt;
    return NameColumns::Column{it->first, it->second};
  };
  for (const auto& [name, size] : names) {
    if (!PavimoDB60::IsReferenceIdColumn(name)) continue;
    if (auto full = find(PavimoDB60::ReferenceNameColumn(name))) t.references.push_back({{name, size}, *full});
  }
  t.listId = find("ListID").has_value();
  t.sublevel = find("Sublevel").has_value();
  t.parentRef = find("ParentRef_ListID").has_value();
  t.cleaned = !IsIndexTable(table);
  const std::string initial = PavimoDB60::FieldName(st.dialect->initialColumn);
  for (auto [column, element] :
       {std::pair<std::string, const char*>{"FullName", "FullName"}, {"Name", "Name"}, {initial, "Initial"}})
    if (auto c = find(column)) {
      t.own = *c;
      t.ownElement = element;
      break;
    }
  if (auto c = find("Name")) t.leaf = *c;
  if (t.references.empty() && !(t.listId && !t.own.name.empty())) return nullptr;
  slot = std::move(t);
  return &*slot;
}

// Every table of the layout that names list records.
std::vector<std::pair<std::string, const NameColumns::Table*>> AllColumns(WriterState& st) {
  std::vector<std::pair<std::string, const NameColumns::Table*>> out;
  for (const auto& table : TablesOf(st, *st.conn))
    if (const auto* t = ColumnsOf(st, table)) out.emplace_back(table, t);
  return out;
}

const NameColumns::Table* Named(WriterState& st, const std::string& table) {
  const auto* t = ColumnsOf(st, table);
  return t && t->listId && !t->own.name.empty() ? t : nullptr;
}

// A name as a column holds it: cut to its size, and cleaned where the
// writer cleans it. `cutFrom`, when given, takes the name's length in
// characters when it was cut.
std::string AsStored(std::string text, const NameColumns::Column& c, bool cleaned, std::size_t* cutFrom = nullptr) {
  if (cleaned) text = CleanText(std::move(text));
  if (c.size > 0 && text.size() > std::size_t(c.size)) {
    const std::size_t length = platform::Utf8Length(text);
    if (length > std::size_t(c.size)) {
      if (cutFrom) *cutFrom = std::max(*cutFrom, length);
      text = platform::Utf8Left(text, std::size_t(c.size));
    }
  }
  return text;
}

std::string Text(const Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

// The number of rows read.
long ReadNames(WriterState& st, const std::string& table, const NameColumns::Table& t, const std::string& where,
               const std::vector<Variant>& params) {
  auto rs = Recordset::Create();
  rs->Open("SELECT ListID, " + t.own.name + " FROM " + QuoteTable(st, table) + where, st.conn, ado::adOpenForwardOnly,
           ado::adLockReadOnly, -1, params);
  auto& names = Ledger(st).namesBefore[table];
  long rows = 0;
  for (; !rs->Eof(); rs->MoveNext(), ++rows)
    names[Text(rs->Fields().Item(0L).Value())] = Text(rs->Fields().Item(1L).Value());
  rs->Close();
  return rows;
}

// The records placed under a renamed one: their tables are those of its kind
// (every item table for an item, the customers for a name).
std::vector<std::string> HierarchyTables(WriterState& st, const std::string& table) {
  std::vector<std::string> candidates = IndexedTablesOf(table);
  if (candidates.empty()) {
    std::string index = IndexTableFor(table);
    candidates = index.empty() ? std::vector<std::string>{table} : IndexedTablesOf(index);
  }
  std::vector<std::string> out;
  for (const auto& c : candidates)
    if (const auto* t = Named(st, c); t && t->parentRef) out.push_back(c);
  return out;
}

// Sets `column` of the rows whose `key` is one of the renamed records (ID,
// new name) to its name as the column holds it, in statements of up to
// kChunk names; the number of rows changed. A name cut to the column is told
// as a cut text the writer stores is, where a statement holding one changed
// a row.
long SetByKey(WriterState& st, const std::string& table, const NameColumns::Column& column, const std::string& key,
              const std::vector<Renamed>& names) {
  long changed = 0;
  for (std::size_t from = 0; from < names.size(); from += kChunk) {
    std::size_t to = std::min(names.size(), from + kChunk);
    std::string sql = "UPDATE " + QuoteTable(st, table) + " SET " + column.name + " = CASE " + key;
    std::vector<Variant> params;
    std::string in;
    std::size_t cutFrom = 0;
    for (std::size_t i = from; i < to; ++i) {
      sql += " WHEN ? THEN ?";
      params.emplace_back(names[i].listId);
      params.emplace_back(AsStored(names[i].name, column, false, &cutFrom));
      in += i > from ? ",?" : "?";
    }
    sql += " END WHERE " + key + " IN (" + in + ")";
    for (std::size_t i = from; i < to; ++i) params.emplace_back(names[i].listId);
    const long n = Exec(st, sql, params);
    if (n > 0 && cutFrom > 0) TellCutText(st, table, column.name, std::size_t(column.size), cutFrom);
    changed += n;
  }
  return changed;
}

}  // namespace

void RememberNames(WriterState& st, const std::string& table, const std::vector<std::string>& listIds) {
  if (listIds.empty() || !st.conn) return;
  const auto* t = Named(st, table);
  if (!t) return;
  for (std::size_t from = 0; from < listIds.size(); from += kChunk) {
    std::size_t to = std::min(listIds.size(), from + kChunk);
    std::string in;
    std::vector<Variant> params;
    for (std::size_t i = from; i < to; ++i) {
      in += i > from ? ",?" : "?";
      params.emplace_back(listIds[i]);
    }
    ReadNames(st, table, *t, " WHERE ListID IN (" + in + ")", params);
  }
}

std::optional<bool> RememberAllNames(WriterState& st, const std::string& table) {
  if (!st.conn) return std::nullopt;
  if (const auto* t = Named(st, table)) return ReadNames(st, table, *t, "", {}) > 0;
  return std::nullopt;
}

void NoteWrittenName(WriterState& st, const std::string& table, pugi::xml_node record, const std::string& listId) {
  if (!st.renames) return;
  auto& namesBefore = st.renames->namesBefore;
  auto before = namesBefore.find(table);
  if (before == namesBefore.end()) return;
  auto old = before->second.find(listId);
  if (old == before->second.end()) return;  // a new record: nothing names it yet
  const auto* t = Named(st, table);
  std::string stored = std::move(old->second);
  before->second.erase(old);
  if (!t) return;
  // The name a reference to it carries: its full name, else (a record of an
  // older qbXML version may give only its name) its name when it stands at
  // the top, where the two are one.
  std::string name(platform::Trim(record.child(t->ownElement.c_str()).text().get()));
  if (name.empty() && !record.child("ParentRef"))
    for (const char* e : {"FullName", "Name", "Initial"})
      if (name.empty()) name = platform::Trim(record.child(e).text().get());
  if (name.empty() || AsStored(name, t->own, t->cleaned) == AsStored(stored, t->own, t->cleaned)) return;
  int sublevel = -1;
  if (auto s = record.child("Sublevel")) sublevel = int(platform::ParseInt(platform::Trim(s.text().get())).value_or(-1));
  st.renames->renamed.push_back({table, listId, std::move(name), sublevel});
}

bool WatchesNames(const WriterState& st) { return st.renames && !st.renames->namesBefore.empty(); }

void RememberNamesMoving(WriterState& st, const std::string& table,
                         const std::vector<std::pair<std::string, std::string>>& moving) {
  std::vector<std::string> ids;
  for (const auto& m : moving) ids.push_back(m.first);
  RememberNames(st, table, ids);
  if (!st.renames) return;
  auto& namesBefore = st.renames->namesBefore;
  auto before = namesBefore.find(table);
  if (before == namesBefore.end()) return;
  for (const auto& [id, to] : moving)
    if (auto name = before->second.extract(id)) namesBefore[to].try_emplace(id, std::move(name.mapped()));
}

void BeginCallForRenames(WriterState& st) {
  if (st.renames && !InLoad(st)) st.renames->cutNames.clear();
}

void EndCallForRenames(WriterState& st) {
  if (!st.renames) return;
  st.renames->renamed.clear();
  if (!InLoad(st)) st.renames->namesBefore.clear();
}

void EndLoadForRenames(WriterState& st) {
  if (!st.renames) return;
  st.renames->namesBefore.clear();
  st.renames->cutNames.clear();
}

namespace {

// A sub-record of a renamed record, as its row holds it.
struct Child {
  std::string id, name;
  bool cut = false;  // its own name may be longer than both columns kept
};

// The sub-record a row of `t` holds: its ListID, its own part of its full
// name, and whether that part may have been cut. `leaf` and `full` are the
// row's Name and full-name columns (no Name column: empty).
Child ChildOfRow(const NameColumns::Table& t, std::string id, std::string leaf, const std::string& full) {
  // Each column may have cut it; only where both are full can the name be
  // longer than either holds.
  auto filled = [](const std::string& text, const NameColumns::Column& c) {
    return c.size > 0 && platform::Utf8Length(text) >= std::size_t(c.size);
  };
  bool cut = filled(full, t.own) && (t.leaf.name.empty() || leaf.empty() || filled(leaf, t.leaf));
  // The last part of its full name: the whole name where the row has none
  // of its own, and the longer text where the name column cut it (the
  // full-name column is the wider one).
  if (auto colon = full.rfind(':'); colon != std::string::npos || leaf.empty()) {
    std::string last = full.substr(colon == std::string::npos ? 0 : colon + 1);
    if (leaf.empty() || (last.size() > leaf.size() && last.compare(0, leaf.size(), leaf) == 0)) leaf = last;
  }
  return {std::move(id), std::move(leaf), cut};
}

// The sub-records directly under `parentId` in a table, those not yet seen.
std::vector<Child> ChildrenOf(WriterState& st, const std::string& table, const NameColumns::Table& t,
                              const std::string& parentId, std::unordered_set<std::string>& seen) {
  auto rs = Recordset::Create();
  rs->Open("SELECT ListID, " + (t.leaf.name.empty() ? t.own.name : t.leaf.name) + ", " + t.own.name +
               (t.sublevel ? ", Sublevel" : "") + " FROM " + QuoteTable(st, table) + " WHERE ParentRef_ListID = ?",
           st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, {Variant(parentId)});
  std::vector<Child> children;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string id = Text(rs->Fields().Item(0L).Value());
    std::string leaf = t.leaf.name.empty() ? std::string() : Text(rs->Fields().Item(1L).Value());
    std::string full = Text(rs->Fields().Item(t.leaf.name.empty() ? 1L : 2L).Value());
    if (!id.empty() && seen.insert(id).second) children.push_back(ChildOfRow(t, std::move(id), std::move(leaf), full));
  }
  rs->Close();
  return children;
}

// A sub-record's row given its rebuilt full name and level.
void RenameChild(WriterState& st, const std::string& table, const NameColumns::Table& t, const Child& c,
                 const Renamed& child) {
  std::string sql = "UPDATE " + QuoteTable(st, table) + " SET " + t.own.name + " = ?";
  std::size_t cutFrom = 0;
  std::vector<Variant> params{Variant(AsStored(child.name, t.own, t.cleaned, &cutFrom))};
  if (cutFrom > 0) TellCutText(st, table, t.own.name, std::size_t(t.own.size), cutFrom);
  if (t.sublevel && child.sublevel >= 0) {
    sql += ", Sublevel = ?";
    params.emplace_back(std::int32_t(child.sublevel));
  }
  params.emplace_back(c.id);
  Exec(st, sql + " WHERE ListID = ?", params);
  // Written as well as it can be rebuilt, and read again whole.
  if (c.cut) st.renames->cutNames[table].push_back(c.id);
}

// The records renamed, with the ones placed under them (level by level),
// each sub-record's row given its new full name: a sub-record's full name
// is its parent's and its own name.
std::vector<Renamed> RenameSubRecords(WriterState& st, std::vector<Renamed> renamed) {
  std::vector<Renamed> all;
  std::unordered_set<std::string> seen;
  for (auto& r : renamed)
    if (seen.insert(r.listId).second) all.push_back(std::move(r));
  for (std::size_t next = 0; next < all.size(); ++next) {
    const Renamed parent = all[next];
    for (const auto& table : HierarchyTables(st, parent.table)) {
      const auto& t = *Named(st, table);
      for (const auto& c : ChildrenOf(st, table, t, parent.listId, seen)) {
        Renamed child{table, c.id, parent.name + ":" + c.name, parent.sublevel >= 0 ? parent.sublevel + 1 : -1};
        RenameChild(st, table, t, c, child);
        all.push_back(std::move(child));
      }
    }
  }
  return all;
}

// Every reference to the renamed records, and their rows in the index
// tables, given their new names; the number of rows changed.
long CarryToReferences(WriterState& st, const std::vector<Renamed>& all) {
  long changed = 0;
  for (const auto& [table, columns] : AllColumns(st)) {
    const auto& t = *columns;
    for (const auto& ref : t.references) changed += SetByKey(st, table, ref.name, ref.id.name, all);
    if (IsIndexTable(table) && t.listId && !t.own.name.empty()) changed += SetByKey(st, table, t.own, "ListID", all);
  }
  return changed;
}

}  // namespace

void CarryRenames(WriterState& st) {
  if (!st.renames || st.renames->renamed.empty()) return;
  auto renamed = std::move(st.renames->renamed);
  st.renames->renamed.clear();
  const std::size_t written = renamed.size();
  const std::vector<Renamed> all = RenameSubRecords(st, std::move(renamed));
  const long changed = CarryToReferences(st, all);
  LogInfoLine("Renamed " + platform::IntToText(std::int64_t(all.size())) + " list records (" +
              platform::IntToText(std::int64_t(written)) + " written, the others placed under them): " +
              platform::IntToText(std::int64_t(changed)) + " rows naming them brought up to date");
}

}  // namespace Pavimo60::modAccess::detail

namespace Pavimo60::modAccess {

std::string ReadCutNamesAgain() {
  auto& st = detail::State();
  if (!st.renames) return {};
  auto& cutNames = st.renames->cutNames;
  // A record read again may itself be renamed by it, and its own sub-records
  // then met cut: one round a level, and names nest only a few levels deep.
  for (int round = 0; round < 8 && !cutNames.empty(); ++round) {
    auto cut = std::move(cutNames);
    cutNames.clear();
    for (const auto& [table, ids] : cut) {
      const RecordType* type = FindRecordType(table);
      if (!type || !*type->request) return "no query of table " + table + " reads its records again";
      std::string refusal = detail::FetchAndWrite(st, *type, "ListID", ids, false);
      if (!refusal.empty()) return refusal;
    }
  }
  if (!cutNames.empty()) return "names cut again after every reading";
  return {};
}

}  // namespace Pavimo60::modAccess
