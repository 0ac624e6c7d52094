#include "platform/shell/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shell/FileReplace.h"

namespace platform::shell {

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

std::int64_t AppendFile::Append(const std::string& path, std::string_view text, int* errorNumber) {
  if (fd_ >= 0) {
    // Still the file the path names? A roll-over renames it away, a removal
    // unlinks it; either way the next line belongs in a new file there.
    struct stat now {};
    if (path != path_ || ::stat(path.c_str(), &now) != 0 || now.st_dev != dev_ || now.st_ino != ino_) Close();
  }
  if (fd_ < 0) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      if (errorNumber) *errorNumber = errno;
      return -1;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      if (errorNumber) *errorNumber = errno;
      Close();
      return -1;
    }
    // A log left readable by others (by an older version) is made owner-only;
    // only a file of its own: a log pointed at a device (/dev/null, /dev/full)
    // never changes what every user of the machine may do with it.
    if (S_ISREG(st.st_mode) && (st.st_mode & 077) && st.st_uid == ::geteuid()) ::fchmod(fd_, st.st_mode & 0700);
    path_ = path;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  if (!WriteAll(fd_, text)) {
    if (errorNumber) *errorNumber = errno;
    Close();
    return -1;
  }
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? std::int64_t(st.st_size) : 0;
}

}  // namespace platform::shell
