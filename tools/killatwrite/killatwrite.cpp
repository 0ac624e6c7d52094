// Loaded into the program with LD_PRELOAD, it counts the writes the program
// makes to one database file (and to its write-ahead log and journal) and
// kills the program with SIGKILL just before a chosen one, so that a crash
// test can stop a run at every state the file ever passes through on disk,
// in the middle of a table's write included, and do it again at the same
// point. SQLite writes only when it commits or spills its cache, so the
// states between two writes are the only ones a real crash can leave.
// For a database server the writes counted are what the program sends the
// server (a statement, a parameter array, a commit): a kill between two of
// them leaves the server with what was committed before it, and the open
// transaction of every connection rolled back as the connection drops.
//
//   KILLATWRITE_FILE   the database file (its -wal and -journal count too)
//   KILLATWRITE_PORT   or the TCP port of the database server: every send on a
//                      socket connected to it counts
//   KILLATWRITE_AT     the number of the write to die before (none: count only)
//   KILLATWRITE_CUT    with KILLATWRITE_PORT: the program lives on, and that
//                      write's connection is cut instead (as a server drops
//                      it), the write failing as a lost connection's does
//   KILLATWRITE_FULL   with KILLATWRITE_FILE: the program lives on, and that
//                      write and every later one to the file, its log or its
//                      journal fail with ENOSPC, as on a disk that is full
//   KILLATWRITE_COUNT  a file that holds the number of writes made so far and
//                      the number of the last of them that went to the log or
//                      journal (a commit's last write, where checkpoints that
//                      copy the log into the file come after it)
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Config {
  std::string file;
  long at = 0;
  int port = 0;
  bool cut = false;
  bool full = false;
  int countFd = -1;
};

const Config& Settings() {
  static const Config c = [] {
    Config c;
    if (const char* f = std::getenv("KILLATWRITE_FILE")) {
      char full[PATH_MAX];
      c.file = realpath(f, full) ? full : f;
    }
    if (const char* p = std::getenv("KILLATWRITE_PORT")) std::from_chars(p, p + std::strlen(p), c.port);
    c.cut = c.port > 0 && std::getenv("KILLATWRITE_CUT");
    c.full = c.port == 0 && std::getenv("KILLATWRITE_FULL");
    if (const char* a = std::getenv("KILLATWRITE_AT")) std::from_chars(a, a + std::strlen(a), c.at);
    if (const char* p = std::getenv("KILLATWRITE_COUNT")) c.countFd = open(p, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return c;
  }();
  return c;
}

long g_writes = 0;
std::mutex g_mu;

long g_lastLogWrite = 0;

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

enum class Target { None, File, Log };

// Whether the descriptor is a socket connected to the server's port.
bool ToServer(int fd, int port) {
  sockaddr_storage peer{};
  socklen_t len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return false;
  if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port) == port;
  if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port) == port;
  return false;
}

// Whether the descriptor is the database file, or its log or journal (or a
// connection to the database server).
Target Watched(int fd) {
  const Config& c = Settings();
  if (c.port > 0) return ToServer(fd, c.port) ? Target::File : Target::None;
  if (c.file.empty()) return Target::None;
  char link[64], path[PATH_MAX];
  auto end = std::to_chars(link, link + sizeof link - 1, fd).ptr;
  static const char prefix[] = "/proc/self/fd/";
  std::string name = prefix + std::string(link, end);
  ssize_t n = readlink(name.c_str(), path, sizeof path - 1);
  if (n <= 0) return Target::None;
  std::string p(path, std::size_t(n));
  if (p == c.file) return Target::File;
  return p == c.file + "-wal" || p == c.file + "-journal" ? Target::Log : Target::None;
}

// Counts the write about to happen; dies first when it is the chosen one.
// True when the write is to fail as on a full disk instead.
bool BeforeWrite(int fd) {
  Target target = Watched(fd);
  if (target == Target::None) return false;
  const Config& c = Settings();
  std::lock_guard<std::mutex> lock(g_mu);
  long n = ++g_writes;
  if (c.full) return c.at > 0 && n >= c.at;
  if (c.cut && n == c.at) shutdown(fd, SHUT_RDWR);
  else if (!c.cut && c.at > 0 && n >= c.at) raise(SIGKILL);
  if (target == Target::Log) g_lastLogWrite = n;
  if (c.countFd >= 0) {
    std::string line;
    auto add = [&line](long v) {
      char digits[24];
      line.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    };
    add(n);
    line += ' ';
    add(g_lastLogWrite);
    line += '\n';
    static auto realPwrite = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (ftruncate(c.countFd, 0) == 0) realPwrite(c.countFd, line.data(), line.size(), 0);
  }
  return false;
}

// The result of a write that found the disk full.
ssize_t DiskFull() {
  errno = ENOSPC;
  return -1;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (BeforeWrite(fd)) return DiskFull();
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (BeforeWrite(fd)) return DiskFull();
  return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (BeforeWrite(fd)) return DiskFull();
  return real(fd, buf, n, at);
}

ssize_t writev(int fd, const struct iovec* v, int n) {
  static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (BeforeWrite(fd)) return DiskFull();
  return real(fd, v, n);
}

ssize_t send(int fd, const void* buf, size_t n, int flags) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, int)>("send");
  BeforeWrite(fd);
  return real(fd, buf, n, flags);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const struct sockaddr* to, socklen_t len) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t)>("sendto");
  BeforeWrite(fd);
  return real(fd, buf, n, flags, to, len);
}

ssize_t sendmsg(int fd, const struct msghdr* m, int flags) {
  static auto real = Next<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
  BeforeWrite(fd);
  return real(fd, m, flags);
}

}  // extern "C"
