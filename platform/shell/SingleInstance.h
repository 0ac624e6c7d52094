#pragma once
// One running instance of a program per user. The first start takes an
// exclusive lock on a file in the user's runtime folder and listens on a
// local socket beside it; a later start finds the lock taken, sends its
// request (a line of text) over the socket and ends once the running
// instance has answered.
//
// The lock, not the socket file, decides who runs: the kernel drops it when
// the holder dies, so a crashed instance never blocks the next start, and a
// socket file it left behind is replaced. Both files live in a folder only
// their owner can enter, and a connection from another user is refused.
//
// Folder: $KELVARO_ROOT/run when set (tests), else $XDG_RUNTIME_DIR, else
// a folder "kelvaro-<uid>" in the temporary folder.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::shell {

class SingleInstance {
 public:
  // `name` names the program ("DunmereRT"); it becomes the files' names.
  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is now the running instance: it holds the lock
  // and listens. Requests of later starts are handed to the handler on the
  // thread that called TryAcquire, through its event queue (they run in its
  // DoEvents or while it waits). False when another instance runs.
  bool TryAcquire(std::function<void(const std::string& request)> onRequest = {});
  // Sends a request to the running instance; true when it answered within
  // the timeout.
  bool SendToRunning(std::string_view request, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // The running instance says what it is doing ("the command /GETALL"), for
  // a later start to tell its user; kept in the lock file, one line.
  void Describe(std::string_view what);
  // What the running instance said of itself, with its process id; empty
  // when it said nothing (or none runs).
  struct Running {
    std::string what;
    long pid = 0;
  };
  Running RunningInstance() const;
  // Gives up the lock and stops listening (the destructor does the same).
  void Release();
  bool IsRunningInstance() const;

  static std::string RuntimeFolder();
  std::string SocketPath() const;
  std::string LockPath() const;

 private:
  struct Impl;
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::shell
