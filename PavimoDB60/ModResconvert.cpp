/*
 * Copies a stored resource to disk and makes temporary file names, reporting failure as a bool or
 * an error number. A save passes the resource's bytes through WriteAll into a sibling of the
 * target, then syncs, closes and renames it; the first failing step's errno is turned into the
 * returned number by ErrnoToVb. The name search keeps no list of names in use: the file system
 * decides, and the state shared between calls is one atomic counter.
 */
#include "PavimoDB60/ModResconvert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::ResourceBytes;

namespace fs = std::filesystem;

namespace {
constexpr std::int32_t kResourceNotFound = 326;  // "Resource with identifier not found"

// Takes the lowest four bits each round and puts their digit in front, so 0x1A gives "A", then
// "1A". The test comes last so that 0 yields "0", not an empty string.
std::string Hex(unsigned v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v);
  return out;
}

// A starting point that differs between processes and calls, so concurrent
// creators seldom collide; collisions are resolved by the exclusive create.
unsigned NextCandidate() {
  static std::atomic<unsigned> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return unsigned(now) ^ (unsigned(getpid()) << 8) ^ counter.fetch_add(0x9E37u);
}

// A write may take fewer bytes than asked, so the rest is offered again until none is left. On
// false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

std::int32_t ErrnoToVb(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return platform::vb::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return platform::vb::kPermissionDenied;
    default: return platform::vb::kPathFileAccessError;
  }
}
}  // namespace

std::string_view TrimAtNullView(std::string_view text) {
  auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string TrimAtNull(std::string_view text) { return std::string(TrimAtNullView(text)); }

bool GetTempXmlFileName(std::string folder, std::string_view prefix, std::int16_t unique,
                        std::string& fileName) {
  fileName.clear();
  std::error_code ec;
  if (folder.empty()) {
    folder = fs::temp_directory_path(ec).string();
    if (ec || folder.empty()) return false;
  }
  if (!fs::is_directory(folder, ec)) return false;
  std::string stem(prefix.substr(0, 3));
  auto nameFor = [&](unsigned n) { return (fs::path(folder) / (stem + Hex(n & 0xFFFF) + ".tmp")).string(); };
  if (unique != 0) {
    // Going through uint16_t keeps a negative number to four digits: -1 becomes FFFF.
    fileName = nameFor(unsigned(std::uint16_t(unique)));
    return true;
  }
  // As the system does: up to 65535 numbers, the first free one is taken by
  // creating the file exclusively.
  unsigned start = NextCandidate();
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    // The mask wraps the search from FFFF round to 0, which is skipped because a unique of 0 means
    // "choose one".
    unsigned n = (start + i) & 0xFFFF;
    if (n == 0) continue;
    std::string candidate = nameFor(n);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      fileName = candidate;
      return true;
    }
    // Only a taken name is worth another try; an error such as a folder without write permission
    // ends the search.
    if (errno != EEXIST) return false;
  }
  return false;
}

std::int32_t SaveResourceToFile(std::int16_t id, std::string_view resourceType, const std::string& path) {
  if (!platform::IEquals(resourceType, "Custom")) return kResourceNotFound;
  auto bytes = ResourceBytes(id);
  if (bytes.empty()) return kResourceNotFound;
  if (path.empty()) return platform::vb::kPathNotFound;

  fs::path target(path);
  fs::path dir = target.parent_path();
  // A bare file name has no parent; "." keeps the temporary file in the target's own directory, as
  // rename cannot cross file systems.
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / platform::Concat({".", target.filename().string(), ".XXXXXX"})).string();
  // The call fills in the X's within tmpl itself, so the rename and unlink below use the real
  // name.
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // new, private (0600), never a link
  if (fd < 0) return ErrnoToVb(errno);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved at once, since close may overwrite errno.
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // rename() replaces a link at the target by the new file itself.
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    return ErrnoToVb(err);
  }
  return 0;
}

}  // namespace PavimoDB60
