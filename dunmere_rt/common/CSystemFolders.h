#pragma once
// Where the special folders of the system lie, by the folder ids the program
// has always used (26 the user's application data, 35 the common application
// data, ...). On this platform they map to the XDG folders; under KELVARO_ROOT
// every one of them lies below that folder, so tests never touch a real home.
#include <cstdint>
#include <string>

namespace dunmere_rt {

class CSystemFolders {
 public:
  static constexpr std::int32_t kCreateFlag = 0x8000;

  // True: the folder-path route is used (always, here).
  bool Enhanced() const { return true; }
  // The folder exists.
  bool Exists(std::int32_t folderId) const;
  // The folder's path without a trailing separator, or "" for an id this
  // system has no folder for. `create` (or the create flag in the id) makes a
  // missing folder.
  std::string Path(std::int32_t folderId, bool defaultLocation = true, bool create = false) const;
  // The system's library folder, the root folder, and the temporary folder
  // with its trailing separator.
  std::string SysDir() const;
  std::string TmpDir() const;
  std::string WinDir() const;
  // Where that folder usually lies and whose it is.
  std::string Description(std::int32_t folderId) const;
};

}  // namespace dunmere_rt
