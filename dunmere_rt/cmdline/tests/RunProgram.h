#pragma once
// Runs the built program as a script would: its arguments, no input unless
// given, its output and errors kept in files of the test's folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/ClosedPort.h"
#include "platform/testing/RunProcess.h"

namespace dunmere_rt::testing {

using platform::testing::ProcResult;
using platform::testing::ReadWholeFile;
using platform::testing::RunOptions;

// `env` adds "NAME=value" entries to the test's own environment.
inline ProcResult RunProgram(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  return platform::testing::RunProcess(DUNMERE_RT_PROGRAM, args, std::move(env));
}
inline ProcResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  return platform::testing::RunProcess(DUNMERE_RT_PROGRAM, args, options);
}

using platform::testing::ClosedPort;

// The program started and left running, its output in files of the test
// named after `name`.
struct StartedProgram {
  pid_t pid = 0;
  std::string outPath, errPath;
  bool ended = false;
  int waitStatus = 0;
  int Wait() const {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  void Signal(int sig) const { ::kill(pid, sig); }
  // The program catches the signals a run answers, Ctrl-C, SIGTERM and
  // SIGHUP (it may not yet: the system's loader runs before any code of the
  // program can).
  bool Catches() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGINT - 1) & 1) && (mask >> (SIGTERM - 1) & 1) && (mask >> (SIGHUP - 1) & 1);
      }
    return false;
  }
  // True once its standard error holds `text`; false when `within` passed first.
  bool Says(const std::string& text, std::chrono::seconds within) const {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (ReadWholeFile(errPath).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Whether it has ended (without waiting for it).
  bool Ended() {
    if (!ended && ::waitpid(pid, &waitStatus, WNOHANG) == pid) ended = true;
    return ended;
  }
  // Its end within `bound` (a run that does not end is killed, and fails the
  // test), with what it wrote.
  ProcResult End(std::chrono::seconds bound = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!Ended()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &waitStatus, 0);
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ProcResult r;
    r.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    r.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    r.out = ReadWholeFile(outPath);
    r.err = ReadWholeFile(errPath);
    return r;
  }
};

// `env` adds "NAME=value" entries to the test's own environment.
inline StartedProgram StartProgram(const std::vector<std::string>& args, const std::string& name,
                                   const std::vector<std::string>& env = {}) {
  StartedProgram s;
  s.outPath = (platform::testing::TestDir() / (name + ".out")).string();
  s.errPath = (platform::testing::TestDir() / (name + ".err")).string();
  s.pid = platform::testing::StartProcess(DUNMERE_RT_PROGRAM, args, "/dev/null", s.outPath, s.errPath, {}, env);
  EXPECT_NE(s.pid, 0);
  return s;
}

// A run's standard error without its last line, which repeats the reason a
// run failed: what is said once is said once before it.
inline std::string BeforeLastLine(const std::string& err) {
  std::string t = err;
  if (!t.empty() && t.back() == '\n') t.pop_back();
  auto at = t.rfind('\n');
  return at == std::string::npos ? std::string() : t.substr(0, at + 1);
}

// The program's run as a terminal shows it: standard output and errors in
// one stream, in the order the program wrote them, and its lines.
struct Terminal {
  int status = -1;
  std::string text;
  std::vector<std::string> lines;
};
inline Terminal OnTerminal(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" 2>&1", DUNMERE_RT_PROGRAM};
  shell.insert(shell.end(), args.begin(), args.end());
  ProcResult r = platform::testing::RunProcess("/bin/sh", shell, std::move(env));
  Terminal t{r.status, r.out, {}};
  for (std::size_t at = 0; at < r.out.size();) {
    auto end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    t.lines.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  return t;
}

}  // namespace dunmere_rt::testing
