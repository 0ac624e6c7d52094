#include "platform/shell/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>

#include "platform/shell/FileReplace.h"

extern char** environ;

namespace platform::shell {

ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                         std::chrono::milliseconds wait) {
  ProcessResult result;
  if (argv.empty() || argv[0].empty()) return result;
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  // A thread of its own reaps the child, so one that outlives the wait
  // leaves no zombie behind and the caller never blocks past `wait`.
  auto exited = std::make_shared<std::promise<int>>();
  auto code = exited->get_future();
  std::thread([pid, exited] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    int c = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    exited->set_value(c);
  }).detach();
  if (code.wait_for(wait) == std::future_status::ready) {
    result.state = ProcessResult::State::Exited;
    result.exitCode = code.get();
  } else {
    result.state = ProcessResult::State::StillRunning;
  }
  return result;
}

bool OpenWithDesktop(const std::string& file, const std::string& folder) {
  if (file.empty()) return false;
  // xdg-open hands the file over and returns at once.
  return RunProgram({"xdg-open", file}, folder, std::chrono::seconds(10)).Succeeded();
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  std::string prog = program;
  argv.push_back(prog.data());
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    return -1;
  }
  // A pipe holds far more than the line we write, so the write never waits
  // for the reader. A reader that already ended breaks the pipe: the signal
  // that would end us is blocked on this thread and taken back.
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  if (!WriteAll(pipeFds[1], input) && errno == EPIPE) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(pipeFds[1]);
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

}  // namespace platform::shell
