#pragma once
// The database operations the main program calls, on the platform's database
// layer: one connection object per operation, the command timeout set before
// every open, the tables schema, and recordsets for reading and writing.
// Values always travel as bound parameters.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Variant.h"

namespace platform::ado {
class Connection;
class Recordset;
}  // namespace platform::ado

namespace dunmere_rt::dbaccess {

// A new connection set up with the string and gCommandTimeout; not opened.
std::shared_ptr<platform::ado::Connection> NewConnection(std::string_view connectionString);
// Opens it unless it is open already (state 1 means reuse); the provider's
// error (0x80004005 for a server that refuses) reaches the caller.
void EnsureOpen(const std::shared_ptr<platform::ado::Connection>& connection);
// Raises the database's own error when it cannot be written (a read-only
// file or share, a login without write rights): a statement that writes
// nothing on the history table every sync database has, rolled back. A run
// checks it once before its first table instead of failing at every table.
//
// A file another program holds (a write of its own, a shell left inside a
// transaction) is waited for up to gCommandTimeout seconds, as every
// statement would, but the wait is told at once: `onWait` gets its bound in
// seconds before each retry (`first` for the first one), so the caller can
// say so once and let its window breathe while it waits, and answers true
// to give the wait up (a Cancel). What the wait ends with (a file still
// held, or a wait given up: 0x80040E31) is raised as any other error.
void CheckWritable(const std::shared_ptr<platform::ado::Connection>& connection,
                   const std::function<bool(int seconds, bool first)>& onWait = {});
// The user tables (field "Table_name").
std::shared_ptr<platform::ado::Recordset> OpenTablesSchema(const std::shared_ptr<platform::ado::Connection>& c);
// Static, read-only.
std::shared_ptr<platform::ado::Recordset> OpenForReading(std::string_view sql,
                                                         const std::shared_ptr<platform::ado::Connection>& c,
                                                         const std::vector<platform::Variant>& params = {});
// Dynamic, optimistic: AddNew/Update store rows at once.
std::shared_ptr<platform::ado::Recordset> OpenForWriting(std::string_view sql,
                                                         const std::shared_ptr<platform::ado::Connection>& c,
                                                         const std::vector<platform::Variant>& params = {});

}  // namespace dunmere_rt::dbaccess
