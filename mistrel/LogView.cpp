#include "mistrel/LogView.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Mistrel {

namespace fs = std::filesystem;

char DelimiterChar(std::int32_t delimeter) {
  switch (delimeter) {
    case 2: return ',';
    case 3: return ' ';
    default: return '\t';
  }
}

std::vector<LogRow> ReadLogFile(const std::string& path, std::int32_t delimeter) {
  fs::path native = platform::shell::NativePath(path);
  std::error_code ec;
  if (path.empty() || !fs::exists(native, ec) || fs::is_directory(native, ec))
    platform::Raise(kLogFileNotFound, "Mistrel", "File not found.");
  std::ifstream in(native, std::ios::binary);
  if (!in) platform::Raise(kLogFileNotOpened, "Mistrel", "Could not open the file.");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char sep = DelimiterChar(delimeter);
  std::vector<LogRow> rows;
  bool lastDated = false;  // the last row begins with a date
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.find('*') != std::string_view::npos) continue;
    LogRow row;
    std::size_t field = 0, from = 0;
    while (field < row.size()) {
      std::size_t at = line.find(sep, from);
      row[field++] = platform::Cp1252ToUtf8(line.substr(from, at == std::string_view::npos ? line.npos : at - from));
      if (at == std::string_view::npos) break;
      from = at + 1;
    }
    // An entry begins with its date. A line without one after a dated entry
    // is that entry's message going on: the program once wrote a message's
    // advice on lines of its own, and such a line is no entry of its own.
    const bool dated = platform::ParseGeneralDate(platform::Trim(row[0])).has_value();
    if (!dated && lastDated) {
      std::string& description = rows.back()[3];
      description = platform::OnOneLine(description + "\n" + platform::Cp1252ToUtf8(line));
      continue;
    }
    lastDated = dated;
    rows.push_back(std::move(row));
  }
  return rows;
}

void ClearLogFile(const std::string& path) {
  std::ofstream out(platform::shell::NativePath(path), std::ios::binary | std::ios::trunc);
  if (!out) platform::Raise(kLogFileNotOpened, "Mistrel", "Could not open the file.");
}

}  // namespace Mistrel
