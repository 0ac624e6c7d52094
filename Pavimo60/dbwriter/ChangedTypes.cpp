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
//
// IDs are a company file's own: a member table whose history row names
// another company file than the session's holds that file's records, and a
// key it shares with the call's records is no change of type. Such a table
// is emptied (see EmptiedAsOfOtherFile) rather than robbed of those rows.
//
// A run may refresh the old type's table alone (a task or command line that
// names only the service items, or only the other names), and no query of
// that type answers the record again. So the refresh of a member table asks
// the group's own query (items, terms, names) for the records modified since
// the table's last update, their ListID and name alone: a change of type
// moves the record's TimeModified, so the few records changed since are all
// there is to look at, and a refresh in which nothing changed type costs one
// small request and no read of the table. Those answered under another
// member's type that the table still holds leave it as above (their rows in
// the detail tables both types have stay as they stand until the new table
// is written), the index names their new table, and a name given in the same
// save reaches the rows naming the record now: its old row, which tells the
// old name, is gone by the time its new table is written.
#include <algorithm>
#include <map>
#include <set>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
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

}  // namespace

// The keys (folded and hashed) each member table of a group whose records
// change type held when a large load of them began: a record none of the
// other members' tables held then is looked for in none of them. Made when
// a load first reads them, ended with the clearings (ForgetClearings).
struct MemberKeys {
  std::map<std::string, HashSet64, std::less<>> byTable;
};

namespace {

// The keys each member table holds, read once for the load; none when one
// has a key no hash stands for (then every record is asked about).
const MemberKeys* ReadMemberKeys(WriterState& st, const std::vector<std::string>& members) {
  if (st.memberKeys) return st.memberKeys->byTable.empty() && !members.empty() ? nullptr : st.memberKeys.get();
  st.memberKeys = std::make_shared<MemberKeys>();
  std::map<std::string, HashSet64, std::less<>> read;
  try {
    for (const auto& m : members) {
      auto& keys = read[m];
      auto rs = Recordset::Create();
      rs->Open("SELECT ListID FROM " + QuoteTable(st, m), st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly);
      for (; !rs->Eof(); rs->MoveNext()) {
        Variant v = rs->Fields().Item(0L).Value();
        if (v.IsNull()) continue;
        auto h = FoldedKeyHash(v.ToString());
        if (!h) return nullptr;
        keys.Insert(*h);
      }
      rs->Close();
    }
  } catch (const platform::ComponentError&) {
    return nullptr;  // the keys are a saving only: without them every record is asked about
  }
  st.memberKeys->byTable = std::move(read);
  return st.memberKeys.get();
}

void DeleteKeys(WriterState& st, const std::string& table, const char* column, const std::vector<std::string>& keys) {
  for (std::size_t from = 0; from < keys.size(); from += kParameters) {
    std::size_t to = std::min(keys.size(), from + kParameters);
    std::vector<Variant> params(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
    Exec(st, "DELETE FROM " + QuoteTable(st, table) + " WHERE " + column + " IN (" + Marks(to - from) + ")", params);
  }
}

// A key read back from a table among the keys of a call: a server may
// compare keys without regard to case or trailing blanks.
template <typename Map>
auto FindKey(Map& keys, const std::string& key) {
  auto it = keys.find(key);
  if (it != keys.end()) return it;
  return std::find_if(keys.begin(), keys.end(), [&](const auto& k) {
    return platform::IEquals(platform::Trim(k.first), platform::Trim(key));
  });
}

// A record found in a member's table it no longer belongs to.
struct Misplaced {
  std::string key;   // its ListID, spelt as the call has it
  std::string from;  // the member's table it stands in
  std::string now;   // its own type's table
};

// The records leave the tables they stand in, with their rows in the detail
// tables their own type has not: those both types have hold the record's
// rows whichever table holds the record, and are replaced when it is written
// there.
void TakeOut(WriterState& st, const std::vector<Misplaced>& misplaced) {
  std::map<std::string, std::vector<std::string>> fromTable, fromDetail;
  for (const auto& m : misplaced) {
    fromTable[m.from].push_back(m.key);
    const auto& kept = DetailTablesOf(st, *st.conn, m.now);
    for (const auto& d : DetailTablesOf(st, *st.conn, m.from))
      if (std::find(kept.begin(), kept.end(), d) == kept.end()) fromDetail[d].push_back(m.key);
  }
  for (auto& [d, list] : fromDetail) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    DeleteKeys(st, d, "IDKEY", list);
  }
  for (const auto& [table, list] : fromTable) DeleteKeys(st, table, "ListID", list);
}

// The index rows of records now of another type name that type's table.
void NameTablesInIndex(WriterState& st, const RecordType& group, const std::map<std::string, std::vector<std::string>>& nowIn) {
  const std::string index = platform::ToLower(group.tableName);
  if (!TableExists(st, index)) return;
  for (const auto& [table, list] : nowIn)
    for (std::size_t from = 0; from < list.size(); from += kParameters) {
      std::size_t to = std::min(list.size(), from + kParameters);
      std::vector<Variant> params{Variant(table)};
      params.insert(params.end(), list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(to));
      Exec(st, "UPDATE " + QuoteTable(st, index) + " SET TableName = ? WHERE ListID IN (" + Marks(to - from) + ")", params);
    }
}

}  // namespace

bool MembersChangeType(std::string_view table) { return ChangingGroup(table) != nullptr; }

void LeaveOtherTypeTables(WriterState& st, const std::vector<std::pair<std::string, std::string>>& records,
                          bool indexWritten, bool skipEmptied) {
  if (records.empty() || !st.conn) return;
  const RecordType* group = ChangingGroup(records.front().first);
  if (!group || (indexWritten && !IndexWritesTypeRows(group->tableName))) return;
  // A member table the run knows to hold no row holds no record of another type.
  std::vector<std::string> targets;
  for (const auto& m : IndexedTablesOf(group->tableName)) {
    if (!TableExists(st, m)) continue;
    RequireTable(st, *st.conn, m);  // a record leaves it by its key
    if (!(skipEmptied && Emptied(st, m)) && !RunKnowsEmpty(*st.conn, m)) targets.push_back(m);
  }
  if (targets.empty()) return;
  std::map<std::string, std::string> typeOf;  // key -> the table it is written into
  for (const auto& [table, key] : records)
    if (!platform::Trim(key).empty()) typeOf.emplace(key, table);
  std::vector<std::string> keys;
  const MemberKeys* known =
      skipEmptied && Call(st).recordsAhead >= kReadKeysFrom ? ReadMemberKeys(st, targets) : nullptr;
  for (const auto& [key, table] : typeOf) {
    if (known) {
      // Asked about only when another member held it (or might have).
      bool elsewhere = false;
      if (auto h = FoldedKeyHash(key)) {
        for (const auto& t : targets) {
          if (t == table) continue;
          auto held = known->byTable.find(t);
          elsewhere = elsewhere || held == known->byTable.end() || held->second.Contains(*h);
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
             " FROM " + QuoteTable(st, targets[t]) + " WHERE ListID IN (" + Marks(to - from) + ")";
      params.insert(params.end(), keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
    }
    auto rs = Recordset::Create();
    rs->Open(sql, st.conn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, params);
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string key = rs->Fields().Item(0L).Value().ToString();
      const std::string& other = targets[std::size_t(rs->Fields().Item(1L).Value().ToLong())];
      // The spelling of the record written counts.
      auto own = FindKey(typeOf, key);
      if (own != typeOf.end() && own->second != other) found.emplace_back(own->first, other);
    }
    rs->Close();
  }
  // A member table that holds another company file's records holds IDs of
  // that file: one the call's records carry too is a coincidence of two
  // files, not a record given another type, and taking those rows out would
  // leave the table neither file's. It is emptied instead, and loads whole
  // at its next refresh.
  std::set<std::string> otherFile;
  for (const auto& [key, other] : found)
    if (!otherFile.count(other) && EmptiedAsOfOtherFile(st, other)) otherFile.insert(other);
  std::erase_if(found, [&](const auto& f) { return otherFile.count(f.second) > 0; });
  if (found.empty()) return;

  std::vector<Misplaced> misplaced;
  std::map<std::string, std::vector<std::string>> fromTable, nowIn;
  for (const auto& [key, other] : found) {
    const std::string& own = typeOf.at(key);
    misplaced.push_back({key, other, own});
    fromTable[other].push_back(key);
    nowIn[own].push_back(key);
  }
  for (auto& [table, list] : fromTable) {
    // The name its old row held is the one a rename in the same save is told by.
    std::vector<std::pair<std::string, std::string>> moving;
    for (const auto& key : list) moving.emplace_back(key, typeOf.at(key));
    RememberNamesMoving(st, table, moving);
  }
  TakeOut(st, misplaced);
  // The index row of a record the call writes into its type's table alone.
  if (!indexWritten) NameTablesInIndex(st, *group, nowIn);
}

void LeaveTableOfChangedTypes(WriterState& st, const std::string& table) {
  const RecordType* group = ChangingGroup(table);
  if (!group || !*group->request || IsIndexTable(table) || !st.conn || !TableExists(st, table)) return;
  auto& session = SessionState::Current();
  // A writer fed with answers by a client that holds no QuickBooks session
  // has nobody to ask.
  if (!session.RequestProcessor) return;
  // The online edition answers no query of a group it lacks (the terms: it
  // keeps no date-driven ones, so none changes type there).
  if (session.IsQBOnline && group->onlineVersion <= 0) return;
  const auto since = AskedSince(st, table);
  if (!since) return;

  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(group->request);
  if (!group->Has(kNoActiveStatus)) b->CreateElement("ActiveStatus", "All");
  if (!since->IsNone()) b->CreateElement("FromModifiedDate", ModConvertDtypes::DateToQBDateTime(*since));
  static const std::string kAsked[] = {"ListID", "Name", "FullName"};
  IncludeOnly(*b, kAsked);
  b->EndAggregate(group->request);
  // A login that may not read every type of the group (vendors and
  // employees) is answered with the others and a warning: the records it
  // may see are all it can refresh.
  XmlDocumentPtr doc;
  auto response = AskForTable(
      *b, doc, table, "The records of table " + table + " given another type could not be asked for",
      "LeaveTableOfChangedTypes", [](pugi::xml_node r) {
        return r.attribute("statusCode").as_llong(-1) == 3260 &&
               std::string_view(r.attribute("statusSeverity").value()) == "Warn";
      });

  // The records answered under another member's type, by ListID.
  std::map<std::string, std::pair<std::string, pugi::xml_node>> moved;  // key -> (its table now, its record)
  for (auto ret = response.first_child(); ret; ret = ret.next_sibling()) {
    if (ret.type() != pugi::node_element) continue;
    std::string_view name = ret.name();
    if (!name.ends_with("Ret")) continue;
    const RecordType* type = FindRecordType(name.substr(0, name.size() - 3));
    if (!type || ParentOf(*type) != group) continue;
    std::string now = platform::ToLower(type->tableName);
    std::string key(platform::Trim(ret.child("ListID").text().get()));
    if (now != table && !key.empty()) moved.try_emplace(std::move(key), std::move(now), ret);
  }
  if (moved.empty()) return;

  // Those the table holds, spelt as the table holds them.
  std::vector<std::string> keys;
  for (const auto& [key, now] : moved) keys.push_back(key);
  std::vector<std::string> held;
  for (std::size_t from = 0; from < keys.size(); from += kParameters) {
    std::size_t to = std::min(keys.size(), from + kParameters);
    std::vector<Variant> params(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to));
    auto rs = Recordset::Create();
    rs->Open("SELECT ListID FROM " + QuoteTable(st, table) + " WHERE ListID IN (" + Marks(to - from) + ")", st.conn,
             ado::adOpenForwardOnly, ado::adLockReadOnly, -1, params);
    for (; !rs->Eof(); rs->MoveNext()) held.push_back(rs->Fields().Item(0L).Value().ToString());
    rs->Close();
  }
  if (held.empty()) return;

  RememberNames(st, table, held);
  std::vector<Misplaced> misplaced;
  std::map<std::string, std::vector<std::string>> nowIn;
  for (const auto& key : held) {
    auto it = FindKey(moved, key);
    if (it == moved.end()) continue;
    misplaced.push_back({key, table, it->second.first});
    nowIn[it->second.first].push_back(key);
    NoteWrittenName(st, table, it->second.second, key);
  }
  TakeOut(st, misplaced);
  NameTablesInIndex(st, *group, nowIn);
  LogInfoLine("Records given another type left table " + table + ": " + platform::IntToText(std::int64_t(held.size())));
}

}  // namespace Pavimo60::modAccess::detail
