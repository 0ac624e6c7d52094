// What a run knows of its database's contents (see RunContents.h): the
// tables empty at its start, read in one statement when the writer first
// asks, and what the run wrote into them since.
#include "Pavimo60/dbwriter/RunContents.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "Pavimo60/dbwriter/WriterState.h"
#include "platform/ado/Ado.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/Commits.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Pavimo60 {

namespace ado = platform::ado;

std::string DatabaseIdentity(const std::string& location) {
  std::string file;
  // A location without a '=' is a file path; a connection string names its
  // file as its data source.
  if (location.find('=') == std::string::npos) {
    file = location;
  } else {
    auto t = ado::ParseTarget(location);
    // A host's name has no case; a database's may (MySQL on Linux keeps
    // "Sync" and "sync" apart), and two databases taken for one would share
    // a hold and what a run knows of its tables. Two spellings of one
    // database taken for two are merely each held on the server.
    if (t.kind != ado::DatabaseKind::Access)
      return "server:" + platform::IntToText(int(t.kind)) + "|" + platform::ToLower(t.server + "|" + t.port) + "|" +
             t.database;
    file = t.filePath;
  }
  struct stat st {};
  if (::stat(platform::shell::NativePath(file).c_str(), &st) != 0) return "missing:" + file;
  return "file:" + platform::IntToText(std::int64_t(st.st_dev)) + ":" + platform::IntToText(std::int64_t(st.st_ino));
}

// Everything the run has learnt, behind one mutex: the writers of two
// threads ask and tell at once.
struct DatabaseRun::Contents {
  std::mutex m;
  bool read = false;    // the tables' state at the start was asked for
  bool usable = false;  // and is known (a kind it can be asked of, nothing forgotten since)
  std::set<std::string, std::less<>> empty;  // tables that hold no row
  // The history and the custom-field rows as the run wrote them, while each
  // held nothing else (empty at the start, or emptied whole since).
  bool historyOwn = false;
  std::set<std::string, std::less<>> historyRows;
  bool customOwn = false;
  std::set<std::string, std::less<>> owners;
  // The record keys (FoldedKeyHash) of the rows of each table whose keyed
  // rows are all the run's own.
  std::map<std::string, modAccess::detail::HashSet64, std::less<>> keys;
  // The tables each connection emptied in its open transaction: a rollback
  // gives them their rows back.
  std::map<const ado::Connection*, std::vector<std::string>> emptiedInTransaction;
};

namespace {

constexpr const char* kHistory = "history";
constexpr const char* kCustomFields = "dataextdetail";

struct Registry {
  std::mutex m;
  std::map<std::string, std::weak_ptr<DatabaseRun::Contents>> runs;
  std::atomic<std::uint64_t> generation{0};  // changes as runs begin and end
  std::atomic<int> active{0};
};
Registry& Runs() {
  static Registry r;
  return r;
}

// The tables of the connection that hold a row, asked in one statement of a
// part of them each (SQLite takes a few hundred parts to a compound query).
std::set<std::string> TablesWithRows(ado::Connection& conn, const std::vector<std::string>& tables) {
  std::set<std::string> out;
  constexpr std::size_t kPart = 200;
  for (std::size_t from = 0; from < tables.size(); from += kPart) {
    std::string sql;
    const std::size_t to = std::min(tables.size(), from + kPart);
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) sql += " UNION ALL ";
      sql += "SELECT n FROM (SELECT " + platform::IntToText(std::int64_t(i)) + " AS n) d WHERE EXISTS (SELECT 1 FROM " +
             conn.QuoteIdentifier(tables[i]) + ")";
    }
    auto rs = ado::Recordset::Create();
    rs->Open(sql, conn.shared_from_this(), ado::adOpenForwardOnly, ado::adLockReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
      const std::int64_t at = rs->Fields().Item(0L).Value().ToLong();
      if (at >= 0 && std::size_t(at) < tables.size()) out.insert(tables[std::size_t(at)]);
    }
    rs->Close();
  }
  return out;
}

// The tables (valid names, in lower case) and which of them hold a row; the
// ones left in neither set are not known either way.
struct TablesFound {
  std::vector<std::string> tables;
  std::set<std::string> full;
  std::set<std::string> held;  // another program holds them: not read
};

std::vector<std::string> NamesOf(ado::Connection& conn) {
  std::vector<std::string> tables;
  for (const auto& t : conn.TableNames())
    if (ado::IsValidIdentifier(t)) tables.push_back(platform::ToLower(t));
  return tables;
}

// On a server the read waits for no lock: a table another program holds (its
// LOCK TABLES ... WRITE, an ALTER) would keep a read of every table waiting
// to the bound and fail it, and with it the table that asked, which may
// never touch the held one. So it goes over a connection of its own, outside
// the asking connection's transaction (whose locks on every table it read
// would last until that table's commit), and a table that cannot be read at
// once is left unknown: its own statements then wait for it, in its own
// transaction, and only it fails at the bound.
TablesFound ReadOnServer(ado::Connection& conn) {
  auto reader = ado::Connection::Create();
  reader->Open(conn.ConnectionString());
  // For this session alone, which ends with the read. MySQL takes no less
  // than a second.
  reader->Execute("SET SESSION lock_wait_timeout = 0");
  TablesFound f;
  f.tables = NamesOf(*reader);
  try {
    f.full = TablesWithRows(*reader, f.tables);
  } catch (const platform::ComponentError& e) {
    if (e.Number != ado::err::kTimeout) throw;
    // Some table is held: each is read alone, and the held ones are left out.
    f.full.clear();
    for (const auto& t : f.tables) {
      try {
        if (!TablesWithRows(*reader, {t}).empty()) f.full.insert(t);
      } catch (const platform::ComponentError& held) {
        if (held.Number != ado::err::kTimeout) throw;
        f.held.insert(t);
      }
    }
  }
  return f;
}

// The run's contents, their start read on `conn` when not yet; called with
// the mutex held. False when nothing is known.
bool Known(DatabaseRun::Contents& c, ado::Connection& conn) {
  if (c.read) return c.usable;
  c.read = true;
  // The kinds whose statements here are known to work; the others send
  // everything as before.
  if (conn.Kind() != ado::DatabaseKind::MySQL && conn.Kind() != ado::DatabaseKind::Access) return false;
  TablesFound found;
  try {
    if (conn.Kind() == ado::DatabaseKind::MySQL) {
      found = ReadOnServer(conn);
    } else {
      found.tables = NamesOf(conn);
      found.full = TablesWithRows(conn, found.tables);
    }
  } catch (const platform::ComponentError&) {
    return false;  // a saving only: unknown, every statement goes
  }
  for (const auto& t : found.tables)
    if (!found.full.count(t) && !found.held.count(t)) c.empty.insert(t);
  c.historyOwn = c.empty.count(kHistory) > 0;
  c.customOwn = c.empty.count(kCustomFields) > 0;
  for (const auto& t : c.empty) c.keys[t];
  c.usable = true;
  return true;
}

std::shared_ptr<DatabaseRun::Contents> ContentsOf(ado::Connection& conn) {
  auto& r = Runs();
  if (r.active.load() == 0) return nullptr;
  // The identity of a connection's database is looked up once for each of
  // the thread's connections while no run begins or ends.
  struct Cached {
    const ado::Connection* conn;
    std::string connectionString;
    std::uint64_t generation;
    std::weak_ptr<DatabaseRun::Contents> run;
  };
  thread_local std::vector<Cached> cache;
  const std::uint64_t generation = r.generation.load();
  for (auto& c : cache)
    if (c.conn == &conn && c.generation == generation && c.connectionString == conn.ConnectionString())
      return c.run.lock();
  const std::string identity = DatabaseIdentity(conn.ConnectionString());
  std::shared_ptr<DatabaseRun::Contents> found;
  {
    std::lock_guard lock(r.m);
    if (auto it = r.runs.find(identity); it != r.runs.end()) found = it->second.lock();
  }
  std::erase_if(cache, [&](const Cached& c) { return c.conn == &conn || c.generation != generation; });
  cache.push_back({&conn, conn.ConnectionString(), generation, found});
  return found;
}

// Runs `f` on the run's contents when the connection's database has a run
// whose start is known.
template <typename F>
bool WithContents(ado::Connection& conn, F&& f) {
  auto c = ContentsOf(conn);
  if (!c) return false;
  std::lock_guard lock(c->m);
  if (!Known(*c, conn)) return false;
  return f(*c);
}

}  // namespace

DatabaseRun::DatabaseRun(const std::string& location)
    : identity_(DatabaseIdentity(location)), contents_(std::make_shared<Contents>()) {
  auto& r = Runs();
  std::lock_guard lock(r.m);
  r.runs[identity_] = contents_;
  ++r.active;
  ++r.generation;
}

DatabaseRun::~DatabaseRun() {
  auto& r = Runs();
  std::lock_guard lock(r.m);
  if (auto it = r.runs.find(identity_); it != r.runs.end() && it->second.lock() == contents_) r.runs.erase(it);
  --r.active;
  ++r.generation;
}

void NoteRunWrote(ado::Connection& conn, std::string_view table, std::string_view historyRow) {
  modAccess::detail::RunWrites(conn, table);
  if (!historyRow.empty()) modAccess::detail::RunWritesHistoryRow(conn, historyRow);
}

namespace {
constexpr std::string_view kLoadFact = "load:", kHistoryFact = "history:", kHeldFact = "held:",
                           kEmptiedFact = "emptied:";
}  // namespace

TablesStored TablesStoredSince(std::uint64_t mark) {
  TablesStored out;
  // A table's name without the quotes a reserved one is written with ("[check]").
  auto plain = [](std::string_view name) {
    std::string n(name);
    std::erase_if(n, [](char c) { return c == '[' || c == ']' || c == '`'; });
    return n;
  };
  for (const auto& fact : ado::CommittedSince(mark)) {
    std::string_view f = fact;
    if (f.starts_with(kLoadFact))
      out.loads.emplace(plain(f.substr(kLoadFact.size())));
    else if (f.starts_with(kHistoryFact))
      out.history.emplace(plain(f.substr(kHistoryFact.size())));
    else if (f.starts_with(kHeldFact))
      out.heldForPass.emplace(plain(f.substr(kHeldFact.size())));
    else if (f.starts_with(kEmptiedFact))
      out.emptiedOfOtherFile.emplace(plain(f.substr(kEmptiedFact.size())));
  }
  return out;
}

namespace modAccess::detail {

void RunLoadsTable(ado::Connection& conn, std::string_view table) {
  conn.NoteOnCommit(std::string(kLoadFact) + platform::ToLower(table));
}

void RunHoldsHistoryRow(ado::Connection& conn, std::string_view name) {
  conn.NoteOnCommit(std::string(kHeldFact) + platform::ToLower(name));
}

void RunEmptiedOfOtherFile(ado::Connection& conn, std::string_view table) {
  conn.NoteOnCommit(std::string(kEmptiedFact) + platform::ToLower(table));
}

bool RunKnowsEmpty(ado::Connection& conn, std::string_view table) {
  return WithContents(conn, [&](DatabaseRun::Contents& c) { return c.empty.count(table) > 0; });
}

bool RunKnowsNoHistoryRow(ado::Connection& conn, std::string_view name) {
  return WithContents(conn, [&](DatabaseRun::Contents& c) { return c.historyOwn && !c.historyRows.count(name); });
}

bool RunKnowsNoOwnerRows(ado::Connection& conn, std::string_view ownerType) {
  return WithContents(conn, [&](DatabaseRun::Contents& c) { return c.customOwn && !c.owners.count(ownerType); });
}

bool RunKnowsNoKeyRows(ado::Connection& conn, std::string_view table, std::string_view key) {
  return WithContents(conn, [&](DatabaseRun::Contents& c) {
    auto it = c.keys.find(table);
    if (it == c.keys.end()) return false;
    auto h = FoldedKeyHash(key);
    return h && !it->second.Contains(*h);
  });
}

bool RunKnowsKeyRows(ado::Connection& conn, std::string_view table, HashSet64& keys) {
  return WithContents(conn, [&](DatabaseRun::Contents& c) {
    auto it = c.keys.find(table);
    if (it == c.keys.end()) return false;
    keys = it->second;
    return true;
  });
}

void RunWrites(ado::Connection& conn, std::string_view table) {
  WithContents(conn, [&](DatabaseRun::Contents& c) {
    if (auto it = c.empty.find(table); it != c.empty.end()) c.empty.erase(it);
    // A history row the writer does not tell of by name: the history is no
    // longer the run's own.
    if (table == kHistory) c.historyOwn = false;
    return true;
  });
}

void RunWritesHistoryRow(ado::Connection& conn, std::string_view name) {
  conn.NoteOnCommit(std::string(kHistoryFact) + platform::ToLower(name));
  WithContents(conn, [&](DatabaseRun::Contents& c) {
    if (auto it = c.empty.find(kHistory); it != c.empty.end()) c.empty.erase(it);
    c.historyRows.emplace(name);
    return true;
  });
}

void RunWritesOwnerRow(ado::Connection& conn, std::string_view ownerType) {
  WithContents(conn, [&](DatabaseRun::Contents& c) {
    if (auto it = c.empty.find(kCustomFields); it != c.empty.end()) c.empty.erase(it);
    c.owners.emplace(ownerType);
    return true;
  });
}

void RunWritesKey(ado::Connection& conn, std::string_view table, std::string_view key) {
  WithContents(conn, [&](DatabaseRun::Contents& c) {
    if (auto it = c.empty.find(table); it != c.empty.end()) c.empty.erase(it);
    auto it = c.keys.find(table);
    if (it == c.keys.end()) return true;
    // A key no hash stands for: the table's keys are no longer all known.
    if (auto h = FoldedKeyHash(key))
      it->second.Insert(*h);
    else
      c.keys.erase(it);
    return true;
  });
}

void RunEmptied(ado::Connection& conn, std::string_view table) {
  WithContents(conn, [&](DatabaseRun::Contents& c) {
    c.empty.emplace(table);
    c.keys[std::string(table)].Clear();
    if (conn.InTransaction()) c.emptiedInTransaction[&conn].emplace_back(table);
    if (table == kHistory) {
      c.historyOwn = true;
      c.historyRows.clear();
    } else if (table == kCustomFields) {
      c.customOwn = true;
      c.owners.clear();
    }
    return true;
  });
}

void RunCommitted(ado::Connection& conn) {
  if (conn.InTransaction()) return;  // a nested commit keeps nothing yet
  auto c = ContentsOf(conn);
  if (!c) return;
  std::lock_guard lock(c->m);
  c->emptiedInTransaction.erase(&conn);
}

void RunRolledBack(ado::Connection& conn) {
  auto c = ContentsOf(conn);
  if (!c) return;
  std::lock_guard lock(c->m);
  auto it = c->emptiedInTransaction.find(&conn);
  if (it == c->emptiedInTransaction.end()) return;
  // The rows written in the transaction are gone again, which leaves the
  // tables written no emptier than the run believes.
  for (const auto& t : it->second) {
    c->empty.erase(t);
    c->keys.erase(t);
    if (t == kHistory) c->historyOwn = false;
    if (t == kCustomFields) c->customOwn = false;
  }
  c->emptiedInTransaction.erase(it);
}

}  // namespace modAccess::detail

}  // namespace Pavimo60
