#pragma once
// Runs the built program as a script would: its arguments, no input unless
// given, its output and errors kept in files of the test's folder.
#include <string>
#include <vector>

#include "platform/testing/RunProcess.h"

namespace dunmere_rt::testing {

using platform::testing::ProcResult;
using platform::testing::ReadWholeFile;
using platform::testing::RunOptions;

// `env` adds "NAME=value" entries to the test's own environment.
inline ProcResult RunProgram(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
  return platform::testing::RunProcess(DUNMERE_RT_PROGRAM, args, std::move(env));
}
inline ProcResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  return platform::testing::RunProcess(DUNMERE_RT_PROGRAM, args, options);
}

}  // namespace dunmere_rt::testing
