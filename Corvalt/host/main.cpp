// CorvaltHost: the task engine's host program.
//
//   CorvaltHost run [--stop-wait SECONDS]   the scheduled mode: drives a
//                                           Poller until a stop
//   CorvaltHost task NAME                   runs the named task at once
//
// Signals (run): SIGTERM and SIGINT stop (answered at the next KeepAlive,
// and any wait in progress ends); SIGHUP reloads the configuration once;
// SIGUSR1 pauses and SIGUSR2 resumes. On a stop the running task is asked
// to cancel and is waited for up to the stop wait (60 seconds unless
// --stop-wait says otherwise); a task still running then is recorded as
// interrupted, so the next start runs it again. One line per event goes to
// standard error, for the journal; a line about a task names it. Exit
// status: 0 after a normal end (run: ShutDown; task: its Success), 1 after
// a failure (run: ErrorExit, or a task that outlived the stop wait; task:
// anything but Success), 2 for a wrong command line.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/Poller.h"
#include "Corvalt/RegisterClasses.h"
#include "Corvalt/Runner.h"
#include "PavimoDB60/PvDatabase.h"
#include "fennick6/MemorizedReports.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/FileHandles.h"
#include "platform/runtime/Heap.h"
#include "platform/runtime/ThreadContext.h"

namespace {

// How long a stop waits for the running task's final event, unless the
// command line says otherwise; the service's stop timeout is longer.
constexpr std::chrono::seconds kStopBound{60};

std::atomic<bool> g_stop{false};
std::atomic<bool> g_reload{false};
// 0 no change asked, 1 pause, 2 resume.
std::atomic<int> g_pause{0};

void Say(const std::string& line) {
  // One line, whatever the text holds.
  std::string out = "CorvaltHost: ";
  for (char c : line) out += (c == '\r' || c == '\n') ? ' ' : c;
  out += '\n';
  ssize_t ignored = ::write(2, out.data(), out.size());
  (void)ignored;
}

constexpr const char* kUsage =
    "usage: CorvaltHost run [--stop-wait SECONDS]\n"
    "                         runs the task engine's schedule until stopped\n"
    "       CorvaltHost task NAME\n"
    "                         runs the named task at once\n"
    "       CorvaltHost --help\n"
    "The configuration is $XDG_DATA_HOME/Kelvaro/Corvalt/CvConfig.xml\n"
    "($KELVARO_ROOT/appdata/... when KELVARO_ROOT is set); one engine runs a\n"
    "configuration at a time. Events go to standard error.\n"
    "run: SIGTERM or Ctrl-C stops (the running task is waited for up to\n"
    "--stop-wait seconds, 60 by default), SIGHUP reads the configuration again,\n"
    "SIGUSR1 pauses and SIGUSR2 resumes.\n"
    "Exit status: 0 after a normal end (task: its Success), 1 after a failure, 2\n"
    "for a wrong command line.\n";

int Usage() {
  Say("usage: CorvaltHost run [--stop-wait SECONDS] | CorvaltHost task NAME (CorvaltHost --help tells more)");
  return 2;
}

// A whole number of seconds from 0 to a day; none when the text is not one.
std::optional<std::chrono::seconds> Seconds(const std::string& text) {
  long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 86400) return std::nullopt;
  return std::chrono::seconds(v);
}

// The signals are taken by one thread of their own (sigwait), which tells
// the main thread through its event queue, so nothing runs in a signal
// handler.
void StartSignalThread(std::shared_ptr<platform::EventQueue> main, std::weak_ptr<Corvalt::Poller> poller) {
  std::thread([main, poller] {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&set, s);
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      switch (sig) {
        case SIGTERM:
        case SIGINT:
          g_stop = true;
          main->Post([poller, sig] {
            Say(std::string(sig == SIGTERM ? "SIGTERM" : "SIGINT") + ": stopping");
            if (auto p = poller.lock()) p->ShutDown();
          });
          break;
        case SIGHUP:
          g_reload = true;
          main->Post([] { Say("SIGHUP: reading the configuration again"); });
          break;
        case SIGUSR1:
          g_pause = 1;
          main->Post([] { Say("SIGUSR1: pausing"); });
          break;
        case SIGUSR2:
          g_pause = 2;
          main->Post([] { Say("SIGUSR2: resuming"); });
          break;
        default:
          break;
      }
    }
  }).detach();
}

// One engine per configuration: two would run every due task twice. The
// hold is a lock on a file beside the configuration, which the system drops
// when the process ends however it ends; the file names the holder's process.
// Returns the descriptor to keep open, or -1 (and says why) when another
// host holds it.
int HoldConfiguration() {
  const std::string config = Corvalt::Engine().configPath;
  const std::string path = std::filesystem::path(config).parent_path() / "CorvaltHost.pid";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    Say("the hold file " + path + " cannot be opened (" + std::strerror(errno) + "); not starting");
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid = n > 0 ? std::string(buf, std::size_t(n)) : std::string("unknown");
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    Say("another CorvaltHost (process " + pid + ") runs the configuration " + config +
        "; this one does not start. Stop that one first (kill " + pid + "), or give this one a configuration of its "
        "own (another XDG_DATA_HOME or KELVARO_ROOT).");
    ::close(fd);
    return -1;
  }
  const std::string self = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, self.data(), self.size(), 0) != ssize_t(self.size()))
    Say("the hold file " + path + " cannot be written; the engine runs, but a second host will not name it");
  return fd;
}

int RunScheduled(std::chrono::seconds stopWait) {
  const int hold = HoldConfiguration();
  if (hold < 0) return 1;
  auto poller = Corvalt::Poller::Create();
  StartSignalThread(platform::ThreadContext::Current().Queue(), poller);
  int status = 1;
  std::vector<platform::Connection> links;
  bool readConfigAnswered = false;
  links.push_back(poller->KeepAlive.Connect([&](bool& shutDown, bool& pause, bool& readConfig) {
    if (g_stop) shutDown = true;
    if (int p = g_pause.exchange(0); p != 0) pause = (p == 1);
    // One reload per SIGHUP: asked at one poll, taken back at the next.
    if (readConfigAnswered) {
      readConfig = false;
      readConfigAnswered = false;
    }
    if (g_reload.exchange(false)) {
      readConfig = true;
      readConfigAnswered = true;
    }
  }));
  links.push_back(poller->ShutDownEvent.Connect([&] {
    Say("ShutDown");
    status = 0;
  }));
  links.push_back(poller->ErrorExit.Connect([&](std::string& message) {
    Say("ErrorExit: " + message);
    status = 1;
  }));
  links.push_back(poller->PausedEvent.Connect([] { Say("Paused"); }));
  links.push_back(poller->Resumed.Connect([] { Say("Resumed"); }));
  links.push_back(poller->TaskStarted.Connect([](std::string& name) { Say("task " + name + ": started"); }));
  links.push_back(poller->TaskEnded.Connect(
      [](std::string& name, std::string& outcome) { Say("task " + name + ": " + outcome); }));
  links.push_back(poller->Notice.Connect([](std::string& text) { Say(text); }));
  Say("Startup");
  poller->ExecuteBackground();
  if (poller->TaskRunning()) {
    const std::string name = poller->RunningTask();
    Say("task " + name + ": waiting up to " + std::to_string(stopWait.count()) + " s for it to end");
    if (!poller->StopTask(stopWait)) {
      Say("task " + name + ": Interrupted: it did not end within " + std::to_string(stopWait.count()) +
          " s of the stop; the next start runs it again");
      // Its thread cannot be joined; the process ends without it.
      std::fflush(nullptr);
      ::_exit(1);
    }
  }
  links.clear();
  poller.reset();
  return status;
}

int RunOne(const std::string& name) {
  auto runner = Corvalt::Runner::Create();
  runner->SetTaskName(name);
  StartSignalThread(platform::ThreadContext::Current().Queue(), {});
  int status = 1;
  // A task that ran is told as the scheduled mode tells it ("task NAME:
  // Success"); an error before it ran (no such task, a configuration that
  // does not read) has no such line and is told as the error.
  bool ended = false;
  std::vector<platform::Connection> links;
  links.push_back(runner->TaskStarted.Connect([](std::string& task) { Say("task " + task + ": started"); }));
  links.push_back(runner->TaskEnded.Connect([&](std::string& task, std::string& outcome) {
    Say("task " + task + ": " + outcome);
    ended = true;
  }));
  links.push_back(runner->Complete.Connect([&] { status = 0; }));
  links.push_back(runner->Error.Connect([&](std::string& message) {
    if (!ended) Say("Error: " + message);
    status = 1;
  }));
  links.push_back(runner->Notice.Connect([](std::string& text) { Say(text); }));
  // A stop cancels the task at its next table or record.
  links.push_back(runner->TablePopulate.Connect([](std::string& m, bool& cancel) {
    Say("Table: " + m);
    if (g_stop) cancel = true;
  }));
  links.push_back(runner->RecordProcessed.Connect([](std::int32_t&, std::int32_t&, bool& cancel) {
    if (g_stop) cancel = true;
  }));
  runner->ExecuteBackground();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  // Each task's run opens its databases, company file and logs: the limit
  // the host was started with is raised as far as the system allows.
  platform::RaiseFileHandleLimit(1024);
  // Blocked in every thread, taken by the signal thread alone.
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::chrono::seconds stopWait = kStopBound;
  if (args.empty()) return Usage();
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] == "run") {
    if (args.size() == 3 && args[1] == "--stop-wait") {
      auto s = Seconds(args[2]);
      if (!s) return Usage();
      stopWait = *s;
    } else if (args.size() != 1) {
      return Usage();
    }
  } else if (args[0] != "task" || args.size() != 2) {
    return Usage();
  }

  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  PavimoDB60::RegisterClasses(factory);
  Fennick6::RegisterCoreClasses(factory);
  Corvalt::RegisterClasses(factory);
  for (const auto& line : Corvalt::LoadExtensionLibraries(Corvalt::HostExtensionsFolder())) Say(line);

  int status = args[0] == "run" ? RunScheduled(stopWait) : RunOne(args[1]);
  // The session, the company and the logs end in their fixed order.
  platform::ThreadContext::EndCurrent();
  return status;
}
