#pragma once
// The version built into a library file, as a version resource gives it on
// the system's original platform: each deliverable library carries a stamp
// (platform/runtime/FileVersionStamp.cpp, added by kelvaro_stamp_version in
// the build), and ReadFileVersion finds it in the file without loading it.
#include <filesystem>
#include <string>

namespace platform {

// The dotted version stamped into the file ("6.0.12"), or "" when the file
// is missing, unreadable or carries no stamp.
std::string ReadFileVersion(const std::filesystem::path& file);

}  // namespace platform
