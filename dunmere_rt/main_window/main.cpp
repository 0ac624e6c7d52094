// The program DunmereRT, in the library its start (Start.cpp) loads. Every
// library registers its creatable classes
// first (the request processors, the database library, the loader), then
// the start-up sequence runs; its result is the exit status.
#include <signal.h>

#include <string>
#include <vector>

#include "dunmere_rt/cmdline/Program.h"
#include "halverd/ExecuteBkgrd.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Heap.h"
#include "platform/runtime/ThreadContext.h"
#ifdef DUNMERE_WITH_WINDOWS
#include "dunmere_rt/main_window/WindowsStart.h"
#endif
#ifdef DUNMERE_WITH_MISTREL
#include "dunmere_rt/common/forms/MistrelHost.h"
#include "mistrel/forms/MistrelWindows.h"
#endif

// The program's start (Start.cpp) loads this library and runs this: a
// signal that came before is kept in `early`.
extern "C" [[gnu::visibility("default")]] int DunmereRTMain(int argc, char** argv, volatile sig_atomic_t* early) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  dunmere_rt::CatchInterruptions(args, dunmere_rt::kProgramTitle, early);
  platform::KeepFreedMemoryForReuse();
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  PavimoDB60::RegisterClasses(factory);
  Halverd::RegisterClasses(factory);
#ifdef DUNMERE_WITH_MISTREL
  // The error-report library; its windows stand on the control host and
  // take the program's file dialog.
  Mistrel::forms::RegisterClasses(factory);
  Mistrel::forms::SetHost(dunmere_rt::forms::MistrelHost());
#endif
  int status = 1;
  {
    dunmere_rt::Program program;
#ifdef DUNMERE_WITH_WINDOWS
    dunmere_rt::InstallWindows(program, argc, argv);
#endif
    status = program.Run(args);
  }
  // The session, the company and the logs end in their fixed order.
  platform::ThreadContext::EndCurrent();
  return status;
}
