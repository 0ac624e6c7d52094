#include "Corvalt/CvFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace Corvalt {

namespace {
using platform::vb::RaiseVb;
using Steady = std::chrono::steady_clock;

void (*g_replaceHook)() = nullptr;

// As long as twenty tries 100 ms apart would take.
constexpr std::chrono::milliseconds kLockBound{1900};
// After the deadline the wake-up repeats this often, so a wake-up that came
// just before the thread went to sleep in the lock is followed by another.
constexpr std::chrono::milliseconds kWakeRepeat{20};

// The signal that ends a lock wait at its deadline: sent to the waiting
// thread alone, by a timer of its own, and taken by a handler that does
// nothing, installed without SA_RESTART so that the wait returns EINTR.
int WakeSignal() { return SIGRTMIN + 5; }

void InstallWakeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ::sigaction(WakeSignal(), &sa, nullptr);
  });
}

// While it lives, the calling thread is sent the wake signal at the deadline
// and every kWakeRepeat after it. Its end leaves no signal pending and the
// thread's signal mask as it was.
class WakeAt {
 public:
  explicit WakeAt(Steady::time_point deadline) {
    InstallWakeHandler();
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, WakeSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &set, &oldMask_);
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = WakeSignal();
    ev._sigev_un._tid = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) return;
    armed_ = true;
    auto left = std::max(deadline - Steady::now(), Steady::duration(std::chrono::microseconds(1)));
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct itimerspec spec {};
    spec.it_value.tv_sec = ns / 1'000'000'000;
    spec.it_value.tv_nsec = ns % 1'000'000'000;
    spec.it_interval.tv_nsec = std::chrono::nanoseconds(kWakeRepeat).count();
    ::timer_settime(timer_, 0, &spec, nullptr);
  }
  ~WakeAt() {
    if (armed_) ::timer_delete(timer_);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, WakeSignal());
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    struct timespec none {};
    while (::sigtimedwait(&set, nullptr, &none) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  WakeAt(const WakeAt&) = delete;
  WakeAt& operator=(const WakeAt&) = delete;
  bool Armed() const { return armed_; }

 private:
  sigset_t oldMask_;
  timer_t timer_{};
  bool armed_ = false;
};

int OpenLockFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) RaiseFileError(errno);
  return fd;
}

// Takes the lock of `fd`, sleeping in the kernel until it is free or the
// deadline passes; false at the deadline. Other errors are raised.
bool LockBefore(int fd, Steady::time_point deadline) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) RaiseFileError(errno);
  WakeAt wake(deadline);
  for (;;) {
    if (Steady::now() >= deadline) return false;
    if (!wake.Armed()) {
      // No timer to be had: look again every few milliseconds instead.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) RaiseFileError(errno);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) RaiseFileError(errno);
  }
}

}  // namespace

void RaiseFileError(int err) {
  if (err == ENOENT || err == ENOTDIR) RaiseVb(platform::vb::kPathNotFound);
  if (err == EACCES || err == EPERM || err == EROFS) RaiseVb(platform::vb::kPermissionDenied);
  RaiseVb(platform::vb::kPathFileAccessError);
}

// The lock is taken in two steps, through a turnstile: first the gate
// ("<file>.gate"), then the lock itself ("<file>.lock"), then the gate is
// let go. A waiter holds the gate while it sleeps on the lock, so the holder,
// coming back for the lock, has to queue at the gate behind it: however
// often a writer saves, a waiter gets the lock the next time it is let go.
// (A kernel lock alone hands a freed lock to whoever asks first, and a
// writer that saves in a loop asks again before a sleeping waiter has run.)
FileLock::FileLock(const std::string& path) {
  const std::string base = platform::shell::NativePath(path).string();
  const auto deadline = Steady::now() + kLockBound;
  auto refuse = [&] {
    // A wait on a set Clock moves it by what the wait was allowed.
    if (platform::Clock::IsFixed()) platform::Clock::Advance(kLockBound);
    RaiseVb(platform::vb::kPermissionDenied);
  };
  int gate = OpenLockFile(base + ".gate");
  try {
    if (!LockBefore(gate, deadline)) refuse();
    fd_ = OpenLockFile(base + ".lock");
    if (!LockBefore(fd_, deadline)) refuse();
  } catch (...) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::close(gate);
    throw;
  }
  ::close(gate);  // the next in line may queue for the lock now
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
