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

}  // namespace dunmere_rt::testing
