/*
 * Drives the report object through its class factory and by-name calls, the helpers that split,
 * create and shorten paths, and the search for the SDK log. Calls on an object change one state
 * that lives outside it, so the tests read results from that state and a newly created object
 * resets it. The search test takes its input from the registry, the Program Files folder and the
 * product name held in the state, and rebuilds these for every row of its table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "mistrel/Mistrel.h"
#include "mistrel/Paths.h"
#include "mistrel/SdkLog.h"
#include "mistrel/tests/TestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

namespace fs = std::filesystem;
namespace reg = platform::registry;
using mistrel_test::WriteFile;
using platform::Variant;

// C linkage keeps the symbol unmangled, so code elsewhere can declare and call it by this plain
// name. The factory can create "Mistrel.Mistrel" by name only after this registration.
extern "C" void KelvaroRegisterTestClasses() { Mistrel::RegisterClasses(platform::ClassFactory::Instance()); }

namespace {
std::string Missing() { return Mistrel::MissingSdkLogText(); }
// The search test deletes this whole tree before each row, so the Program Files folder must
// resolve to a place that belongs to the tests.
fs::path Intuit() { return fs::path(platform::shell::ProgramFilesFolder()) / "Intuit"; }
}  // namespace

TEST(MistrelObject, DefaultsAndTheSharedStateOfEveryObject) {
  // Written before the object is created, because the default address is already expected in Email
  // straight after creation.
  reg::SetValue(reg::Root::LocalMachine, Mistrel::kSettingsKey, "DefaultSupportAddress",
                reg::Value::Text("help@example.test"), true);
  auto first = platform::ClassFactory::Instance().Create("Mistrel.Mistrel");
  Variant obj(first);
  EXPECT_EQ(platform::CallByName(obj, "Email").ToString(), "help@example.test");
  EXPECT_EQ(platform::CallByName(obj, "Subject").ToString(), "Error Report.");
  // A reference, not a copy: the later checks see what the by-name calls change, and also the
  // reset made by the second object.
  auto& st = Mistrel::State();
  // A fresh list is one empty string rather than an empty list, since slot 0 is reserved for the
  // SDK log.
  EXPECT_EQ(st.Attachments, std::vector<std::string>{""});
  EXPECT_TRUE(st.UseStandardTemplate);
  EXPECT_EQ(st.LogPath, Mistrel::LibraryFolder() + "/logfile.txt");

  // Any template but 1 is the graphic one.
  for (int t : {2, 0, 7}) {
    // Going back to 1 first makes the flag true again, so the check below cannot pass on what the
    // round before left behind.
    platform::CallByName(obj, "Template", platform::DispatchArgs({Variant(1)}));
    platform::CallByName(obj, "Template", platform::DispatchArgs({Variant(t)}));
    EXPECT_FALSE(st.UseStandardTemplate) << t;
  }
  platform::CallByName(obj, "Email", platform::DispatchArgs({Variant("me@example.test")}));
  platform::CallByName(obj, "Subject", platform::DispatchArgs({Variant("PvDatabase")}));
  platform::CallByName(obj, "LogPath", platform::DispatchArgs({Variant("/x/send.txt")}));
  // The value arrives as text and must end up as the integer 12 in the state.
  platform::CallByName(obj, "MaxLine", platform::DispatchArgs({Variant("12")}));
  EXPECT_EQ(st.MaxLine, 12);

  // Attachments: slot 0 gets the SDK-log search's answer once, then the list grows.
  platform::CallByName(obj, "AttachmentPath", platform::DispatchArgs({Variant("/a/one.txt")}));
  // The first path turns {""} into two entries: the search result in slot 0 and the path in slot
  // 1. The expectation holds only while no log can be found.
  EXPECT_EQ(st.Attachments, (std::vector<std::string>{Missing(), "/a/one.txt"}));
  // A marker planted by hand. If adding the next path searched again, the missing-log text would
  // replace it.
  st.Attachments[0] = "/found/qbsdklog.txt";
  platform::CallByName(obj, "AttachmentPath", platform::DispatchArgs({Variant("/a/two.txt")}));
  EXPECT_EQ(st.Attachments, (std::vector<std::string>{"/found/qbsdklog.txt", "/a/one.txt", "/a/two.txt"}));
  // The product name searches again, whatever slot 0 held.
  platform::CallByName(obj, "QBProductName", platform::DispatchArgs({Variant("QuickBooks Pro 2007")}));
  EXPECT_EQ(st.Attachments[0], Missing());
  EXPECT_EQ(st.QBProductName, "QuickBooks Pro 2007");

  // A second object resets what the first sees.
  platform::CallByName(obj, "Template", platform::DispatchArgs({Variant(2)}));
  auto second = platform::ClassFactory::Instance().Create("Mistrel.Mistrel");
  EXPECT_EQ(platform::CallByName(obj, "Email").ToString(), "help@example.test");
  EXPECT_EQ(platform::CallByName(obj, "Subject").ToString(), "Error Report.");
  EXPECT_EQ(st.Attachments, std::vector<std::string>{""});
  EXPECT_TRUE(st.UseStandardTemplate);
  EXPECT_EQ(st.LogPath, Mistrel::LibraryFolder() + "/logfile.txt");

  // Without the window library nothing can be shown, and the caller is told.
  Mistrel::InstallWindows(nullptr);
  EXPECT_THROW(platform::CallByName(obj, "RaiseErrorToSend",
                                    platform::DispatchArgs({Variant("App"), Variant("m"), Variant(5), Variant("1")})),
               platform::ComponentError);
}

TEST(MistrelObject, ViewerErrorsBeforeAnyWindow) {
  Mistrel::Mistrel m;
  fs::path dir = platform::testing::TestDir();
  try {
    m.ShowErrViewer((dir / "none.txt").string(), 1);
    // Without this the test would pass when no exception is thrown at all.
    FAIL();
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::HResult(0x800401F4u));
    EXPECT_EQ(e.Description, "File not found.");
  }
}

TEST(MistrelPaths, SplitCreateAndShorten) {
  // The separators follow the input: a path of backslashes alone keeps them, while
  // "C:/mixed\sep/f" comes back as "C:/mixed/sep". The two leading backslashes of a server path
  // are dropped, and a bare file name gives an empty folder.
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {{"C:\\dir\\sub\\file.txt", "C:\\dir\\sub"},
               {"\\\\server\\share\\file", "server\\share"},
               {"file.txt", ""},
               {"", ""},
               {"/srv/a/x.txt", "/srv/a"},
               {"C:/mixed\\sep/f", "C:/mixed/sep"}};
  for (auto& c : cases) EXPECT_EQ(Mistrel::SplitPath(c.path), c.folder) << c.path;

  fs::path dir = platform::testing::TestDir();
  // The argument is a file path: its last part is taken as the file name, and just the folders
  // before it are made.
  EXPECT_TRUE(Mistrel::CreateFolderPath((dir / "a" / "b" / "log.txt").string()));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  EXPECT_FALSE(fs::exists(dir / "a" / "b" / "log.txt"));
  // The Windows separator too.
  EXPECT_TRUE(Mistrel::CreateFolderPath(dir.string() + "\\c\\d\\log.txt"));
  EXPECT_TRUE(fs::is_directory(dir / "c" / "d"));
  EXPECT_FALSE(Mistrel::CreateFolderPath("   "));
  // A file in the way is no folder to make.
  WriteFile(dir / "plain", "x");
  Mistrel::Mistrel m;
  EXPECT_TRUE(m.CreatePath((dir / "e" / "log.txt").string()));
  // True although log.txt itself was never written: what counts is the folder that would hold it.
  EXPECT_TRUE(m.GetFolderPath((dir / "e" / "log.txt").string()));
  EXPECT_FALSE(m.GetFolderPath((dir / "nowhere" / "log.txt").string()));

  // 48 characters is the longest path left alone. At 49 the first 46 are kept and three dots
  // added.
  std::string p48(48, 'x'), p49(49, 'x');
  EXPECT_EQ(Mistrel::ShortenPath(p48), p48);
  EXPECT_EQ(Mistrel::ShortenPath(p49), std::string(46, 'x') + "...");
  // Characters, not bytes.
  std::string accented;
  // Each round adds one character of two bytes, giving 48 characters in 96 bytes. A limit counted
  // in bytes would cut this path.
  for (int i = 0; i < 48; ++i) accented += "\xC3\xA9";
  EXPECT_EQ(Mistrel::ShortenPath(accented), accented);
}

namespace {
struct Install {
  const char* key;      // under SOFTWARE\Intuit\QuickBooks
  const char* product;  // "" for none
  const char* folder;   // under the test folder; holds QBW32.EXE
  bool withLog;
};
struct SdkCase {
  const char* name;
  std::vector<Install> installs;
  const char* productName;
  std::vector<const char*> programFolders;  // under Intuit
  const char* fixedWithLog;                 // a fixed folder holding the log, or nullptr
  const char* expected;  // "FOLDER:x" the log in install folder x; "PF:x" under Intuit; "MISSING"; ""
};

// The table holds markers because the real folders are known only at run time. The prefix is cut
// off by its length, 7 for "FOLDER:" and 3 for "PF:". Text without a marker is returned as it is,
// so "" expects an empty result.
std::string Expected(const SdkCase& c) {
  std::string e = c.expected;
  fs::path dir = platform::testing::TestDir();
  if (e == "MISSING") return Missing();
  if (e.rfind("FOLDER:", 0) == 0) return (dir / e.substr(7) / "qbsdklog.txt").string();
  if (e.rfind("PF:", 0) == 0) return (Intuit() / e.substr(3) / "qbsdklog.txt").string();
  return e;
}
}  // namespace

TEST(SdkLogSearch, RegistryThenProgramFolderThenFixedFolders) {
  // A single registered Path settles the search: the second row has a log in a fixed folder too,
  // yet expects an empty string. Program folders come into play in the rows without installs.
  const std::vector<SdkCase> cases = {
      {"one Path with its log", {{"17.0\\pro", "", "qb1", true}}, "", {}, nullptr, "FOLDER:qb1"},
      {"one Path without a log tries nothing else", {{"17.0\\pro", "", "qb1", false}}, "", {}, "QuickBooks Pro", ""},
      {"two installs", {{"16.0\\pro", "", "qb1", true}, {"17.0\\pro", "", "qb2", true}}, "", {}, nullptr, "MISSING"},
      {"product matched first",
       {{"16.0\\a", "QuickBooks Premier", "qb1", true}, {"17.0\\b", "QuickBooks Pro", "qb2", true}},
       "quickbooks premier", {}, nullptr, "FOLDER:qb1"},
      {"product matched third",
       {{"15.0\\a", "QuickBooks Basic", "qb1", true}, {"16.0\\b", "QuickBooks Pro", "qb2", true},
        {"17.0\\c", "QuickBooks Premier", "qb3", true}},
       "QuickBooks Premier", {}, nullptr, "MISSING"},
      {"one QuickBooks folder, no file needed", {}, "", {"QuickBooks 2007"}, nullptr, "PF:QuickBooks 2007"},
      {"two QuickBooks folders", {}, "", {"QuickBooks 2006", "QuickBooks 2007"}, nullptr, "MISSING"},
      {"a pattern is case-sensitive", {}, "", {"quickbooks 2007", "Other"}, nullptr, "MISSING"},
      {"a fixed folder wins", {}, "", {"QuickBooks 2007"}, "QuickBooks Premier", "PF:QuickBooks Premier"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = platform::testing::TestDir();
    // Rows share one registry and one disk. A Path left by an earlier row would turn a case with
    // one install into a case with two.
    reg::DeleteTree(reg::Root::LocalMachine, "SOFTWARE\\Intuit");
    fs::remove_all(Intuit());
    for (auto& i : c.installs) {
      std::string key = std::string("SOFTWARE\\Intuit\\QuickBooks\\") + i.key;
      fs::remove_all(dir / i.folder);
      WriteFile(dir / i.folder / "QBW32.EXE", "program");
      if (i.withLog) WriteFile(dir / i.folder / "qbsdklog.txt", "log");
      // An empty product writes no Product value at all, which is not the same as writing an empty
      // one.
      if (*i.product) reg::SetValue(reg::Root::LocalMachine, key, "Product", reg::Value::Text(i.product), true);
      // Path names the program file, so the search has to take the folder from it before looking
      // for the log.
      reg::SetValue(reg::Root::LocalMachine, key, "Path", reg::Value::Text((dir / i.folder / "QBW32.EXE").string()),
                    true);
    }
    for (auto* f : c.programFolders) fs::create_directories(Intuit() / f);
    if (c.fixedWithLog) WriteFile(Intuit() / c.fixedWithLog / "qbsdklog.txt", "log");
    // Set directly in the state, because setting the property by name would already run a search.
    Mistrel::State().QBProductName = c.productName;
    EXPECT_EQ(Mistrel::FindQBSdkLog(), Expected(c));
  }
  // The name must match exactly: the lower-case spelling gives 0, the answer for a name that is
  // not recognised.
  EXPECT_EQ(Mistrel::HiveFromName("HKEY_LOCAL_MACHINE"), 0x80000002u);
  EXPECT_EQ(Mistrel::HiveFromName("hkey_local_machine"), 0u);
}
