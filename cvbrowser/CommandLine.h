#pragma once
// The browser's command line: "/CONNECT " and a connection string, or
// nothing. A connection string of "-" is read from standard input (one
// line), which is how the main program hands one over: a command line can be
// read by every user of the machine, a pipe only by the two programs.
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace cvbrowser {

struct CommandLine {
  enum Kind { None, Connect, Invalid };
  Kind kind = None;
  std::string connection;
};

// The process hands its arguments over one by one: the command line they
// came from, joined by single blanks.
std::string RebuildCommandLine(const std::vector<std::string>& args);

// An empty text: None. Otherwise its first nine characters, upper-cased,
// must be "/CONNECT " (else Invalid), and the rest is the connection string
// exactly as it stands; "-" takes the first line of `input` instead (its
// line end dropped), and an empty line there is Invalid too.
CommandLine ParseCommandLine(std::string_view text, std::istream& input);

// The line asks for the usage text ("/HELP", "-h" or "--help", alone).
bool AsksForHelp(const std::vector<std::string>& args);
// What the program prints for it.
std::string UsageText();

}  // namespace cvbrowser
