// The demo script a new user runs first: asked for its usage, it prints it
// and does nothing else (no package check, no build, no demo folder); an
// argument it does not know is refused with the usage, status 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::RunOptions;
using platform::testing::RunProcess;

TEST(DemoScript, HelpPrintsTheUsageAndRunsNothing) {
  const fs::path dir = platform::testing::TestDir();
  const fs::path build = dir / "demo-build", called = dir / "called";
  // Stand-ins, first on the path, for what the set-up and the build would run.
  const fs::path stubs = dir / "stubs";
  fs::create_directories(stubs);
  for (const char* tool : {"cmake", "ninja", "dpkg-query", "apt-get", "sudo"}) {
    std::ofstream(stubs / tool) << "#!/bin/sh\necho " << tool << " >>'" << called.string() << "'\n";
    fs::permissions(stubs / tool, fs::perms::owner_all);
  }
  const std::string path = "PATH=" + stubs.string() + ":" + std::getenv("PATH");
  const std::string script = (platform::testing::SourceDir() / "scripts/demo").string();
  const struct {
    std::string argument;
    int status;
  } cases[] = {{"--help", 0}, {"-h", 0}, {"--bogus", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    auto run = RunProcess("/bin/bash", {script, c.argument},
                          RunOptions{{"BUILD_DIR=" + build.string(), path}, std::nullopt, -1});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out.rfind("Usage: scripts/demo [--help]\n", 0), 0u) << run.out;
      EXPECT_NE(run.out.find("JOBS"), std::string::npos) << run.out;
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind("demo: unknown argument: --bogus\nUsage: scripts/demo [--help]\n", 0), 0u) << run.err;
      EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(called)) << platform::testing::ReadWholeFile(called);
    EXPECT_FALSE(fs::exists(build)) << "the script went on past its usage";
  }
}

}  // namespace
