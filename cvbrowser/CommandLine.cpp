#include "cvbrowser/CommandLine.h"

#include "platform/runtime/Text.h"

namespace cvbrowser {

std::string RebuildCommandLine(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ' ';
    out += args[i];
  }
  return out;
}

CommandLine ParseCommandLine(std::string_view text, std::istream& input) {
  CommandLine cl;
  if (text.empty()) return cl;
  if (text.size() < 9 || platform::ToUpper(text.substr(0, 9)) != "/CONNECT ") {
    cl.kind = CommandLine::Invalid;
    return cl;
  }
  cl.kind = CommandLine::Connect;
  cl.connection = std::string(text.substr(9));
  if (cl.connection == "-") {
    cl.connection.clear();
    std::getline(input, cl.connection);
    if (!cl.connection.empty() && cl.connection.back() == '\r') cl.connection.pop_back();
    if (cl.connection.empty()) cl.kind = CommandLine::Invalid;
  }
  return cl;
}

}  // namespace cvbrowser
