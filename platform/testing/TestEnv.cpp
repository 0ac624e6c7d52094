#include "platform/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ProgramWait.h"
#include "platform/runtime/ThreadContext.h"

namespace platform::testing {

namespace {
std::filesystem::path g_dir;

class PerTestEnvironment : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (auto& c : name)
      if (c == '/') c = '_';
    auto base = std::filesystem::temp_directory_path() /
                ("kelvaro-test-" + std::to_string(::getpid()));
    g_dir = base / name;
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    std::filesystem::create_directories(g_dir);
    ::setenv("KELVARO_ROOT", g_dir.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_dir / "xdg-data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (g_dir / "run").c_str(), 1);
    std::filesystem::create_directories(g_dir / "run");
    ::unsetenv("QBSIM_COMPANY");
    // The programs a test starts inherit it: their own waits on the real
    // clock (before a session opens a named file) pass at once.
    ::setenv(kSkipProgramWaitsVariable, "1", 1);
    ThreadContext::EndCurrent();
    Clock::UseReal();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    ThreadContext::EndCurrent();
    Clock::UseReal();
    std::error_code ec;
    if (info.result() && !info.result()->Failed()) {
      std::filesystem::remove_all(g_dir, ec);
      // The process's own folder goes too when nothing else is left in it.
      std::filesystem::remove(g_dir.parent_path(), ec);
    }
  }
};
}  // namespace

std::filesystem::path TestDir() { return g_dir; }

std::filesystem::path MakeTempDir(const std::string& name) {
  auto p = g_dir / name;
  std::filesystem::create_directories(p);
  return p;
}

std::filesystem::path SourceDir() { return KELVARO_SOURCE_DIR; }

std::filesystem::path FixturesDir() {
  // The shared folder sits beside the project; a checkout elsewhere names it
  // with KELVARO_SHARED.
  std::filesystem::path shared = std::filesystem::path(KELVARO_SOURCE_DIR) / ".." / "shared";
  if (const char* env = std::getenv("KELVARO_SHARED")) shared = env;
  else if (!std::filesystem::exists(shared)) shared = "/work/shared";
  return shared / "fixtures" / "qbxml-public";
}

void InstallListener() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestEnvironment);
}

}  // namespace platform::testing
