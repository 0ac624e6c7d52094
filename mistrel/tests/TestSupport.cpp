/*
 * Lets a test put a shell script on PATH in place of a real program, then read back the arguments
 * it was run with.
 */
#include "mistrel/tests/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/runtime/Text.h"


namespace mistrel_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

PathGuard::PathGuard(const fs::path& folder, bool only) {
  const char* old = std::getenv("PATH");
  // Copied at once, because the setenv below may invalidate the pointer getenv returned.
  old_ = old ? old : "";
  std::string path = only ? folder.string() : folder.string() + ":" + old_;
  ::setenv("PATH", path.c_str(), 1);
}

PathGuard::~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

void WriteStandIn(const fs::path& folder, const char* name, const fs::path& record, int exitCode) {
  fs::path script = folder / name;
  // The shell's printf reuses its format for each argument, so a run with "a b" and "" records
  // path\0a b\0\0, keeping blanks and empty arguments intact.
  WriteFile(script, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + record.string() + "'\nexit " +
                        platform::IntToText(exitCode) + "\n");
  fs::permissions(script, fs::perms::owner_all);
}

std::vector<std::string> ReadRecordedArguments(const fs::path& record) {
  std::string all = ReadFile(record);
  std::vector<std::string> args;
  std::string cur;
  for (char c : all) {
    // Each NUL ends an argument, so two in a row give an empty one; a missing record gives an
    // empty list.
    if (c == '\0') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!args.empty()) args.erase(args.begin());  // the program's own path
  return args;
}

}  // namespace mistrel_test
