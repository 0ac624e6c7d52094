/*
 * Exercises the registry through its public functions on real hive files, including writes from
 * forked processes and threads. Some tests look past the interface at the file itself: its mode,
 * its exact bytes and leftover temporary files. Forked children report through their exit status
 * or the signal that ended them, because a failed expectation inside a child would not reach the
 * parent's results.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/registry/Registry.h"
#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

using namespace platform::registry;
namespace fs = std::filesystem;

namespace {
constexpr auto HKLM = Root::LocalMachine;
constexpr auto HKCU = Root::CurrentUser;
constexpr const char* kKey = "Software\\Kelvaro\\Dunmere RT";

// Any failure, not just a missing value, gives "<missing>", so use it where the exact status does
// not matter. For a DWord it would return the empty data, not the number.
std::string Text(Root root, std::string_view key, std::string_view name) {
  Value v;
  if (GetValue(root, key, name, v) != status::kSuccess) return "<missing>";
  return v.data;
}

// Read in binary, so that comparisons cover the exact bytes of the file.
std::string FileContents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Registry, KeysAndValuesRoundTrip) {
  // Starts as true so that the false expected below must have been written by CreateKey.
  bool existed = true;
  ASSERT_EQ(CreateKey(HKLM, kKey, &existed), status::kSuccess);
  EXPECT_FALSE(existed);
  ASSERT_EQ(CreateKey(HKLM, "\\SOFTWARE\\kelvaro\\DUNMERE RT\\", &existed), status::kSuccess);
  EXPECT_TRUE(existed);  // paths compare without regard to case or stray backslashes

  // Holds each kind of character the file format treats specially: newline, tab, quote, backslash,
  // a control byte and NUL, plus a two-byte UTF-8 letter that must pass unescaped. The NUL is
  // added as a separate string because a conversion from a literal would stop at it.
  const std::string awkward = std::string("line1\nline2\t\"q\" back\\slash \xC3\xA9\x01") +
                              std::string(1, '\0') + "after";
  // One value for each of the stored forms except multi, with edge cases among them: empty text,
  // the largest 32-bit number, and the empty name. The blob passes its length of 3 because its
  // first byte is NUL.
  struct Case { const char* name; Value value; } cases[] = {
      {"Show2003", Value::Text("1")},
      {"Awkward", Value::Text(awkward)},
      {"Empty", Value::Text("")},
      {"Count", Value::Number(4294967295u)},
      {"Path", Value{ValueType::ExpandString, "%TEMP%\\x", 0}},
      {"Blob", Value{ValueType::Binary, std::string("\x00\xff\x10", 3), 0}},
      {"", Value::Text("default value")},
  };
  for (auto& c : cases) ASSERT_EQ(SetValue(HKLM, kKey, c.name, c.value), status::kSuccess) << c.name;
  for (auto& c : cases) {
    Value back;
    ASSERT_EQ(GetValue(HKLM, "software\\KELVARO\\dunmere rt", c.name, back), status::kSuccess);
    EXPECT_EQ(back, c.value) << c.name;
  }
  // Rewriting keeps the value's place; enumeration gives the order of first writing.
  ASSERT_EQ(SetValue(HKLM, kKey, "SHOW2003", Value::Text("0")), status::kSuccess);
  std::vector<NamedValue> values;
  ASSERT_EQ(EnumValues(HKLM, kKey, values), status::kSuccess);
  // Still seven entries: writing "SHOW2003" updated "Show2003" in place instead of adding an
  // eighth.
  ASSERT_EQ(values.size(), std::size(cases));
  EXPECT_EQ(values[0].name, "Show2003");
  EXPECT_EQ(values[0].value.data, "0");
  EXPECT_EQ(values[6].name, "");

  // Subkeys come back by name, in the case they were made.
  for (auto name : {"MRUDB", "Databases", "alpha"})
    ASSERT_EQ(CreateKey(HKLM, std::string(kKey) + "\\" + name), status::kSuccess);
  std::vector<std::string> subs;
  ASSERT_EQ(EnumSubKeys(HKLM, kKey, subs), status::kSuccess);
  // The order ignores letter case. Plain byte order would put "alpha" last, after the names with
  // capitals.
  EXPECT_EQ(subs, (std::vector<std::string>{"alpha", "Databases", "MRUDB"}));

  // The user hive is another file.
  EXPECT_EQ(Text(HKCU, kKey, "Show2003"), "<missing>");
  EXPECT_NE(HiveFile(HKLM), HiveFile(HKCU));
}

TEST(Registry, NotFoundAndRefusals) {
  Value v;
  EXPECT_EQ(GetValue(HKLM, "Software\\Nowhere", "x", v), status::kFileNotFound);
  EXPECT_EQ(SetValue(HKLM, "Software\\Nowhere", "x", Value::Text("1")), status::kFileNotFound);
  EXPECT_FALSE(KeyExists(HKLM, "Software\\Nowhere"));
  // The same call as the one refused above, now with createKey, so the key is made along with the
  // value.
  EXPECT_EQ(SetValue(HKLM, "Software\\Nowhere", "x", Value::Text("1"), true), status::kSuccess);
  EXPECT_TRUE(KeyExists(HKLM, "Software\\Nowhere"));
  EXPECT_EQ(GetValue(HKLM, "Software\\Nowhere", "y", v), status::kFileNotFound);
  EXPECT_EQ(DeleteValue(HKLM, "Software\\Nowhere", "y"), status::kFileNotFound);
  // Deletes the value written as "x", since value names ignore letter case as well.
  EXPECT_EQ(DeleteValue(HKLM, "Software\\Nowhere", "X"), status::kSuccess);
  EXPECT_EQ(GetValue(HKLM, "Software\\Nowhere", "x", v), status::kFileNotFound);

  ASSERT_EQ(CreateKey(HKLM, "Software\\Tree\\Child\\Grandchild"), status::kSuccess);
  EXPECT_EQ(DeleteKey(HKLM, "Software\\Tree"), status::kAccessDenied);  // has subkeys
  // The grandchild has no subkeys and can go by itself. Child is still there, so removing Tree
  // afterwards takes DeleteTree.
  EXPECT_EQ(DeleteKey(HKLM, "Software\\Tree\\Child\\Grandchild"), status::kSuccess);
  EXPECT_EQ(DeleteTree(HKLM, "Software\\Tree"), status::kSuccess);
  EXPECT_FALSE(KeyExists(HKLM, "Software\\Tree"));
  EXPECT_TRUE(KeyExists(HKLM, "Software"));
  EXPECT_EQ(DeleteKey(HKLM, "Software\\Tree"), status::kFileNotFound);
  // An empty path names the root of the hive, which cannot be deleted.
  EXPECT_EQ(DeleteTree(HKLM, ""), status::kAccessDenied);

  // "Software" exists at this point, so the refusal comes from the type and not from a missing
  // key.
  EXPECT_EQ(SetValue(HKLM, "Software", "x", Value{ValueType::None, "", 0}), status::kInvalidParameter);
  EXPECT_EQ(GetValue(Root::Users, "Software", "x", v), status::kInvalidHandle);
}

TEST(Registry, HivesLiveUnderTheRootReadableByTheOwnerOnly) {
  ASSERT_EQ(SetValue(HKLM, kKey, "Password", Value::Text("protected"), true), status::kSuccess);
  auto file = HiveFile(HKLM);
  EXPECT_EQ(file.parent_path(), platform::testing::TestDir() / "registry");
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Registry, ShellFoldersAnswerTheMachinesFolders) {
  const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  EXPECT_EQ(Text(HKLM, key, "Common AppData"), platform::shell::CommonAppDataFolder());
  EXPECT_EQ(Text(HKCU, key, "AppData"), platform::shell::UserAppDataFolder());
  // Nothing has been stored under this key yet; it exists through its built-in value. That is also
  // why the write below succeeds without createKey.
  EXPECT_TRUE(KeyExists(HKLM, key));
  // A stored value wins over the built-in one.
  ASSERT_EQ(SetValue(HKLM, key, "Common AppData", Value::Text("/srv/shared")), status::kSuccess);
  EXPECT_EQ(Text(HKLM, key, "Common AppData"), "/srv/shared");
}

TEST(Registry, CorruptHiveIsReportedAndLeftAlone) {
  auto file = HiveFile(HKLM);
  // The file is written directly here, without a registry write that would create the folder.
  fs::create_directories(file.parent_path());
  { std::ofstream(file) << "not a hive\n"; }
  Value v;
  EXPECT_EQ(GetValue(HKLM, kKey, "x", v), status::kRegistryCorrupt);
  EXPECT_EQ(SetValue(HKLM, kKey, "x", Value::Text("1"), true), status::kRegistryCorrupt);
  // The refused write must not have replaced the file by a fresh hive; the bytes are still the
  // ones put there above.
  EXPECT_EQ(FileContents(file), "not a hive\n");
}

namespace {
// SIGKILL cannot be caught, so no destructor or cleanup runs and the kernel alone closes the
// descriptors.
void KillSelf() { ::raise(SIGKILL); }
}

TEST(Registry, WriterKilledMidWriteLeavesTheOldFileWhole) {
  ASSERT_EQ(SetValue(HKLM, kKey, "Before", Value::Text("kept"), true), status::kSuccess);
  // Kept as bytes, so the later comparison shows that the file is untouched and not merely still
  // readable.
  const std::string before = FileContents(HiveFile(HKLM));

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies holding the lock, with half of the new file written.
    SetWriteHookForTesting(&KillSelf);
    SetValue(HKLM, kKey, "Lost", Value::Text(std::string(100000, 'x')));
    ::_exit(0);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  // Proves that the hook ran. Had the write gone through, the child would have reached _exit(0)
  // and ended without a signal.
  ASSERT_TRUE(WIFSIGNALED(wstatus));

  EXPECT_EQ(FileContents(HiveFile(HKLM)), before);
  EXPECT_EQ(Text(HKLM, kKey, "Before"), "kept");
  EXPECT_EQ(Text(HKLM, kKey, "Lost"), "<missing>");
  // The leftover shows that the child died after creating its temporary file, so the checks above
  // did cover an interrupted write.
  bool strayTemp = false;
  for (auto& e : fs::directory_iterator(HiveFile(HKLM).parent_path()))
    strayTemp = strayTemp || e.path().filename().string().find(".tmp") != std::string::npos;
  EXPECT_TRUE(strayTemp);

  // The lock died with the writer: the next writer goes on and clears the leftover.
  ASSERT_EQ(SetValue(HKLM, kKey, "After", Value::Text("written")), status::kSuccess);
  EXPECT_EQ(Text(HKLM, kKey, "Before"), "kept");
  EXPECT_EQ(Text(HKLM, kKey, "After"), "written");
  for (auto& e : fs::directory_iterator(HiveFile(HKLM).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(Registry, ConcurrentWritersLoseNoUpdate) {
  // The key is made up front because the writers below call SetValue without createKey.
  ASSERT_EQ(CreateKey(HKLM, kKey), status::kSuccess);
  constexpr int kProcesses = 3, kThreads = 2, kWrites = 15;
  std::vector<pid_t> children;
  // The children are forked before this test starts its threads. A child forked later could
  // inherit a mutex locked by a thread that does not exist in it.
  for (int p = 0; p < kProcesses; ++p) {
    pid_t c = ::fork();
    ASSERT_GE(c, 0);
    if (c == 0) {
      // Becomes the exit status. At most 15 writes can fail, which fits in the eight bits the
      // parent gets to see.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i)
        failures += SetValue(HKLM, kKey, "p" + std::to_string(p) + "-" + std::to_string(i),
                             Value::Number(std::uint32_t(i))) != status::kSuccess;
      ::_exit(failures);
    }
    children.push_back(c);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(SetValue(HKLM, kKey, "t" + std::to_string(t) + "-" + std::to_string(i),
                           Value::Text("v")),
                  status::kSuccess);
    });
  for (auto& t : threads) t.join();
  for (pid_t c : children) {
    int wstatus = 0;
    ASSERT_EQ(::waitpid(c, &wstatus, 0), c);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  }
  std::vector<NamedValue> values;
  ASSERT_EQ(EnumValues(HKLM, kKey, values), status::kSuccess);
  // Each writer uses names of its own, such as "p0-3" or "t1-14", so a lost update would show as a
  // smaller count: 3 * 15 + 2 * 15 = 75.
  EXPECT_EQ(values.size(), std::size_t(kProcesses * kWrites + kThreads * kWrites));
}

// Reads answer from memory while the hive file stays the same; a change
// another process saves (a new file in its place) is read at once.
TEST(Registry, ReadsSeeWhatAnotherProcessSaved) {
  ASSERT_EQ(SetValue(HKLM, kKey, "Shared", Value::Text("mine"), true), status::kSuccess);
  // The parent now holds this tree in memory, so the reads in the loop pass only if the replaced
  // file is noticed.
  EXPECT_EQ(Text(HKLM, kKey, "Shared"), "mine");
  // The second round checks that the tree loaded after the first change is given up in its turn.
  for (const char* value : {"theirs", "again"}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(SetValue(HKLM, kKey, "Shared", Value::Text(value)) == status::kSuccess ? 0 : 1);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    EXPECT_EQ(Text(HKLM, kKey, "Shared"), value);
  }
  // The hive removed behind our back reads as empty.
  fs::remove(HiveFile(HKLM));
  // The missing file has a stamp unlike the remembered one, so the hive is loaded again, and
  // ENOENT gives an empty tree.
  EXPECT_EQ(Text(HKLM, kKey, "Shared"), "<missing>");
}
