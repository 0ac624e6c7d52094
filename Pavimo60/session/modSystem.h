#pragma once
// The library's few calls into the system: one entry of an INI file, registry
// keys and values, the common application-data folder, and temporary keys
// for new records. Library-internal; clients reach the data folder through
// the global object.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60::modSystem {

using platform::registry::Root;

// Value types in the registry's numbering; other numbers write nothing.
constexpr std::int16_t kRegSz = 1;
constexpr std::int16_t kRegDword = 4;

// The entry of a section of an INI file (names without regard to case, blanks
// and enclosing quotes removed, cut at a NUL and to 254 characters); empty when the file,
// section or key is missing. The file name may use either separator.
std::string ReadIniValue(std::string_view FileName, std::string_view Section, std::string_view Key);
// Creates or opens the key: true when it existed, false when it was made.
// Raises 1001 "Unable to create the registry key" (Source "Pavimo60") when it can be neither.
bool CreateRegKey(Root root, std::string_view SubKey);
// Writes a text (type 1) or a 32-bit number (type 4) into the key, made when
// missing. Every failure is ignored: nothing is written and nothing raised.
void WriteRegValue(Root root, std::string_view SubKey, std::string_view ValueName,
                   std::int16_t ValueType, const platform::Variant& Value);
// WriteRegValue under HKEY_LOCAL_MACHINE; note the value comes before its name.
void WriteLocalMachineValue(std::string_view SubKey, std::string_view Value,
                            std::string_view ValueName, std::int16_t ValueType);
// The value as text (up to a NUL, blanks trimmed; a number in decimal); empty
// when the key or value is missing or cannot be read.
std::string ReadRegString(Root root, std::string_view SubKey, std::string_view ValueName);
std::string ReadRegValue(std::string_view SubKey, std::string_view ValueName, Root root);
// "Pending1", "Pending2", ... counted per thread: a collection key that no
// record read from QuickBooks has.
std::string NextPendingID();
// The common application-data folder as the Shell Folders key gives it; empty
// when it cannot be read. Neither checked nor created here.
std::string GetCommonAppDataPath();

}  // namespace Pavimo60::modSystem
