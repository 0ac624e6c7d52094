#include "Pavimo60/session/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Pavimo60 {

namespace {

// A lock on the log's folder: writers hold it shared while they append, the
// roll-over holds it exclusively, so no entry is written into a copy that a
// second roll-over is about to replace. The folder is locked rather than a
// file beside the log, so nothing but the log and its copy appear there.
class FolderLock {
 public:
  FolderLock(int fd, int how) : fd_(fd) {
    if (fd_ < 0) return;  // unlockable folder: write without the lock
    while (::flock(fd_, how) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

platform::ErrNum FileError(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: return platform::vb::kPathNotFound;
    case EACCES: case EPERM: case EROFS: return platform::vb::kPermissionDenied;
    default: return platform::vb::kPathFileAccessError;
  }
}

}  // namespace

LogFile::~LogFile() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

int LogFile::FolderFd(const std::string& folder) {
  if (folderFd_ >= 0 && folder == folder_) return folderFd_;
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  folder_ = folder;
  return folderFd_;
}

std::shared_ptr<LogFile> LogFile::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<LogFile>(new LogFile());
}

void LogFile::SetLogPath(std::string_view path) {
  if (path.find_first_of("\\/") == std::string_view::npos)
    platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange, src::kLibrary);
  std::filesystem::path file = platform::shell::NativePath(path);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) platform::vb::RaiseVb(platform::vb::kPathFileAccessError, src::kLibrary);
  } else {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) platform::vb::RaiseVb(FileError(errno), src::kLibrary);
    ::close(fd);
  }
  logPath_ = std::string(path);
}

platform::Variant LogFile::Clear() {
  if (!logPath_.empty()) {
    std::filesystem::path file = platform::shell::NativePath(logPath_);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  return platform::Variant();
}

void LogFile::LogEntry(std::int32_t StatusCode, std::string_view Description) {
  if (logPath_.empty()) return;
  std::string line = platform::Clock::NowDate().ToIsoDateTime(' ');
  line += '\t';
  line += platform::IntToText(StatusCode);
  line += '\t';
  line += source_;
  line += '\t';
  line += Description;
  line += "\r\n";

  std::lock_guard<std::mutex> hold(mu_);
  std::filesystem::path file = platform::shell::NativePath(logPath_);
  const int folder = FolderFd(file.parent_path().string());
  std::int64_t size = 0;
  {
    // One write per entry: with O_APPEND the kernel places it whole at the end.
    FolderLock shared(folder, LOCK_SH);
    size = file_.Append(file.string(), line);
    if (size < 0) return;
  }
  const off_t limit = off_t(maxKB_) * 1000;
  if (size <= limit) return;

  // Roll over, once: whoever gets the lock first renames the file; a writer
  // that waited finds a new (small) file or none, and leaves it.
  FolderLock exclusive(FolderFd(file.parent_path().string()), LOCK_EX);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || st.st_size <= limit) return;
  std::string old = file.string() + "-old";
  ::rename(file.c_str(), old.c_str());  // replaces any older copy; a failure is retried next entry
}

}  // namespace Pavimo60
