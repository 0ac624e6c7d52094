/*
 * Holds an flock on one file per program name and meanwhile runs a thread that accepts requests on
 * a Unix socket. TryAcquire builds this in a local Impl and keeps it only when every step worked;
 * Release takes it down. A request goes from SendToRunning to the listener thread, which posts it
 * to the event queue of the thread that called TryAcquire. Describe and RunningInstance pass their
 * text through the lock file and need no socket.
 */
#include "platform/shell/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace platform::shell {

namespace {

// A request longer than this is not ours; the connection is dropped.
constexpr std::size_t kMaxRequest = 64 * 1024;
// The listener serves one connection at a time, so this bounds how long a client that connects and
// stays silent holds up the others, and Close.
constexpr int kReadTimeoutMs = 2000;

[[noreturn]] void RaiseErrno(const std::string& what) {
  Raise(vb::kPathFileAccessError, "SingleInstance", what + ": " + std::strerror(errno));
}

// The folder must be ours and closed to everyone else; we make it so when we
// made it, and refuse one that another user could enter.
void EnsurePrivateFolder(const std::string& folder) {
  ::mkdir(folder.c_str(), 0700);
  // The result of mkdir is not needed: an existing folder is fine, and a missing one shows here.
  // lstat does not follow links, so a symbolic link fails the folder test.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) RaiseErrno("Cannot use the runtime folder " + folder);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    Raise(vb::kPermissionDenied, "SingleInstance", "The runtime folder " + folder + " is not the user's own");
  if (st.st_mode & 077) ::chmod(folder.c_str(), 0700);
}

// The socket's address: its path, or, when the path is longer than a socket
// address holds (deep test folders), a name in the abstract namespace made
// from a hash of the path. Both ends check the other's user either way.
socklen_t FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Strictly shorter, so that the zeroed array still ends the path with a zero byte.
  if (path.size() < sizeof addr.sun_path) {
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return socklen_t(sizeof addr);
  }
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
  std::string name = "kelvaro-single-instance-";
  for (int i = 15; i >= 0; --i) name += "0123456789abcdef"[(h >> (4 * i)) & 15];
  // The leading zero byte marks the abstract namespace, where the length is part of the name. The
  // address therefore ends exactly after the 24 + 16 characters, not at the end of the structure.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Reads up to a newline within the deadline; false on timeout, error or excess.
bool ReadLine(int fd, std::string& out, int timeoutMs) {
  out.clear();
  char buf[1024];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) return false;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, std::size_t(n));
    auto nl = out.find('\n');
    if (nl != std::string::npos) {
      out.resize(nl);
      return true;
    }
    if (out.size() > kMaxRequest) return false;
  }
}

// A peer that has gone gives an error here instead of a SIGPIPE, which would end the process. send
// may take only part of the data, so the loop goes on with the rest.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

}  // namespace

// A descriptor of -1 is not open, so Close copes with a half-built Impl and can run twice, as it
// does when Release is followed by the destructor.
struct SingleInstance::Impl {
  int lockFd = -1;
  int listenFd = -1;
  int wakePipe[2] = {-1, -1};
  std::string socketPath;
  std::jthread listener;

  ~Impl() { Close(); }

  void Close() {
    // The thread polls without a time limit, so a byte in the pipe has to wake it. It is joined
    // before its descriptors are closed, since their numbers could otherwise be reused under it.
    if (listener.joinable()) {
      if (wakePipe[1] >= 0) {
        char c = 'x';
        [[maybe_unused]] auto n = ::write(wakePipe[1], &c, 1);
      }
      listener.join();
    }
    // The socket file goes while the lock is still held; later, a new instance might have bound
    // its own socket there and would lose it.
    if (listenFd >= 0) {
      ::close(listenFd);
      listenFd = -1;
      ::unlink(socketPath.c_str());
    }
    for (int& fd : wakePipe) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    if (lockFd >= 0) {
      ::close(lockFd);  // drops the lock
      lockFd = -1;
    }
  }
};

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::RuntimeFolder() {
  std::string root = KelvaroRoot();
  if (!root.empty()) return JoinPath(root, "run");
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return x;
  return JoinPath(TempFolder(), "kelvaro-" + IntToText(std::int64_t(::getuid())));
}

std::string SingleInstance::SocketPath() const { return JoinPath(RuntimeFolder(), name_ + ".sock"); }
std::string SingleInstance::LockPath() const { return JoinPath(RuntimeFolder(), name_ + ".lock"); }

bool SingleInstance::IsRunningInstance() const { return impl_ && impl_->lockFd >= 0; }

void SingleInstance::Release() {
  if (impl_) impl_->Close();
  impl_.reset();
}

bool SingleInstance::TryAcquire(std::function<void(const std::string&)> onRequest) {
  // A repeated call keeps the first handler and ignores the new one.
  if (IsRunningInstance()) return true;
  std::string folder = RuntimeFolder();
  EnsurePrivateFolder(folder);
  auto impl = std::make_unique<Impl>();
  std::string lockPath = LockPath();
  impl->lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (impl->lockFd < 0) RaiseErrno("Cannot open " + lockPath);
  // The lock belongs to this opening of the file, so a second object with the same name is refused
  // even within one process. Close-on-exec keeps programs we start from inheriting the lock and
  // holding it after us.
  if (::flock(impl->lockFd, LOCK_EX | LOCK_NB) != 0) {
    // The Impl is destroyed here with listenFd still -1, so the other instance's socket file
    // stays.
    if (errno == EWOULDBLOCK) return false;  // another instance holds it
    RaiseErrno("Cannot lock " + lockPath);
  }

  // We run. A socket file left by an instance that died is ours to replace.
  impl->socketPath = SocketPath();
  sockaddr_un addr{};
  socklen_t addrLen = FillAddress(impl->socketPath, addr);
  ::unlink(impl->socketPath.c_str());
  impl->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl->listenFd < 0) RaiseErrno("Cannot make a socket");
  if (::bind(impl->listenFd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0)
    RaiseErrno("Cannot listen on " + impl->socketPath);
  ::chmod(impl->socketPath.c_str(), 0600);
  if (::listen(impl->listenFd, 8) != 0) RaiseErrno("Cannot listen on " + impl->socketPath);
  if (::pipe2(impl->wakePipe, O_CLOEXEC) != 0) RaiseErrno("Cannot make a pipe");

  // Fetched on the caller's thread; inside the lambda, Current would be asked on the listener
  // thread.
  auto queue = ThreadContext::Current().Queue();
  int listenFd = impl->listenFd, wakeFd = impl->wakePipe[0];
  impl->listener = std::jthread([listenFd, wakeFd, queue, onRequest]() {
    while (true) {
      pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      int r = ::poll(p, 2, -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake pipe is looked at first, so closing wins over a waiting connection.
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) continue;
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Only the same user may hand a request over.
      std::string request;
      if (PeerIsSameUser(fd) && ReadLine(fd, request, kReadTimeoutMs)) {
        // The answer confirms receipt, not completion: it is sent before the handler is queued,
        // and also when there is none.
        WriteAll(fd, "OK\n");
        if (onRequest) queue->Post([onRequest, request]() { onRequest(request); });
      }
      ::close(fd);
    }
  });
  impl_ = std::move(impl);
  return true;
}

void SingleInstance::Describe(std::string_view what) {
  if (!IsRunningInstance()) return;
  std::string line = IntToText(std::int64_t(::getpid())) + " ";
  for (char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  // Emptied first, so a shorter text leaves no tail of a longer one.
  if (::ftruncate(impl_->lockFd, 0) != 0) return;
  [[maybe_unused]] auto n = ::pwrite(impl_->lockFd, line.data(), line.size(), 0);
}

SingleInstance::Running SingleInstance::RunningInstance() const {
  Running r;
  int fd = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return r;
  char buf[512];
  ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return r;
  std::string_view text(buf, std::size_t(n));
  text = text.substr(0, text.find('\n'));
  // "4711 the command /GETALL" gives pid 4711 and the text after the blank; a line without a blank
  // or a number in front gives neither.
  const auto blank = text.find(' ');
  if (blank == std::string_view::npos) return r;
  auto pid = ParseInt(text.substr(0, blank));
  if (!pid) return r;
  r.pid = long(*pid);
  r.what = std::string(text.substr(blank + 1));
  return r;
}

bool SingleInstance::SendToRunning(std::string_view request, std::chrono::milliseconds timeout) {
  sockaddr_un addr{};
  socklen_t addrLen = FillAddress(SocketPath(), addr);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = false;
  // The peer is checked before anything is sent, so the request does not reach another user's
  // process.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) == 0 && PeerIsSameUser(fd)) {
    std::string line;
    // A newline ends the request, so line breaks inside it become blanks.
    for (char c : request) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    std::string answer;
    ok = WriteAll(fd, line) && ReadLine(fd, answer, int(timeout.count())) && answer == "OK";
  }
  ::close(fd);
  return ok;
}

}  // namespace platform::shell
