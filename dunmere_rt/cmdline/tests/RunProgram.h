#pragma once
// Runs the built program as a script would: its arguments, no input unless
// given, its output and errors kept in files of the test's folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The program started and left running, its output in files of the test
// named after `name`.
struct StartedProgram {
  pid_t pid = 0;
  std::string outPath, errPath;
  int Wait() const {
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
};

// `env` adds "NAME=value" entries to the test's own environment.
inline StartedProgram StartProgram(const std::vector<std::string>& args, const std::string& name,
                                   const std::vector<std::string>& env = {}) {
  StartedProgram s;
  s.outPath = (platform::testing::TestDir() / (name + ".out")).string();
  s.errPath = (platform::testing::TestDir() / (name + ".err")).string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{DUNMERE_RT_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = platform::testing::ProgramEnvironment(env);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  EXPECT_EQ(posix_spawn(&s.pid, DUNMERE_RT_PROGRAM, &fa, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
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
