/*
 * Turns the program's arguments into a request to open a database, or recognises a call for help.
 * The joined text decides between no request, a connection and an invalid line, while help is
 * judged from the separate arguments. Help has to be asked for first, since "/HELP" is Invalid to
 * the parser.
 */
#include "cvbrowser/CommandLine.h"

#include "platform/runtime/Text.h"

namespace cvbrowser {

std::string RebuildCommandLine(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // No quotes are put back: "/CONNECT" and "DSN=a b" become "/CONNECT DSN=a b".
    if (i) out += ' ';
    out += args[i];
  }
  return out;
}

CommandLine ParseCommandLine(std::string_view text, std::istream& input) {
  CommandLine cl;
  if (text.empty()) return cl;
  // The ninth character is the blank, so "/CONNECT" alone is Invalid.
  if (text.size() < 9 || platform::ToUpper(text.substr(0, 9)) != "/CONNECT ") {
    cl.kind = CommandLine::Invalid;
    return cl;
  }
  cl.kind = CommandLine::Connect;
  cl.connection = std::string(text.substr(9));
  if (cl.connection == "-") {
    cl.connection.clear();
    std::getline(input, cl.connection);
    // getline drops only the line feed; a line ended by CR LF still carries the CR.
    if (!cl.connection.empty() && cl.connection.back() == '\r') cl.connection.pop_back();
    if (cl.connection.empty()) cl.kind = CommandLine::Invalid;
  }
  return cl;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  if (args.size() != 1) return false;
  const std::string word = platform::ToUpper(args[0]);
  return word == "/HELP" || word == "-H" || word == "--HELP";
}

std::string UsageText() {
  return R"(CvBrowser: browses the sync databases the task engine and DunmereRT fill.

  CvBrowser             open the window; File opens the databases of the task
                        engine's configuration (and adds one to it)
  CvBrowser /CONNECT connection string
                        open that database at once
  CvBrowser /CONNECT -  the same, the string read from the first line of
                        standard input, so no password stands on a command line
                        others can read (DunmereRT's Browse Database hands its
                        database over this way)
  CvBrowser /HELP       this text

Any other command line opens the window with "Invalid command line syntax".
)";
}

}  // namespace cvbrowser
