// What the operation files of MainOperations share: the program's name as
// QuickBooks sees it, the waits, and a few small helpers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/enums/EnumTypes.h"

namespace platform::ado {
class Connection;
class Recordset;
}  // namespace platform::ado
namespace Pavimo60 {
class Address;
}

namespace dunmere_rt::ops_shared {

inline constexpr const char* kAppName = "Dunmere Real Time";
inline constexpr std::int32_t kDataBaseTableNameEnum = Pavimo60::voeDataBaseTableName;
inline constexpr auto kRetryWait = std::chrono::seconds(30);
// A loader that reports nothing for this long is taken as lost.
inline constexpr auto kLoaderSilence = std::chrono::minutes(30);

constexpr std::int32_t E(std::uint32_t v) { return static_cast<std::int32_t>(v); }

bool IsItemTable(const std::string& name);
std::shared_ptr<platform::ado::Connection> OpenConnection(const std::string& connectionString);
void SetText(platform::ado::Recordset& rs, const std::string& column, const std::string& value);
void SetAddress(platform::ado::Recordset& rs, const std::string& prefix, const std::shared_ptr<Pavimo60::Address>& a);
// The number in a version text after its letters ("CA12.0" -> 12.0).
double VersionNumber(std::string_view v);
// The server connection string that reaches the new database itself: the
// string the creation was given names only the server.
std::string ForDatabase(const std::string& connectionString, const std::string& name);
// The owner may not write the file: it was made read-only on purpose.
bool IsReadOnlyFile(const std::string& path);

}  // namespace dunmere_rt::ops_shared
