/*
 * Turns a connection string and a driver's error text into sentences for the person at the screen.
 * Every function that takes a connection string parses it afresh through TargetOf, and nothing is
 * kept between calls. ServerAdvice first has ServerFailureOf sort the driver's text into a kind of
 * failure, then words the remedy with the server, port and database it parsed. Parts the string
 * lacks are replaced by a placeholder or left out, so an incomplete string still gives a whole
 * sentence.
 */
#include "PavimoDB60/FailureAdvice.h"

#include <initializer_list>

#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60::advice {

namespace {
std::string S(std::string_view v) { return std::string(v); }
bool SaysAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (platform::IFind(text, w) != std::string::npos) return true;
  return false;
}

using ServerTarget = platform::ado::ConnectionTarget;
ServerTarget TargetOf(std::string_view connectionString) { return platform::ado::ParseTarget(connectionString); }

std::string OnServer(const ServerTarget& t) {
  // An empty port drops its whole clause: "server db1, port 3307" becomes "server db1".
  return "server " + (t.server.empty() ? S("(none given)") : t.server) + (t.port.empty() ? "" : ", port " + t.port);
}
}  // namespace

std::string ServerOf(std::string_view connectionString) { return OnServer(TargetOf(connectionString)); }

std::string ServerDatabase(std::string_view connectionString) {
  const ServerTarget t = TargetOf(connectionString);
  return "the database " + (t.database.empty() ? S("(none named)") : t.database) + " on " + OnServer(t);
}

std::string CommandArg(std::string_view v) {
  return v.find(' ') == std::string_view::npos ? S(v) : "\"" + S(v) + "\"";
}

bool SaysNotADatabase(std::string_view description) {
  // Matched to the letter, opening quote included, so this must change together with the database
  // layer's wording.
  return description.find("Unrecognized database format '") != std::string_view::npos;
}

ServerFailure ServerFailureOf(std::string_view driverText) {
  // The drivers' own words: MySQL and MariaDB (2002, 2003, 2005 and the
  // socket's 111 or 115), SQL Server's FreeTDS; then 1049 and 4060.
  if (SaysAny(driverText, {"Can't connect to", "Unknown MySQL server host", "Unknown server host",
                           "Connection refused", "Adaptive Server is unavailable"}))
    return ServerFailure::NothingAnswers;
  // Looked for after the phrases above, so a text holding both kinds counts as NothingAnswers.
  if (SaysAny(driverText, {"Unknown database", "Cannot open database"})) return ServerFailure::UnknownDatabase;
  // The fallback: a text with none of these phrases, an empty one included, is treated as a login
  // failure.
  return ServerFailure::Login;
}

std::string ServerAdvice(std::string_view driverText, std::string_view connectionString,
                         std::string_view sameConnection) {
  const ServerTarget t = TargetOf(connectionString);
  switch (ServerFailureOf(driverText)) {
    case ServerFailure::NothingAnswers:
      return "Nothing answers on " + OnServer(t) +
             ": make sure the database server is running on that machine and that the port is the one it "
             "listens on.";
    case ServerFailure::UnknownDatabase:
      // The blank belongs to the server's name, so without a server the text reads "The server has
      // no database" with single blanks.
      return "The server " + (t.server.empty() ? S("") : t.server + " ") + "has no database " +
             (t.database.empty() ? S("of that name") : t.database) +
             ": create it with DunmereRT /CREATEDATABASE " + (t.database.empty() ? S("name") : t.database) + " " +
             S(sameConnection) + ", or with Create Database in the window.";
    case ServerFailure::Login:
      break;
  }
  return S(kCheckServerLogin);
}

std::string TriedLogin(std::string_view connectionString) {
  const ServerTarget t = TargetOf(connectionString);
  // Unlike ServerDatabase, a missing database is left out here rather than named as missing.
  return "Tried user " + (t.user.empty() ? S("(none given)") : t.user) + " on " + OnServer(t) +
         (t.database.empty() ? "" : ", database " + t.database) + ".";
}

}  // namespace PavimoDB60::advice
