#include "Corvalt/CvFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Corvalt {

namespace {
using platform::vb::RaiseVb;

[[noreturn]] void RaiseErrno(int err) {
  if (err == ENOENT || err == ENOTDIR) RaiseVb(platform::vb::kPathNotFound);
  if (err == EACCES || err == EPERM || err == EROFS) RaiseVb(platform::vb::kPermissionDenied);
  RaiseVb(platform::vb::kPathFileAccessError);
}

void (*g_replaceHook)() = nullptr;

constexpr int kAttempts = 20;
constexpr std::chrono::milliseconds kRetryWait{100};
constexpr std::chrono::milliseconds kPollWait{2};

// Temporary files a killed writer left behind ("<name>.tmpXXXXXX"); only
// called under the file's lock, so no live writer's file is among them.
void RemoveStaleTemps(const std::filesystem::path& file) {
  std::string prefix = file.filename().string() + ".tmp";
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove(entry.path(), ec);
  }
}
}  // namespace

FileLock::FileLock(const std::string& path) {
  std::string lock = platform::shell::NativePath(path).string() + ".lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) RaiseErrno(errno);
  // The file may be held for as long as the twenty tries 100 ms apart took,
  // but it is tried every few milliseconds meanwhile: a writer that saves
  // again and again releases the lock only for moments, and a waiter that
  // looked only every 100 ms would miss every one of them and give up.
  const auto deadline = platform::Clock::Now() + kRetryWait * (kAttempts - 1);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    int err = errno;
    if (err == EINTR) continue;
    auto now = platform::Clock::Now();
    if (err != EWOULDBLOCK || now >= deadline) {
      ::close(fd_);
      fd_ = -1;
      if (err == EWOULDBLOCK) RaiseVb(platform::vb::kPermissionDenied);
      RaiseErrno(err);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    platform::Clock::Sleep(std::max(std::chrono::milliseconds(1), std::min(kPollWait, left)));
  }
  RemoveStaleTemps(platform::shell::NativePath(path));
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  auto native = platform::shell::NativePath(path);
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    RaiseErrno(errno);
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      RaiseErrno(err);
    }
    if (n == 0) break;
    bytes.append(buf, std::size_t(n));
  }
  ::close(fd);
  if (platform::Utf8Valid(bytes)) return bytes;
  return platform::Cp1252ToUtf8(bytes);
}

void ReplaceFile(const std::string& path, std::string_view text) {
  auto native = platform::shell::NativePath(path);
  std::string tmpl = native.string() + ".tmpXXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) RaiseErrno(errno);
  // The configuration holds protected secrets and company paths: owner only.
  ::fchmod(fd, 0600);
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    RaiseErrno(err);
  };
  std::size_t at = 0, half = text.size() / 2;
  while (at < text.size()) {
    if (g_replaceHook && at >= half) {
      g_replaceHook();
      half = std::string_view::npos;
    }
    std::size_t chunk = std::min(text.size() - at, at < half ? half - at : text.size() - at);
    ssize_t n = ::write(fd, text.data() + at, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    at += std::size_t(n);
  }
  if (::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    RaiseErrno(err);
  }
  if (::rename(tmpl.c_str(), native.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    RaiseErrno(err);
  }
}

void SetReplaceHookForTesting(void (*hook)()) { g_replaceHook = hook; }

}  // namespace Corvalt
