#include "dunmere_rt/cmdline/Interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace {

// The handler only writes the signal's number into a pipe; a thread of the
// watch reads it and does the rest outside the signal's context.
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

}  // namespace

struct InterruptionWatch::State {
  std::mutex mutex;
  // A copy of the rows asked for, made on the operations' thread at each change.
  std::vector<GridRow> rows;
  int currentRow = 0;  // index into rows + 1; 0 when the current row is not asked for
  std::string command, appTitle;
  bool refresh = false;
  Database database;
  std::string connectionString, kind;  // as the operations' thread last gave them
  int pipe[2] = {-1, -1};
  std::thread reader;
  platform::Connection changed;
  struct sigaction oldInt {}, oldTerm {};

  void Copy(const TableGridModel& grid) {
    std::string c = database.connectionString ? database.connectionString() : std::string();
    std::string k = database.kind ? database.kind() : std::string();
    std::lock_guard<std::mutex> lock(mutex);
    connectionString = std::move(c);
    kind = std::move(k);
    rows.clear();
    currentRow = 0;
    for (int r = 1; r <= grid.RowCount(); ++r) {
      if (!grid.Row(r).ticked) continue;
      rows.push_back(grid.Row(r));
      if (r == grid.CurrentRow()) currentRow = int(rows.size());
    }
  }

  // Whether the table's load committed after the grid last changed: its
  // history (the text the grid was filled with) moved. Read on a connection
  // of this thread's own; a database that cannot be read says nothing.
  bool Committed(const GridRow& row) const {
    if (connectionString.empty()) return false;
    try {
      auto c = dbaccess::NewConnection(connectionString);
      dbaccess::EnsureOpen(c);
      return GetLastRefreshed(c, platform::ToLower(row.tableName), kind) != row.lastModified;
    } catch (const std::exception&) {
      return false;  // told as interrupted: its line says what the grid knew
    }
  }

  // What the run got, as the end of a run prints it, then why it ended.
  void Tell(int sig) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string out;
    std::vector<std::string> done, failed, notRun;
    std::string interrupted;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const GridRow& r = rows[i];
      std::string status = r.status;
      if (status.empty() && int(i) + 1 == currentRow) {
        if (Committed(r)) {
          status = refresh ? msg::kRefreshed : msg::kPopulated;
        } else {
          status = "interrupted";
          interrupted = r.tableName;
        }
      }
      out += r.tableName + "\t" + (status.empty() ? "not run" : status) +
             (r.statusReason.empty() ? "" : "\t" + r.statusReason) + "\n";
      if (status.empty()) notRun.push_back(r.tableName);
      else if (status == msg::kError) failed.push_back(r.tableName);
      else if (status != "interrupted") done.push_back(r.tableName);
    }
    std::fflush(nullptr);
    WriteAll(1, out);
    std::string why = appTitle + ": " + command + " was interrupted (" + (sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                      "). ";
    why += done.empty() ? std::string("No table was completed") : "Tables completed: " + Join(done);
    if (!failed.empty()) why += "; failed: " + Join(failed);
    why += ". ";
    if (!interrupted.empty())
      // Its load commits its rows and its history in one transaction, which
      // ended with the process.
      why += "Table interrupted: " + interrupted +
             "; its rows were rolled back and its history is unchanged, so the next run " +
             (refresh ? "refreshes" : "loads") + " it again. ";
    if (!notRun.empty()) why += "Not run: " + Join(notRun) + ". ";
    why += "Run the command again to finish.\n";
    WriteAll(2, why);
  }
};

InterruptionWatch::InterruptionWatch(TableGridModel& grid, std::string commandWord, bool refresh, Database database)
    : state_(std::make_shared<State>()) {
  auto& s = *state_;
  s.database = std::move(database);
  s.command = std::move(commandWord);
  s.appTitle = G().gAppTitle;
  s.refresh = refresh;
  if (::pipe2(s.pipe, O_CLOEXEC) != 0) return;  // no watch: the signals keep their default
  s.changed = grid.Changed.Connect([st = state_.get(), &grid](int) { st->Copy(grid); });
  s.Copy(grid);
  s.reader = std::thread([st = state_.get()] {
    unsigned char b = 0;
    for (;;) {
      ssize_t n = ::read(st->pipe[0], &b, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the watch ends
      st->Tell(b);
      // Whatever a loader holds open is let go by the end of the process:
      // the database rolls back what no commit reached.
      ::_exit(kExitInterrupted);
    }
  });
  gSignalPipe = s.pipe[1];
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &s.oldInt);
  ::sigaction(SIGTERM, &sa, &s.oldTerm);
}

InterruptionWatch::~InterruptionWatch() {
  auto& s = *state_;
  if (s.pipe[1] < 0) return;
  ::sigaction(SIGINT, &s.oldInt, nullptr);
  ::sigaction(SIGTERM, &s.oldTerm, nullptr);
  gSignalPipe = -1;
  s.changed.Disconnect();
  ::close(s.pipe[1]);
  if (s.reader.joinable()) s.reader.join();
  ::close(s.pipe[0]);
}

}  // namespace dunmere_rt
