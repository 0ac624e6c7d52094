/*
 * Reads INI entries, reads and writes registry values, and hands out keys for new records. The
 * readers answer a missing entry with an empty text, so a caller cannot tell it from an entry that
 * is empty; CreateRegKey raises instead. Registry reads end in ReadRegString and value writes in
 * WriteRegValue, with the other functions fixing or reordering arguments. The only state kept
 * between calls is the pending counter in the thread's context.
 */
#include "Pavimo60/session/modSystem.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60::modSystem {

namespace reg = platform::registry;

namespace {
struct PendingIdCounter {
  std::int32_t value = 0;
};

// Strips spaces only; tabs and line ends stay.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

std::string ReadIniValue(std::string_view FileName, std::string_view Section, std::string_view Key) {
  auto path = platform::shell::NativePath(FileName);
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as missing instead of
  // throwing.
  if (FileName.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Files written on Windows are in its single-byte code page.
  if (!platform::Utf8Valid(text)) text = platform::Cp1252ToUtf8(text);

  // A section name that occurs twice switches this on again, so the search continues there and the
  // first matching key wins.
  bool inSection = false;
  for (auto& raw : platform::Split(text, "\n")) {
    std::string_view line = platform::Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      // For "[Main]" close is 5 and four characters are taken; without the bracket the rest of the
      // line is the name.
      std::string_view name = line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
      inSection = platform::IEquals(platform::Trim(name), platform::Trim(Section));
      continue;
    }
    if (!inSection) continue;
    // Only the first equals sign divides the line, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!platform::IEquals(platform::Trim(line.substr(0, eq)), platform::Trim(Key))) continue;
    std::string_view value = platform::Trim(line.substr(eq + 1));
    // The length test keeps a lone quote from counting as both ends. One pair is removed, and
    // blanks inside it survive because no trim follows.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    value = value.substr(0, value.find('\0'));
    return platform::Utf8Left(value, 254);
  }
  return {};
}

bool CreateRegKey(Root root, std::string_view SubKey) {
  bool existed = false;
  if (reg::CreateKey(root, SubKey, &existed) != reg::status::kSuccess)
    platform::Raise(err::kRegistryKey, src::kLibrary, msg::kRegistryKey);
  return existed;
}

void WriteRegValue(Root root, std::string_view SubKey, std::string_view ValueName,
                   std::int16_t ValueType, const platform::Variant& Value) {
  try {
    reg::Value v;
    // The cast wraps negative numbers: -1 is stored as 4294967295.
    if (ValueType == kRegDword) v = reg::Value::Number(std::uint32_t(Value.ToLong()));
    else if (ValueType == kRegSz) v = reg::Value::Text(Value.ToString());
    else return;
    reg::SetValue(root, SubKey, ValueName, v, true);
  } catch (const platform::ComponentError&) {
    // A value that does not convert writes nothing.
  }
}

void WriteLocalMachineValue(std::string_view SubKey, std::string_view Value,
                            std::string_view ValueName, std::int16_t ValueType) {
  // The text travels as a Variant, so with type 4 "12" is converted by ToLong and stored as the
  // number 12.
  WriteRegValue(Root::LocalMachine, SubKey, ValueName, ValueType, platform::Variant(Value));
}

std::string ReadRegString(Root root, std::string_view SubKey, std::string_view ValueName) {
  reg::Value v;
  if (reg::GetValue(root, SubKey, ValueName, v) != reg::status::kSuccess) return {};
  switch (v.type) {
    case reg::ValueType::String:
    case reg::ValueType::ExpandString:
    case reg::ValueType::MultiString: {
      std::string_view s = v.data;
      // A multi-string value therefore yields its first string only.
      s = s.substr(0, s.find('\0'));
      return std::string(TrimBlanks(s));
    }
    case reg::ValueType::DWord:
      return platform::IntToText(v.dword);
    default:
      return {};
  }
}

std::string ReadRegValue(std::string_view SubKey, std::string_view ValueName, Root root) {
  return ReadRegString(root, SubKey, ValueName);
}

std::string NextPendingID() {
  // Incremented before use, so a thread's first key ends in 1. Two threads can hand out the same
  // key, which makes it unique only within its thread.
  auto& counter = platform::ThreadContext::Current().Get<PendingIdCounter>();
  return "Pending" + platform::IntToText(++counter.value);
}

std::string GetCommonAppDataPath() {
  return ReadRegValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      "Common AppData", Root::LocalMachine);
}

}  // namespace Pavimo60::modSystem
