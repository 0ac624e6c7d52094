#pragma once
// A MySQL-kind connection's waits for a lock another program holds
// (LockWait.h). The server bounds them itself: the session's lock_wait_timeout
// (metadata, table and backup locks: another session's LOCK TABLES, its
// ALTER behind an open transaction, FLUSH TABLES WITH READ LOCK) and
// innodb_lock_wait_timeout (rows) are set to the connection's bound when it
// connects. But a server says nothing while its session waits, so the
// telling needs a watch: a statement that has been in flight about a second
// is looked for among the server's waiting sessions, over a connection of the
// watch's own, and while it waits for a lock no connection of this process
// holds it is told to the process's wait receiver, on the thread that waits
// for the statement, about ten times a second, as a file's wait is. Giving up
// (the receiver's answer, or the launcher's call on that thread cancelled)
// ends it at once by KILL QUERY ID; the statement then fails as one that
// reached its bound. Once the run's time for another program is spent (the
// receiver's answer to Ask), a statement is looked for from its first tenth
// of a second, so a later table under the same lock fails at once.
//
// What the watch reads and does on the server goes through WatchedServer: in
// the product MariaDB's process list, its InnoDB lock waits and KILL QUERY
// ID, which MySQL has none of. A connection to a server that is not MariaDB
// is not watched: its waits are bounded but not told (phase Unwatched, once).
//
// The thread that waits must be free to tell and to give up: a statement of
// the caller's own runs on a thread of the watch (Run), and one that another
// thread of the connection sends (Send) is watched by the caller while it
// waits for that thread (Await). Only one statement of a connection is in
// flight at a time.
//
// Used by the ODBC backend alone.
//
// The connection's thread is the one that made it (a connection refuses
// every other); any other thread that runs its statements is its sender.
#include <sql.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ado/OdbcErrors.h"

namespace platform::ado {

// What a watch sees of a server and does to it, over a connection of its
// own that the process's watches of the server share.
class WatchedServer {
 public:
  struct Session {
    std::string state;      // as the server's process list shows it ("Waiting for table metadata lock")
    long long queryId = 0;  // the server's id of the statement the session runs; 0 for none
  };
  virtual ~WatchedServer() = default;
  // The session now; nothing when the server could not be asked or shows no such session.
  virtual std::optional<Session> Look(long long session) = 0;
  // The sessions holding the row locks the session waits for; nothing when
  // the server keeps its transactions from this user.
  virtual std::optional<std::vector<long long>> RowLockHolders(long long session) = 0;
  // Ends the statement the server knows by `queryId`, and nothing once that one has ended.
  virtual void KillQuery(long long queryId) = 0;
  // The time a statement's flight is measured by.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

// The watched connection's own session on the server.
struct WatchedSession {
  long long id = 0;  // 0 when unknown: nothing is watched
  std::string database, version;  // version: as VERSION() gives it
};

// Whether a server of that version shows what the watch reads (MariaDB from 10.0.5 on).
bool ServerShowsLockWaits(std::string_view version);

class ServerLockWatch {
 public:
  // For the connection `dbc`, just made by `connectionString`: sets its
  // session's bounds for the connection's command timeout (seconds; 0 for
  // none) and reads its id, database and the server's version. Raises
  // nothing: a server that refuses the settings keeps its own bounds, and
  // its waits go untold.
  ServerLockWatch(SQLHDBC dbc, std::string connectionString, int commandTimeout);
  // A watch of `session` that sees its server through `server` (a test's
  // server, with looks of its own), sharing what the program's own sessions
  // are with every other watch made on the same `server`.
  ServerLockWatch(std::shared_ptr<WatchedServer> server, WatchedSession session, int commandTimeout);
  ~ServerLockWatch();
  ServerLockWatch(const ServerLockWatch&) = delete;
  ServerLockWatch& operator=(const ServerLockWatch&) = delete;

  // A new command timeout: the session's bounds follow before the next Run.
  void SetBound(int commandTimeout);
  // The driver call that runs the connection's statement; its result. On
  // the connection's own thread it is made on the watch's thread while this
  // one watches it; on the connection's sender it is made where it is, the
  // connection's thread watching it while it Awaits the sender.
  SQLRETURN Execute(const std::function<SQLRETURN()>& call);
  // Waits on `cv` (under `lock`) until `done`, watching meanwhile what Send
  // has in flight.
  void Await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);
  // The failure of the connection's last statement in the program's words
  // when it was a wait for a lock given up, or one the server ended at its
  // bound: kTimeout, "held by another program", and what to do.
  void Explain(odbc::OdbcFailure& f) const;

  struct Share;  // the server's, shared by the process's watches of it

 private:
  struct Flight {
    bool inFlight = false;
    std::uint64_t seq = 0;
    std::chrono::steady_clock::time_point started{};
    bool succeeded = false;  // of the last one ended
  };
  void Start(std::shared_ptr<Share> share, WatchedSession session);
  SQLRETURN Run(const std::function<SQLRETURN()>& call);
  SQLRETURN Send(const std::function<SQLRETURN()>& call);
  Flight Now() const;
  std::chrono::steady_clock::time_point Clock() const;
  std::chrono::milliseconds NextTick() const;
  void Begin();
  void End(SQLRETURN rc);
  void Tick();
  void TellEnded(bool goesOn);
  enum class Holder { None, Program, AnotherProgram };
  Holder LockHolder();
  void GiveUp(std::uint64_t seq);
  void WorkLoop();
  void ApplyBound();

  std::thread::id owner_ = std::this_thread::get_id();  // the connection's thread
  std::string database_;
  SQLHDBC dbc_ = SQL_NULL_HDBC;  // none for a test's watch
  std::shared_ptr<Share> share_;  // none when the session is not watched
  long long id_ = 0;  // the session's id on the server; 0 when unknown
  long long queryId_ = 0;  // the server's id of the statement last looked at
  int bound_ = 60, boundApplied_ = 0;

  // What is in flight, shared with the thread that sends.
  mutable std::mutex flightMutex_;
  Flight flight_;
  std::atomic<std::uint64_t> gaveUp_{0};  // the statement given up, by its number

  // The telling, on the thread that waits.
  bool told_ = false, receiverFailed_ = false;
  Holder waitingFor_ = Holder::None;
  std::uint64_t toldSeq_ = 0, askedSeq_ = 0;
  int freeLooks_ = 0;  // the looks in a row, at the statement in flight, that found it waiting for no other program
  std::chrono::steady_clock::time_point nextCheck_{};
  // The statement the receiver was last asked about, and whether the run's
  // time for another program was spent then (it is looked for at once).
  std::uint64_t spentAskedSeq_ = 0;
  bool eager_ = false;

  // The watch's thread for the caller's own statements.
  std::mutex workMutex_;
  std::condition_variable workReady_, workDone_;
  const std::function<SQLRETURN()>* work_ = nullptr;
  SQLRETURN workResult_ = SQL_SUCCESS;
  bool workBusy_ = false, stop_ = false;
  std::jthread worker_;  // last: stopped before the members it uses go
};

// A driver call of a connection with a watch, or without one.
inline SQLRETURN Watched(ServerLockWatch* watch, const std::function<SQLRETURN()>& call) {
  return watch ? watch->Execute(call) : call();
}

}  // namespace platform::ado
