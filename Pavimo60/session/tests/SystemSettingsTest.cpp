/*
 * Exercises modSystem from four sides: ini lookup, registry keys and values, the error for a key
 * that cannot be made, and the shared folder with pending ids. Registry values written through
 * modSystem are read back through it and through platform::registry, so the stored type is checked
 * as well as the text. The cases share state within a test: a key is created before values go
 * under it, and the pending counter runs on from call to call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modSystem.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

using namespace Pavimo60;
namespace reg = platform::registry;
using reg::Root;

TEST(SystemSettings, IniEntries) {
  auto ini = platform::testing::MakeTempDir("qb") / "qbw.ini";
  std::string longValue(300, 'v');
  {
    // Binary mode keeps the line ends and the single-byte characters exactly as written.
    std::ofstream out(ini, std::ios::binary);
    // DataFile stands under OTHER first, so a reader that ignored sections would answer "wrong".
    // The Prefs lines add blanks inside the brackets, an indented key and a quoted value with a
    // blank behind it, none of which may reach the result.
    out << "; settings\r\n[OTHER]\r\nDataFile=wrong\r\n"
        << "[ Prefs ]\r\n  datafile = \"C:\\Company\\Sample Co.qbw\" \r\nEmpty=\r\n"
        << "Long=" << longValue << "\r\nCaf\xE9=Men\xFC\r\n";
  }
  std::string file = ini.string();
  EXPECT_EQ(modSystem::ReadIniValue(file, "PREFS", "DataFile"), "C:\\Company\\Sample Co.qbw");
  EXPECT_EQ(modSystem::ReadIniValue(file, "OTHER", "DATAFILE"), "wrong");
  EXPECT_EQ(modSystem::ReadIniValue(file, "PREFS", "Empty"), "");
  // The entry is 300 characters long and comes back cut to 254.
  EXPECT_EQ(modSystem::ReadIniValue(file, "PREFS", "Long"), std::string(254, 'v'));
  EXPECT_EQ(modSystem::ReadIniValue(file, "PREFS", "Caf\xC3\xA9"), "Men\xC3\xBC");  // Windows-1252 file
  EXPECT_EQ(modSystem::ReadIniValue(file, "NOSECTION", "DataFile"), "");
  EXPECT_EQ(modSystem::ReadIniValue(file, "PREFS", "NoKey"), "");
  EXPECT_EQ(modSystem::ReadIniValue("c:\\Program Files\\Nowhere\\qbw.ini", "PREFS", "DataFile"), "");
}

TEST(SystemSettings, RegistryKeysAndValues) {
  const char* key = "Software\\Intuit\\QBOEQBXMLRP\\My App";
  // The result tells whether the key was there already, not whether the call succeeded: false on
  // creation, true the second time.
  EXPECT_FALSE(modSystem::CreateRegKey(Root::LocalMachine, key));
  EXPECT_TRUE(modSystem::CreateRegKey(Root::LocalMachine, key));

  modSystem::WriteLocalMachineValue(key, "{app-id}", "AppID", modSystem::kRegSz);
  EXPECT_EQ(modSystem::ReadRegValue(key, "AppID", Root::LocalMachine), "{app-id}");

  // The text "42" must be stored as a number, so the raw value is checked before ReadRegString
  // turns it back into text.
  modSystem::WriteRegValue(Root::LocalMachine, key, "Count", modSystem::kRegDword, platform::Variant("42"));
  reg::Value v;
  ASSERT_EQ(reg::GetValue(Root::LocalMachine, key, "Count", v), reg::status::kSuccess);
  EXPECT_EQ(v.type, reg::ValueType::DWord);
  EXPECT_EQ(v.dword, 42u);
  EXPECT_EQ(modSystem::ReadRegString(Root::LocalMachine, key, "Count"), "42");

  // Unsupported types and unconvertible numbers write nothing and raise nothing.
  modSystem::WriteRegValue(Root::LocalMachine, key, "Expand", 2, platform::Variant("x"));
  modSystem::WriteRegValue(Root::LocalMachine, key, "Bad", modSystem::kRegDword, platform::Variant("abc"));
  EXPECT_EQ(reg::GetValue(Root::LocalMachine, key, "Expand", v), reg::status::kFileNotFound);
  EXPECT_EQ(reg::GetValue(Root::LocalMachine, key, "Bad", v), reg::status::kFileNotFound);

  // Text is cut at a NUL and trimmed of blanks; missing values read empty.
  reg::SetValue(Root::LocalMachine, key, "Padded", reg::Value::Text("  word "));
  // The explicit length of 7 carries the NUL and "def" into the string; without it the literal
  // would end at "abc" and the cut would go untested.
  reg::SetValue(Root::LocalMachine, key, "Nul", reg::Value::Text(std::string("abc\0def", 7)));
  EXPECT_EQ(modSystem::ReadRegString(Root::LocalMachine, key, "Padded"), "word");
  EXPECT_EQ(modSystem::ReadRegString(Root::LocalMachine, key, "Nul"), "abc");
  EXPECT_EQ(modSystem::ReadRegString(Root::LocalMachine, key, "Missing"), "");
  EXPECT_EQ(modSystem::ReadRegString(Root::LocalMachine, "Software\\Missing", "AppID"), "");
}

TEST(SystemSettings, KeyThatCannotBeCreatedRaises1001) {
  // A file where the registry folder should be: nothing can be created there.
  std::ofstream(platform::testing::TestDir() / "registry") << "in the way";
  try {
    modSystem::CreateRegKey(Root::LocalMachine, "Software\\X");
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, 1001);
    EXPECT_EQ(e.Source, "Pavimo60");
    EXPECT_EQ(e.Description, "Unable to create the registry key");
  }
  // With the same obstacle in place, writing a value stays silent and reading gives an empty text;
  // CreateRegKey is the call that reports the failure.
  EXPECT_NO_THROW(modSystem::WriteLocalMachineValue("Software\\X", "v", "n", modSystem::kRegSz));
  EXPECT_EQ(modSystem::ReadRegValue("Software\\X", "n", Root::LocalMachine), "");
}

TEST(SystemSettings, DataFolderAndPendingIDs) {
  EXPECT_EQ(modSystem::GetCommonAppDataPath(), platform::shell::CommonAppDataFolder());

  EXPECT_EQ(modSystem::NextPendingID(), "Pending1");
  EXPECT_EQ(modSystem::NextPendingID(), "Pending2");
  std::string other;
  // The join comes before other is read, so the two threads never touch it at once. The worker
  // ends its own ThreadContext, and the count here still goes on to Pending3.
  std::thread([&] {
    other = modSystem::NextPendingID();
    platform::ThreadContext::EndCurrent();
  }).join();
  EXPECT_EQ(other, "Pending1");  // each thread counts for itself
  EXPECT_EQ(modSystem::NextPendingID(), "Pending3");
}
