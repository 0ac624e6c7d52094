/*
 * Reads and writes registry values for the program and makes its data folders. Every key path
 * first loses its leading root name, so the root argument alone picks the hive. Text passes
 * through StoredText on the way in and OpenedText on the way out, and both ask IsProtectedValue
 * whether the key and name call for protection. A write to a missing key creates the key and then
 * calls itself once more, held to one level by a flag kept per thread. The folder functions build
 * on paths read from the registry or from CSystemFolders.
 */
#include "dunmere_rt/settings/modRegistry.h"

#include <filesystem>
#include <system_error>

#include "dunmere_rt/common/CSystemFolders.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ProtectedStore.h"

namespace dunmere_rt::modRegistry {

namespace reg = platform::registry;
using platform::Variant;

namespace {

// Guards the create-and-retry step of SetRegValue to one level.
thread_local bool t_retrying = false;

// Works on a copy, because the callers hold only a view of the path.
std::string Stripped(std::string_view keyPath) {
  std::string k(keyPath);
  StripRootKey(k);
  return k;
}

// Ties protected text to its value name. Lower case lets "connection" and "Connection" open the
// same data, while text copied to another protected name does not open.
std::string ProtectContext(std::string_view valueName) { return platform::ToLower(valueName); }

// Success is kept apart so that it comes back as plain 0, which SetRegValue tests for after
// creating a key.
std::int32_t Result(reg::Status s) { return s == reg::status::kSuccess ? 0 : s + kResultBase; }

// The error_code forms keep a failure from raising, and the code is not passed on. Callers get
// their path back whether or not the folder could be made.
void MakeFolder(const std::string& path, bool parents) {
  std::error_code ec;
  auto p = platform::shell::NativePath(path);
  if (std::filesystem::exists(p, ec)) return;
  if (parents) std::filesystem::create_directories(p, ec);
  else std::filesystem::create_directory(p, ec);
}

}  // namespace

void StripRootKey(std::string& keyPath) {
  // The length test leaves a lone "\" as it is instead of turning it into an empty path.
  if (keyPath.size() >= 2 && keyPath[0] == '\\') keyPath.erase(0, 1);
  auto slash = keyPath.find('\\');
  if (slash == std::string::npos) return;
  // The compared part includes the backslash, so a root name with nothing after it is not taken
  // for a root.
  std::string_view head = std::string_view(keyPath).substr(0, slash + 1);
  for (std::string_view root : {"HKEY_CURRENT_USER\\", "HKEY_CLASSES_ROOT\\", "HKEY_LOCAL_MACHINE\\",
                                "HKEY_USERS\\", "HKEY_CURRENT_CONFIG\\", "HKEY_DYN_DATA\\",
                                "HKEY_PERFORMANCE_DATA\\"})
    if (head == root) {
      // `head` points into keyPath and is no longer valid after this erase, so the function has to
      // return at once.
      keyPath.erase(0, slash + 1);
      return;
    }
}

bool IsProtectedValue(std::string_view keyPath, std::string_view valueName) {
  auto key = platform::Split(Stripped(keyPath), "\\");
  auto want = platform::Split(kSettingsKey, "\\");
  // Empty parts come from doubled or trailing backslashes. Dropping them lets
  // "Software\\Kelvaro\Dunmere RT\" still count as the settings key, so its password values stay
  // protected.
  std::erase(key, std::string());
  // Equal lengths also keep the index into `want` within range in the loop below.
  if (key.size() != want.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (!platform::IEquals(key[i], want[i])) return false;
  return platform::IEquals(valueName, "Password") || platform::IEquals(valueName, "Connection") ||
         platform::IEquals(valueName, "NewConnection");
}

reg::Value StoredText(std::string_view keyPath, std::string_view valueName, std::string_view text) {
  // Empty text is stored as it is, even under a protected name.
  if (!IsProtectedValue(keyPath, valueName) || text.empty()) return reg::Value::Text(std::string(text));
  return reg::Value::Text(platform::shell::Protect(text, ProtectContext(valueName)));
}

std::string OpenedText(std::string_view keyPath, std::string_view valueName, std::string_view stored) {
  // Text under a protected name that is not in protected form is handed back unchanged.
  if (!IsProtectedValue(keyPath, valueName) || !platform::shell::IsProtected(stored))
    return std::string(stored);
  try {
    return platform::shell::Unprotect(stored, ProtectContext(valueName));
  } catch (const platform::ComponentError&) {
    return {};  // another installation's value, or damaged: as if missing
  }
}

std::int32_t CreateRegKey(std::string_view keyPath, Root root) {
  return Result(reg::CreateKey(root, Stripped(keyPath)));
}

std::int32_t SetRegValue(const Variant& value, std::int32_t valueType, std::string_view keyPath,
                         std::string_view valueName, Root root) {
  std::string key = Stripped(keyPath);
  if (!reg::KeyExists(root, key)) {
    std::int32_t made = CreateRegKey(key, root);
    if (made != 0) return made;
    if (t_retrying) return 0;
    t_retrying = true;
    std::int32_t r = 0;
    // The inner call can raise, for example on a number that does not convert. The flag has to be
    // cleared on that path too, or the next write to a missing key on this thread would be taken
    // for the retry.
    try {
      r = SetRegValue(value, valueType, key, valueName, root);
    } catch (...) {
      t_retrying = false;
      throw;
    }
    t_retrying = false;
    return r;
  }
  reg::Value v;
  if (valueType == kRegSz) {
    std::string text = value.ToString();
    try {
      v = StoredText(key, valueName, text);
    } catch (const platform::ComponentError&) {
      return reg::status::kAccessDenied + kResultBase;  // never store a secret in the clear
    }
  } else if (valueType == kRegDword) {
    v = reg::Value::Number(std::uint32_t(value.ToLong()));  // a value that does not convert raises
  } else {
    return 0;
  }
  return Result(reg::SetValue(root, key, valueName, v));
}

Variant GetRegValue(std::string_view keyPath, std::string_view valueName, Root root) {
  std::string key = Stripped(keyPath);
  reg::Value v;
  if (reg::GetValue(root, key, valueName, v) != reg::status::kSuccess) return Variant(std::string());
  switch (v.type) {
    case reg::ValueType::String: {
      // Keeps the text up to the first NUL, so "abc\0def" reads as "abc". Without a NUL, find
      // gives npos and substr keeps everything.
      std::string text = v.data.substr(0, v.data.find('\0'));
      return Variant(OpenedText(key, valueName, text));
    }
    // Undoes the unsigned cast made on writing: -1 is stored as 4294967295 and reads back as -1.
    case reg::ValueType::DWord: return Variant(std::int32_t(v.dword));
    default: return Variant(std::string());
  }
}

Variant QueryRegValue(std::string_view keyPath, std::string_view valueName, Root root) {
  return GetRegValue(keyPath, valueName, root);
}

std::string GetSetting(std::string_view valueName) {
  return GetRegValue(kSettingsKey, valueName).ToString();
}

namespace {
std::string CommonAppData() {
  return GetRegValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                     "Common AppData")
      .ToString();
}
}  // namespace

// The folders are made with their parents: on this platform nothing else
// (no installer) makes the maker's folder first.
std::string GetAppDataPath() {
  std::string p = CommonAppData() + "/Kelvaro/Dunmere ZuroDodo";
  MakeFolder(p, true);
  return p;
}

std::string GetCommonMakerFolder() {
  std::string p = CommonAppData() + "/Kelvaro";
  MakeFolder(p, true);
  return p;
}

std::string GetUserMakerFolder() {
  std::string p = CSystemFolders().Path(26, true, false) + "/Kelvaro";
  MakeFolder(p, true);
  return p;
}

}  // namespace dunmere_rt::modRegistry
