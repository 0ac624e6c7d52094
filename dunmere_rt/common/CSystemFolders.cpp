/*
 * Turns numeric folder ids into paths on this platform and into descriptive texts. Path() strips
 * the create flag, lets Locate() pick the folder from the user's home and the XDG locations, and
 * makes it when asked; Exists() builds on Path(). Description() reads a table of its own that
 * Locate() never consults, so an id can have a description and still no path. No state is kept
 * between calls: the environment is consulted each time.
 */
#include "dunmere_rt/common/CSystemFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace {

using platform::shell::JoinPath;

// The user's home: below KELVARO_ROOT when set, so nothing escapes a test.
std::string Home() {
  std::string root = platform::shell::KelvaroRoot();
  if (!root.empty()) return root + "/home";
  // An unset and an empty HOME are treated alike; both fall back to /tmp, so the result is never
  // empty.
  const char* h = std::getenv("HOME");
  return (h && *h) ? std::string(h) : std::string("/tmp");
}

// The root folder wins over the environment here too. A relative XDG_DATA_HOME is ignored, since
// it would make the result depend on the working directory. With no root, no XDG_DATA_HOME and
// HOME=/home/u the result is /home/u/.local/share.
std::string XdgDataHome() {
  std::string root = platform::shell::KelvaroRoot();
  if (!root.empty()) return root + "/userdata/local";
  const char* v = std::getenv("XDG_DATA_HOME");
  if (v && v[0] == '/') return v;
  return Home() + "/.local/share";
}

// One row of the description table. The location is text to show, never a path to open.
struct Described {
  std::int32_t id;
  const char* location;
  const char* kind;  // "current user", "all users", "system", "virtual", or "-"
};

// The ids have gaps (15, 50 to 52 and 60 have no row), so rows are found by comparing ids, not by
// position.
constexpr Described kDescriptions[] = {
    {0, "Desktop", "virtual"}, {1, "Internet Explorer", "virtual"},
    {2, "\\Start Menu\\Programs", "current user"}, {3, "My Computer\\Control Panel", "virtual"},
    {4, "My Computer\\Printers", "virtual"}, {5, "\\My Documents", "current user"},
    {6, "\\Favorites", "current user"}, {7, "\\Start Menu\\Programs\\Startup", "current user"},
    {8, "\\Recent", "current user"}, {9, "\\SendTo", "current user"}, {10, "Recycle Bin", "virtual"},
    {11, "\\Start Menu", "current user"}, {12, "My Documents", "virtual"},
    {13, "\\My Documents\\My Music", "current user"}, {14, "\\My Documents\\My Video", "current user"},
    {16, "\\Desktop", "current user"}, {17, "My Computer", "virtual"},
    {18, "Network Neighborhood", "virtual"}, {19, "\\NetHood", "current user"},
    {20, "C:\\Windows\\Fonts", "system"}, {21, "\\Templates", "current user"},
    {22, "\\Start Menu", "all users"}, {23, "\\Start Menu\\Programs", "all users"},
    {24, "\\Start Menu\\Programs\\Startup", "all users"}, {25, "\\Desktop", "all users"},
    {26, "\\Application Data", "current user"}, {27, "\\PrintHood", "current user"},
    {28, "\\Local Settings\\Application Data", "current user"},
    {29, "Nonlocalized Startup group", "current user"}, {30, "Nonlocalized Startup group", "all users"},
    {31, "\\Favorites", "all users"}, {32, "\\Temporary Internet Files", "current user"},
    {33, "\\Cookies", "current user"}, {34, "\\Local Settings\\History", "current user"},
    {35, "\\Application Data", "all users"}, {36, "C:\\Windows", "system"},
    {37, "C:\\Windows\\System", "system"}, {38, "C:\\Program Files", "system"},
    {39, "\\My Documents\\My Pictures", "current user"}, {40, "\\{username}", "current user"},
    {41, "x86 system directory on RISC", "-"}, {42, "x86 Program Files folder on RISC", "-"},
    {43, "C:\\Program Files\\Common", "system"}, {44, "x86 Program Files Common folder on RISC", "-"},
    {45, "\\Templates", "all users"}, {46, "\\Documents", "all users"},
    {47, "\\Start Menu\\Programs\\Administrative Tools", "all users"},
    {48, "\\Start Menu\\Programs\\Administrative Tools", "current user"},
    {49, "Network and Dial-up Connections", "-"}, {53, "\\Documents\\My Music", "all users"},
    {54, "\\Documents\\My Pictures", "all users"}, {55, "\\Documents\\My Video", "all users"},
    {56, "C:\\Windows\\Resources", "system"}, {57, "C:\\Windows\\Resources\\{LCID}", "system"},
    {58, "Links to OEM specific apps", "all users"},
    {59, "\\Local Settings\\Application Data\\Microsoft\\CD Burning", "current user"},
    {61, "Computers Near Me", "virtual"},
};

// The folder of an id on this platform; "" when it has none (the virtual
// folders, and the ones of another system).
std::string Locate(std::int32_t id) {
  // Ids 0 and 12 are "virtual" in kDescriptions yet have a folder here, the same one as 16 and 5.
  // An id may also be described there and end in the default case, as 20 and 36 do.
  switch (id) {
    case 5: case 12: return Home() + "/Documents";
    case 7: return JoinPath(platform::shell::UserAppDataFolder(), "autostart");
    case 9: return JoinPath(XdgDataHome(), "kelvaro/SendTo");
    case 13: return Home() + "/Music";
    case 14: return Home() + "/Videos";
    case 16: case 0: return Home() + "/Desktop";
    case 21: return Home() + "/Templates";
    case 26: return platform::shell::UserAppDataFolder();
    case 28: return XdgDataHome();
    case 35: return platform::shell::CommonAppDataFolder();
    case 39: return Home() + "/Pictures";
    case 40: return Home();
    default: return {};
  }
}

}  // namespace

std::string CSystemFolders::Path(std::int32_t folderId, bool /*defaultLocation*/, bool create) const {
  // The flag is taken out before the lookup because Locate() knows plain ids only: 0x801A sets
  // create and looks up 26.
  if (folderId & kCreateFlag) create = true;
  std::string p = Locate(folderId & ~kCreateFlag);
  // Leaves before the disk is touched, so an id without a folder never reaches create_directories,
  // whatever create says.
  if (p.empty()) return {};
  // The error code overloads keep a file system failure from throwing. The path is returned even
  // when the folder could not be made, so a caller that needs the folder has to look for it
  // afterwards.
  std::error_code ec;
  if (create && !std::filesystem::exists(platform::shell::NativePath(p), ec))
    std::filesystem::create_directories(platform::shell::NativePath(p), ec);
  return p;
}

bool CSystemFolders::Exists(std::int32_t folderId) const {
  std::string p = Path(folderId, true, false);
  std::error_code ec;
  // A regular file lying at the path counts as no folder.
  return !p.empty() && std::filesystem::is_directory(platform::shell::NativePath(p), ec);
}

std::string CSystemFolders::SysDir() const { return "/usr/lib"; }
std::string CSystemFolders::WinDir() const { return "/"; }
std::string CSystemFolders::TmpDir() const { return platform::shell::TempFolder() + "/"; }

std::string CSystemFolders::Description(std::int32_t folderId) const {
  // Only the bare flag gets this text. The flag is not stripped here as it is in Path(), so 0x801A
  // matches no row and gives "{unknown constant}".
  if (folderId == kCreateFlag)
    return "Combine with any other CSIDL to force the creation of the associated folder.";
  for (auto& d : kDescriptions)
    if (d.id == folderId) {
      std::string kind = d.kind;
      // The kind "-" marks rows shown without a suffix: 41 gives its location alone, while 36
      // gives "C:\Windows (system)".
      return kind == "-" ? std::string(d.location) : std::string(d.location) + " (" + kind + ")";
    }
  return "{unknown constant}";
}

}  // namespace dunmere_rt
