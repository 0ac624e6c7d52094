#pragma once
// What the ODBC backend reads from a statement's own text: which table a
// row insert or a delete writes, so that rows held for a table may wait
// while statements of other tables go, and go before one of their own.
// Only statements this layer writes itself are read as such: any other
// text reads as "may read or write any table".
#include <string>
#include <string_view>
#include <vector>

namespace platform::ado {

// The table a row insert names ("INSERT INTO `t` (...) VALUES (?, ?)", or
// "INSERT INTO `t` VALUES (?, ?)": nothing but parameters, so it reads no
// other table), as written; empty for any other statement.
std::string_view InsertTarget(std::string_view sql);

// The one table a statement writes and reads: the table of a row insert,
// or of a delete whose condition reads no other table ("DELETE FROM t",
// "DELETE FROM t WHERE IDKEY IN (?, ?)"); empty for any other statement.
std::string_view OwnTable(std::string_view sql);

// The columns a row insert names, unquoted ("INSERT INTO `t` (`a`, `b`)
// VALUES (?, ?)" -> a, b); empty for one that names none.
std::vector<std::string> InsertColumns(std::string_view sql);

// A row insert that names its columns written naming none ("INSERT INTO `t`
// VALUES (?, ?)"); empty for any other statement.
std::string UnnamedInsert(std::string_view sql);

// Whether two names are one table, quoted by a dialect or not.
bool SameTable(std::string_view a, std::string_view b);

// The statement without its closing semicolons, as a driver takes it.
std::string StripTrailingSemicolons(std::string_view sql);

}  // namespace platform::ado
