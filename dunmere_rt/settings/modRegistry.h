#pragma once
// The main program's door to the registry and to its data folders.
//
// Writers return a result code: 0, or the registry's status plus 30061 (a
// missing key, status 2, is 30063). Readers give empty text for a key or
// value that cannot be read. Neither raises for a registry failure.
//
// The values that carry the database password (Password, Connection and
// NewConnection of the settings key) are protected on the way in and opened
// on the way out, whoever writes or reads them, so their clear text never
// reaches the hive file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"
#include "platform/runtime/Variant.h"

namespace dunmere_rt::modRegistry {

using platform::registry::Root;

constexpr std::int32_t kRegSz = 1;
constexpr std::int32_t kRegDword = 4;
constexpr std::int32_t kResultBase = 30061;
// The program's settings key under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kSettingsKey = "Software\\Kelvaro\\Dunmere RT";

std::int32_t SetRegValue(const platform::Variant& value, std::int32_t valueType, std::string_view keyPath,
                         std::string_view valueName, Root root = Root::LocalMachine);
std::int32_t CreateRegKey(std::string_view keyPath, Root root = Root::LocalMachine);
// Text, or a 32-bit number for a number value; empty text when unreadable.
platform::Variant GetRegValue(std::string_view keyPath, std::string_view valueName,
                              Root root = Root::LocalMachine);
platform::Variant QueryRegValue(std::string_view keyPath, std::string_view valueName,
                                Root root = Root::LocalMachine);
// Drops one leading backslash and a leading root-key name (exact case).
void StripRootKey(std::string& keyPath);

// The program's data folder (common application data, then
// "Kelvaro/Dunmere ZuroDodo"), the maker's folder there, and the maker's
// folder in the user's application data; each made when missing, failures
// passed over.
std::string GetAppDataPath();
std::string GetCommonMakerFolder();
std::string GetUserMakerFolder();

// A value whose data is kept protected.
bool IsProtectedValue(std::string_view keyPath, std::string_view valueName);
// The registry value to store for a text value: protected when the value is
// one of those above. Raises when it cannot be protected.
platform::registry::Value StoredText(std::string_view keyPath, std::string_view valueName,
                                     std::string_view text);
// A stored text as callers see it: opened when protected; "" when it does not open.
std::string OpenedText(std::string_view keyPath, std::string_view valueName, std::string_view stored);

// Shorthand for the settings key: the value as text ("" when missing).
std::string GetSetting(std::string_view valueName);

}  // namespace dunmere_rt::modRegistry
