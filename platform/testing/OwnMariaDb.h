#pragma once
// A MariaDB server of a test's or a bench's own on loopback, started through
// the tests' script (scripts/mariadb-test-server) with the server options
// given, on a data folder made anew under `dir`, and stopped by its own pid
// when it goes: for what must not reach the server the other tests share (a
// global read lock stops their statements), or a server set up otherwise;
// one a test stops, or stops and starts again, under a run.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

class OwnMariaDb {
 public:
  // Nothing when the server did not start (the script says why on its
  // error log under `dir`: no mariadb-server installed, among others).
  static std::unique_ptr<OwnMariaDb> Start(const std::filesystem::path& script, const std::filesystem::path& dir,
                                           const std::vector<std::string>& options = {}) {
    std::filesystem::create_directories(dir);
    std::string cmd = "bash -c 'source \"$0\" && start_test_mariadb \"$@\" >/dev/null 2>&1 && "
                      "printf \"%s\\n\" \"$KELVARO_TEST_MYSQL\"' '" +
                      script.string() + "' '" + dir.string() + "'";
    for (const auto& o : options) cmd += " '" + o + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return nullptr;
    char line[1024] = {0};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    ::pclose(p);
    std::string connection = got ? line : "";
    while (!connection.empty() && (connection.back() == '\n' || connection.back() == '\r')) connection.pop_back();
    pid_t pid = 0;
    if (std::ifstream in(dir / "mariadbd.pid"); in) in >> pid;
    if (connection.empty() || pid <= 0) return nullptr;
    return std::unique_ptr<OwnMariaDb>(new OwnMariaDb(pid, std::move(connection)));
  }

  ~OwnMariaDb() {
    // Only the server started here, by its own pid; it is not this
    // process's child (the script's shell has gone), so its end is read
    // from its state.
    if (stopped_) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 600 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Running()) ::kill(pid_, SIGKILL);
  }
  OwnMariaDb(const OwnMariaDb&) = delete;
  OwnMariaDb& operator=(const OwnMariaDb&) = delete;

  // An ODBC connection string without a database.
  const std::string& Connection() const { return connection_; }
  pid_t Pid() const { return pid_; }
  bool Stopped() const { return stopped_; }

  // Stops the server as its administrator would (its data stays), and
  // returns once it has ended: every session it held is gone.
  void Stop() {
    if (argv_.empty()) argv_ = CommandLine();
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 6000 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (Running()) ::kill(pid_, SIGKILL);
    stopped_ = true;
  }
  // Starts the stopped server again on the same data, port and options, and
  // returns once it answers; false when it does not within a minute.
  bool Resume() {
    if (argv_.empty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t middle = ::fork();
    if (middle == 0) {
      // Detached, as the script leaves it: not this process's child.
      ::setsid();
      const pid_t server = ::fork();
      if (server == 0) {
        std::vector<char*> argv;
        for (auto& a : argv_) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::close(fds[0]);
        ::close(fds[1]);
        if (FILE* null = std::fopen("/dev/null", "r+")) {
          ::dup2(::fileno(null), 0);
          ::dup2(::fileno(null), 1);
          ::dup2(::fileno(null), 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      const bool sent = ::write(fds[1], &server, sizeof server) == sizeof server;
      ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    pid_t server = 0;
    const bool got = middle > 0 && ::read(fds[0], &server, sizeof server) == sizeof server;
    ::close(fds[0]);
    if (middle > 0) ::waitpid(middle, nullptr, 0);
    if (!got || server <= 0) return false;
    pid_ = server;
    stopped_ = false;
    std::string socket;
    for (const auto& a : argv_)
      if (a.rfind("--socket=", 0) == 0) socket = a.substr(9);
    const std::string ask = "mariadb --no-defaults --socket='" + socket + "' -uroot -e 'SELECT 1' >/dev/null 2>&1";
    for (int i = 0; i < 6000 && Running(); ++i) {
      if (std::system(ask.c_str()) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  OwnMariaDb(pid_t pid, std::string connection) : pid_(pid), connection_(std::move(connection)) {}
  // The running server's program (by its own file) and options.
  std::vector<std::string> CommandLine() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> argv;
    for (std::size_t at = 0; at < all.size();) {
      const auto end = all.find('\0', at);
      argv.push_back(all.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
    if (!argv.empty() && !ec) argv[0] = program.string();
    return argv;
  }
  bool Running() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all;
    if (!std::getline(in, all)) return false;
    const auto close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
  }

  pid_t pid_;
  std::string connection_;
  std::vector<std::string> argv_;  // read while it ran, for Resume
  bool stopped_ = false;
};

}  // namespace platform::testing
