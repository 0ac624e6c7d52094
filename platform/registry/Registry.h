#pragma once
// The registry: keys, subkeys and typed values under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER, kept in one file per hive. Key paths are the ones the
// system has always used ("Software\Kelvaro\Dunmere RT"), separated by
// backslashes and compared without regard to letter case.
//
// Every change is made under an exclusive lock on the hive's lock file, on the
// file as it is on disk at that moment (re-read under the lock), and lands by
// writing a temporary file in the same folder, flushing it and renaming it over
// the hive. Two processes therefore never lose each other's update, and a
// writer killed at any point leaves the previous file whole. Readers take the
// file as it stands without waiting. Hive files can hold protected secrets of
// the settings, so they are readable by their owner only.
//
// Results are the Windows status numbers callers compare with: 0 for success,
// 2 when a key or value is not there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

enum class Root : std::uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
};

enum class ValueType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,        // REG_BINARY
  DWord = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ
};

struct Value {
  ValueType type = ValueType::String;
  // The text of the text types (as written, NULs included) or the bytes of Binary.
  std::string data;
  std::uint32_t dword = 0;

  static Value Text(std::string text) { return Value{ValueType::String, std::move(text), 0}; }
  static Value Number(std::uint32_t n) { return Value{ValueType::DWord, {}, n}; }
  bool operator==(const Value&) const = default;
};

struct NamedValue {
  std::string name;
  Value value;
};

using Status = std::int32_t;
namespace status {
constexpr Status kSuccess = 0;
constexpr Status kFileNotFound = 2;       // no such key or value
constexpr Status kAccessDenied = 5;       // no right to write the hive; deleting a key with subkeys
constexpr Status kInvalidHandle = 6;      // a root this registry does not keep
constexpr Status kInvalidParameter = 87;  // an unsupported value type
constexpr Status kDiskFull = 112;
constexpr Status kRegistryCorrupt = 1015;  // the hive file cannot be read; it is left untouched
constexpr Status kRegistryIoFailed = 1016;
}  // namespace status

// Creates the key and every missing key above it. `existed` tells whether it was there.
Status CreateKey(Root root, std::string_view subKey, bool* existed = nullptr);
bool KeyExists(Root root, std::string_view subKey);
// Writes one value into an existing key (kFileNotFound when the key is missing),
// or into a key made for it when `createKey` is true. An empty name is the
// key's default value.
Status SetValue(Root root, std::string_view subKey, std::string_view valueName, const Value& value,
                bool createKey = false);
Status GetValue(Root root, std::string_view subKey, std::string_view valueName, Value& out);
// Subkey names in alphabetical order; values in the order they were first written.
Status EnumSubKeys(Root root, std::string_view subKey, std::vector<std::string>& names);
Status EnumValues(Root root, std::string_view subKey, std::vector<NamedValue>& values);
Status DeleteValue(Root root, std::string_view subKey, std::string_view valueName);
// Deletes a key without subkeys (kAccessDenied when it has some), or a whole tree.
Status DeleteKey(Root root, std::string_view subKey);
Status DeleteTree(Root root, std::string_view subKey);

// Several changes of one hive made as one: all land, or none does (the hive
// is replaced once, under its lock). Kinds: SetValue (the key made when
// missing), DeleteValue and DeleteTree (a missing value or key is no error),
// CreateKey. Stops at the first change that fails and returns its status,
// leaving the hive as it was.
struct Change {
  enum class Kind { SetValue, DeleteValue, DeleteTree, CreateKey };
  Kind kind = Kind::SetValue;
  std::string key;
  std::string name;
  Value value;
};
Status Apply(Root root, const std::vector<Change>& changes);

// The file that holds a hive; empty for a root this registry does not keep.
std::filesystem::path HiveFile(Root root);

// Test hook: called by a writer holding the lock after it has written half
// the temporary file, so a test can end the process there.
void SetWriteHookForTesting(void (*hook)());

}  // namespace platform::registry
