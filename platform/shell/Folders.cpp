/*
 * Works out the program's folders from the environment and turns stored paths into native ones.
 * KELVARO_ROOT, when set, puts every folder under one root; otherwise the XDG variables, the home
 * folder, TMPDIR or fixed paths decide. The environment is read at each call, so a change shows at
 * the next one.
 */
#include "platform/shell/Folders.h"

#include <cstdlib>
#include <system_error>

namespace platform::shell {

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Stops at one character so that the root "/" survives.
std::string StripTrailing(std::string s) {
  while (s.size() > 1 && IsPathSeparator(s.back())) s.pop_back();
  return s;
}

std::string Home() {
  std::string h = Env("HOME");
  return h.empty() ? std::string("/tmp") : StripTrailing(h);
}

std::string XdgOr(const char* var, const char* homeRelative) {
  std::string v = Env(var);
  // The XDG rules ignore a relative value.
  if (!v.empty() && v[0] == '/') return StripTrailing(v);
  // homeRelative must begin with a slash, since none is added between the two.
  return Home() + homeRelative;
}
}  // namespace

std::string KelvaroRoot() { return StripTrailing(Env("KELVARO_ROOT")); }

std::string CommonAppDataFolder() {
  std::string root = KelvaroRoot();
  if (!root.empty()) return root + "/appdata";
  return XdgOr("XDG_DATA_HOME", "/.local/share");
}

std::string UserAppDataFolder() {
  std::string root = KelvaroRoot();
  if (!root.empty()) return root + "/userdata";
  return XdgOr("XDG_CONFIG_HOME", "/.config");
}

std::string ProgramFilesFolder() {
  std::string root = KelvaroRoot();
  return root.empty() ? std::string("/opt") : root + "/programfiles";
}

std::string TempFolder() {
  std::string root = KelvaroRoot();
  std::string t;
  if (!root.empty()) {
    t = root + "/tmp";
  } else {
    t = StripTrailing(Env("TMPDIR"));
    if (t.empty()) t = "/tmp";
  }
  std::error_code ec;
  // A failure is ignored and the path returned all the same; the caller meets the error when it
  // uses the folder.
  std::filesystem::create_directories(t, ec);
  return t;
}

std::string MachineRegistryFolder() {
  std::string root = KelvaroRoot();
  if (!root.empty()) return root + "/registry";
  return XdgOr("XDG_DATA_HOME", "/.local/share") + "/kelvaro/registry";
}

std::string UserRegistryFolder() {
  std::string root = KelvaroRoot();
  // The same folder as the machine registry's under a root; without one the two differ by default.
  if (!root.empty()) return root + "/registry";
  return XdgOr("XDG_CONFIG_HOME", "/.config") + "/kelvaro/registry";
}

std::filesystem::path NativePath(std::string_view stored) {
  std::string s(stored);
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    s.erase(0, 2);
    // "C:\Data\x" becomes "/Data/x", and "C:Data", with no separator after the drive, also becomes
    // "/Data".
    if (s.empty() || !IsPathSeparator(s[0])) s.insert(s.begin(), '/');
  }
  for (auto& c : s)
    if (c == '\\') c = '/';
  return std::filesystem::path(s);
}

// Leaves exactly one slash at the joint: "a/" and "/b" give "a/b". An empty folder gives "/b", an
// absolute path.
std::string JoinPath(std::string_view folder, std::string_view name) {
  while (!folder.empty() && IsPathSeparator(folder.back())) folder.remove_suffix(1);
  while (!name.empty() && IsPathSeparator(name.front())) name.remove_prefix(1);
  std::string out(folder);
  out += '/';
  out += name;
  return out;
}

// Without a separator the whole text is the name; after a trailing one the name is empty.
std::string FileNameOf(std::string_view stored) {
  std::size_t p = stored.find_last_of("\\/");
  return std::string(p == std::string_view::npos ? stored : stored.substr(p + 1));
}

// Both "a" and "/a" give an empty parent.
std::string ParentOf(std::string_view stored) {
  std::size_t p = stored.find_last_of("\\/");
  return p == std::string_view::npos ? std::string() : std::string(stored.substr(0, p));
}

}  // namespace platform::shell
