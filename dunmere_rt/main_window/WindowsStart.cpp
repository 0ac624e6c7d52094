/*
 * Hands the program a function that starts Qt, runs the main window and returns the exit status: 2
 * when no application could be started, otherwise what the event loop returned. Without a named
 * display it installs nothing.
 */
#include "dunmere_rt/main_window/WindowsStart.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "platform/controlhost/WindowStart.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Display.h"

namespace dunmere_rt {

void InstallWindows(Program& program, int argc, char** argv) {
  if (!platform::shell::DisplayNamed()) return;
  program.runWindows = [argc, argv](Program& p) mutable {
    auto app = controlhost::StartApplication(argc, argv, {G().gAppTitle, std::string(Program::kNoDisplayWhat), std::string(Program::kNoDisplayInstead)});
    if (!app) return 2;
    QApplication::setApplicationName(QStringLiteral("DunmereRT"));
    // A window hidden into the tray must not end the event loop; an explicit quit does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Long operations let the window repaint and take clicks between steps.
    platform::SetPumpHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    int status = 0;
    {
      frmMain window(p);
      window.StartUp(p.skipDatabasePrompt);
      status = QApplication::exec();
      platform::SetPumpHook({});
    }
    // Drops what is left of the ui while app still exists.
    G().ui.reset();
    return status;
  };
}

}  // namespace dunmere_rt
