/*
 * Looks for the log first through the registry and then in folders on disk. The registry walk is
 * recursive and hands its findings back through the thread's state, not through return values: the
 * value reader sets the path, the count and the flag that stops the walk, and FindQBSdkLog reads
 * the path and count afterwards. It must clear those two before each walk, or an earlier search
 * would leak into the next.
 */
#include "mistrel/SdkLog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "mistrel/MistrelState.h"
#include "mistrel/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace Mistrel {

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {
constexpr const char* kQuickBooksKey = "SOFTWARE\\Intuit\\QuickBooks";

// Cuts the data at the first NUL, so a stored terminator does not become part of a path or spoil
// the product comparison. Other value types give "".
std::string TextOf(const reg::Value& v) {
  if (v.type != reg::ValueType::String && v.type != reg::ValueType::ExpandString) return {};
  std::string s = v.data;
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

bool IsFile(const std::string& stored) {
  std::error_code ec;
  return !stored.empty() && fs::is_regular_file(platform::shell::NativePath(stored), ec);
}

// Enumerates the key a second time because its Path may be listed before the Product value that
// proved the match.
void ReadInstallPath(const std::string& path) {
  auto& st = State();
  std::vector<reg::NamedValue> values;
  if (reg::EnumValues(reg::Root::LocalMachine, path, values) != reg::status::kSuccess) return;
  for (auto& v : values) {
    if (v.name != "Path") continue;
    st.lastValue = TextOf(v.value);
    st.foundInstallPath = st.lastValue;
    return;
  }
}

// Works in two ways. Without a QBProductName each Path value counts as an installation and the
// last one read is kept; with one, Path is ignored until a Product value equals it, ignoring case.
void RegValueList(const std::string& path) {
  auto& st = State();
  std::vector<reg::NamedValue> values;
  if (reg::EnumValues(reg::Root::LocalMachine, path, values) != reg::status::kSuccess) return;
  st.lastValue.clear();
  for (auto& v : values) {
    if (st.QBProductName.empty()) {
      if (v.name == "Path") {
        st.lastValue = TextOf(v.value);
        st.foundInstallPath = st.lastValue;
        ++st.installsCounted;
      }
    } else if (v.name == "Product") {
      st.lastValue = TextOf(v.value);
      if (platform::ToUpper(st.QBProductName) == platform::ToUpper(st.lastValue)) {
        ReadInstallPath(path);
        st.walkGoesOn = false;
        return;
      }
      st.walkGoesOn = true;
      ++st.installsCounted;
    }
  }
}

void RegKeyList(const std::string& path) {
  auto& st = State();
  st.walkGoesOn = true;
  if (!reg::KeyExists(reg::Root::LocalMachine, path)) return;
  RegValueList(path);
  if (!st.walkGoesOn) return;
  std::vector<std::string> names;
  reg::EnumSubKeys(reg::Root::LocalMachine, path, names);
  for (auto& name : names) {
    // A long walk keeps the windows alive.
    platform::DoEvents();
    // Must be tested before the call: RegKeyList sets the flag to true on entry, so calling it
    // after a match would start the walk again.
    if (!st.walkGoesOn) break;
    RegKeyList(path + "\\" + name);
  }
}
}  // namespace

std::string FindQBSdkLog() {
  auto& st = State();
  st.foundInstallPath.clear();
  st.installsCounted = 0;
  RegKeyList(kQuickBooksKey);
  if (st.installsCounted > 1) return MissingSdkLogText();
  // A recorded program that exists settles the answer, even when no log lies beside it; the
  // folders below are tried only when it does not exist.
  if (IsFile(st.foundInstallPath)) {
    std::string folder = SplitPath(st.foundInstallPath);
    char sep = st.foundInstallPath.find('\\') != std::string::npos ? '\\' : '/';
    std::string candidate = folder + sep + kSdkLogName;
    return IsFile(candidate) ? candidate : std::string();
  }

  std::string intuit = platform::shell::JoinPath(platform::shell::ProgramFilesFolder(), "Intuit");
  std::string result = MissingSdkLogText();
  std::error_code ec;
  if (fs::is_directory(intuit, ec)) {
    std::vector<std::string> matched;
    // The error_code forms make an unreadable folder end the loop instead of throwing.
    for (auto it = fs::directory_iterator(intuit, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code dirEc;
      if (!it->is_directory(dirEc)) continue;
      std::string name = it->path().filename().string();
      if (name.rfind("QuickBooks", 0) == 0) matched.push_back(it->path().string());
    }
    // Two or more matches are ambiguous and leave the "unable to locate" text in place. Either
    // way, a log found in a fixed folder below takes precedence.
    if (matched.size() == 1) result = platform::shell::JoinPath(matched.front(), kSdkLogName);
  }
  for (const char* fixed : {"QuickBooks Pro", "QuickBooks Premier", "QuickBooks Enterprise Solutions"}) {
    std::string candidate = platform::shell::JoinPath(platform::shell::JoinPath(intuit, fixed), kSdkLogName);
    if (IsFile(candidate)) return candidate;
  }
  return result;
}

std::uint32_t HiveFromName(std::string_view name) {
  static constexpr std::pair<const char*, std::uint32_t> kHives[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000u},     {"HKEY_CURRENT_USER", 0x80000001u},
      {"HKEY_LOCAL_MACHINE", 0x80000002u},    {"HKEY_USERS", 0x80000003u},
      {"HKEY_PERFORMANCE_DATA", 0x80000004u}, {"HKEY_CURRENT_CONFIG", 0x80000005u},
      {"HKEY_DYN_DATA", 0x80000006u}};
  for (auto& [n, key] : kHives)
    if (name == n) return key;
  return 0;
}

}  // namespace Mistrel
