/*
 * Tests the registry module against a real hive file and real folders. Some values are written or
 * read directly through the platform registry, past the module, to plant data that the module
 * would not write itself or to see what is really stored. The cases cover creating a key on first
 * write, stripping root names, protecting the password values and making the data folders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "dunmere_rt/settings/modRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Folders.h"

using namespace dunmere_rt;
namespace reg = platform::registry;

TEST(modRegistry, WritesIntoAMissingKeyAndReadsBack) {
  EXPECT_EQ(modRegistry::SetRegValue(platform::Variant("1"), modRegistry::kRegSz, "Software\\Kelvaro\\Dunmere RT",
                                     "Show2003"),
            0);
  EXPECT_EQ(modRegistry::GetSetting("Show2003"), "1");
  // The leading backslash and the root name are stripped, so this lands in the same key as the
  // write above and is read back below by the short path.
  EXPECT_EQ(modRegistry::SetRegValue(platform::Variant(7), modRegistry::kRegDword,
                                     "\\HKEY_LOCAL_MACHINE\\Software\\Kelvaro\\Dunmere RT", "N"),
            0);
  EXPECT_EQ(modRegistry::GetRegValue("Software\\Kelvaro\\Dunmere RT", "N").ToLong(), 7);
  // Nothing there, or a type this module does not read: empty text.
  EXPECT_EQ(modRegistry::GetRegValue("Software\\Kelvaro\\Nope", "x").ToString(), "");
  EXPECT_EQ(modRegistry::GetSetting("Missing"), "");
  // The explicit length 7 keeps the text after the NUL in the stored value; a plain literal would
  // end at "abc".
  reg::SetValue(reg::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT", "Nul", reg::Value::Text(std::string("abc\0def", 7)));
  // An expandable string is neither of the two types that GetRegValue handles, so it reads as
  // empty text and its "%X%" is not expanded.
  reg::SetValue(reg::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT", "Exp",
                reg::Value{reg::ValueType::ExpandString, "%X%", 0});
  EXPECT_EQ(modRegistry::GetSetting("Nul"), "abc");
  EXPECT_EQ(modRegistry::GetSetting("Exp"), "");
}

TEST(modRegistry, StripRootKey) {
  // The lower-case root loses only its leading backslash, because root names are matched with
  // exact case. The lone backslash is too short to be stripped.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\HKEY_LOCAL_MACHINE\\Software\\Kelvaro\\Dunmere RT", "Software\\Kelvaro\\Dunmere RT"},
      {"\\hkey_local_machine\\Software\\Kelvaro", "hkey_local_machine\\Software\\Kelvaro"},
      {"HKEY_CURRENT_USER\\Software", "Software"},
      {"Software", "Software"},
      {"\\", "\\"},
  };
  for (auto& c : cases) {
    std::string k = c.in;
    modRegistry::StripRootKey(k);
    EXPECT_EQ(k, c.out) << c.in;
  }
}

TEST(modRegistry, PasswordValuesNeverReachTheHiveInClear) {
  const char* key = "HKEY_LOCAL_MACHINE\\Software\\Kelvaro\\Dunmere RT";
  ASSERT_EQ(modRegistry::SetRegValue(platform::Variant("Pa55-word"), 1, key, "Password"), 0);
  // Written as "connection" and read below as "Connection": both the choice to protect and the
  // protection context ignore case.
  ASSERT_EQ(modRegistry::SetRegValue(platform::Variant("DRIVER={MariaDB};PWD=Pa55-word;"), 1, key, "connection"), 0);
  EXPECT_EQ(modRegistry::GetSetting("Password"), "Pa55-word");
  EXPECT_EQ(modRegistry::GetSetting("Connection"), "DRIVER={MariaDB};PWD=Pa55-word;");
  // Searches the raw bytes of the hive file, since a read through the module would give the opened
  // text.
  std::ifstream in(reg::HiveFile(reg::Root::LocalMachine), std::ios::binary);
  std::string hive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(hive.find("Pa55-word"), std::string::npos);
  // A value copied under another protected name does not open.
  reg::Value v;
  // The direct read takes the protected text unopened, and the direct write stores it without
  // protecting it again. Its context is still "password", so opening it as "newconnection" fails
  // and gives empty text.
  reg::GetValue(reg::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT", "Password", v);
  reg::SetValue(reg::Root::LocalMachine, "Software\\Kelvaro\\Dunmere RT", "NewConnection", v);
  EXPECT_EQ(modRegistry::GetSetting("NewConnection"), "");
}

TEST(modRegistry, DataFoldersAreMadeUnderTheCommonAppData) {
  std::string data = modRegistry::GetAppDataPath();
  // The module takes the folder from a registry value while the test asks the platform, so both
  // sources have to agree.
  EXPECT_EQ(data, platform::shell::CommonAppDataFolder() + "/Kelvaro/Dunmere ZuroDodo");
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_EQ(modRegistry::GetCommonMakerFolder(), platform::shell::CommonAppDataFolder() + "/Kelvaro");
  EXPECT_EQ(modRegistry::GetUserMakerFolder(), platform::shell::UserAppDataFolder() + "/Kelvaro");
  EXPECT_TRUE(std::filesystem::is_directory(modRegistry::GetUserMakerFolder()));
}
