#pragma once
// What a run (a populate or a refresh, from the hold it takes on its
// database until it gives the hold back) knows of the database's contents:
// which tables were empty when it began, and what it wrote into them since.
// A table empty at the run's start and not written since holds no row, so a
// delete into it, or a read of what it keeps, finds nothing: the writer
// sends neither. The history table and the custom-field rows, empty at the
// start, hold only the history rows and the owners' rows the run wrote.
// A table another program holds when the run first asks (on a server, its
// LOCK TABLES or ALTER) is not known either way: the read waits for no lock
// (see RunContents.cpp), and that table's statements all go.
//
// The run's hold makes it and ends it (PavimoDB60::DatabaseLock); the
// writers of every thread of the run (the main program's and the loader's,
// each on connections of its own) share it through the database's identity.
// Outside a run nothing is known and every statement goes as before. A
// transaction rolled back gives the tables it emptied their rows again; what
// it wrote the run still counts as written.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace platform::ado {
class Connection;
}

namespace Pavimo60 {

// The identity of the database a location names (an Access-kind file path
// or a connection string): one for every name that reaches the same file,
// one for every string naming the same database of a server.
std::string DatabaseIdentity(const std::string& location);

class DatabaseRun {
 public:
  // The run on the database at `location` begins; it ends with the object.
  explicit DatabaseRun(const std::string& location);
  ~DatabaseRun();
  DatabaseRun(const DatabaseRun&) = delete;
  DatabaseRun& operator=(const DatabaseRun&) = delete;

  struct Contents;

 private:
  std::string identity_;
  std::shared_ptr<Contents> contents_;
};

// Rows written during a run outside the writer (the company record's copy):
// into `table`, and a history row named `historyRow` when it is not empty.
void NoteRunWrote(platform::ado::Connection& conn, std::string_view table, std::string_view historyRow = {});

// What the process's commits stored since a mark (platform::ado::CommitMark),
// by table name in lower case: the tables whose load committed, those whose
// history row was stored, and those whose load committed with its history
// row left to wait for the refresh's pass (stored in `history` once the pass
// wrote it), and those a load emptied, history row and all, because they held
// another company file's records in its way (a table emptied so and loaded
// later in the run is in `history` as well). Counted with the commits
// themselves, so an interrupted run that stopped the commits first tells from
// it exactly which tables it completed.
// Names are in lower case, without the quotes of a reserved one.
struct TablesStored {
  std::set<std::string> loads, history, heldForPass, emptiedOfOtherFile;
};
TablesStored TablesStoredSince(std::uint64_t mark);

namespace modAccess::detail {

class HashSet64;

// What the writer asks and tells of the run on its connection's database;
// every question answers false outside a run.
// The table holds no row.
bool RunKnowsEmpty(platform::ado::Connection& conn, std::string_view table);
// The history holds no row of the table name.
bool RunKnowsNoHistoryRow(platform::ado::Connection& conn, std::string_view name);
// The custom-field rows hold none of the owner type.
bool RunKnowsNoOwnerRows(platform::ado::Connection& conn, std::string_view ownerType);
// The (detail) table holds no row keyed by the record key.
bool RunKnowsNoKeyRows(platform::ado::Connection& conn, std::string_view table, std::string_view key);
// The record keys (FoldedKeyHash) of every row of the table, when the run
// knows them all (its keyed rows are all the run's own); false otherwise.
bool RunKnowsKeyRows(platform::ado::Connection& conn, std::string_view table, HashSet64& keys);
// Rows go into the table; a history row of the name; a custom-field row of
// the owner type; a row of the (detail) table keyed by the record key.
void RunWrites(platform::ado::Connection& conn, std::string_view table);
// (The history row counts as stored once the connection's transaction commits.)
void RunWritesHistoryRow(platform::ado::Connection& conn, std::string_view name);
// The connection's open transaction holds the whole load of the table: it
// counts as loaded once that commits.
void RunLoadsTable(platform::ado::Connection& conn, std::string_view table);
// The history row of the name waits for the refresh's pass, from the commit
// of the connection's open transaction on.
void RunHoldsHistoryRow(platform::ado::Connection& conn, std::string_view name);
void RunWritesOwnerRow(platform::ado::Connection& conn, std::string_view ownerType);
void RunWritesKey(platform::ado::Connection& conn, std::string_view table, std::string_view key);
// The table was emptied whole.
void RunEmptied(platform::ado::Connection& conn, std::string_view table);
// The table lost its rows (all of them, or an index those of a member table)
// and its history row for holding another company file's records, from the
// commit of the connection's open transaction on.
void RunEmptiedOfOtherFile(platform::ado::Connection& conn, std::string_view table);
// The connection's transaction was committed; rolled back or lost with the
// connection (what it emptied holds its rows again).
void RunCommitted(platform::ado::Connection& conn);
void RunRolledBack(platform::ado::Connection& conn);

}  // namespace modAccess::detail

}  // namespace Pavimo60
