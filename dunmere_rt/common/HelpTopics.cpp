/*
 * Leads from a context number to a page in the browser: kTopics gives the page name, HelpFolder()
 * the folder, and ShowHelpTopic() checks the result before opening it. Each failure has its own
 * message through Ui(), so the caller needs only the bool.
 */
#include "dunmere_rt/common/HelpTopics.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace {

// Several numbers may share a page, as the index and the contents do.
struct Topic {
  int contextId;
  std::string_view page;
};

// One page per context number. The index has no page of its own: the contents
// page lists every topic.
constexpr Topic kTopics[] = {
    {helpctx::kIndex, "index.html"},
    {helpctx::kContents, "index.html"},
    {helpctx::kMainWindow, "main-window.html"},
    {helpctx::kCommandLine, "command-line.html"},
    {helpctx::kSettings, "settings.html"},
    {helpctx::kServerConnection, "server-connection.html"},
    {helpctx::kReportExport, "report-export.html"},
    {helpctx::kDatabaseStructure, "database-structure.html"},
};

std::string ExecutableFolder() {
  char buf[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // Without a readable link the help folder becomes relative to the working directory.
  if (n <= 0) return ".";
  return std::filesystem::path(std::string(buf, std::size_t(n))).parent_path().string();
}

}  // namespace

std::string HelpFolder() {
  // Read each time: a test points it at the source pages.
  if (const char* env = std::getenv("KELVARO_HELP_DIR"); env && *env) return env;
  return (std::filesystem::path(ExecutableFolder()) / "Help").string();
}

std::string HelpPagePath(int contextId) {
  for (const auto& t : kTopics)
    if (t.contextId == contextId) return (std::filesystem::path(HelpFolder()) / t.page).string();
  // Empty rather than the bare folder, which lets ShowHelpTopic() tell an unknown number from a
  // missing page.
  return {};
}

bool ShowHelpTopic(int contextId) {
  const std::string page = HelpPagePath(contextId);
  std::error_code ec;
  if (page.empty()) {
    Ui().MsgBox("There is no help topic " + platform::IntToText(contextId) + ".", mb::kExclamation);
    return false;
  }
  // With ec passed, a path that cannot be examined gives false instead of throwing and is told as
  // not installed.
  if (!std::filesystem::is_regular_file(page, ec)) {
    Ui().MsgBox("The help page " + page + " is not installed.", mb::kExclamation);
    return false;
  }
  if (!modGeneralInfo::ShellExecuteFile(page, "Open", {}, 1)) {
    Ui().MsgBox("The help page " + page + " could not be opened: no web browser could be started.",
                mb::kExclamation);
    return false;
  }
  return true;
}

}  // namespace dunmere_rt
