#pragma once
// Ctrl-C or SIGTERM during a command that loads or refreshes tables. The
// process ends at once, as it always did (a table's rows go in one
// transaction, which an ended process never commits, so nothing half written
// stays), but first it says what the run got: a line per table asked for, as
// the end of a run prints them ("interrupted" for the table it was in), and
// one sentence on standard error. Exit status 130, the shell's for Ctrl-C.
// The table's line comes a moment after its commit: one whose history moved
// since the grid was filled had committed, and is told as done.
#include <functional>
#include <memory>
#include <string>

namespace dunmere_rt {

class TableGridModel;

inline constexpr int kExitInterrupted = 130;

class InterruptionWatch {
 public:
  // Where the table the run is in can be read back, asked on the calling
  // thread whenever the grid changes: the open database's connection string
  // and its server kind ("MYSQL", "" for an Access file).
  struct Database {
    std::function<std::string()> connectionString, kind;
  };
  // Watches `grid` (on the calling thread, as the operations change it) for
  // the command named by `commandWord` ("/GETALL") until destroyed.
  InterruptionWatch(TableGridModel& grid, std::string commandWord, bool refresh, Database database);
  ~InterruptionWatch();
  InterruptionWatch(const InterruptionWatch&) = delete;
  InterruptionWatch& operator=(const InterruptionWatch&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace dunmere_rt
