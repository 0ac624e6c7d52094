#include "dunmere_rt/main_window/WindowsStart.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "platform/runtime/ThreadContext.h"

namespace dunmere_rt {

bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void InstallWindows(Program& program, int argc, char** argv) {
  if (!DisplayAvailable()) return;
  program.runWindows = [argc, argv](Program& p) mutable {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DunmereRT"));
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
    G().ui.reset();
    return status;
  };
}

}  // namespace dunmere_rt
