/*
 * Checks that help topics lead to existing pages, that links within the pages hold, and that a
 * topic either opens its page or shows a message. Before each test the help folder variable is
 * pointed at the source pages and a small xdg-open script is put first on the PATH; the script
 * writes what it is asked to open to a file, which the test reads back. Afterwards the PATH is
 * restored and the folder variable removed, so that other tests in the process do not inherit
 * them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/UiPort.h"
#include "platform/testing/TestEnv.h"

using namespace dunmere_rt;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The help pages of the source tree, and a desktop opener that only notes what
// it was asked to open (the machine's own would start a browser).
class HelpTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_ = platform::testing::SourceDir() / "dunmere_rt" / "help";
    ::setenv("KELVARO_HELP_DIR", pages_.c_str(), 1);
    fs::path bin = platform::testing::MakeTempDir("bin");
    opened_ = bin / "opened.txt";
    fs::path opener = bin / "xdg-open";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable. It appends one line per call, so a page opened twice would show as two
    // lines.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
    ::chmod(opener.c_str(), 0755);
    // The pointer from getenv may not survive the setenv below, so the old value is copied; a
    // missing PATH gives null, which a string cannot be built from.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
    ui_ = std::make_shared<HeadlessUi>();
    G().ui = ui_;
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("KELVARO_HELP_DIR");
  }
  std::string Opened() const { return fs::exists(opened_) ? ReadFile(opened_) : std::string(); }

  fs::path pages_, opened_;
  std::string oldPath_;
  std::shared_ptr<HeadlessUi> ui_;
};

TEST_F(HelpTopicsTest, EveryTopicTheProgramAsksForHasAPageAndEveryLinkLeadsToOne) {
  for (int id : {helpctx::kIndex, helpctx::kContents, helpctx::kMainWindow, helpctx::kCommandLine, helpctx::kSettings,
                 helpctx::kServerConnection, helpctx::kReportExport, helpctx::kDatabaseStructure}) {
    SCOPED_TRACE(id);
    fs::path page = HelpPagePath(id);
    ASSERT_EQ(page.parent_path(), pages_);
    ASSERT_TRUE(fs::is_regular_file(page)) << page;
  }
  EXPECT_EQ(fs::path(HelpPagePath(helpctx::kContents)).filename(), "index.html");

  // No page of the folder points at a page or a style sheet that is not there.
  const std::regex href(R"re(href="([^"#:]+)(#[^"]*)?")re");
  // Counted so that the test cannot pass on pages without links or with a pattern that finds
  // nothing.
  int links = 0;
  for (auto& entry : fs::directory_iterator(pages_)) {
    if (entry.path().extension() != ".html") continue;
    std::string text = ReadFile(entry.path());
    EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
    // The pattern leaves out web addresses, by their colon, and links within the same page;
    // "a.html#top" is checked as "a.html".
    for (std::sregex_iterator m(text.begin(), text.end(), href), end; m != end; ++m, ++links)
      EXPECT_TRUE(fs::exists(pages_ / (*m)[1].str())) << entry.path().filename() << " -> " << (*m)[1];
  }
  EXPECT_GT(links, 10);
}

TEST_F(HelpTopicsTest, AKnownTopicOpensItsPageInTheBrowser) {
  EXPECT_TRUE(ShowHelpTopic(helpctx::kDatabaseStructure));
  EXPECT_EQ(Opened(), (pages_ / "database-structure.html").string() + "\n");
  EXPECT_TRUE(ui_->shown.empty());
}

TEST_F(HelpTopicsTest, AnUnknownTopicOrAMissingPageOpensNothingAndSaysSo) {
  EXPECT_EQ(HelpPagePath(42), "");
  EXPECT_FALSE(ShowHelpTopic(42));
  ASSERT_EQ(ui_->shown.size(), 1u);
  EXPECT_EQ(ui_->shown[0].text, "There is no help topic 42.");

  // Pages not installed beside the program.
  fs::path empty = platform::testing::MakeTempDir("nohelp");
  ::setenv("KELVARO_HELP_DIR", empty.c_str(), 1);
  EXPECT_FALSE(ShowHelpTopic(helpctx::kCommandLine));
  ASSERT_EQ(ui_->shown.size(), 2u);
  EXPECT_NE(ui_->shown[1].text.find("command-line.html is not installed"), std::string::npos) << ui_->shown[1].text;
  EXPECT_EQ(Opened(), "");

  // Without the override the pages are looked for beside the executable.
  ::unsetenv("KELVARO_HELP_DIR");
  EXPECT_EQ(fs::path(HelpFolder()), fs::canonical("/proc/self/exe").parent_path() / "Help");
}

}  // namespace
