#pragma once
// How a bench that runs the libraries in its own process starts, as a
// program's main does: a folder of its own for every machine-level file
// (KELVARO_ROOT), and the classes of the platform, the simulated QuickBooks
// and the object library registered.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Pavimo60/session/RegisterClasses.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"
#include "qbsim/QbSim.h"

namespace bench {

// `root` made and named KELVARO_ROOT; the caller removes it when done (a
// folder named after the process, so that benches run side by side).
inline void StartLibraries(const std::filesystem::path& root) {
  std::filesystem::create_directories(root);
  ::setenv("KELVARO_ROOT", root.c_str(), 1);
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
}

// A folder under `dir` for one process's root.
inline std::filesystem::path ProcessRoot(const std::filesystem::path& dir) {
  return dir / ("root-" + platform::IntToText(::getpid()));
}

}  // namespace bench
