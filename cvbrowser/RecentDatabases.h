#pragma once
// The names of the databases opened last, newest first for a name opened
// again, kept in RecentDBS.ini beside the system's other files: one name a
// line, CR LF, in the 8-bit code page, nothing else. The file is rewritten
// whole after every change.
#include <string>
#include <vector>

namespace cvbrowser {

class RecentDatabases {
 public:
  // The list's file: the common data folder's "Kelvaro/RecentDBS.ini".
  static std::string DefaultPath();
  explicit RecentDatabases(std::string path = DefaultPath()) : path_(std::move(path)) {}

  // Appends every line of the file, unchanged; a missing or unreadable file
  // adds nothing, silently.
  void Load();
  // Writes the list over the file (its folder made when missing); a file
  // that cannot be written is passed over, the list stays as it is.
  void Save() const;
  // A listed name (exact, case-sensitive) moves to the front; a new one is
  // appended, after the first name is dropped when more than three are
  // listed. Then Save.
  void Add(const std::string& name);
  // Drops a name (exact comparison) and saves; false when it was not listed.
  bool Remove(const std::string& name);

  const std::vector<std::string>& Names() const { return names_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> names_;
};

}  // namespace cvbrowser
