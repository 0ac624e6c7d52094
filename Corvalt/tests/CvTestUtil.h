/*
 * Turns a thrown component error into its number, and reads and writes whole files as raw bytes so
 * that CR LF survives.
 */
#pragma once
// Small helpers of the engine's tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime/ComponentError.h"

namespace Corvalt::testing {

// Other exception types pass through; without an error `description` stays untouched.
template <class F>
platform::ErrNum ErrorOf(F&& f, std::string* description = nullptr) {
  try {
    f();
  } catch (const platform::ComponentError& e) {
    if (description) *description = e.Description;
    return e.Number;
  }
  return 0;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace Corvalt::testing
