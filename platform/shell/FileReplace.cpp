/*
 * Reads and replaces whole files through plain descriptors. A replacement is written in two halves
 * through WriteAll and takes the file's place only once it is flushed; RemoveStaleTemps recognises
 * leftovers by the name pattern used there.
 */
#include "platform/shell/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::shell {

int ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  text.clear();
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      int e = errno;
      ::close(fd);
      return e;
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
  }
  ::close(fd);
  return 0;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

int ReplaceFileContent(const std::filesystem::path& file, std::string_view text, void (*midway)()) {
  std::string tmpl = file.string() + ".tmpXXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return errno;
  ::fchmod(fd, 0600);
  std::size_t half = text.size() / 2;
  bool ok = WriteAll(fd, text.substr(0, half));
  if (ok && midway) midway();
  ok = ok && WriteAll(fd, text.substr(half)) && ::fsync(fd) == 0;
  // Keeps the errno of a failed write or flush before close and unlink can overwrite it. After a
  // good write the value means nothing, so a failed rename stores its own.
  int e = errno;
  ::close(fd);
  if (!ok || ::rename(tmpl.c_str(), file.c_str()) != 0) {
    if (ok) e = errno;
    ::unlink(tmpl.c_str());
    // A write that returns 0 fails without setting errno; returning 0 here would read as success.
    return e ? e : EIO;
  }
  // Makes the rename itself durable. A failure is not reported, as the new file is already in
  // place.
  int dfd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

void RemoveStaleTemps(const std::filesystem::path& file) {
  std::string prefix = file.filename().string() + ".tmp";
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    // Six is the length of the part mkstemp fills in.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace platform::shell
