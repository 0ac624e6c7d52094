#pragma once
// What the writer needs to know of the sync layout, read from the qbXML
// response templates (the same derivation that builds the tables): the key
// column of a table and the detail tables that hold rows of its records.
// Internal to the writer.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Ado.h"

namespace PavimoDB60 {
struct SchemaDialect;
}
namespace platform::ado {
class RowInserter;
}

namespace Pavimo60::modAccess::detail {

struct WriterState;

// The lower-case names of the connection's tables (read once, and again only
// when the connection changes or a table was changed).
const std::set<std::string>& TablesOf(WriterState& st, platform::ado::Connection& conn);
// The detail tables (lower case, existing on the connection) that hold rows
// keyed by the records of a table, in template order.
const std::vector<std::string>& DetailTablesOf(WriterState& st, platform::ado::Connection& conn, const std::string& table);
// The columns of a table as the database has it (named as the database names
// it), read once while the tables stay as they are; raises 0x80040E37 when
// there is no such table.
const std::vector<platform::ado::ColumnInfo>& ColumnsOf(WriterState& st, platform::ado::Connection& conn, const std::string& table);
// The detail tables (lower case) of a table that every edition having the
// table gives it, whether the connection holds them or not.
const std::vector<std::string>& DetailsEveryEditionGives(std::string_view table);
// Whether several record types write rows into the detail table.
bool IsSharedDetail(std::string_view detailTable);
// "ListID", "TxnID" or "" for a table without one.
std::string KeyColumnOf(std::string_view table);
// The query response a table's records come in ("InvoiceQueryRs"); "" when unknown.
std::string ResponseNameOf(std::string_view table);
// Whether a table (lower case) is one the sync layout gives a record type or
// a detail table of its records.
bool IsLayoutTable(std::string_view table);
// Every table (lower case) whose records have this detail table.
std::vector<std::string> OwnersOfDetail(std::string_view detailTable);

// The lower-case names of the columns database creation makes in the table
// (as the database names it) on the dialect's kind; none for a table it
// makes none of, or without a source of creation's columns
// (SetMadeColumnsSource).
const std::set<std::string>* ColumnsCreationMakes(const PavimoDB60::SchemaDialect& d, std::string_view table);
// Whether the column is one of them.
bool MadeByCreation(const std::set<std::string>* made, std::string_view column);

// The type database creation gives a column of a table on the dialect's
// kind ("DECIMAL(19,4)", "VARCHAR(255)"): an element's by its place and
// placeholder, the kind's text type for any other column the writer fills (a
// reference's or an address's part, a key, a custom field). None for a table
// outside the layout (a system table) or an element whose column the
// QuickBooks editions make of different types.
std::optional<std::string> MadeColumnType(const PavimoDB60::SchemaDialect& d, std::string_view table,
                                          std::string_view column);
// A column of another type than database creation made it, whose type
// would store a value changed (an amount rounded, a number as a text, a text
// refused), fails the write (kErrColumnType) with words naming every such
// column and what mends them. Before a call writes anything, every typed
// column of the tables it may write (the table, its detail tables, the
// member tables of an index table) is looked at; a column the layout types
// as a part (a reference's, an address's) or a key when the writer first
// fills it in a row.
// A column of any table the call puts rows into (those, the index table of
// its records and the history) that every row must be given a value for and
// the writer gives none fails the write alike, with words naming it.
void CheckTablesKeepValues(WriterState& st, platform::ado::Connection& conn, const std::string& table);
void CheckColumnKeepsValues(WriterState& st, std::string_view table, const platform::ado::RowInserter& row,
                            int column);
// The words for a write the database refused because a column it names is
// NOT NULL and a record being written has no value for it: a column another
// program made NOT NULL, or one an older layout made so, among the tables the
// call puts rows into. Empty when `description` is no such refusal.
std::string NotNullRefusal(WriterState& st, platform::ado::Connection& conn, const std::string& table,
                           const std::string& description);
// Before a call writes anything: a table it may write (those above, the
// index table of its records, the history) whose storage engine keeps no
// transactions fails the call (kErrNoTransactions), naming each such table
// and what mends it.
void CheckTablesKeepTransactions(WriterState& st, platform::ado::Connection& conn, const std::string& table);

}  // namespace Pavimo60::modAccess::detail
