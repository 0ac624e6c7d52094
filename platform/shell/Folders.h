#pragma once
// Where files live. KELVARO_ROOT, when set, moves every machine-level file
// (common application data, the registry hives, temporary files) under that
// one folder; tests always set it. Nothing here is cached: each call reads the
// environment, so every test sees its own folders.
//
// Paths are UTF-8 texts without a trailing separator, as the system stores and
// joins them. Stored paths may use either separator ("C:\Data\x.log" from a
// Windows configuration, "/srv/data/x.log" from ours); NativePath turns one
// into a path this machine can open.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::shell {

// $KELVARO_ROOT, empty when not set.
std::string KelvaroRoot();
// Common application data: $KELVARO_ROOT/appdata, else $XDG_DATA_HOME, else ~/.local/share.
std::string CommonAppDataFolder();
// The current user's application data: $KELVARO_ROOT/userdata, else
// $XDG_CONFIG_HOME, else ~/.config.
std::string UserAppDataFolder();
// Temporary files: $KELVARO_ROOT/tmp, else $TMPDIR, else /tmp. Made when missing.
std::string TempFolder();
// Where programs are installed (the program-files folder): $KELVARO_ROOT/programfiles,
// else /opt.
std::string ProgramFilesFolder();
// Folder of the registry hives: $KELVARO_ROOT/registry, else the machine hive
// under the data home and the user hive under the config home.
std::string MachineRegistryFolder();
std::string UserRegistryFolder();

// Backslashes become slashes; a leading drive ("C:") is dropped, so a stored
// Windows path names the same place from the file system's root.
std::filesystem::path NativePath(std::string_view stored);
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
// Joins with one separator ("/"), whatever separators the parts end or start with.
std::string JoinPath(std::string_view folder, std::string_view name);
// The last part of a stored path, and everything before its last separator.
std::string FileNameOf(std::string_view stored);
std::string ParentOf(std::string_view stored);

}  // namespace platform::shell
