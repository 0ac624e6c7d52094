/*
 * Splits paths at either separator, rebuilds their folder part and creates missing folders.
 * SplitPath and CreateFolderPath share SplitParts and BuildPrefix, so both agree on what the
 * folder part is; they differ in the step run on each growing prefix. The last part is always
 * taken as a file name, so a folder path needs a trailing separator to be covered whole.
 */
#include "mistrel/Paths.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Mistrel {

namespace fs = std::filesystem;
using platform::shell::IsPathSeparator;

namespace {
struct Parts {
  std::vector<std::string> parts;
  char separator = '\\';
  bool rooted = false;  // begins with a single "/"
};

Parts SplitParts(std::string_view path) {
  Parts p;
  std::size_t first = path.find_first_of("\\/");
  if (first != std::string_view::npos) p.separator = path[first];
  // "/srv/x" is rooted, but "//srv/x" is not, and its folder part becomes "srv".
  p.rooted = !path.empty() && path[0] == '/' && !(path.size() > 1 && IsPathSeparator(path[1]));
  std::string cur;
  for (char c : path) {
    if (IsPathSeparator(c)) {
      p.parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  p.parts.push_back(cur);
  return p;
}

// Walks the parts but the last as the folder part is built; `step` sees
// each prefix once a part has been appended to a non-empty prefix.
template <class Step>
std::string BuildPrefix(const Parts& p, Step&& step) {
  std::string prefix;
  bool started = false;
  for (std::size_t i = 0; i + 1 < p.parts.size(); ++i) {
    const std::string& part = p.parts[i];
    if (!started) {
      // Leading empty parts are skipped, but later ones are kept: "C:\a\\b.txt" gives "C:\a\".
      if (part.empty()) continue;
      started = true;
      prefix = p.rooted ? "/" + part : part;
      continue;
    }
    prefix += p.separator;
    prefix += part;
    // A false from the step ends the walk with an empty result; CreateFolderPath ignores that
    // result and reports through its own flag.
    if (!step(prefix)) return {};
  }
  return prefix;
}
}  // namespace

std::string SplitPath(std::string_view path) {
  Parts p = SplitParts(path);
  if (p.parts.size() < 2) return {};
  return BuildPrefix(p, [](const std::string&) { return true; });
}

bool CreateFolderPath(std::string_view path) {
  if (platform::Trim(path).empty()) return false;
  Parts p = SplitParts(path);
  bool ok = true;
  // Prefixes come shortest first, so each parent is dealt with before its child: "/srv/a/b/x.txt"
  // tries "/srv/a", then "/srv/a/b". A path without a folder part runs no step and gives true.
  BuildPrefix(p, [&](const std::string& prefix) {
    fs::path native = platform::shell::NativePath(prefix);
    std::error_code ec;
    if (fs::exists(native, ec)) return true;
    if (!fs::create_directory(native, ec)) {
      if (ec) {
        // A read-only file system counts as denied; other errors, such as a full disk, are raised
        // as path not found.
        bool denied = ec == std::errc::permission_denied || ec == std::errc::read_only_file_system;
        platform::Raise(denied ? platform::vb::kPermissionDenied : platform::vb::kPathNotFound, "Mistrel",
                        std::string(denied ? "Permission denied: " : "Path not found: ") + prefix);
      }
      ok = false;
      return false;
    }
    return true;
  });
  return ok;
}

std::string ShortenPath(std::string_view path) {
  // Counts characters, not bytes, so a multi-byte character is not cut. 48 characters stay whole;
  // 49 or more become 46 plus three dots, 49 in all.
  if (platform::Utf8Length(path) < 49) return std::string(path);
  return platform::Utf8Left(path, 46) + "...";
}

}  // namespace Mistrel
