/*
 * Checks which folders the shell functions choose and how stored paths become native ones. The
 * first test relies on KELVARO_ROOT, which the test environment points at the test's own folder.
 * The second removes that variable through EnvGuard and checks what HOME, the XDG variables and
 * TMPDIR give instead. The third runs literal paths through the path helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

using namespace platform::shell;

namespace {
// Sets or clears environment variables for one test and puts them back after.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    // The first Set of a name saves its value; a later Set of the same name must not overwrite
    // that with a value the test itself put there.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvGuard() {
    // An empty optional marks a variable that did not exist, so it is unset again and not left as
    // an empty string.
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};
}  // namespace

TEST(Folders, KelvaroRootHoldsEveryMachineFile) {
  std::string root = platform::testing::TestDir().string();
  EXPECT_EQ(KelvaroRoot(), root);
  EXPECT_EQ(CommonAppDataFolder(), root + "/appdata");
  EXPECT_EQ(UserAppDataFolder(), root + "/userdata");
  EXPECT_EQ(MachineRegistryFolder(), root + "/registry");
  EXPECT_EQ(UserRegistryFolder(), root + "/registry");
  EXPECT_EQ(TempFolder(), root + "/tmp");
  // The test does not make this folder itself: asking for the path has to create it.
  EXPECT_TRUE(std::filesystem::is_directory(TempFolder()));
}

TEST(Folders, WithoutTheRootTheUsersFoldersServe) {
  EnvGuard env;
  env.Set("KELVARO_ROOT", nullptr);
  env.Set("HOME", "/home/someone");
  // The trailing slash is there to be dropped: "/data/home/" is expected back as "/data/home".
  env.Set("XDG_DATA_HOME", "/data/home/");
  env.Set("XDG_CONFIG_HOME", "/config/home");
  std::string tmp = (platform::testing::TestDir() / "t").string();
  env.Set("TMPDIR", tmp.c_str());
  EXPECT_EQ(CommonAppDataFolder(), "/data/home");
  EXPECT_EQ(UserAppDataFolder(), "/config/home");
  EXPECT_EQ(MachineRegistryFolder(), "/data/home/kelvaro/registry");
  EXPECT_EQ(UserRegistryFolder(), "/config/home/kelvaro/registry");
  EXPECT_EQ(TempFolder(), tmp);

  env.Set("XDG_DATA_HOME", nullptr);
  // A relative XDG path counts as unset, so the expected folder comes from HOME.
  env.Set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(CommonAppDataFolder(), "/home/someone/.local/share");
  EXPECT_EQ(UserAppDataFolder(), "/home/someone/.config");
}

TEST(Folders, StoredPathsTakeEitherSeparator) {
  struct Case { const char* stored; const char* native; } cases[] = {
      {"C:\\A\\B\\C\\x.log", "/A/B/C/x.log"},
      {"c:x.log", "/x.log"},
      {"\\Kelvaro\\PavimoDB.Log", "/Kelvaro/PavimoDB.Log"},
      {"/tmp/data\\Kelvaro\\PavimoDB.Log", "/tmp/data/Kelvaro/PavimoDB.Log"},
      {"relative\\x", "relative/x"},
      {"", ""},
  };
  // A drive letter turns into the root even without a separator after it, as "c:x.log" shows,
  // while a path without a drive stays relative.
  for (auto& c : cases) EXPECT_EQ(NativePath(c.stored).string(), c.native) << c.stored;

  EXPECT_EQ(JoinPath("/a/b/", "\\c.txt"), "/a/b/c.txt");
  // Joining settles the separator at the seam; a backslash inside the first part stays.
  EXPECT_EQ(JoinPath("/a\\b", "c"), "/a\\b/c");
  EXPECT_EQ(FileNameOf("C:\\x\\y.log"), "y.log");
  EXPECT_EQ(FileNameOf("/x/y.log"), "y.log");
  EXPECT_EQ(FileNameOf("y.log"), "y.log");
  EXPECT_EQ(ParentOf("/x\\y/z.log"), "/x\\y");
  EXPECT_EQ(ParentOf("z.log"), "");
}
