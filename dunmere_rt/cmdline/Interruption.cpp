#include "dunmere_rt/cmdline/Interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

#include "dunmere_rt/cmdline/CommandLine.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/OperationsShared.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/dbwriter/RunContents.h"
#include "platform/ado/Commits.h"
#include "platform/ado/LockWait.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace {

// The handler only writes the signal's number into a pipe; a thread of the
// catcher reads it and does the rest outside the signal's context.
int gSignalPipe = -1;

extern "C" void OnInterrupt(int sig) {
  const int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (gSignalPipe >= 0) {
    ssize_t ignored = ::write(gSignalPipe, &b, 1);
    (void)ignored;
  }
  errno = saved;
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    at += std::size_t(n);
  }
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

const char* SignalName(int sig) { return sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGINT"; }

// The signals a run answers with its word: Ctrl-C, SIGTERM, and SIGHUP (the
// terminal or the ssh session closed), which is answered as SIGTERM is.
// SIGQUIT keeps its default, the core dump its user asks for.
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kCaughtCount = sizeof kCaughtSignals / sizeof kCaughtSignals[0];

// A write to a pipe whose reader has ended (a shell's `| tee` gone with the
// terminal) fails with EPIPE instead of ending the process, as one to a
// terminal that closed fails with EIO: the run still exits with its status,
// only its words are lost. A handler that does nothing rather than SIG_IGN,
// so that a program this one starts gets the default back.
extern "C" void OnBrokenPipe(int) {}

bool LoadsTables(cmdline::Command c) {
  return c == cmdline::Command::GetAll || c == cmdline::Command::GetByDate || c == cmdline::Command::RefreshDatabase;
}

// What the commits stored since the run's mark, by table name in lower case.
struct StoredTables {
  std::set<std::string> loads, history, held;
  // Tables a committed load emptied, history row and all, for holding
  // another company file's records, and no later load of the run refilled.
  std::set<std::string> emptied;

  explicit StoredTables(std::uint64_t mark) {
    const Pavimo60::TablesStored stored = Pavimo60::TablesStoredSince(mark);
    loads = stored.loads;
    history = stored.history;
    held = stored.heldForPass;
    for (const auto& t : stored.emptiedOfOtherFile)
      if (!history.count(t)) emptied.insert(t);
  }
  // A part is stored when its history row is, or its load committed with
  // no history row left waiting for the pass.
  bool IsStored(const std::string& p) const { return history.count(p) || (loads.count(p) && !held.count(p)); }
  bool WaitsForPass(const std::string& p) const { return held.count(p) && !history.count(p); }
};

// The tables the sentence names under each of its words, as their lines tell them.
struct ToldTables {
  std::vector<std::string> done, failed, notRun, interrupted, waiting, emptied;
  std::set<std::string> emptiedAsked;  // the parts of the rows asked for among the emptied
  bool emptiedInterrupted = false;
};

// A row's word and the reason after it, as its line tells them.
struct RowWords {
  std::string status, reason;
};

// The word of a row the run told ended otherwise than done ("ERROR",
// "SKIPPED"): it stands as the run told it.
bool EndedOtherwise(const std::string& status) {
  return !status.empty() && status != msg::kPopulated && status != msg::kRefreshed;
}

// A row's parts (a group's kinds, or the table alone) as their commits stored them.
struct RowParts {
  std::vector<std::string> all, stored, rest, emptied;
  bool pass = false;  // a part's history row waits for the refresh's pass
};

RowParts PartsAsStored(const std::string& tableName, const StoredTables& s) {
  RowParts out;
  out.all = ops_shared::PartsOf(tableName);
  for (const auto& p : out.all) {
    (s.IsStored(p) ? out.stored : out.rest).push_back(p);
    if (!s.IsStored(p) && s.emptied.count(p)) out.emptied.push_back(p);
    out.pass = out.pass || s.WaitsForPass(p);
  }
  return out;
}

// Its rows went with an earlier table's commit, not with this interruption:
// what its own load had not committed is nothing to it.
std::string EmptiedReason(const RowParts& p) {
  return (p.stored.empty() ? std::string() : Join(p.stored) + " loaded; ") +
         (p.emptied.size() == p.all.size() ? std::string("emptied") : Join(p.emptied) + " emptied") +
         " by an earlier table's load, its history row with it (it held another company file's records), "
         "so the next run loads it whole";
}

// The row's words from what its parts' commits stored, for a row the run had
// not told ended otherwise; the tables the sentence names as interrupted,
// not finished or emptied go into `told`.
void TellFromStored(const std::string& tableName, bool current, const StoredTables& s, const std::string& doneWord,
                    RowWords& w, ToldTables& told) {
  const RowParts p = PartsAsStored(tableName, s);
  if (p.rest.empty()) {
    w.status = doneWord;
  } else if (!p.emptied.empty() && !p.pass) {
    told.emptiedAsked.insert(p.emptied.begin(), p.emptied.end());
    told.emptied.push_back(tableName);
    w.reason = EmptiedReason(p);
    if (current || !p.stored.empty()) {
      w.status = "interrupted";
      told.emptiedInterrupted = true;
    }
  } else if (p.pass) {
    w.status = "interrupted";
    w.reason = "its changes are stored, but the records they name were not fetched";
    told.waiting.push_back(tableName);
  } else if (!p.stored.empty()) {
    w.status = "interrupted";
    w.reason = Join(p.stored) + " loaded; " + Join(p.rest) + " rolled back";
    told.interrupted.push_back(tableName);
  } else if (!w.status.empty()) {
    // Told done by the run with nothing stored: a load that had nothing to write.
  } else if (current) {
    w.status = "interrupted";
    told.interrupted.push_back(tableName);
  }
}

// "Tables completed: …; failed: …. "
std::string CompletedPart(const ToldTables& t) {
  std::string out = t.done.empty() ? std::string("No table was completed") : "Tables completed: " + Join(t.done);
  if (!t.failed.empty()) out += "; failed: " + Join(t.failed);
  return out + ". ";
}

// A load commits its rows and its history in one transaction, which ended
// with the process.
std::string InterruptedPart(const std::vector<std::string>& interrupted, bool refresh) {
  if (interrupted.empty()) return {};
  const std::string again = refresh ? "refreshes" : "loads";
  const bool one = interrupted.size() == 1;
  return std::string(one ? "Table interrupted: " : "Tables interrupted: ") + Join(interrupted) +
         (one ? "; its rows were rolled back and its history is unchanged, so the next run " + again + " it again. "
              : "; what their loads had not committed was rolled back and their history is unchanged, so the "
                "next run " + again + " them again. ");
}

std::string EmptiedPart(const std::vector<std::string>& emptied) {
  if (emptied.empty()) return {};
  const bool one = emptied.size() == 1;
  return std::string(one ? "Table emptied" : "Tables emptied") + " by the load of a table that was completed, as " +
         (one ? "it" : "they") + " held another company file's records, which cannot stand beside this one's: " +
         Join(emptied) + (one ? "; its history row went with them, so its next refresh loads it whole. "
                              : "; their history rows went with them, so their next refresh loads them whole. ");
}

std::string WaitingPart(const std::vector<std::string>& waiting) {
  if (waiting.empty()) return {};
  return "Refreshed but not finished: " + Join(waiting) +
         ": their changes are stored, but the records they name were not fetched, and their history is "
         "unchanged, so the next run refreshes them again. ";
}

std::string UnsettledPart(bool settled, int boundSeconds) {
  if (settled) return {};
  return "A commit of the database had not ended " + platform::IntToText(boundSeconds) +
         " s after the signal; the table the run was in holds either all of its load or none of it, as its "
         "history tells. ";
}

std::string NotRunPart(const std::vector<std::string>& notRun) {
  return notRun.empty() ? std::string() : "Not run: " + Join(notRun) + ". ";
}

}  // namespace

struct InterruptionWatch::State {
  // A copy of the rows asked for, made on the operations' thread at each change.
  std::vector<GridRow> rows;
  int currentRow = 0;  // index into rows + 1; 0 when the current row is not asked for
  std::string command, appTitle;
  bool refresh = false;
  std::uint64_t mark = 0;  // the commits counted before the run
  int commitBoundSeconds = 60;
  platform::Connection changed;

  void Copy(const TableGridModel& grid) {
    rows.clear();
    currentRow = 0;
    for (int r = 1; r <= grid.RowCount(); ++r) {
      if (!grid.Row(r).ticked) continue;
      rows.push_back(grid.Row(r));
      if (r == grid.CurrentRow()) currentRow = int(rows.size());
    }
  }

  // The report of a run a signal stops: the commits stopped first, then each
  // table as the database holds it. Returns the exit status.
  int Report(int sig);

 private:
  // Stops the commits; false when one was still in progress at the bound.
  bool SettleCommits() const;
  // A line per row asked for, each row's table put under its word in `told`.
  std::string TellRows(bool settled, const StoredTables& stored, ToldTables& told, RunResult& asIfEnded) const;
  // The sentence on standard error, from "was interrupted" on.
  std::string Sentence(const std::string& why, bool ended, bool settled, const ToldTables& told) const;
};

namespace {

// The process's one catcher of the two signals: installed while anyone uses
// it (the program's main for good, each run's watch for its run), and what a
// signal then tells. Never destroyed: the process may end while its thread
// still reads.
struct Catcher {
  // Held by a report from its start to the end of the process, and by a
  // run while it tells its end.
  std::mutex m;
  int users = 0;
  int pipe[2] = {-1, -1};
  std::thread reader;
  struct sigaction old[kCaughtCount] {}, oldPipe {};
  std::string title, command;  // for a signal before any run began
  enum class Phase { Before, Running, Ended } phase = Phase::Before;
  int endStatus = 1;
  InterruptionWatch::State* run = nullptr;  // while Running

  void Handle(int sig);
};

Catcher& TheCatcher() {
  static Catcher* c = new Catcher;
  return *c;
}

// One more user; the first installs the handlers. False when no pipe could
// be made (the signals then keep their default).
bool Acquire(Catcher& c) {
  std::lock_guard lock(c.m);
  if (c.users > 0) {
    ++c.users;
    return true;
  }
  if (::pipe2(c.pipe, O_CLOEXEC) != 0) return false;
  ++c.users;
  c.reader = std::thread([&c] {
    unsigned char b = 0;
    for (;;) {
      ssize_t n = ::read(c.pipe[0], &b, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the last user let go
      c.Handle(b);
    }
  });
  gSignalPipe = c.pipe[1];
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // A signal the program was started to ignore (a job a script runs in the
  // background ignores Ctrl-C, a run under nohup the closed terminal) stays
  // ignored.
  for (std::size_t i = 0; i < kCaughtCount; ++i) {
    ::sigaction(kCaughtSignals[i], nullptr, &c.old[i]);
    if (c.old[i].sa_handler != SIG_IGN) ::sigaction(kCaughtSignals[i], &sa, nullptr);
  }
  struct sigaction pipeAction {};
  pipeAction.sa_handler = OnBrokenPipe;
  sigemptyset(&pipeAction.sa_mask);
  pipeAction.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, nullptr, &c.oldPipe);
  if (c.oldPipe.sa_handler == SIG_DFL) ::sigaction(SIGPIPE, &pipeAction, nullptr);
  return true;
}

void Release(Catcher& c) {
  {
    std::lock_guard lock(c.m);
    if (--c.users > 0) return;
    for (std::size_t i = 0; i < kCaughtCount; ++i) ::sigaction(kCaughtSignals[i], &c.old[i], nullptr);
    ::sigaction(SIGPIPE, &c.oldPipe, nullptr);
    gSignalPipe = -1;
    ::close(c.pipe[1]);
  }
  if (c.reader.joinable()) c.reader.join();
  ::close(c.pipe[0]);
  c.pipe[0] = c.pipe[1] = -1;
}

void Catcher::Handle(int sig) {
  // Never let go: the process ends here, and a run that would tell its end
  // now waits for good.
  m.lock();
  int status = InterruptedStatus(sig);
  if (phase == Phase::Running && run) {
    status = run->Report(sig);
  } else if (phase == Phase::Ended) {
    // The run's own lines are all written (it told them holding the lock).
    std::fflush(nullptr);
    WriteAll(2, title + ": " + command + " had ended when " + SignalName(sig) + " came; nothing more was done.\n");
    status = endStatus;
  } else {
    std::fflush(nullptr);
    WriteAll(2, title + ": " + command + " was interrupted (" + SignalName(sig) +
                    ") before it began any table. Nothing was changed; run the command again.\n");
  }
  ::_exit(status);
}

}  // namespace

bool InterruptionWatch::State::SettleCommits() const {
  // Nothing may be stored after what was stored is read: the commits stop,
  // and one in progress is waited for (a table's commit is short; one stuck
  // behind another program's lock on a server, for the run's bound of such
  // waits, after which its outcome is told as unknown).
  if (platform::ado::StopCommits(std::chrono::milliseconds(200))) return true;
  WriteAll(2, appTitle + ": " + command + " is stopping; waiting for the database to end a commit in progress (for up to " +
                  platform::IntToText(commitBoundSeconds) + " s).\n");
  return platform::ado::StopCommits(std::chrono::seconds(commitBoundSeconds));
}

std::string InterruptionWatch::State::TellRows(bool settled, const StoredTables& stored, ToldTables& told,
                                               RunResult& asIfEnded) const {
  const std::string doneWord(refresh ? msg::kRefreshed : msg::kPopulated);
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GridRow& r = rows[i];
    const bool current = int(i) + 1 == currentRow;
    RowWords w{r.status, r.statusReason};
    if (!EndedOtherwise(w.status)) TellFromStored(r.tableName, current, stored, doneWord, w, told);
    if (!settled && w.status == "interrupted" && current && w.reason.empty())
      w.reason = "its commit had not ended: the database holds all of its load or none of it";
    out += r.tableName + "\t" + (w.status.empty() ? "not run" : w.status) + (w.reason.empty() ? "" : "\t" + w.reason) +
           "\n";
    asIfEnded.rows.push_back({r.tableName, w.status, r.lastModified, w.reason});
    if (w.status.empty())
      told.notRun.push_back(r.tableName);
    else if (w.status == msg::kError)
      told.failed.push_back(r.tableName);
    else if (w.status != "interrupted")
      told.done.push_back(r.tableName);
  }
  return out;
}

std::string InterruptionWatch::State::Sentence(const std::string& why, bool ended, bool settled,
                                               const ToldTables& told) const {
  std::string out = why + (ended ? " once every table had ended. " : ". ") + CompletedPart(told) +
                    InterruptedPart(told.interrupted, refresh) + EmptiedPart(told.emptied) +
                    WaitingPart(told.waiting) + UnsettledPart(settled, commitBoundSeconds) + NotRunPart(told.notRun);
  if (!ended) out += "Run the command again to finish.";
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int InterruptionWatch::State::Report(int sig) {
  const bool settled = SettleCommits();
  const StoredTables stored(mark);

  // The run's output stops here: nothing it writes after comes between these lines.
  std::fflush(nullptr);
  flockfile(stdout);
  flockfile(stderr);

  ToldTables told;
  RunResult asIfEnded;
  asIfEnded.started = true;
  WriteAll(1, TellRows(settled, stored, told, asIfEnded));

  const std::string why = appTitle + ": " + command + " was interrupted (" + SignalName(sig) + ")";
  if (rows.empty()) {
    WriteAll(2, why + " before it began any table. Nothing was changed; run the command again.\n");
    return InterruptedStatus(sig);
  }
  // The tables emptied that the run was not asked for, as the grid names them.
  for (const auto& t : stored.emptied)
    if (!told.emptiedAsked.count(t)) told.emptied.push_back(ProperCase(t));
  const bool ended = told.interrupted.empty() && told.waiting.empty() && told.notRun.empty() && !told.emptiedInterrupted;
  WriteAll(2, Sentence(why, ended, settled, told) + "\n");
  if (!ended || !settled) return InterruptedStatus(sig);
  return asIfEnded.Succeeded() ? 0 : 1;
}

void CatchInterruptions(const std::vector<std::string>& args, std::string_view programTitle,
                        volatile sig_atomic_t* early) {
  // The command's word, wherever the line holds it (an argument may hold
  // several words, quoted by a script).
  std::string word;
  for (const auto& a : args) {
    for (std::size_t at = 0; at < a.size() && word.empty();) {
      std::size_t end = a.find_first_of(", ;\"", at);
      if (end == std::string::npos) end = a.size();
      std::string w = a.substr(at, end - at);
      if (LoadsTables(cmdline::CommandOfWord(w))) word = w;
      at = end + 1;
    }
    if (!word.empty()) break;
  }
  if (word.empty()) {
    // Not a run: the signals are the system's again, and one that came
    // before main does what it would have done.
    if (!early) return;
    for (int sig : kCaughtSignals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) ::signal(sig, SIG_DFL);
    }
    if (*early) ::raise(*early);
    return;
  }
  Catcher& c = TheCatcher();
  {
    std::lock_guard lock(c.m);
    c.title = std::string(programTitle);
    c.command = word;
  }
  // For good: no Release. The handlers replace the early one, and a signal
  // it kept goes the way of every other.
  if (Acquire(c) && early && *early) OnInterrupt(*early);
}

InterruptionWatch::InterruptionWatch(TableGridModel& grid, std::string commandWord, bool refresh)
    : state_(std::make_shared<State>()) {
  auto& s = *state_;
  s.command = std::move(commandWord);
  s.appTitle = G().gAppTitle;
  s.refresh = refresh;
  // A commit in progress is a statement like any other: it waits for
  // another program's lock at most as long as the run's statements do.
  s.commitBoundSeconds = platform::ado::LockWaitBoundSeconds(G().gCommandTimeout);
  s.mark = platform::ado::CommitMark();
  Catcher& c = TheCatcher();
  if (!Acquire(c)) {
    state_.reset();  // no watch: the signals keep their default
    return;
  }
  std::lock_guard lock(c.m);
  s.Copy(grid);
  s.changed = grid.Changed.Connect([st = state_.get(), &grid, &c](int) {
    std::lock_guard l(c.m);
    st->Copy(grid);
  });
  c.title = s.appTitle;
  c.command = s.command;
  c.run = state_.get();
  c.phase = Catcher::Phase::Running;
}

void InterruptionWatch::Finish(int status, const std::function<void()>& tell) {
  if (!state_) {
    if (tell) tell();
    return;
  }
  Catcher& c = TheCatcher();
  std::lock_guard lock(c.m);
  if (c.run == state_.get()) {
    c.run = nullptr;
    c.phase = Catcher::Phase::Ended;
    state_->changed.Disconnect();
  }
  c.endStatus = status;
  if (tell) tell();
}

InterruptionWatch::~InterruptionWatch() {
  if (!state_) return;
  Catcher& c = TheCatcher();
  {
    std::lock_guard lock(c.m);
    if (c.run == state_.get()) {
      c.run = nullptr;
      c.phase = Catcher::Phase::Ended;
      c.endStatus = 1;
    }
    state_->changed.Disconnect();
  }
  Release(c);
}

}  // namespace dunmere_rt
