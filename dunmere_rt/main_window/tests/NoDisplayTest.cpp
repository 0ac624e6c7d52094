// Every window program without a display it can show its windows on: none
// named, or one named where no X server answers. Each says so and what to
// do instead, and ends with status 2, where Qt would abort (status 134)
// with the list of its platform plugins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Text.h"
#include "platform/testing/RunProcess.h"

namespace dunmere_rt::testing {
namespace {

#if defined(DUNMERE_RT_PROGRAM) && defined(CVBROWSER_PROGRAM)
// A display number no X server of this machine has.
std::string UnusedDisplay() {
  for (int n = 917;; ++n) {
    const std::string s = platform::IntToText(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + s) && !std::filesystem::exists("/tmp/.X" + s + "-lock"))
      return ":" + s;
  }
}

TEST(NoDisplay, EveryWindowProgramSaysWhyAndEndsWithStatusTwo) {
  struct Program {
    const char* path;
    std::string said;
  } programs[] = {
      {DUNMERE_RT_PROGRAM, "Dunmere Real Time: no display to show the main window on"},
      {CVBROWSER_PROGRAM, "CvBrowser: no display to show its windows on"},
  };
  const std::string unused = UnusedDisplay();
  struct Display {
    std::vector<std::string> env;
    std::string reason;  // what the message gives in brackets ("" none)
  } displays[] = {
      {{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}, ""},
      {{"QT_QPA_PLATFORM=", "DISPLAY=" + unused, "WAYLAND_DISPLAY="}, "could not connect to display " + unused},
  };
  for (const auto& p : programs)
    for (const auto& d : displays) {
      SCOPED_TRACE(std::string(p.path) + " " + d.env[1]);
      const auto r = platform::testing::RunProcess(p.path, {}, platform::testing::RunOptions{d.env, {}, -1});
      EXPECT_EQ(r.status, 2) << r.err;
      const std::string said = p.said + (d.reason.empty() ? ";" : " (" + d.reason + ");");
      EXPECT_EQ(r.err.find(said), 0u) << r.err;
      EXPECT_EQ(r.err.find("platform plugin"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
}
#endif

}  // namespace
}  // namespace dunmere_rt::testing
