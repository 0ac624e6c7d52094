#pragma once
// The file rules the engine's XML files share between its threads and the
// browser's process:
// - an exclusive open is an advisory lock on "<file>.lock" beside the file,
//   taken through a turnstile ("<file>.gate") so that waiters are served in
//   turn, slept for in the kernel for as long as 20 tries 100 ms apart would
//   take (1.9 s of real time: the other holder is real) and then refused
//   with run-time error 70, so one reader or writer holds the file at a time;
// - a save writes a temporary file in the same folder and renames it over
//   the file, so a failed or killed write leaves the old file whole;
// - text is written as UTF-8 and read as UTF-8, else as Windows-1252 (files
//   written by older versions in the 8-bit code page).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Corvalt {

// The run-time error of a failed file operation: 76 path not found, 70
// permission denied, 75 otherwise.
[[noreturn]] void RaiseFileError(int err);

class FileLock {
 public:
  // Raises 70 "Permission denied" when the file stays held for 1.9 s (on a
  // set Clock the refusal also moves the Clock by that much), or the file
  // system's error when the lock file cannot be made.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// The whole file as UTF-8 text; nullopt when it does not exist. Raises the
// file system's error when it exists and cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
// Replaces the file by one holding the text (temporary file and rename).
// Raises 76 for a missing folder, 70 when refused, 75 otherwise.
void ReplaceFile(const std::string& path, std::string_view text);
// Tests: called by ReplaceFile when half of the text is written (a writer
// killed there must leave the old file whole).
void SetReplaceHookForTesting(void (*hook)());

}  // namespace Corvalt
