#pragma once
// Ctrl-C, SIGTERM or SIGHUP (the terminal or the ssh session closed;
// answered as SIGTERM is) while the program runs a command that loads or
// refreshes tables ends the process with a word on what the run got,
// whenever it comes:
//
// - before the run began any table: one sentence; nothing was changed;
// - during the run: first every commit of the process is stopped (one in
//   progress may end, for up to the run's bound of a wait on another
//   program, 60 s; past it its table is told as holding all of its load or
//   none), so that nothing is stored after what follows is read; then a line per table
//   asked for, as the end of a run prints them, from what the commits
//   stored (a table is done when its load, or its history row, was
//   committed; the one the run was in says "interrupted": its rows were
//   rolled back and its history is unchanged; a table a committed load
//   emptied, history row and all, for holding another company file's
//   records says that instead, whether asked for or not), and one sentence on
//   standard error. Status 130, the shell's for Ctrl-C (SIGTERM's too; 129,
//   the shell's, for SIGHUP); the status the run
//   would have ended with (0 when every table was done) once no table is
//   left interrupted or not run;
// - after the run told its end: one sentence, and the run's own status.
//
// A report written to a terminal that closed, or to a pipe whose reader
// ended, is lost without stopping or ending the process: the write fails.
//
// What is open of the database is let go by the end of the process: the
// database rolls back what no commit reached.
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dunmere_rt {

class TableGridModel;

inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitHungUp = 129;
// The status a run interrupted by `sig` ends with while a table is left.
inline constexpr int InterruptedStatus(int sig) { return sig == SIGHUP ? kExitHungUp : kExitInterrupted; }

// From here to the end of the process a signal is answered as above, when
// `args` (the program's arguments) name a command that loads or refreshes
// tables; for any other command the signals get their default back. The
// program's main calls it first. `early`, when given, is where a handler
// the program installed before main kept a signal that came then (0 for
// none): it is answered now, as one before the run began, or by its
// default action.
void CatchInterruptions(const std::vector<std::string>& args, std::string_view programTitle,
                        volatile sig_atomic_t* early = nullptr);

class InterruptionWatch {
 public:
  // Watches `grid` (on the calling thread, as the operations change it) for
  // the command named by `commandWord` ("/GETALL") until it finishes.
  InterruptionWatch(TableGridModel& grid, std::string commandWord, bool refresh);
  // Unfinished, the run ended by an error: a later signal ends the process
  // with status 1.
  ~InterruptionWatch();
  InterruptionWatch(const InterruptionWatch&) = delete;
  InterruptionWatch& operator=(const InterruptionWatch&) = delete;

  // The run tells its own end with `tell` (its lines per table); a signal
  // from then on waits for them and ends the process with `status`.
  void Finish(int status, const std::function<void()>& tell = {});

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dunmere_rt
