#pragma once
// Ctrl-C or SIGTERM during a command that loads or refreshes tables. The
// process ends at once, as it always did (a table's rows go in one
// transaction, which an ended process never commits, so nothing half written
// stays), but first it says what the run got: a line per table asked for, as
// the end of a run prints them ("interrupted" for the table it was in), and
// one sentence on standard error. Exit status 130, the shell's for Ctrl-C.
#include <memory>
#include <string>

namespace dunmere_rt {

class TableGridModel;

inline constexpr int kExitInterrupted = 130;

class InterruptionWatch {
 public:
  // Watches `grid` (on the calling thread, as the operations change it) for
  // the command named by `commandWord` ("/GETALL") until destroyed.
  InterruptionWatch(TableGridModel& grid, std::string commandWord, bool refresh);
  ~InterruptionWatch();
  InterruptionWatch(const InterruptionWatch&) = delete;
  InterruptionWatch& operator=(const InterruptionWatch&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dunmere_rt
