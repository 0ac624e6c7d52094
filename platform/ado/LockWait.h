#pragma once
// A statement that meets a lock another program holds on its database, an
// Access-kind file or a server, waits for it, up to its connection's bound
// (the command timeout, at least 60 s; 600 s for none). What this adds: the wait is told
// while it lasts, and it can be given up.
//
// While such a wait lasts, the process's wait receiver is called on the
// waiting thread about ten times a second (phase Waiting; `first` on the
// first call of the wait), and once more when the statement goes on or fails
// (phase Ended, `goesOn` when it went on). It answers true to give up: the statement then fails at
// once as a wait that reached its bound does (0x80040E31, "held by another
// program"). A wait also ends within a tenth of a second when the launcher's
// call running on the thread is cancelled (CallCancelled), so a loader or
// writer its creator cancelled stops waiting without any receiver.
//
// Only a lock no connection of this process holds is told: one held by the
// program's own connections to the database (a loader's block beside the
// program's statement) is waited out silently, though it too ends on a
// cancel.
//
// On a file the engine itself says that a statement waits. A server says
// nothing while its session waits: a statement that has been in flight about
// a second is looked for among the server's waiting sessions
// (ServerLockWatch.h), and the wait is told, and can be given up or
// cancelled, from then on.
//
// On a server, the receiver is also asked (phase Ask) about a statement
// still in flight a moment after it was sent, before any wait of it is seen:
// true when the run's time for another program is spent (a told wait of the
// run reached its bound or was given up). The statement is then looked for
// among the waiting at once, and a wait for another program's lock it meets
// is told and given up as soon as it is seen, instead of after a second of
// its own. Nothing is told to the user for that question.
//
// A server that does not show which of its sessions wait for which lock
// (MySQL itself: the watch reads what only MariaDB has) is told once for each
// connection to it (phase Unwatched, with the bound): its waits are bounded
// all the same, but not told, and cannot be given up before the bound.
//
// The receiver runs inside the database layer's call: it must not use the
// connection that waits, and what it throws is dropped (it is then not called
// again in that wait). It may let the window system run.
#include <chrono>
#include <functional>
#include <string>

namespace platform::ado {

struct LockWait {
  enum class Phase { Waiting, Ended, Ask, Unwatched };
  Phase phase = Phase::Waiting;
  bool first = false;
  bool goesOn = false;  // Ended: the lock came free (else the wait was given up or reached its bound)
  std::string file;  // the database file, as the engine names it; a server's database by its name
  int boundSeconds = 0;
  std::chrono::milliseconds waited{0};
};

using LockWaitReceiver = std::function<bool(const LockWait&)>;

// Installs the process's receiver (empty: none); returns the one it replaced.
LockWaitReceiver SetLockWaitReceiver(LockWaitReceiver receiver);

// The database kinds' side: calls the process's receiver; true when it gave
// the wait up. A receiver that throws sets `receiverFailed`, and is not
// called while it stays set.
bool TellLockWait(const LockWait& w, bool& receiverFailed) noexcept;

// The bound of a connection's wait for another program's lock, in seconds,
// for its command timeout (`commandTimeout` seconds; 0 for none). A program
// a test runs may be given a shorter one by KELVARO_TEST_LOCK_WAIT_SECONDS,
// so that a wait that reaches its bound is seen in a few seconds; without
// it the bound is always the connection's own.
inline constexpr const char* kLockWaitBoundVariable = "KELVARO_TEST_LOCK_WAIT_SECONDS";
int LockWaitBoundSeconds(int commandTimeout);

// A receiver for a scope: the one before comes back at its end.
class ScopedLockWaitReceiver {
 public:
  explicit ScopedLockWaitReceiver(LockWaitReceiver receiver) : before_(SetLockWaitReceiver(std::move(receiver))) {}
  ~ScopedLockWaitReceiver() { SetLockWaitReceiver(std::move(before_)); }
  ScopedLockWaitReceiver(const ScopedLockWaitReceiver&) = delete;
  ScopedLockWaitReceiver& operator=(const ScopedLockWaitReceiver&) = delete;

 private:
  LockWaitReceiver before_;
};

}  // namespace platform::ado
