#pragma once
// The library's path operations. Paths may use either separator: those kept
// from a Windows configuration ("C:\dir\file.txt") and our own ("/srv/x.txt").
#include <string>
#include <string_view>

namespace Mistrel {

// The folder part of a path: every part but the last, from the first
// non-empty part on, joined by the path's own separator ("C:\dir\sub\file.txt"
// gives "C:\dir\sub", "\\server\share\file" gives "server\share"). A path
// rooted at "/" keeps its root ("/srv/a/x.txt" gives "/srv/a"). A path
// without a separator, and the empty path, give "".
std::string SplitPath(std::string_view path);

// Creates the missing folders of the folder part of a file path (never its
// first part, the drive or the root's first folder). False for a blank path
// or when a folder could not be made; a failure of the file system (access
// denied) is raised as ComponentError 70 or 76.
bool CreateFolderPath(std::string_view path);

// The path when it has fewer than 49 characters; else its first 46
// characters followed by "...".
std::string ShortenPath(std::string_view path);

}  // namespace Mistrel
