#pragma once
// Gives the program its windows: an interactive start then runs the main
// window and its event loop. A start without a display (no X11 or Wayland
// server, no Qt platform chosen) stays headless.
namespace dunmere_rt {

class Program;

void InstallWindows(Program& program, int argc, char** argv);

}  // namespace dunmere_rt
