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

std::set<std::string> Unquoted(const std::set<std::string>& names) {
  std::set<std::string> out;
  for (std::string n : names) {
    std::erase_if(n, [](char c) { return c == '[' || c == ']' || c == '`'; });
    out.insert(std::move(n));
  }
  return out;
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

int InterruptionWatch::State::Report(int sig) {
  // Nothing may be stored after what was stored is read: the commits stop,
  // and one in progress is waited for (a table's commit is short; one stuck
  // behind another program's lock on a server, for the run's bound of such
  // waits, after which its outcome is told as unknown).
  bool settled = platform::ado::StopCommits(std::chrono::milliseconds(200));
  if (!settled) {
    WriteAll(2, appTitle + ": " + command + " is stopping; waiting for the database to end a commit in progress (for up to " +
                    platform::IntToText(commitBoundSeconds) + " s).\n");
    settled = platform::ado::StopCommits(std::chrono::seconds(commitBoundSeconds));
  }
  const Pavimo60::TablesStored stored = Pavimo60::TablesStoredSince(mark);
  const std::set<std::string> loads = Unquoted(stored.loads), history = Unquoted(stored.history),
                              held = Unquoted(stored.heldForPass);
  // Tables a committed load emptied, history row and all, for holding
  // another company file's records, and no later load of the run refilled.
  std::set<std::string> emptied;
  for (const auto& t : Unquoted(stored.emptiedOfOtherFile))
    if (!history.count(t)) emptied.insert(t);
  // A part is stored when its history row is, or its load committed with
  // no history row left waiting for the pass.
  auto isStored = [&](const std::string& p) { return history.count(p) || (loads.count(p) && !held.count(p)); };
  auto waitsForPass = [&](const std::string& p) { return held.count(p) && !history.count(p); };
  const std::string doneWord(refresh ? msg::kRefreshed : msg::kPopulated);

  // The run's output stops here: nothing it writes after comes between these lines.
  std::fflush(nullptr);
  flockfile(stdout);
  flockfile(stderr);

  std::string out;
  std::vector<std::string> done, failed, notRun, interrupted, waiting, emptiedTables;
  std::set<std::string> emptiedAsked;  // the parts of the rows asked for among `emptied`
  bool emptiedInterrupted = false;
  RunResult asIfEnded;
  asIfEnded.started = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const GridRow& r = rows[i];
    std::string status = r.status, reason = r.statusReason;
    const bool final = !status.empty() && status != msg::kPopulated && status != msg::kRefreshed;
    if (!final) {
      const auto parts = ops_shared::PartsOf(r.tableName);
      std::vector<std::string> storedParts, restParts, emptiedParts;
      bool pass = false;
      for (const auto& p : parts) {
        (isStored(p) ? storedParts : restParts).push_back(p);
        if (!isStored(p) && emptied.count(p)) emptiedParts.push_back(p);
        pass = pass || waitsForPass(p);
      }
      if (restParts.empty()) {
        status = doneWord;
      } else if (!emptiedParts.empty() && !pass) {
        // Its rows went with an earlier table's commit, not with this
        // interruption: what its own load had not committed is nothing to it.
        emptiedAsked.insert(emptiedParts.begin(), emptiedParts.end());
        emptiedTables.push_back(r.tableName);
        reason = (storedParts.empty() ? std::string() : Join(storedParts) + " loaded; ") +
                 (emptiedParts.size() == parts.size() ? std::string("emptied") : Join(emptiedParts) + " emptied") +
                 " by an earlier table's load, its history row with it (it held another company file's records), "
                 "so the next run loads it whole";
        if (int(i) + 1 == currentRow || !storedParts.empty()) {
          status = "interrupted";
          emptiedInterrupted = true;
        }
      } else if (pass) {
        status = "interrupted";
        reason = "its changes are stored, but the records they name were not fetched";
        waiting.push_back(r.tableName);
      } else if (!storedParts.empty()) {
        status = "interrupted";
        reason = Join(storedParts) + " loaded; " + Join(restParts) + " rolled back";
        interrupted.push_back(r.tableName);
      } else if (!status.empty()) {
        // Told done by the run with nothing stored: a load that had nothing to write.
      } else if (int(i) + 1 == currentRow) {
        status = "interrupted";
        interrupted.push_back(r.tableName);
      }
    }
    if (!settled && status == "interrupted" && int(i) + 1 == currentRow && reason.empty())
      reason = "its commit had not ended: the database holds all of its load or none of it";
    out += r.tableName + "\t" + (status.empty() ? "not run" : status) + (reason.empty() ? "" : "\t" + reason) + "\n";
    asIfEnded.rows.push_back({r.tableName, status, r.lastModified, reason});
    if (status.empty())
      notRun.push_back(r.tableName);
    else if (status == msg::kError)
      failed.push_back(r.tableName);
    else if (status != "interrupted")
      done.push_back(r.tableName);
  }
  WriteAll(1, out);

  // The tables emptied that the run was not asked for, as the grid names them.
  for (const auto& t : emptied)
    if (!emptiedAsked.count(t)) emptiedTables.push_back(ProperCase(t));
  const bool ended = interrupted.empty() && waiting.empty() && notRun.empty() && !emptiedInterrupted && !rows.empty();
  std::string why = appTitle + ": " + command + " was interrupted (" + SignalName(sig) + ")";
  if (rows.empty()) {
    WriteAll(2, why + " before it began any table. Nothing was changed; run the command again.\n");
    return InterruptedStatus(sig);
  }
  why += ended ? " once every table had ended. " : ". ";
  why += done.empty() ? std::string("No table was completed") : "Tables completed: " + Join(done);
  if (!failed.empty()) why += "; failed: " + Join(failed);
  why += ". ";
  const std::string again = refresh ? "refreshes" : "loads";
  if (!interrupted.empty()) {
    const bool one = interrupted.size() == 1;
    // A load commits its rows and its history in one transaction, which
    // ended with the process.
    why += std::string(one ? "Table interrupted: " : "Tables interrupted: ") + Join(interrupted) +
           (one ? "; its rows were rolled back and its history is unchanged, so the next run " + again + " it again. "
                : "; what their loads had not committed was rolled back and their history is unchanged, so the "
                  "next run " + again + " them again. ");
  }
  if (!emptiedTables.empty()) {
    const bool one = emptiedTables.size() == 1;
    why += std::string(one ? "Table emptied" : "Tables emptied") + " by the load of a table that was completed, as " +
           (one ? "it" : "they") + " held another company file's records, which cannot stand beside this one's: " +
           Join(emptiedTables) + (one ? "; its history row went with them, so its next refresh loads it whole. "
                                      : "; their history rows went with them, so their next refresh loads them whole. ");
  }
  if (!waiting.empty())
    why += "Refreshed but not finished: " + Join(waiting) +
           ": their changes are stored, but the records they name were not fetched, and their history is "
           "unchanged, so the next run refreshes them again. ";
  if (!settled)
    why += "A commit of the database had not ended " + platform::IntToText(commitBoundSeconds) +
           " s after the signal; the table the run was in holds either all of its load or none of it, as its "
           "history tells. ";
  if (!notRun.empty()) why += "Not run: " + Join(notRun) + ". ";
  if (!ended) why += "Run the command again to finish.";
  if (!why.empty() && why.back() == ' ') why.pop_back();
  WriteAll(2, why + "\n");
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
