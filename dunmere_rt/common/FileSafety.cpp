/*
 * Checks who may change a file, replaces a file whole, and appends to logs. The first two report
 * failure by raising, while the append returns the reason as text, leaving the caller to decide
 * what a failed log entry means. The functions share no state, and CheckOwnerOnly() is not called
 * by the other two.
 */
#include "dunmere_rt/common/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/ComponentError.h"

namespace dunmere_rt {

void CheckOwnerOnly(const std::filesystem::path& file, std::string_view what) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return;
  std::string name = std::string(what) + " " + file.string();
  if (st.st_uid != ::geteuid())
    platform::Raise(platform::vb::kPermissionDenied, "Dunmere Real Time",
                    "The " + name + " belongs to another user and is not used.");
  // Only write permission counts: 0644 passes, 0664 is refused.
  if (st.st_mode & (S_IWGRP | S_IWOTH))
    platform::Raise(platform::vb::kPermissionDenied, "Dunmere Real Time",
                    "The " + name +
                        " can be changed by other users and is not used. Make it writable by its owner only "
                        "(chmod 600) and start again.");
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  auto fail = [&](int e) {
    platform::Raise(platform::vb::kPathFileAccessError, "Dunmere Real Time",
                    "The file " + file.string() + " cannot be written: " + std::strerror(e));
  };
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string tmpl = file.string() + ".tmpXXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) fail(errno);
  ::fchmod(fd, 0600);
  std::string_view rest = bytes;
  bool ok = true;
  while (ok && !rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else rest.remove_prefix(std::size_t(n));
  }
  // Flushed before the rename; otherwise a crash could leave the new name on incomplete contents.
  ok = ok && ::fsync(fd) == 0;
  // Saved at once, since close and unlink may overwrite errno before the reason is reported.
  int e = errno;
  ::close(fd);
  if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    // Comes after the unlink because fail() raises and nothing below it would run.
    fail(e);
  }
}

std::string AppendToOwnerOnlyFile(const std::filesystem::path& file, std::string_view bytes, bool truncate) {
  // The mode 0600 applies only when open creates the file; an existing one keeps its mode until
  // the fchmod below, which turns 0644 into 0600.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0600);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  // A device the log points at (/dev/null, /dev/full) is left as it is.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) && st.st_uid == ::geteuid())
    ::fchmod(fd, st.st_mode & 0700);
  std::string error;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      error = std::strerror(n < 0 ? errno : ENOSPC);
      break;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  // Close can be the first to report a failed write, but an earlier reason is kept.
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  return error;
}

}  // namespace dunmere_rt
