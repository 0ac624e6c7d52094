// The welcome window's links open the help pages in the browser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/main_window/frmwelNew.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

// The source tree's help pages, and a desktop opener that only notes what it
// was asked to open.
class frmwelNewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pages_ = platform::testing::SourceDir() / "dunmere_rt" / "help";
    ::setenv("KELVARO_HELP_DIR", pages_.c_str(), 1);
    fs::path bin = platform::testing::MakeTempDir("bin");
    opened_ = bin / "opened.txt";
    // Each call appends one line, so a click that opened a page twice would show up as two lines.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
    ::chmod((bin / "xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("KELVARO_HELP_DIR");
  }
  // Reads the note and deletes it, so each check sees only what was opened since the last one. If
  // nothing was opened there is no file, and the result is empty.
  std::string TakeOpened() {
    std::ifstream in(opened_);
    std::stringstream s;
    s << in.rdbuf();
    in.close();
    fs::remove(opened_);
    return s.str();
  }
  fs::path pages_, opened_;
  std::string oldPath_;
};

TEST_F(frmwelNewTest, TheLinksOpenTheContentsAndTheDatabaseStructure) {
  // Set before the window is built: the null cursor checked after the constructor shows that
  // building the window takes the wait cursor away.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  frmwelNew w;
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w.windowTitle().toStdString(), "welcome user");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  // The line break at the end is the one the script's printf adds.
  const std::string contents = (pages_ / "index.html").string() + "\n";
  QTest::mouseClick(w.lblQB, Qt::LeftButton);
  EXPECT_EQ(TakeOpened(), contents);
  QTest::mouseClick(w.Label4, Qt::LeftButton);
  EXPECT_EQ(TakeOpened(), contents);
  QTest::mouseClick(w.lblDBStructure, Qt::LeftButton);
  EXPECT_EQ(TakeOpened(), (pages_ / "database-structure.html").string() + "\n");
  EXPECT_EQ(w.lblDBStructure->text().toStdString(), "Get to Know Dunmere Real Time Database Structure");

  ASSERT_TRUE(ClickButton(&w, "Close Window"));
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace dunmere_rt::testing
