#pragma once
// Database and table names: the quoting of a table name for the program's own
// SQL, the catalogue tables the program offers, a free name for a new table,
// the cleaning of a typed name, and an installed MySQL ODBC driver.
#include <cstdint>
#include <string>
#include <string_view>

namespace dunmere_rt::modDB {

// Oracle: the name shortened to 30 characters (a "detail" suffix kept, the
// rest to 24) in lower case and double quotes. Other kinds: "check",
// "transaction" and "currency" bracketed (back-quoted on MySQL; currency
// left alone there); every other name unchanged.
std::string QuoteTableName(std::string_view name);
// The writer's rule for names longer than an Oracle limit: on Oracle, a name
// ending in "Ref" loses 9 from the maximum (for "_FullName"); a longer name
// keeps its first character and drops every later lower-case vowel.
std::string AbbreviateName(std::string_view name, std::int16_t& maxLength);
// Fills gQBTables and gTableNames (the selectable catalogue tables, in
// catalogue order). Raises 429 when the database library is not in this build.
void LoadTableCatalog();
// Leaves in gReportTableName a table name the open database does not hold
// yet (base, base1, base2, ...) and sets gTableNameExisted.
void GetUniqueTableName(std::string_view baseName);
// Trims the caller's text in place and returns it without / . ; : ' # and blanks.
std::string RemoveSpecialChars(std::string& name);
// The first installed ODBC driver whose name holds "MySQL" (any case), else
// the first whose name holds "MariaDB"; "" when there is none.
std::string FindMySqlDriver();

}  // namespace dunmere_rt::modDB
