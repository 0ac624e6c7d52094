#pragma once
// Starting other programs. No shell ever sees an argument: the program is
// found on PATH and gets its arguments as they stand.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::shell {

struct ProcessResult {
  enum class State { NotStarted, Exited, StillRunning };
  State state = State::NotStarted;
  int exitCode = -1;  // when Exited; a signal counts as exit code 128 + signal
  bool Succeeded() const { return state == State::Exited && exitCode == 0; }
};

// Starts argv[0] (looked up on PATH) in `folder` (the current one when empty)
// and waits for it at most `wait`. A program still running then is left to
// run (a mail client may stay open); it is reaped when it ends, never killed.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                         std::chrono::milliseconds wait);

// Opens a file with the program the desktop associates with it (xdg-open);
// true when the opener could be started and handed it over.
bool OpenWithDesktop(const std::string& file, const std::string& folder = {});

// Starts another program of ours at `program` with `args` and writes `input`
// to its standard input, which is then closed: what it must not show on its
// command line (a connection string with a password, which every user of the
// machine can read in the process list) goes there. The child is reaped when
// it ends, so it never lingers. The process id, or -1 when it could not start.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = {});

}  // namespace platform::shell
