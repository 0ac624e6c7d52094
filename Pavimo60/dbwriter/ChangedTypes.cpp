// Records that changed type. A user can give an item another type in
// QuickBooks' edit window, switch a term between standard and date driven in
// Edit Terms, and make an other name a customer, a vendor or an employee: the
// record keeps its ListID and is answered by its new type's query from then
// on, and no deletion is logged, so its row in its old type's table would
// stay for good (no query of the old type answers it again, no sweep removes
// it) and, worse, a later clearing of that table by its records' keys would
// take the record's new detail rows with it (a new customer's custom fields).
//
// So a record of such a group stands in one member's table only: before a
// call writes its records, the ones still found in another member's table
// lose that row and their rows in the detail tables their own type has not
// (the detail tables both types have are replaced as the record is written),
// the index row names their own table, and the name the old row held stands
// for the renames. The search is one statement over the members per call;
// a large load reads the members' keys once at its start instead, and asks
// only about a record one of the other members held then, so a load whose
// records never changed type sends nothing more. A member the load already
// emptied holds none of them and is left out. The entity index writes no
// member's rows: a name leaves its old table when its new table is written.
#include <algorithm>
#include <map>
#include <set>

#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

namespace {

// The group a table belongs to, as its index or one of its members, when
// its members' records can change type; nullptr otherwise.
const RecordType* ChangingGroup(std::string_view table) {
  const RecordType* r = FindRecordType(table);
  if (r && !r->Has(kIndexTable)) r = ParentOf(*r);
  return r && r->Has(kIndexTable) && r->Has(kMembersChangeType) ? r : nullptr;
}

std::string Marks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
  return out;
}

// The parameters of one statement stay well inside every kind's limit.
constexpr std::size_t kParameters = 900;
// From this many records on, a load reads the members' keys once rather
// than asking about its records block by block.
constexpr std::int64_t kReadKeysFrom = 200;

// The keys each member table holds, read once for the load; false when one
// has a key no hash stands for (then every record is asked about).
bool ReadMemberKeys(WriterState& st, const std::vector<std::string>& members) {
  if (st.memberKeysRead) return !st.memberKeys.empty() || members.empty();
  st.memberKeysRead = true;
  std::map<std::string, HashSet64, std::less<>> read;
  try {
    for (const auto& m : members) {
      auto& keys = read[m];
      auto rs = Recordset::Create();
      rs->Open("SELECT ListID FROM " + QuoteTable(m), st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
      for (; !rs->Eof(); rs->MoveNext()) {
        Variant v = rs->Fields().Item(0L).Value();
        if (v.IsNull()) continue;
        auto h = FoldedKeyHash(v.ToString());
        if (!h) return false;
        keys.Insert(*h);
      }
      rs->Close();
    }
  } catch (const platform::ComponentError&) {
    return false;  // the keys are a saving only: without them every record is asked about
  }
  st.memberKeys = std::move(read);
  return true;
}

void DeleteKeys(const std::string& table, const char* column, const std::vector<std::string>& keys) {
  for (std::size_t from = 0; from < keys.size(); from += kParameters) {
    std::size_t to = std::min(keys.size(), from + kParameters);
    std::vector<Variant> params(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
    Exec("DELETE FROM " + QuoteTable(table) + " WHERE " + column + " IN (" + Marks(to - from) + ")", params);
  }
}

}  // namespace

bool MembersChangeType(std::string_view table) { return ChangingGroup(table) != nullptr; }

void LeaveOtherTypeTables(WriterState& st, const std::vector<std::pair<std::string, std::string>>& records,
                          bool indexWritten, bool skipEmptied) {
  if (records.empty() || !st.conn) return;
  const RecordType* group = ChangingGroup(records.front().first);
  if (!group || (indexWritten && !IndexWritesTypeRows(group->tableName))) return;
  std::vector<std::string> targets;
  for (const auto& m : IndexedTablesOf(group->tableName))
    if (TableExists(m) && !(skipEmptied && st.emptied.count(m))) targets.push_back(m);
  if (targets.empty()) return;
  std::map<std::string, std::string> typeOf;  // key -> the table it is written into
  for (const auto& [table, key] : records)
    if (!platform::Trim(key).empty()) typeOf.emplace(key, table);
  std::vector<std::string> keys;
  const bool known = skipEmptied && st.recordsAhead >= kReadKeysFrom && ReadMemberKeys(st, targets);
  for (const auto& [key, table] : typeOf) {
    if (known) {
      // Asked about only when another member held it (or might have).
      bool elsewhere = false;
      if (auto h = FoldedKeyHash(key)) {
        for (const auto& t : targets) {
          if (t == table) continue;
          auto held = st.memberKeys.find(t);
          elsewhere = elsewhere || held == st.memberKeys.end() || held->second.Contains(*h);
        }
      } else {
        elsewhere = true;
      }
      if (!elsewhere) continue;
    }
    keys.push_back(key);
  }
  if (keys.empty()) return;

  // Which of the keys stand in which member's table; the table of a call's
  // one type is its records' own.
  std::set<std::string> types;
  for (const auto& [key, table] : typeOf) types.insert(table);
  if (types.size() == 1) std::erase(targets, *types.begin());
  if (targets.empty()) return;
  std::vector<std::pair<std::string, std::string>> found;  // (key, the other member's table)
  const std::size_t chunk = std::max<std::size_t>(1, kParameters / targets.size());
  for (std::size_t from = 0; from < keys.size(); from += chunk) {
    std::size_t to = std::min(keys.size(), from + chunk);
    std::string sql;
    std::vector<Variant> params;
    for (std::size_t t = 0; t < targets.size(); ++t) {
      sql += (t ? " UNION ALL SELECT ListID, " : "SELECT ListID, ") + platform::IntToText(std::int64_t(t)) +
             " FROM " + QuoteTable(targets[t]) + " WHERE ListID IN (" + Marks(to - from) + ")";
      params.insert(params.end(), keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
    }
    auto rs = Recordset::Create();
    rs->Open(sql, st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, params);
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string key = rs->Fields().Item(0L).Value().ToString();
      const std::string& other = targets[std::size_t(rs->Fields().Item(1L).Value().ToLong())];
      // A server may compare keys without regard to case or trailing
      // blanks: the spelling of the record written counts.
      auto own = typeOf.find(key);
      if (own == typeOf.end())
        own = std::find_if(typeOf.begin(), typeOf.end(), [&](const auto& k) {
          return platform::IEquals(platform::Trim(k.first), platform::Trim(key));
        });
      if (own != typeOf.end() && own->second != other) found.emplace_back(own->first, other);
    }
    rs->Close();
  }
  if (found.empty()) return;

  std::map<std::string, std::vector<std::string>> fromTable, fromDetail, nowIn;
  for (const auto& [key, other] : found) {
    const std::string& own = typeOf.at(key);
    fromTable[other].push_back(key);
    const auto& kept = DetailTablesOf(*st.conn, own);
    for (const auto& d : DetailTablesOf(*st.conn, other))
      if (std::find(kept.begin(), kept.end(), d) == kept.end()) fromDetail[d].push_back(key);
    nowIn[own].push_back(key);
  }
  for (auto& [table, list] : fromTable) {
    // The name its old row held is the one a rename in the same save is told by.
    RememberNames(st, table, list);
    auto before = st.namesBefore.find(table);
    if (before == st.namesBefore.end()) continue;
    for (const auto& key : list)
      if (auto name = before->second.extract(key)) st.namesBefore[typeOf.at(key)].try_emplace(key, std::move(name.mapped()));
  }
  for (auto& [d, list] : fromDetail) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    DeleteKeys(d, "IDKEY", list);
  }
  for (const auto& [table, list] : fromTable) DeleteKeys(table, "ListID", list);
  // The index row of a record the call writes into its type's table alone.
  const std::string index = platform::ToLower(group->tableName);
  if (indexWritten || !TableExists(index)) return;
  for (const auto& [table, list] : nowIn)
    for (std::size_t from = 0; from < list.size(); from += kParameters) {
      std::size_t to = std::min(list.size(), from + kParameters);
      std::vector<Variant> params{Variant(table)};
      params.insert(params.end(), list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(to));
      Exec("UPDATE " + QuoteTable(index) + " SET TableName = ? WHERE ListID IN (" + Marks(to - from) + ")", params);
    }
}

}  // namespace Pavimo60::modAccess::detail
