// The start of the program DunmereRT. A run may be interrupted at any
// moment, and a Ctrl-C, SIGTERM or SIGHUP (the terminal or the ssh session
// closed) must end it with a word, never by the signal's default action; but
// the system's loader takes tens of milliseconds to map and bind the
// program's libraries, before any code of theirs runs. So the program is its
// library (main.cpp), and this start, which links nothing of ours, catches
// the three signals first, keeping one that comes, then loads the library
// and hands it the arguments and what it kept.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t gEarlySignal = 0;
extern "C" void KeepEarlySignal(int sig) { gEarlySignal = sig; }

using Entry = int (*)(int, char**, volatile sig_atomic_t*);

// For the tests of a signal at this start's first moment: with
// KELVARO_TEST_HOLD_START naming a FIFO, the start, once it catches the
// signals, writes a byte to it and waits here, before the library is
// loaded, until one of them comes. A test setting only; nothing else sets it.
void HoldForATest(const int (&signals)[3]) {
  const char* fifo = std::getenv("KELVARO_TEST_HOLD_START");
  if (!fifo || !*fifo) return;
  sigset_t caught, before;
  sigemptyset(&caught);
  for (int sig : signals) sigaddset(&caught, sig);
  // Blocked from before the byte goes until the wait, so that the signal
  // the byte asks for cannot come between the look and the wait.
  ::sigprocmask(SIG_BLOCK, &caught, &before);
  const int fd = ::open(fifo, O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    const char up = 1;
    ssize_t ignored = ::write(fd, &up, 1);
    (void)ignored;
    ::close(fd);
    sigset_t waiting = before;
    for (int sig : signals) sigdelset(&waiting, sig);
    while (!gEarlySignal) ::sigsuspend(&waiting);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa {}, old {};
  sa.sa_handler = KeepEarlySignal;
  sigemptyset(&sa.sa_mask);
  // A signal the program was started to ignore stays ignored (a run under
  // nohup goes on when the terminal closes).
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int sig : signals)
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
  HoldForATest(signals);
  // The library lies where the build put it beside this program.
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) n = 0;
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  const std::size_t dir = slash ? std::size_t(slash - path) + 1 : 0;
  if (dir + sizeof(DUNMERE_RT_LIBRARY) > sizeof path) {
    std::fprintf(stderr, "DunmereRT: the program's folder path is too long.\n");
    return 1;
  }
  std::memcpy(path + dir, DUNMERE_RT_LIBRARY, sizeof(DUNMERE_RT_LIBRARY));
  void* library = ::dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  Entry entry = library ? reinterpret_cast<Entry>(::dlsym(library, "DunmereRTMain")) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "DunmereRT: the program's library %s could not be loaded: %s\n", path, ::dlerror());
    return 1;
  }
  return entry(argc, argv, &gEarlySignal);
}
