// The start of the program DunmereRT. A run may be interrupted at any
// moment, and a Ctrl-C or SIGTERM must end it with a word, never by the
// signal's default action; but the system's loader takes tens of
// milliseconds to map and bind the program's libraries, before any code of
// theirs runs. So the program is its library (main.cpp), and this start,
// which links nothing of ours, catches both signals first, keeping one that
// comes, then loads the library and hands it the arguments and what it kept.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t gEarlySignal = 0;
extern "C" void KeepEarlySignal(int sig) { gEarlySignal = sig; }

using Entry = int (*)(int, char**, volatile sig_atomic_t*);

}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa {}, old {};
  sa.sa_handler = KeepEarlySignal;
  sigemptyset(&sa.sa_mask);
  // A signal the program was started to ignore stays ignored.
  const int signals[] = {SIGINT, SIGTERM};
  for (int sig : signals)
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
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
