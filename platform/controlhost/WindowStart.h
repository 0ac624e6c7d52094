#pragma once
// The start of a window program's Qt application, where a display may be
// missing or out of reach.
#include <QApplication>
#include <memory>
#include <string>

namespace controlhost {

// What the program says when it has no display (platform/shell/Display.h).
struct NoDisplay {
  std::string program;  // "CvBrowser"
  std::string what;     // "its windows"
  std::string instead;  // what the person can do instead
};

// Makes the program's application object. Without a display named it says
// so on standard error and returns nullptr (the program ends with status
// 2); a display named that cannot be reached is found out only as Qt
// starts, and there the program says so, with Qt's reason, and ends with
// status 2 at once, in place of Qt's abort. `argc` outlives the object.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const NoDisplay& say);

}  // namespace controlhost
