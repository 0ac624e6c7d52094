#include "platform/ado/OdbcSender.h"

#include "platform/ado/OdbcErrors.h"
#include "platform/ado/StatementShape.h"

namespace platform::ado::odbc {

void OdbcSender::Post(std::string sql, QueuedRows&& rows) {
  const bool insert = !InsertTarget(sql).empty();
  ReleaseHeld(OwnTable(sql), sql);
  SendJob job{std::move(sql), {}, rows.wholeRow};
  std::size_t at = 0;
  if (auto held = held_.find(job.sql); held != held_.end()) {
    ParamArray filled = std::move(held->second.array);
    held_.erase(held);
    const std::size_t to = ArrayEnd(rows, 0, kArrayLimits.rows - filled.rows);
    if (to > 0 && AppendArray(filled, MakeArray(rows, 0, to, form_))) at = to;
    job.arrays.push_back(std::move(filled));
  }
  for (std::size_t to = 0; at < rows.count; at = to) {
    to = ArrayEnd(rows, at);
    job.arrays.push_back(MakeArray(rows, at, to, form_));
  }
  if (insert && !job.arrays.empty() && job.arrays.back().rows < kArrayLimits.rows) {
    held_.emplace(job.sql, Held{std::move(job.arrays.back()), job.wholeRow});
    job.arrays.pop_back();
  }
  std::unique_lock lock(mutex_);
  if (!job.arrays.empty()) Enqueue(std::move(job), lock);
  RaiseSendError(lock);
}

// Puts a job in the sender's queue (joined to one queued before when it
// can be), waiting while the queue is full; after a refused row the job
// is dropped, as the rows after a refused one are not sent.
void OdbcSender::Enqueue(SendJob&& job, std::unique_lock<std::mutex>& lock) {
  if (!thread_.joinable()) thread_ = std::jthread([this] { SendLoop(); });
  if (JoinQueued(job)) return;
  Await(spaceFree_, lock, [&] { return error_ || jobs_.size() < kJobsAhead; });
  if (error_) return;
  jobs_.push_back(std::move(job));
  workReady_.notify_one();
}

void OdbcSender::ReleaseHeld(std::string_view table, std::string_view sql) {
  if (held_.empty()) return;
  std::unique_lock lock(mutex_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (!table.empty() && (it->first == sql || !SameTable(InsertTarget(it->first), table))) {
      ++it;
      continue;
    }
    SendJob job{it->first, {}, it->second.wholeRow};
    job.arrays.push_back(std::move(it->second.array));
    it = held_.erase(it);
    Enqueue(std::move(job), lock);
  }
}

// A block's rows of a table are a few dozen (its header rows, one block's
// lines): sent as they come, each is a statement the server sets up and a
// round trip the sender waits for. While a job of the same insert still
// waits in the queue, the rows join its last array instead, up to an
// array's limits. Only past other tables' inserts: rows never move past a
// delete, an update or any statement of their own table, so every table
// sees its statements in the caller's order. Called with mutex_ held.
bool OdbcSender::JoinQueued(SendJob& job) {
  const std::string_view target = InsertTarget(job.sql);
  if (target.empty()) return false;
  for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
    if (it->sql == job.sql) {
      if (it->arrays.empty()) return false;
      std::size_t joined = 0;
      while (joined < job.arrays.size() && AppendArray(it->arrays.back(), job.arrays[joined])) ++joined;
      job.arrays.erase(job.arrays.begin(), job.arrays.begin() + long(joined));
      return job.arrays.empty();
    }
    const std::string_view other = InsertTarget(it->sql);
    if (other.empty() || other == target) return false;
  }
  return false;
}

void OdbcSender::SendLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    // Rows still queued when the connection goes are in a transaction it
    // rolls back: none is sent.
    if (stop_) return;
    SendJob job = std::move(jobs_.front());
    jobs_.pop_front();
    sending_ = true;
    lock.unlock();
    std::exception_ptr failed;
    try {
      send_(job);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    sending_ = false;
    if (failed) {
      // The rows after a refused one are not sent, as when the caller sent them itself.
      error_ = failed;
      jobs_.clear();
    }
    spaceFree_.notify_all();
    if (jobs_.empty()) idle_.notify_all();
  }
}

void OdbcSender::Idle() {
  ReleaseHeld();
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  Await(idle_, lock, [&] { return jobs_.empty() && !sending_; });
}

void OdbcSender::Sync() {
  ReleaseHeld();
  std::unique_lock lock(mutex_);
  Await(idle_, lock, [&] { return jobs_.empty() && !sending_; });
  RaiseSendError(lock);
}

void OdbcSender::RefuseAfterRollback() {
  std::unique_lock lock(mutex_);
  if (error_ && IsRollback(error_)) RaiseSendError(lock);
}

void OdbcSender::NoteRollback(std::exception_ptr e) {
  std::lock_guard lock(mutex_);
  error_ = std::move(e);
}

void OdbcSender::Drop() {
  held_.clear();  // rows of the transaction: none is sent
  Idle();
  std::lock_guard lock(mutex_);
  error_ = nullptr;
}

// The error stays until the transaction ends: a caller that lets one
// raise pass (a recordset closing in its destructor) cannot make the
// commit keep what was refused.
void OdbcSender::Await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                       const std::function<bool()>& done) {
  if (await_)
    await_(cv, lock, done);
  else
    cv.wait(lock, done);
}

void OdbcSender::RaiseSendError(std::unique_lock<std::mutex>& lock) {
  if (!error_) return;
  auto e = error_;
  lock.unlock();
  std::rethrow_exception(e);
}

void OdbcSender::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  workReady_.notify_all();
  thread_.join();
}

}  // namespace platform::ado::odbc
