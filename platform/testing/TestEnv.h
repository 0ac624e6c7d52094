#pragma once
// What every test gets: a fresh KELVARO_ROOT folder (removed afterwards), a
// fresh thread context, and the real clock back after a test fixed it.
#include <filesystem>
#include <string>

namespace platform::testing {

// The current test's own folder; KELVARO_ROOT points at it.
std::filesystem::path TestDir();
// A new empty sub-folder of the test's folder.
std::filesystem::path MakeTempDir(const std::string& name);
// The folder of the shared fixtures (real qbXML responses).
std::filesystem::path FixturesDir();
// The project's source folder.
std::filesystem::path SourceDir();

}  // namespace platform::testing

// Test executables may define this to register their libraries' classes.
extern "C" void KelvaroRegisterTestClasses();
