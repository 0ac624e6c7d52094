#pragma once
// Whether a window program has a display to show its windows on, and what
// it says when it has none. A window program without one says so and ends
// with status 2, where Qt itself would abort (status 134) with the list of
// its platform plugins.
#include <string>
#include <string_view>

namespace platform::shell {

// True when the environment names a display: an X11 (DISPLAY) or Wayland
// (WAYLAND_DISPLAY) one, or a Qt platform chosen (QT_QPA_PLATFORM).
bool DisplayNamed();

// "PROGRAM: no display to show WHAT on (REASON); INSTEAD." (the reason left
// out when none is known).
std::string NoDisplayText(std::string_view program, std::string_view what, std::string_view reason,
                          std::string_view instead);
// Writes that text, and a line end, on standard error.
void SayNoDisplay(std::string_view program, std::string_view what, std::string_view reason,
                  std::string_view instead);

}  // namespace platform::shell
