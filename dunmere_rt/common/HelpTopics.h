#pragma once
// The program's help: plain HTML pages in the folder "Help" beside the
// executable, one page per help context number, opened in the user's browser.
// The windows and the command line ask for a topic by its number; which page
// answers it is kept here, in one table.
#include <string>

namespace dunmere_rt {

// The context numbers the program asks for.
namespace helpctx {
constexpr int kIndex = -1;             // the keyword index (the contents page lists every topic)
constexpr int kContents = 0;           // the contents: getting started and every topic
constexpr int kMainWindow = 1;         // the main window and its table grid
constexpr int kCommandLine = 3;        // command line parameters
constexpr int kSettings = 5;           // the settings window
constexpr int kServerConnection = 6;   // the server connection settings dialog
constexpr int kReportExport = 19;      // exporting report data
constexpr int kDatabaseStructure = 31; // the tables of the sync database
}  // namespace helpctx

// The folder of the help pages: $KELVARO_HELP_DIR when set, else "Help" in the
// folder of the running executable.
std::string HelpFolder();
// The page of a context number; "" for a number no page answers.
std::string HelpPagePath(int contextId);
// Opens the topic's page with the desktop's program for it. A number without a
// page, a page missing from the folder or a browser that cannot be started is
// told to the user (through Ui()) and answered false.
bool ShowHelpTopic(int contextId);

}  // namespace dunmere_rt
