/*
 * Keeps a short list of database names in memory and mirrors it to a text file. Load splits the
 * file's text into names, Add and Remove change the list and then call Save, which joins the names
 * again and replaces the file. Load does not clear the list first, so a second call on the same
 * object would list the names twice.
 */
#include "cvbrowser/RecentDatabases.h"

#include <algorithm>
#include <filesystem>

#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace cvbrowser {

std::string RecentDatabases::DefaultPath() {
  return platform::shell::JoinPath(Pavimo60::PavimoGlobals::GetDataPath().ToString(), "Kelvaro/RecentDBS.ini");
}

void RecentDatabases::Load() {
  std::string bytes;
  if (platform::shell::ReadWholeFile(platform::shell::NativePath(path_), bytes) != 0) return;
  // Written in the 8-bit code page; a file someone saved as UTF-8 reads too.
  std::string text = platform::Utf8Valid(bytes) ? bytes : platform::Cp1252ToUtf8(bytes);
  std::size_t start = 0;
  // Text ending in a line break leaves start at the text's size, so no empty name follows the last
  // line. A blank line in between does become an empty name.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names_.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void RecentDatabases::Save() const {
  std::string text;
  for (const auto& n : names_) text += platform::Utf8ToCp1252(n) + "\r\n";
  auto file = platform::shell::NativePath(path_);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  platform::shell::ReplaceFileContent(file, text);
}

// With a, b, c, d listed, adding c gives c, a, b, d, while adding e gives b, c, d, e.
void RecentDatabases::Add(const std::string& name) {
  auto found = std::find(names_.begin(), names_.end(), name);
  if (found != names_.end()) {
    names_.erase(found);
    names_.insert(names_.begin(), name);
  } else {
    if (names_.size() > 3) names_.erase(names_.begin());
    names_.push_back(name);
  }
  Save();
}

bool RecentDatabases::Remove(const std::string& name) {
  auto found = std::find(names_.begin(), names_.end(), name);
  if (found == names_.end()) return false;
  names_.erase(found);
  Save();
  return true;
}

}  // namespace cvbrowser
