#include "platform/ado/ServerLockWatch.h"

#include <sqlext.h>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ado/AdoErrors.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/OdbcValues.h"
#include "platform/runtime/Text.h"
#include "platform/threads/CallProgress.h"

namespace platform::ado {

namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;

// A statement shorter than this is not looked for among the waiting: most
// waits for the program's own locks, and another program's short writes,
// pass before anyone could read a notice.
constexpr auto kWatchAfter = 1000ms;
// How often the waiting thread looks (and the receiver is called), and how
// often the server is asked whether the statement still waits.
constexpr auto kTick = 100ms;
constexpr auto kAskEvery = 500ms;
// A statement's first tick, at which the receiver is asked whether the
// run's time for another program is spent (LockWait::Phase::Ask).
constexpr auto kFirstTick = 20ms;

// The rows of `sql` on `dbc` as texts (NULL as ""); nothing when it failed.
std::optional<Rows> Query(SQLHDBC dbc, const std::string& sql) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st))) return std::nullopt;
  struct Free {
    SQLHSTMT st;
    ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, st); }
  } free{st};
  SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(5)), 0);
  SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return std::nullopt;
  Rows rows;
  SQLSMALLINT ncol = 0;
  SQLNumResultCols(st, &ncol);
  while (ncol > 0 && SQL_SUCCEEDED(SQLFetch(st))) {
    auto& row = rows.emplace_back();
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(ncol); ++i) row.push_back(odbc::GetText(st, i, false).value_or(""));
  }
  return rows;
}

std::string Number(long long n) { return IntToText(n); }

SQLHENV WatchEnv() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
      SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

// What the watch reads of a MariaDB server, over a connection of its own
// made when a statement first needs watching and shared by the process's
// watches of that server.
class OdbcWatchedServer : public WatchedServer {
 public:
  explicit OdbcWatchedServer(std::string connectionString) : connectionString_(std::move(connectionString)) {}
  ~OdbcWatchedServer() override { Disconnect(); }

  std::optional<Session> Look(long long session) override {
    auto rows = Ask("SELECT STATE, QUERY_ID FROM information_schema.PROCESSLIST WHERE ID = " + Number(session));
    if (!rows || rows->empty()) return std::nullopt;
    return Session{(*rows)[0][0], ParseInt((*rows)[0][1]).value_or(0)};
  }
  std::optional<std::vector<long long>> RowLockHolders(long long session) override {
    auto rows = Ask(
        "SELECT b.trx_mysql_thread_id FROM information_schema.INNODB_LOCK_WAITS w "
        "JOIN information_schema.INNODB_TRX r ON r.trx_id = w.requesting_trx_id "
        "JOIN information_schema.INNODB_TRX b ON b.trx_id = w.blocking_trx_id "
        "WHERE r.trx_mysql_thread_id = " +
        Number(session));
    if (!rows) return std::nullopt;
    std::vector<long long> holders;
    for (const auto& row : *rows) holders.push_back(ParseInt(row[0]).value_or(0));
    return holders;
  }
  // By the query's own id: one that ended meanwhile is not followed by a
  // kill of the session's next statement (a commit that went through, told
  // as failed).
  void KillQuery(long long queryId) override { Ask("KILL QUERY ID " + Number(queryId)); }

 private:
  std::optional<Rows> Ask(const std::string& sql) {
    std::lock_guard lock(mutex_);
    if (!dbc_ && !Connect()) return std::nullopt;
    auto rows = Query(dbc_, sql);
    if (!rows) Disconnect();  // asked again on a new connection next time
    return rows;
  }
  bool Connect() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, WatchEnv(), &dbc_))) return (dbc_ = SQL_NULL_HDBC), false;
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(5)), 0);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    if (SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(connectionString_.data()), SQL_NTS,
                                       out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT)))
      return true;
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    return false;
  }
  void Disconnect() {
    if (!dbc_) return;
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
  }

  std::mutex mutex_;  // the connection's: one question at a time
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  std::string connectionString_;
};

}  // namespace

// A server's watches share its seam and the session ids of the program's
// connections to it, whose locks are the program's own (a count: ids are
// the server's, and a test may make two watches of one session).
struct ServerLockWatch::Share {
  std::shared_ptr<WatchedServer> server;
  std::map<long long, int> own;
};

namespace {

std::mutex gSharesMutex;
// By connection string; a test's server by its address.
std::map<std::string, std::shared_ptr<ServerLockWatch::Share>> gShares;

std::shared_ptr<ServerLockWatch::Share> ShareOf(const std::string& key,
                                                const std::function<std::shared_ptr<WatchedServer>()>& make) {
  std::lock_guard lock(gSharesMutex);
  auto& s = gShares[key];
  if (!s) {
    s = std::make_shared<ServerLockWatch::Share>();
    s->server = make();
  }
  return s;
}

bool IsOwn(const ServerLockWatch::Share& share, long long id) {
  std::lock_guard lock(gSharesMutex);
  return share.own.count(id) > 0;
}

void CountOwn(ServerLockWatch::Share& share, long long id, int by) {
  std::lock_guard lock(gSharesMutex);
  if ((share.own[id] += by) <= 0) share.own.erase(id);
  if (!share.own.empty()) return;
  // Its connection goes with the last watch of the server.
  for (auto it = gShares.begin(); it != gShares.end(); ++it)
    if (it->second.get() == &share) {
      gShares.erase(it);
      break;
    }
}

std::string AddressOf(const void* p) {
  return "@" + IntToText(static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)));
}

// The numbers a version text begins with ("10.11.19-MariaDB-0+deb12u1": 10, 11, 19).
std::vector<long long> VersionNumbers(std::string_view version) {
  std::vector<long long> out;
  std::size_t at = 0;
  while (at < version.size() && out.size() < 3) {
    std::size_t end = at;
    while (end < version.size() && version[end] >= '0' && version[end] <= '9') ++end;
    if (end == at) break;
    out.push_back(ParseInt(version.substr(at, end - at)).value_or(0));
    if (end >= version.size() || version[end] != '.') break;
    at = end + 1;
  }
  return out;
}

}  // namespace

bool ServerShowsLockWaits(std::string_view version) {
  // The process list's QUERY_ID and KILL QUERY ID came in MariaDB 10.0.5;
  // MySQL has neither (nor, from 8.0 on, INNODB_LOCK_WAITS).
  if (ToLower(version).find("mariadb") == std::string::npos) return false;
  auto n = VersionNumbers(version);
  n.resize(3, 0);
  return n[0] > 10 || (n[0] == 10 && (n[1] > 0 || n[2] >= 5));
}

ServerLockWatch::ServerLockWatch(SQLHDBC dbc, std::string connectionString, int commandTimeout)
    : dbc_(dbc), bound_(LockWaitBoundSeconds(commandTimeout)) {
  WatchedSession session;
  if (auto rows = Query(dbc_, "SELECT CONNECTION_ID(), DATABASE(), VERSION()"); rows && !rows->empty()) {
    session.id = ParseInt((*rows)[0][0]).value_or(0);
    session.database = (*rows)[0][1];
    session.version = (*rows)[0][2];
  }
  ApplyBound();
  std::shared_ptr<Share> share;
  if (session.id && ServerShowsLockWaits(session.version))
    share = ShareOf(connectionString, [&] { return std::make_shared<OdbcWatchedServer>(connectionString); });
  Start(std::move(share), std::move(session));
}

ServerLockWatch::ServerLockWatch(std::shared_ptr<WatchedServer> server, WatchedSession session, int commandTimeout)
    : bound_(LockWaitBoundSeconds(commandTimeout)) {
  std::shared_ptr<Share> share;
  if (session.id && ServerShowsLockWaits(session.version)) share = ShareOf(AddressOf(server.get()), [&] { return server; });
  Start(std::move(share), std::move(session));
}

void ServerLockWatch::Start(std::shared_ptr<Share> share, WatchedSession session) {
  database_ = std::move(session.database);
  if (!share) {
    // Bounded, but nobody can tell a wait of it: said once for the connection.
    if (session.id) {
      LockWait w;
      w.phase = LockWait::Phase::Unwatched;
      w.file = database_;
      w.boundSeconds = bound_;
      TellLockWait(w, receiverFailed_);
      receiverFailed_ = false;
    }
    return;
  }
  share_ = std::move(share);
  id_ = session.id;
  CountOwn(*share_, id_, +1);
}

ServerLockWatch::~ServerLockWatch() {
  {
    std::lock_guard lock(workMutex_);
    stop_ = true;
  }
  workReady_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (share_) CountOwn(*share_, id_, -1);
}

void ServerLockWatch::SetBound(int commandTimeout) { bound_ = LockWaitBoundSeconds(commandTimeout); }

void ServerLockWatch::ApplyBound() {
  if (boundApplied_ == bound_ || !dbc_) return;
  const std::string n = Number(bound_);
  // Asked once: a server that refuses it keeps its own bounds.
  Query(dbc_, "SET SESSION lock_wait_timeout = " + n + ", innodb_lock_wait_timeout = " + n);
  boundApplied_ = bound_;
}

std::chrono::steady_clock::time_point ServerLockWatch::Clock() const {
  return share_ ? share_->server->Now() : std::chrono::steady_clock::now();
}

ServerLockWatch::Flight ServerLockWatch::Now() const {
  std::lock_guard lock(flightMutex_);
  return flight_;
}

void ServerLockWatch::Begin() {
  const auto now = Clock();
  std::lock_guard lock(flightMutex_);
  flight_.inFlight = true;
  ++flight_.seq;
  flight_.started = now;
}

void ServerLockWatch::End(SQLRETURN rc) {
  std::lock_guard lock(flightMutex_);
  flight_.inFlight = false;
  flight_.succeeded = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

// The first tick of a statement comes soon, to ask whether the run's time
// for another program is spent; the rest come every tenth of a second.
std::chrono::milliseconds ServerLockWatch::NextTick() const {
  return share_ && spentAskedSeq_ != Now().seq ? kFirstTick : kTick;
}

SQLRETURN ServerLockWatch::Execute(const std::function<SQLRETURN()>& call) {
  return std::this_thread::get_id() == owner_ ? Run(call) : Send(call);
}

SQLRETURN ServerLockWatch::Run(const std::function<SQLRETURN()>& call) {
  ApplyBound();
  gaveUp_.store(0);  // the caller's statement after a give-up is its own again
  receiverFailed_ = false;
  std::unique_lock lock(workMutex_);
  if (!worker_.joinable()) worker_ = std::jthread([this] { WorkLoop(); });
  work_ = &call;
  workBusy_ = true;
  Begin();
  workReady_.notify_one();
  while (!workDone_.wait_for(lock, NextTick(), [&] { return !workBusy_; })) {
    lock.unlock();
    Tick();
    lock.lock();
  }
  const SQLRETURN rc = workResult_;
  lock.unlock();
  End(rc);
  Tick();
  return rc;
}

void ServerLockWatch::WorkLoop() {
  std::unique_lock lock(workMutex_);
  for (;;) {
    workReady_.wait(lock, [&] { return stop_ || work_; });
    if (stop_) return;
    const auto* call = work_;
    work_ = nullptr;
    lock.unlock();
    SQLRETURN rc = SQL_ERROR;
    try {
      rc = (*call)();
    } catch (...) {
      // A driver call raises nothing; were one to, its statement failed.
    }
    lock.lock();
    workResult_ = rc;
    workBusy_ = false;
    workDone_.notify_all();
  }
}

SQLRETURN ServerLockWatch::Send(const std::function<SQLRETURN()>& call) {
  Begin();
  const SQLRETURN rc = call();
  End(rc);
  return rc;
}

void ServerLockWatch::Await(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            const std::function<bool()>& done) {
  while (!cv.wait_for(lock, NextTick(), done)) {
    lock.unlock();
    Tick();
    lock.lock();
  }
  if (!told_) return;
  lock.unlock();
  Tick();  // the told statement has ended
  lock.lock();
}

void ServerLockWatch::Tick() {
  const Flight f = Now();
  if (told_ && (!f.inFlight || f.seq != toldSeq_)) TellEnded(f.succeeded && gaveUp_.load() != toldSeq_);
  if (!f.inFlight || !share_) return;
  if (spentAskedSeq_ != f.seq) {
    spentAskedSeq_ = f.seq;
    LockWait ask;
    ask.phase = LockWait::Phase::Ask;
    ask.file = database_;
    ask.boundSeconds = bound_;
    eager_ = TellLockWait(ask, receiverFailed_);
  }
  const auto now = Clock();
  if ((!eager_ && now - f.started < kWatchAfter) || gaveUp_.load() == f.seq) return;
  if (now >= nextCheck_ || f.seq != askedSeq_) {
    if (f.seq != askedSeq_) freeLooks_ = 0;
    nextCheck_ = now + kAskEvery;
    askedSeq_ = f.seq;
    waitingFor_ = LockHolder();
    freeLooks_ = waitingFor_ == Holder::AnotherProgram ? 0 : freeLooks_ + 1;
  }
  if (waitingFor_ != Holder::AnotherProgram) {
    // The lock came free and the statement is at its own work, once a second
    // look agrees: a server ending the wait at its bound shows the statement
    // no longer waiting a moment before its failure reaches the driver, and
    // the run would be told it goes on just before it is told it failed.
    if (told_ && freeLooks_ >= 2) TellEnded(true);
    // The program's own lock is waited out untold, though a cancelled call stops waiting.
    if (waitingFor_ == Holder::Program && CallCancelled()) GiveUp(f.seq);
    return;
  }
  LockWait w;
  w.phase = LockWait::Phase::Waiting;
  w.first = !told_;
  w.file = database_;
  w.boundSeconds = bound_;
  w.waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - f.started);
  told_ = true;
  toldSeq_ = f.seq;
  if (TellLockWait(w, receiverFailed_) || CallCancelled()) GiveUp(f.seq);
}

// Ends the wait at once: the statement fails as one that reached its bound,
// and the server lets go of what it waited for.
void ServerLockWatch::GiveUp(std::uint64_t seq) {
  gaveUp_.store(seq);
  // By the id of the statement looked at, never the session's: one that
  // ended meanwhile is not followed by a kill of the session's next
  // statement (a commit that went through, told as failed).
  if (queryId_) share_->server->KillQuery(queryId_);
}

void ServerLockWatch::TellEnded(bool goesOn) {
  told_ = false;
  LockWait w;
  w.phase = LockWait::Phase::Ended;
  w.goesOn = goesOn;
  w.file = database_;
  w.boundSeconds = bound_;
  TellLockWait(w, receiverFailed_);
}

// Who holds the lock the session waits for. A metadata, table or backup
// lock (its state says "Waiting for ... lock") the program never takes
// beyond a statement's own, so another program holds it; a row lock is held
// by the transaction the server's lock waits name.
ServerLockWatch::Holder ServerLockWatch::LockHolder() {
  WatchedServer& server = *share_->server;
  const auto session = server.Look(id_);
  queryId_ = session ? session->queryId : 0;
  if (!session) return Holder::None;
  const std::string s = ToLower(session->state);
  if (s.starts_with("waiting for") && s.find("lock") != std::string::npos) return Holder::AnotherProgram;
  // A server that keeps its transactions from this user says nothing of
  // them: the wait is then not told, and ends at its bound.
  const auto holders = server.RowLockHolders(id_);
  if (!holders || holders->empty()) return Holder::None;
  for (long long holder : *holders)
    if (!IsOwn(*share_, holder)) return Holder::AnotherProgram;
  return Holder::Program;
}

void ServerLockWatch::Explain(odbc::OdbcFailure& f) const {
  const bool gaveUp = gaveUp_.load() != 0;
  if (!gaveUp && !f.lockWaitBound) return;
  f.number = err::kTimeout;
  // The server's words without the driver's and server's names before them.
  std::string& text = f.text;
  std::string_view words = text;
  while (words.starts_with('[') && words.find(']') != std::string_view::npos) words.remove_prefix(words.find(']') + 1);
  text = "The database " + (database_.empty() ? std::string() : "'" + database_ + "' ") +
         "is held by another program (" + (gaveUp ? std::string("the wait for it was given up") : std::string(words)) +
         "); run again when it has finished";
}

}  // namespace platform::ado
