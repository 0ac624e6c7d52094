#pragma once
// Runs a built program as a script would: its arguments, its standard input
// (none unless given), its output and errors kept in files of the test's
// folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

extern char** environ;

namespace platform::testing {

struct ProcResult {
  int status = -1;  // the exit status; -1 when a signal ended the run
  int signal = 0;   // that signal
  std::string out, err;
};

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct RunOptions {
  std::vector<std::string> env;      // "NAME=value" entries added to (or replacing those of) the test's own environment
  std::optional<std::string> input;  // the program's standard input; /dev/null when none
  long long fileSizeLimit = -1;      // the program's RLIMIT_FSIZE in bytes; none when negative
  std::string folder{};              // the program's working folder; the test's own when empty
  // The program's RLIMIT_NOFILE (soft, hard); as the test's own when negative.
  long long openFilesSoft = -1, openFilesHard = -1;
};

// The test's own environment with `env`'s "NAME=value" entries added: an
// entry replaces the test's own of the same name.
inline std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& env) {
  auto overridden = [&](std::string_view entry) {
    for (auto& e : env)
      if (auto eq = e.find('='); eq != std::string::npos && entry.substr(0, eq + 1) == std::string_view(e).substr(0, eq + 1))
        return true;
    return false;
  };
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) all.emplace_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  return all;
}

inline ProcResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options) {
  // Each run has files of its own, so several threads may run programs at once.
  static std::atomic<int> runs{0};
  auto dir = TestDir();
  const std::string n = platform::IntToText(++runs);
  std::string outPath = (dir / ("stdout" + n + ".txt")).string(), errPath = (dir / ("stderr" + n + ".txt")).string();
  std::string inPath = "/dev/null";
  if (options.input) {
    inPath = (dir / ("stdin" + n + ".txt")).string();
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << *options.input;
  }
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ProgramEnvironment(options.env);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ProcResult r;
  // Everything the child needs is made before the fork: after it only
  // async-signal-safe calls run.
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(inPath.c_str(), O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(127);
    if (options.openFilesSoft >= 0) {
      struct rlimit lim {};
      ::getrlimit(RLIMIT_NOFILE, &lim);
      lim.rlim_cur = rlim_t(options.openFilesSoft);
      if (options.openFilesHard >= 0) lim.rlim_max = rlim_t(options.openFilesHard);
      if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) ::_exit(127);
    }
    if (options.fileSizeLimit >= 0) {
      struct rlimit lim {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
  }
  r.out = ReadWholeFile(outPath);
  r.err = ReadWholeFile(errPath);
  return r;
}

// Starts `program` and leaves it running: its standard input from `inPath`,
// its output and errors into the files named ("/dev/null" for none), in
// `folder` when one is given, with the test's own environment and `env`
// (ProgramEnvironment). Its process id, 0 when it could not start.
inline pid_t StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& inPath,
                          const std::string& outPath, const std::string& errPath, const std::string& folder = {},
                          const std::vector<std::string>& env = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = ProgramEnvironment(env);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// `env` adds "NAME=value" entries to the test's own environment (or replaces
// its entry of that name).
inline ProcResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                             std::vector<std::string> env = {}) {
  return RunProcess(program, args, RunOptions{std::move(env), std::nullopt, -1});
}

}  // namespace platform::testing
