// Dynamic refresh: while records are written in update mode, the records they
// refer to are remembered; completing the pass fetches those from QuickBooks
// and writes them in resynchronise mode (replacing their rows, no history).
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Entities.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/Invariant.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/ado/AdoErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess {

using namespace detail;

namespace detail {

// The records to fetch, each with the tables whose writes asked for it: a
// fetch that fails fails those tables.
struct IdSet {
  std::vector<std::string> ids;
  std::unordered_map<std::string, std::vector<std::string>> askedBy;
  void Add(const std::string& id, const std::string& table) {
    if (id.empty()) return;
    auto [it, added] = askedBy.try_emplace(id);
    if (added) ids.push_back(id);
    if (std::find(it->second.begin(), it->second.end(), table) == it->second.end()) it->second.push_back(table);
  }
};

// The history row of a table whose records asked for others waits for the
// pass to fetch them: written when it did, left as it was when a fetch
// failed (or the pass never completed), so the next refresh reads the table
// again and asks again.
struct HeldHistory {
  std::string table;
  platform::OleDate date;
  std::string askedBy;
  std::shared_ptr<platform::ado::Connection> conn;
};

// A pass of the dynamic refresh. Made by the thread's first begin, emptied
// by each begin after it, ended with the thread's session; its flags go
// begun (it exists) -> running (while ProcessDynamicRefresh fetches) ->
// completed, until the next begin.
struct RefreshPass {
  bool running = false;
  // Writes after a completion still remember (a second completion fetches
  // again), but their history rows no longer wait for a completion that may
  // never come.
  bool completed = false;
  IdSet entities, items;
  // The transactions to fetch again, by their catalogue row (the types it
  // marks as fetched again when applied to or linked), in catalogue order.
  std::map<const RecordType*, IdSet> refetch;
  std::vector<HeldHistory> held;
  // The rows a table load's calls held: they wait for the load first.
  std::vector<HeldHistory> heldInLoad;
  // The tables the last completion failed, each with its reason.
  std::vector<std::pair<std::string, std::string>> failures;
  // The call running, set as it begins: whether it remembers, the table it
  // writes (lower case), and whether its records asked for any record.
  struct Call {
    bool collecting = false;
    std::string table;
    bool referred = false;
  } call;
};

namespace {

// The pass a collector adds to: only a call that remembers has one, and
// never one the pass itself runs (its fetches would add to the sets it walks).
// A call collects only when it began outside a pass, and a pass begun from
// inside it (a progress handler) is over before the call's next record, its
// own writes refused as the writer is busy: no caller can break this, only
// a code change can.
RefreshPass* Collecting(WriterState& st) {
  RefreshPass* pass = st.pass.get();
  if (!pass || !pass->call.collecting) return nullptr;
  PV_INVARIANT(!pass->running);
  return pass;
}

}  // namespace

bool PassRunning(const WriterState& st) { return st.pass && st.pass->running; }

void BeginCallForPass(WriterState& st, std::string_view table) {
  if (!st.pass) return;
  auto& s = SessionState::Current();
  st.pass->call = {s.DatabaseRecursiveUpdates && !st.pass->running && s.DatabaseMode == voDatabaseModeUpdate,
                   std::string(table), false};
}

bool HoldHistoryForPass(WriterState& st, const std::string& table, OleDate modified) {
  RefreshPass* pass = st.pass.get();
  if (!pass) return false;
  const auto named = [&](const HeldHistory& h) { return h.table == table; };
  const bool heldInLoad = InLoad(st) && std::any_of(pass->heldInLoad.begin(), pass->heldInLoad.end(), named);
  if (!(pass->call.collecting && pass->call.referred && !pass->completed) && !heldInLoad) return false;
  auto& held = InLoad(st) ? pass->heldInLoad : pass->held;
  HeldHistory row{table, modified, pass->call.table, st.conn};
  if (auto it = std::find_if(held.begin(), held.end(), named); it != held.end())
    *it = std::move(row);
  else
    held.push_back(std::move(row));
  return true;
}

void EndCallForPass(WriterState& st) {
  if (st.pass) st.pass->call = {};
}

void EndLoadForPass(WriterState& st, bool completed) {
  RefreshPass* pass = st.pass.get();
  if (!pass) return;
  if (completed)
    for (auto& h : pass->heldInLoad) {
      std::erase_if(pass->held, [&](const HeldHistory& o) { return o.table == h.table; });
      pass->held.push_back(std::move(h));
    }
  pass->heldInLoad.clear();
}

void NoteHeldInLoad(const WriterState& st, platform::ado::Connection& conn) {
  if (!st.pass) return;
  for (const auto& h : st.pass->heldInLoad) RunHoldsHistoryRow(conn, h.table);
}

void RememberReference(WriterState& st, std::string_view owner, pugi::xml_node ref) {
  RefreshPass* pass = Collecting(st);
  if (!pass) return;
  std::string_view n = ref.name();
  if (n == "CustomerRef" || n == "VendorRef") {
    if (WrittenTableHas(owner, kNamesNotFollowed)) return;
    std::string id = ref.child("ListID").text().get();
    if (id.empty()) return;
    pass->entities.Add(id + ":" + ref.child("FullName").text().get(), pass->call.table);
    pass->call.referred = true;
  } else if (n == "ItemRef") {
    std::string id = ref.child("ListID").text().get();
    if (id.empty()) return;
    pass->items.Add(id, pass->call.table);
    pass->call.referred = true;
  }
}

// A payment's applied-to lines name the invoices (customer payments) or the
// bills (bill payments) it pays; the types the catalogue marks are fetched
// again.
void RememberAppliedToTxn(WriterState& st, pugi::xml_node applied) {
  RefreshPass* pass = Collecting(st);
  if (!pass) return;
  const RecordType* paid = FindRecordType(std::string_view(applied.child("TxnType").text().get()));
  if (paid && paid->Has(kRefetchWhenApplied)) {
    pass->refetch[paid].Add(applied.child("TxnID").text().get(), pass->call.table);
    pass->call.referred = true;
  }
}

void RememberLinkedOrder(WriterState& st, const std::string& txnId, std::string_view txnType) {
  RefreshPass* pass = Collecting(st);
  if (!pass) return;
  if (const RecordType* linked = FindRecordType(txnType); linked && linked->Has(kRefetchWhenLinked)) {
    pass->refetch[linked].Add(txnId, pass->call.table);
    pass->call.referred = true;
  }
}

}  // namespace detail

namespace {

bool HasCustomFields() {
  return SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromRaw(20000);
}

// Whether the session may ask for the type's linked transactions: a
// QuickBooks before the catalogue's version refuses the whole request that
// names them (purchase orders' links came with 3.0).
bool LinksAskable(const RecordType& type) {
  return SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromRaw(type.linkedTxnsFrom);
}

// Where a collection writes what it fetches: on the connection the refresh
// wrote on, lent to the session for the queries, else the last path. The
// writes through the lent connection leave "ADOCON" as the writer's last
// path; it is put back with the connection, or the later fetches of the pass
// (remembered transactions) would write on the session's own connection, or
// nowhere.
struct Lend {
  SessionState& s;
  WriterState& w;
  std::shared_ptr<platform::ado::Connection> held;
  std::string heldPath;
  std::string path;
  bool lent = false;
  Lend(SessionState& session, WriterState& st)
      : s(session), w(st), held(session.adoConnection), heldPath(st.lastPath), path(st.lastPath) {
    if (st.lastCallConnection && st.lastCallConnection->State() == platform::ado::adStateOpen) {
      s.adoConnection = st.lastCallConnection;
      lent = true;
      path = "ADOCON";
    }
  }
  ~Lend() {
    if (!lent) return;
    s.adoConnection = held;
    w.lastPath = heldPath;
  }
};

// A fetched answer, written on the connection the refresh wrote on.
void WriteFetched(WriterState& st, pugi::xml_node response, const std::string& table) {
  platform::OleDate date;
  if (st.lastCallConnection && st.lastCallConnection->State() == platform::ado::adStateOpen) {
    auto& s = SessionState::Current();
    WriterCall call;
    call.connection = st.lastCallConnection;
    call.mode = voDatabaseModeResync;
    call.progress = SessionProgress();
    call.cancel = &s.WriterCancel;
    Write(response, table, date, call);
    return;
  }
  std::string path = st.lastPath;
  std::string t = table;
  GenMakeDBRecs(response, path, t, date);
}

// Why a collection's query did not come back whole: the first error it kept
// (QuickBooks' status, or an answer that did not read); empty when none.
std::string RefusalOf(const std::shared_ptr<pvErrors>& errors) {
  if (!errors || errors->Count() == 0) return {};
  auto e = errors->Item(std::size_t(1));
  return "QuickBooks answered " + platform::IntToText(e->Number()) + " (" + e->Description() + ")";
}

// The tables of the pass that a fetch failed, each with the first reason:
// QuickBooks' refusal, or a database that could not take what came (one
// with no table for it among them).
void FailTables(RefreshPass& pass, const std::vector<std::string>& tables, const std::string& what,
                const std::string& reason, bool writing = false) {
  const char* failed = writing || SaysTableMissing(reason) ? " could not be written: "
                                                           : " could not be fetched from QuickBooks: ";
  for (const auto& t : tables) {
    bool known = false;
    for (const auto& f : pass.failures) known = known || f.first == t;
    if (!known) pass.failures.emplace_back(t, what + failed + reason);
  }
}

// One fetch of the pass. Whatever stops it (a status, a transport fault, an
// answer that did not read, rows that could not be written) fails the tables
// whose records asked for it; the pass goes on with the next fetch, so the
// other tables still come level. `fetch` answers the refusal it met, if any.
template <class F>
void Attempt(RefreshPass& pass, const std::vector<std::string>& askers, const std::string& what, F&& fetch) {
  std::string reason;
  bool writing = false;
  try {
    reason = fetch();
  } catch (const platform::ComponentError& e) {
    reason = e.Description;
    // What came was refused by a table whose columns or engine cannot keep
    // it, as its own load would be, or the connection to the server was
    // lost: the database's doing, not QuickBooks'.
    writing = e.Number == kErrColumnType || e.Number == kErrNoTransactions ||
              platform::ado::IsLostConnection(e.Description);
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (!reason.empty()) FailTables(pass, askers, what, reason, writing);
}

// The tables that asked for any of the IDs of a set.
std::vector<std::string> AskersOf(const IdSet& set, const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  for (const auto& id : ids) {
    auto it = set.askedBy.find(id);
    if (it == set.askedBy.end()) continue;
    for (const auto& t : it->second)
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

// The transactions of `ids` fetched again by a plain collection of their
// type (links and custom fields asked for) into `path`; false when there is
// no path to write into, nothing to fetch, or no collection of the type.
bool RefetchThrough(const RecordType& type, const std::vector<std::string>& ids, const std::string& path,
                    std::string& refusal) {
  if (ids.empty() || path.empty()) return false;
  auto c = std::dynamic_pointer_cast<TxnCollection>(Company::NewCollection(type.collection));
  if (!c) return false;
  if (LinksAskable(type)) c->SetIncludeLinkedTxns(true);
  if (HasCustomFields()) c->SetIncludeDataExtensions(true);
  c->GetMultiple(ids, true, path);
  refusal = RefusalOf(c->Errors());
  return true;
}

}  // namespace

std::string detail::FetchAndWrite(WriterState& st, const RecordType& type, const std::string& idTag,
                                  const std::vector<std::string>& ids, bool lines) {
  if (ids.empty()) return {};
  const std::string request = type.request;
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(request);
  for (auto& id : ids) b->CreateElement(idTag, id);
  if (lines) {
    b->CreateElement("IncludeLineItems", "true");
    if (LinksAskable(type)) b->CreateElement("IncludeLinkedTxns", "true");
  }
  if (HasCustomFields()) b->CreateElement("OwnerID", "0");
  b->EndAggregate(request);
  auto doc = b->NewSendRequest();
  if (b->ErrNumber() != 0 || !doc)
    return "QuickBooks answered " + platform::IntToText(b->ErrNumber()) + " (" + b->ErrMsg() + ")";
  auto response = FirstResponseElement(*doc);
  if (!response) return "QuickBooks' answer holds no response";
  WriteFetched(st, response, std::string(type.Key()));
  return {};
}

namespace {

// Whether QuickBooks still holds the transaction: one deleted since another
// named it answers "not found" (500) when asked for alone. An answer that
// tells nothing counts as there.
bool StillThere(const RecordType& type, const std::string& id) {
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(type.request);
  b->CreateElement("TxnID", id);
  static const std::string kAsked[] = {"TxnID"};
  detail::IncludeOnly(*b, kAsked);
  b->EndAggregate(type.request);
  auto doc = b->NewSendRequest();
  if (b->ErrNumber() == 500) return false;
  if (b->ErrNumber() != 0 || !doc) return true;
  auto response = FirstResponseElement(*doc);
  return !response || std::string_view(response.attribute("statusCode").value()) != "500";
}

// The transactions of `ids` fetched again through their collection, or by one
// plain query of the type's request and table when that cannot serve.
std::string RefetchOnce(WriterState& st, const RecordType& type, const std::vector<std::string>& ids, const std::string& path) {
  std::string refusal;
  if (!RefetchThrough(type, ids, path, refusal)) return FetchAndWrite(st, type, "TxnID", ids, true);
  return refusal;
}

// The same, where a transaction deleted in QuickBooks since a payment or a
// link named it is no failure: the deleted-records sweep takes its rows. A
// "not found" answer is asked again ID by ID; only when some ID is gone are
// the others fetched once more, so any other refusal stands as it came.
std::string Refetch(WriterState& st, const RecordType& type, const std::vector<std::string>& ids, const std::string& path) {
  std::string refusal = RefetchOnce(st, type, ids, path);
  if (refusal.rfind("QuickBooks answered 500 ", 0) != 0) return refusal;
  std::vector<std::string> there;
  for (const auto& id : ids)
    if (StillThere(type, id)) there.push_back(id);
  if (there.size() == ids.size()) return refusal;
  return RefetchOnce(st, type, there, path);
}

// The history rows that waited for the pass, written for the tables whose
// fetches all came back; the failed tables keep theirs as they were.
void WriteHeldHistory(WriterState& st, RefreshPass& pass) {
  auto held = std::move(pass.held);
  pass.held.clear();
  for (auto& h : held) {
    bool failed = false;
    for (const auto& f : pass.failures) failed = failed || f.first == h.askedBy;
    if (failed || !h.conn) continue;
    try {
      if (h.conn->State() != platform::ado::adStateOpen) h.conn->Open();
      WriteHistoryRow(st, *h.conn, h.table, h.date);
    } catch (const platform::ComponentError& e) {
      std::string why = e.Description;
      // A history another program dropped since the tables were read.
      if (e.Number == platform::ado::err::kNoSuchTable && !SaysTableMissing(why)) {
        try {
          if (std::string lacks = HistoryLacks(*h.conn); !lacks.empty()) why = lacks;
        } catch (const platform::ComponentError&) {
          // the database says no more: the write's own words stand
        }
      }
      FailTables(pass, {h.askedBy}, "its time of last update", why, true);
    }
  }
}

// Names: the remembered IDs in one entity query tell customers from
// vendors; each customer is fetched by ListID, then its ancestors (for a
// job) by FullName from the top down, each vendor by ListID, all through
// their collections with their custom fields. Employees and other names
// are not fetched.
void FetchNames(SessionState& s, WriterState& st, RefreshPass& pass) {
  if (pass.entities.ids.empty()) return;
  std::vector<std::string> ids;
  std::map<std::string, std::vector<std::string>> keysById;  // ListID -> the remembered texts
  // One name may be remembered under two spellings (records written before
  // and after its rename): it is asked for once.
  for (auto& e : pass.entities.ids) {
    std::string id = e.substr(0, e.find(':'));
    if (keysById[id].empty()) ids.push_back(id);
    keysById[id].push_back(e);
  }
  auto entities = Entities::Create();
  auto customers = Customers::Create();
  auto vendors = Vendors::Create();
  if (HasCustomFields()) {
    customers->SetIncludeDataExtensions(true);
    vendors->SetIncludeDataExtensions(true);
  }
  Attempt(pass, AskersOf(pass.entities, pass.entities.ids), "the customers and vendors its records name", [&] {
    entities->GetByListIDs(ids, std::string());
    return RefusalOf(entities->Errors());
  });
  Lend lend(s, st);
  for (const auto& m : *entities) {
    const auto askers = AskersOf(pass.entities, keysById[m->ListID()]);
    const std::string what = "the name " + m->FullName() + " its records name";
    if (m->ObjectType() == voObjectTypeCustomer) {
      Attempt(pass, askers, what, [&] {
        customers->Clear();
        customers->GetByListID(m->ListID(), lend.path);
        std::string refusal = RefusalOf(customers->Errors());
        auto parts = platform::Split(m->FullName(), ":");
        std::string ancestor;
        for (std::size_t p = 0; refusal.empty() && p + 1 < parts.size(); ++p) {
          ancestor += (p ? ":" : "") + parts[p];
          customers->GetByFullName(ancestor, lend.path);
          refusal = RefusalOf(customers->Errors());
        }
        return refusal;
      });
    } else if (m->ObjectType() == voObjectTypeVendor) {
      Attempt(pass, askers, what, [&] {
        vendors->GetByListID(m->ListID(), lend.path);
        return RefusalOf(vendors->Errors());
      });
    }
  }
}

// Items through a collection of their own, custom fields included.
void FetchItems(SessionState& s, WriterState& st, RefreshPass& pass) {
  if (pass.items.ids.empty()) return;
  auto items = Items::Create();
  if (HasCustomFields()) items->SetIncludeDataExtensions(true);
  Lend lend(s, st);
  Attempt(pass, AskersOf(pass.items, pass.items.ids), "the items its records name", [&] {
    items->GetByListIDs(pass.items.ids, lend.path);
    return RefusalOf(items->Errors());
  });
}

}  // namespace

void InitDynamicRefresh() {
  auto& st = State();
  if (!SessionState::Current().DatabaseRecursiveUpdates || PassRunning(st)) return;
  if (!st.pass) st.pass = std::make_shared<RefreshPass>();
  auto& pass = *st.pass;
  pass.entities = {};
  pass.items = {};
  pass.refetch.clear();
  // Tables of a pass that never completed keep their old history rows.
  pass.held.clear();
  pass.failures.clear();
  pass.completed = false;
}

RememberedIds Remembered() {
  const RefreshPass* pass = State().pass.get();
  if (!pass) return {};
  RememberedIds out{pass->entities.ids, pass->items.ids, {}};
  for (const auto& [type, set] : pass->refetch) out.txns[std::string(type->Key())] = set.ids;
  return out;
}

std::vector<std::pair<std::string, std::string>> PassFailures() {
  const RefreshPass* pass = State().pass.get();
  return pass ? pass->failures : std::vector<std::pair<std::string, std::string>>{};
}

void ProcessDynamicRefresh() {
  auto& s = SessionState::Current();
  auto& st = State();
  if (!s.DatabaseRecursiveUpdates || s.DatabaseMode != voDatabaseModeUpdate || !st.pass || st.pass->running) return;
  // A progress handler of a call of this thread's writer: the pass's
  // fetches would write, and end the writer's connection, in the middle of
  // the call, which would then fail without saying why.
  if (st.call)
    platform::Raise(kErrWriterBusy, "Pavimo:ModAccess", "The database writer is already writing on this thread.");
  // The pass lives as long as the thread's session: the writes of its
  // fetches neither end nor replace it (a begin while it runs does nothing).
  RefreshPass& pass = *st.pass;
  pass.running = true;
  pass.failures.clear();
  s.DatabaseMode = voDatabaseModeResync;
  // Whatever happens, the pass ends and update mode comes back.
  struct Restore {
    SessionState& s;
    WriterState& st;
    RefreshPass& pass;
    std::shared_ptr<platform::ado::Connection> sessionConnection;
    bool lent = false;
    ~Restore() {
      pass.running = false;
      s.DatabaseMode = voDatabaseModeUpdate;
      st.DropConnection();
      if (lent) {
        s.adoConnection = sessionConnection;
        st.lastPath.clear();
      }
    }
  } restore{s, st, pass, s.adoConnection};
  // A refresh whose writes were handed their connection (no path) fetches
  // into that connection, lent to the session for the pass.
  if (st.lastPath.empty() && st.lastHandedConnection) {
    s.adoConnection = st.lastHandedConnection;
    st.lastPath = "ADOCON";
    restore.lent = true;
  }
  FetchNames(s, st, pass);
  FetchItems(s, st, pass);
  // The paid and linked transactions through a collection of their own, with
  // lines, links and custom fields, into the database the refresh writes.
  for (const auto& entry : pass.refetch) {
    const RecordType& type = *entry.first;
    const IdSet& set = entry.second;
    Attempt(pass, AskersOf(set, set.ids), std::string("the ") + platform::ToLower(type.name) + "s its records refer to",
            [&] { return Refetch(st, type, set.ids, st.lastPath); });
  }
  WriteHeldHistory(st, pass);
  pass.completed = true;
  if (pass.failures.empty()) return;
  std::string text;
  for (const auto& [table, reason] : pass.failures) text += (text.empty() ? "" : " ") + table + ": " + reason + ".";
  if (auto log = s.DBLog) log->LogEntry(kErrRefreshFetchFailed, "ERROR: " + text);
  platform::Raise(kErrRefreshFetchFailed, "Pavimo:ModAccess",
                  "The refresh could not fetch every record its tables refer to; these tables keep their time of "
                  "last update and are read again by the next refresh. " + text);
}

}  // namespace Pavimo60::modAccess
