#include "Corvalt/CvFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <filesystem>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace Corvalt {

namespace {
using platform::vb::RaiseVb;

void (*g_replaceHook)() = nullptr;

constexpr int kAttempts = 20;
constexpr std::chrono::milliseconds kRetryWait{100};
constexpr std::chrono::milliseconds kPollWait{2};

}  // namespace

void RaiseFileError(int err) {
  if (err == ENOENT || err == ENOTDIR) RaiseVb(platform::vb::kPathNotFound);
  if (err == EACCES || err == EPERM || err == EROFS) RaiseVb(platform::vb::kPermissionDenied);
  RaiseVb(platform::vb::kPathFileAccessError);
}

FileLock::FileLock(const std::string& path) {
  std::string lock = platform::shell::NativePath(path).string() + ".lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) RaiseFileError(errno);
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
      RaiseFileError(err);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    platform::Clock::Sleep(std::max(std::chrono::milliseconds(1), std::min(kPollWait, left)));
  }
  platform::shell::RemoveStaleTemps(platform::shell::NativePath(path));
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::string bytes;
  if (int e = platform::shell::ReadWholeFile(platform::shell::NativePath(path), bytes)) {
    if (e == ENOENT) return std::nullopt;
    RaiseFileError(e);
  }
  if (platform::Utf8Valid(bytes)) return bytes;
  return platform::Cp1252ToUtf8(bytes);
}

void ReplaceFile(const std::string& path, std::string_view text) {
  if (int e = platform::shell::ReplaceFileContent(platform::shell::NativePath(path), text, g_replaceHook))
    RaiseFileError(e);
}

void SetReplaceHookForTesting(void (*hook)()) { g_replaceHook = hook; }

}  // namespace Corvalt
