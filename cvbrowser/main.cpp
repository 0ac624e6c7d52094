// The program CvBrowser: a workspace of browse windows on sync databases,
// opened from the command line ("/CONNECT " and a connection string, or
// "/CONNECT -" with the string on standard input) or from the engine's
// configuration.
#include <iostream>
#include <string>
#include <vector>

#include "Corvalt/RegisterClasses.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "cvbrowser/CommandLine.h"
#include "cvbrowser/forms/frmMain.h"
#include "platform/controlhost/WindowStart.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ThreadContext.h"

int main(int argc, char** argv) {
  // The usage needs no window, and so no display.
  if (cvbrowser::AsksForHelp(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    std::cout << cvbrowser::UsageText();
    return 0;
  }
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  PavimoDB60::RegisterClasses(factory);
  Corvalt::RegisterClasses(factory);
  int status = 2;
  {
    auto app = controlhost::StartApplication(
        argc, argv,
        {"CvBrowser", "its windows",
         "start it in a desktop session, where DISPLAY or WAYLAND_DISPLAY names the display (CvBrowser --help)"});
    if (app) {
      std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
      cvbrowser::forms::frmMain window;
      window.startCommandLine = cvbrowser::ParseCommandLine(cvbrowser::RebuildCommandLine(args), std::cin);
      window.show();
      status = QApplication::exec();
    }
  }
  platform::ThreadContext::EndCurrent();
  return status;
}
