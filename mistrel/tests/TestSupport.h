#pragma once
// Small helpers of the library's tests: files, the registry, a stand-in
// program on PATH.
#include <filesystem>
#include <string>
#include <vector>

namespace mistrel_test {

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& text);

// Puts `folder` first on PATH for the test's life (or alone, with `only`).
class PathGuard {
 public:
  explicit PathGuard(const std::filesystem::path& folder, bool only = false);
  ~PathGuard();

 private:
  std::string old_;
};

// A stand-in program `name` in `folder` that writes its arguments,
// NUL-ended, into `record` and ends with `exitCode`.
void WriteStandIn(const std::filesystem::path& folder, const char* name, const std::filesystem::path& record,
                  int exitCode);
std::vector<std::string> ReadRecordedArguments(const std::filesystem::path& record);

}  // namespace mistrel_test
