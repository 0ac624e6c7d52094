#pragma once
// The thread of a server connection that sends its queued rows while the
// caller parses and queues the next, and the arrays it holds back for a
// table's next rows. Used by the ODBC backend alone.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ado/ParamArrays.h"

namespace platform::ado::odbc {

// A statement and the arrays of its rows, queued for a connection's sender.
struct SendJob {
  std::string sql;
  std::vector<ParamArray> arrays;
  bool wholeRow = false;  // QueuedRows::wholeRow
};

// The rows go to a thread of the connection's own, which sends them while
// the caller parses and queues the next: the server's work on one part and
// the program's on the next overlap, instead of each waiting for the
// other. The rows are made into parameter arrays on the caller's thread,
// so the sender only binds and sends, and nothing it sends points into the
// caller's texts: a caller goes on (to its next block, whose answer
// replaces the last) without waiting for the server. The caller's thread
// touches the connection's handles only when the sender has nothing left
// to send (Idle), so they are never used by two threads at once.
//
// A table's rows come a block at a time, and a block's rows seldom fill
// their last array: an array short of its rows waits (held) for the
// table's next rows, which fill it, so a table costs the server one
// statement for every full array and one for its end, not one more for
// every block. Held rows go before any statement of their own table and
// any statement that may read another (a delete of another table's rows
// by a list of keys passes them: the two are the same in either order),
// and before anything the caller waits for (a read, the commit).
//
// Every member is called on the caller's thread (the only one that
// touches the held arrays); `send` runs on the sender's.
class OdbcSender {
 public:
  // Sends one job's arrays through the connection; raises a refused row's error.
  using SendFn = std::function<void(const SendJob&)>;
  OdbcSender(SendFn send, ArrayForm form) : send_(std::move(send)), form_(form) {}
  // How the caller waits for the sender (on `cv` under `lock` until `done`):
  // a server's watch looks at the statement in flight meanwhile
  // (ServerLockWatch.h). Set before the first Post.
  using AwaitFn =
      std::function<void(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const std::function<bool()>& done)>;
  void SetAwait(AwaitFn await) { await_ = std::move(await); }
  ~OdbcSender() { Stop(); }
  OdbcSender(const OdbcSender&) = delete;
  OdbcSender& operator=(const OdbcSender&) = delete;

  // The rows of `sql` (a statement of the caller's transaction) for the
  // sender; raises the error of a row refused before.
  void Post(std::string sql, QueuedRows&& rows);
  // The held arrays go to the sender before a statement of `sql`: all of
  // them before a statement that may read any table (empty `table`), those
  // of other statements into its table before one that writes `table`
  // alone.
  void ReleaseHeld(std::string_view table = {}, std::string_view sql = {});
  // Waits until the sender has nothing in hand, the held arrays sent; its
  // error stays for Sync.
  void Idle();
  // Idle, then raises the error of a refused row.
  void Sync();

  // After a failure that may have rolled back the whole transaction, no
  // statement goes until the caller ends it: the server would run it as
  // one of its own, kept whatever then becomes of the caller's transaction.
  // (After a refused row the transaction is still there, and a statement,
  // such as a read of what was stored, goes on as before.)
  void RefuseAfterRollback();
  // A rollback met by a statement of the caller's own stays, as a refused
  // row's does, for every later call and the commit.
  void NoteRollback(std::exception_ptr e);
  // The transaction ends without its rows: the held ones are dropped, the
  // sender's finished, and the error forgotten.
  void Drop();
  // Ends the thread; rows still queued are not sent (they are in a
  // transaction the connection, going, rolls back).
  void Stop();

 private:
  static constexpr std::size_t kJobsAhead = 8;  // parts queued for the sender at most

  bool JoinQueued(SendJob& job);
  void Enqueue(SendJob&& job, std::unique_lock<std::mutex>& lock);
  void SendLoop();
  void RaiseSendError(std::unique_lock<std::mutex>& lock);
  void Await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);

  SendFn send_;
  const ArrayForm form_;
  AwaitFn await_;
  std::mutex mutex_;
  std::condition_variable workReady_, spaceFree_, idle_;
  std::deque<SendJob> jobs_;
  struct Held {
    ParamArray array;
    bool wholeRow = false;
  };
  std::map<std::string, Held, std::less<>> held_;  // by insert statement
  bool sending_ = false, stop_ = false;
  std::exception_ptr error_;
  std::jthread thread_;  // last: stopped before the members it uses go
};

}  // namespace platform::ado::odbc
