/*
 * Looks in the environment for a display and, for a program that has none, builds the one line
 * that says so on standard error.
 */
#include "platform/shell/Display.h"

#include <cstdio>
#include <cstdlib>

namespace platform::shell {

bool DisplayNamed() {
  auto set = [](const char* name) {
    // A variable set to nothing counts as unset.
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string NoDisplayText(std::string_view program, std::string_view what, std::string_view reason,
                          std::string_view instead) {
  std::string text = std::string(program) + ": no display to show " + std::string(what) + " on";
  if (!reason.empty()) text += " (" + std::string(reason) + ")";
  return text + "; " + std::string(instead) + ".";
}

void SayNoDisplay(std::string_view program, std::string_view what, std::string_view reason,
                  std::string_view instead) {
  const std::string line = NoDisplayText(program, what, reason, instead) + "\n";
  // Written by length, not as a format, so a "%" in the reason comes out unchanged.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform::shell
