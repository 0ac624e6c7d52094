#pragma once
// Golden files: a test's reviewed output kept beside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform::testing {

// The reviewed text of a golden file. With KELVARO_UPDATE_GOLDEN set the
// file is first rewritten with `current`, for review after a deliberate change.
inline std::string GoldenText(const std::filesystem::path& file, const std::string& current) {
  if (std::getenv("KELVARO_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << current;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace platform::testing
