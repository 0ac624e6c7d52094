#pragma once
// A MariaDB server of a test's or a bench's own on loopback, started through
// the tests' script (scripts/mariadb-test-server) with the server options
// given, on a data folder made anew under `dir`, and stopped by its own pid
// when it goes: for what must not reach the server the other tests share (a
// global read lock stops their statements), or a server set up otherwise.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 600 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Running()) ::kill(pid_, SIGKILL);
  }
  OwnMariaDb(const OwnMariaDb&) = delete;
  OwnMariaDb& operator=(const OwnMariaDb&) = delete;

  // An ODBC connection string without a database.
  const std::string& Connection() const { return connection_; }
  pid_t Pid() const { return pid_; }

 private:
  OwnMariaDb(pid_t pid, std::string connection) : pid_(pid), connection_(std::move(connection)) {}
  bool Running() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all;
    if (!std::getline(in, all)) return false;
    const auto close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
  }

  pid_t pid_;
  std::string connection_;
};

}  // namespace platform::testing
