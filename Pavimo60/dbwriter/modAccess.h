#pragma once
// The database writer: turns the records of one qbXML query response into rows
// of the sync database, in the thread's write mode (overwrite, append, update,
// resynchronise), keeps the history table and sweeps deleted records.
//
// One call writes one response (or one block of a table read in blocks) in one
// transaction: committed at the end and when the user cancels from the
// progress event, rolled back when the call fails, so a table is never left
// half-replaced by a failed call.
//
// Every table name reaching SQL is checked and quoted for the connection's
// dialect; every ID and value is a bound parameter.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/session/DBInterface.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60::modAccess {

// Raised when a response carries a QuickBooks error status: the table is left
// as it was. The description holds the status code and message.
constexpr platform::ErrNum kErrQuickBooksStatus = platform::HResult(0x80040B60u);
// Raised when the writer is entered again from one of its own event handlers.
constexpr platform::ErrNum kErrWriterBusy = platform::HResult(0x80040B61u);
// Raised at the end of a dynamic refresh when a record it fetched on its own
// did not come back whole: the tables whose records asked for it keep their
// history rows (PassFailures names them and why).
constexpr platform::ErrNum kErrRefreshFetchFailed = platform::HResult(0x80040B62u);
// Raised before a table is written when a column of it has another type than
// database creation made it and would store values changed (ColumnTypesNote
// is the description), or refuses every row the program writes because it
// must be given a value the program has none for (NeedsValueNote), and when
// a table a load writes keeps no transactions (NoTransactionsNote): the
// table is left as it was.
constexpr platform::ErrNum kErrColumnType = platform::HResult(0x80040B63u);
constexpr platform::ErrNum kErrNoTransactions = platform::HResult(0x80040B64u);

// Writes the records of `responseNode` (a ...QueryRs element). `databasePath`
// is an Access (SQLite) file path or "ADOCON" for the session's connection;
// `tableName` the object name ("Customer", "Items"); a zero `lastUpdate`
// becomes the current time (and the caller's variable holds it afterwards).
// The table name comes back in lower case.
void GenMakeDBRecs(pugi::xml_node responseNode, std::string& databasePath, std::string& tableName,
                   platform::OleDate& lastUpdate);

// Whether the last GenMakeDBRecs in update mode found its table empty and
// wrote nothing: the caller then loads the table in full.
bool LastTableWasEmpty();
// Whether the last call stopped because a progress handler cancelled.
bool LastCallCancelled();

// The same write with its terms given by the caller (Pavimo60::WriterCall):
// the connection, the mode, the progress receiver and the cancel flag.
void Write(pugi::xml_node responseNode, const std::string& tableName, platform::OleDate& lastUpdate,
           const WriterCall& call);
// The connection the writer uses for a database path.
std::shared_ptr<platform::ado::Connection> ConnectionFor(std::string databasePath);

// A table written in several calls on one connection (Pavimo60::TableLoad):
// one transaction from BeginTableLoad to EndTableLoad; history rows wait, and
// EndTableLoad(true) writes them and commits; EndTableLoad(false) rolls the
// load back, so a load that stopped part-way leaves the table and its history
// as they were.
void BeginTableLoad(std::shared_ptr<platform::ado::Connection> connection, const std::string& tableName);
void EndTableLoad(bool completed);

// Dynamic refresh: begin a pass, and fetch what the update-mode writes
// referred to, writing it in resynchronise mode.
void InitDynamicRefresh();
void ProcessDynamicRefresh();
// The IDs remembered in the current pass (for tests and diagnostics).
struct RememberedIds {
  std::vector<std::string> entities, items;
  std::map<std::string, std::vector<std::string>> txns;  // by the type's catalogue key
};
RememberedIds Remembered();
// The tables the last completed pass failed (lower case), each with why.
std::vector<std::pair<std::string, std::string>> PassFailures();
// Reads again from QuickBooks, into the table load's connection, the
// sub-records of renamed records whose full names the last calls could not
// rebuild whole; empty when none was left or every one was read, else why not.
std::string ReadCutNamesAgain();

// A column found narrower than a text it was given (ColumnNotes.cpp): noted
// once per column and process, and taken by the program to tell its user.
std::string NarrowColumnNote(std::string_view table, std::string_view column, std::size_t holds,
                             std::size_t textLength);
void NoteNarrowColumn(std::string_view table, std::string_view column, std::size_t holds, std::size_t textLength);
// Columns of a table whose types would store values changed, each with the
// type it has, the one database creation makes and why (ValuesChangedBy),
// and what mends them on the kind (PavimoDB60::DatabaseType).
struct ChangedColumn {
  std::string column, has, made, why;
};
struct ChangedColumns {
  std::string table;
  std::vector<ChangedColumn> columns;
};
std::string ColumnTypesNote(std::int32_t kind, const std::vector<ChangedColumns>& tables);
// A table's columns that keep numbers, dates or yes/no values as texts: the
// values stay as QuickBooks writes them, so the table is written, and its
// columns are told once (noted as the others below).
std::string TextColumnsNote(std::int32_t kind, const ChangedColumns& table);
void NoteTextColumns(std::int32_t kind, const ChangedColumns& table);
// Tables (with their engines) that keep no transactions, and what mends them.
std::string NoTransactionsNote(const std::vector<std::pair<std::string, std::string>>& tables);
// Columns of a table that every row must be given a value for (NOT NULL
// without a default), which the program gives none, each with its type as
// the database writes it; and what mends them on the kind.
struct NeedingColumns {
  std::string table;
  std::vector<std::pair<std::string, std::string>> columns;  // name, type
};
std::string NeedsValueNote(std::int32_t kind, const std::vector<NeedingColumns>& tables);
// "Column a of table t", "Columns a and b of table t and c of table u":
// columns by table as a note names them; `count` is how many it named.
std::string ColumnsOfTables(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables,
                            std::size_t& count);
// A column of the program's that is NOT NULL in the database (its type as
// the database writes it in `columns`), which records of the company file
// have no value for: the database refused the table's rows.
std::string EmptyInNotNullNote(std::int32_t kind, const NeedingColumns& columns);
// Columns the writer's rows name that another program dropped (or renamed)
// while the run went on, after it had read them: the words its failure
// stands in, which SaysTableMissing knows.
std::string GoneColumnsText(const std::vector<std::pair<std::string, std::vector<std::string>>>& tables);
// A column the writer has values for that the table lacks, and one of the
// table's that the program does not make (ColumnNotes.cpp), noted the same way.
void NoteColumnLacking(std::string_view table, std::string_view column);
void NoteColumnNotMade(std::string_view table, std::string_view column);
std::vector<std::string> TakeColumnNotes();

// A table the writer must write that the database lacks (another program
// dropped or renamed it, or the database's creation did not finish), or one
// lacking a column the writer finds its rows by: what stands in the error
// it fails the call with (0x80040E37), nothing being written. The program
// that runs the writer adds what mends it, which is its own command.
std::string MissingTableText(std::string_view table);
std::string MissingColumnText(std::string_view table, std::string_view column);
// Whether an error's description (or a reason holding one) is one of those,
// or says columns are gone during the run (GoneColumnsText): the database
// lacks what the writer needs, which making it again mends.
bool SaysTableMissing(std::string_view description);
// What the history table lacks on a connection, in those words: the table,
// or a column of its rows; empty when it is whole.
std::string HistoryLacks(platform::ado::Connection& conn);

// The custom-field definitions the numbered CustomField columns follow: each
// definition's name with the owner kinds it is assigned to (voEnumListObjectType:
// 14 customer, 20 vendor, 26 employee, 45 item).
struct CustomFieldDefinition {
  std::string name;
  std::vector<std::int32_t> assignedTo;
};
// Where the definitions come from (the company's custom fields); the writer
// asks at the start of each call from qbXML 2.0 on. Without a source the
// writer asks QuickBooks itself for the definitions of owner "0".
void SetCustomFieldSource(std::function<std::vector<CustomFieldDefinition>()> source);

// Every column database creation makes on a kind (PavimoDB60::DatabaseType),
// in either QuickBooks edition: by table (its plain lower-case name), the
// lower-case names of its columns. A column of the program's own is written
// whatever default another program gave it; only a column none of these is
// left to its own value. The database library, which makes the databases,
// is the source (kept for the process); without one, every column with a
// value of its own is taken for another program's.
using MadeColumnNames = std::map<std::string, std::set<std::string>>;
void SetMadeColumnsSource(std::function<const MadeColumnNames*(std::int32_t kind)> source);

// The operations the Parts name, for callers and tests.
std::string ConnectionStringForFile(std::string_view path);
// The name as the writer's current dialect quotes it.
std::string QuoteTableName(std::string_view name);
std::string FirstRowQuery(std::string_view name);
// The object-type code of the deleted-records query for a table.
std::int32_t TableToDeletedType(std::string_view tableName);
// Text clean-up: quote look-alikes become apostrophes; characters with no
// single-byte form become blanks.
std::string CleanText(std::string text);

}  // namespace Pavimo60::modAccess
