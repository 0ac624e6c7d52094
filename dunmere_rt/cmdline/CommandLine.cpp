#include "dunmere_rt/cmdline/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <system_error>

#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::cmdline {

using platform::IEquals;
using platform::IEndsWith;
using platform::IFind;
using platform::IStartsWith;
using platform::Trim;

namespace {

bool HasAny(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

std::string Quoted(std::string_view s) { return platform::Concat({"\"", s, "\""}); }

// A piece the grammar reads whole: quoted when it holds one of `breakers`.
std::string Piece(std::string_view s, std::string_view breakers) {
  if (s.find('"') != std::string_view::npos || !HasAny(s, breakers)) return std::string(s);
  return Quoted(s);
}

std::vector<std::string> SplitCommas(std::string_view s) { return platform::Split(s, ","); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(platform::shell::NativePath(path), ec);
}

Refusal Box(std::string text, int style) { return Refusal{std::move(text), style, false, 0, {}}; }

bool IsAppend(std::string_view mode) { return IEquals(Trim(mode), "APPEND"); }

std::string Param(const std::vector<std::string>& p, std::size_t i) { return i < p.size() ? p[i] : std::string(); }

bool PathExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(platform::shell::NativePath(path), ec);
}

// Where the line writes a server database, the place an Access file would
// stand holds a mode (or, for /CREATEDATABASE, the new database's name). A
// path there is a file the user meant: read as a mode it would load the
// server database instead, or create one named after the path. A text with
// a path separator, or one naming a file or folder that is there (the
// grammar's own APPEND and OVERWRITE aside), is refused with both names.
bool RefusedAsPath(CommandPlan& plan, std::string_view place, std::string_view server) {
  const std::string text = StripQuotes(place);
  if (text.empty() || IEquals(text, "APPEND") || IEquals(text, "OVERWRITE")) return false;
  if (!HasAny(text, "/\\") && !PathExists(text)) return false;
  plan.refusal = Box(text::PathWhereServer(text, plan.commandWord, server), mb::kExclamation);
  return true;
}

}  // namespace

// The settings' word for the kind of server a connection string names (by its
// driver or provider), "" when it names none this program knows.
std::string DatabaseKindOf(std::string_view connectionString) {
  switch (platform::ado::ParseTarget(connectionString).kind) {
    case platform::ado::DatabaseKind::MySQL: return "MYSQL";
    case platform::ado::DatabaseKind::SqlServer: return "SQLSERVER";
    case platform::ado::DatabaseKind::Oracle: return "ORACLE";
    default: return IStartsWith(connectionString, "PROVIDER=ORAOLEDB") ? "ORACLE" : "";
  }
}

namespace {

// /CONNECT="...": the connection and its database name. When invalid, what
// the string lacks (a sentence of its own); empty when it is valid.
// The string "-" stands for the first line of `input`: a command line can be
// read by every user of the machine, standard input only by the one who
// starts the program.
std::string ReadConnect(std::string& line, CommandPlan& plan, std::istream* input) {
  // The tenth character is the opening quote; the string runs to the next quote.
  if (line.size() < 10) return "No connection string follows /CONNECT=.";
  auto close = line.find('"', 10);
  if (close == std::string::npos) return "The connection string has no closing double quote.";
  // The string ends with its quote: text glued to the quote, or a value left
  // open inside it, means a quote inside a value (a password's) ended it
  // early, and the rest of that value would be read as a command and shown.
  const std::string inside =
      "A double quote inside the connection string ends it early; give the string on standard input instead "
      "(/CONNECT=\"-\").";
  if (close + 1 < line.size() && line[close + 1] != ' ') return inside;
  std::string conn = line.substr(10, close - 10);
  if (conn == "-") {
    conn.clear();
    if (!input || !std::getline(*input, conn)) return "No connection string came on standard input.";
    if (!conn.empty() && conn.back() == '\r') conn.pop_back();
    if (conn.empty()) return "The connection string on standard input is empty.";
  }
  if (!platform::ado::ConnectionStringComplete(conn)) return inside;
  std::string name;
  bool oracle = false;
  if (conn.rfind("DRIVER=", 0) == 0) {
    auto at = conn.find("DATABASE=");
    if (at == std::string::npos) return "The connection string names no database: add DATABASE=name; to it.";
    at += 9;
    auto end = conn.find(';', at);
    if (end == std::string::npos)
      return "The database name after DATABASE= is not ended by a semicolon: write DATABASE=name; .";
    name = conn.substr(at, end - at);
  } else if (IStartsWith(conn, "PROVIDER=ORAOLEDB")) {
    oracle = true;
  } else {
    auto at = conn.find("Catalog=");
    if (at == std::string::npos)
      return "The connection string names no driver: begin it with DRIVER= in capitals (for MySQL "
             "DRIVER={MariaDB Unicode};SERVER=...;DATABASE=name;UID=...;PWD=...;), or, for a provider string, "
             "give Initial Catalog=name; .";
    at += 8;
    auto end = conn.find(';', at + 1);
    if (end == std::string::npos)
      return "The database name after Initial Catalog= is not ended by a semicolon: write Initial Catalog=name; .";
    name = conn.substr(at, end - at);
  }
  plan.connection = conn;
  plan.isOracle = oracle;
  plan.databaseKind = DatabaseKindOf(conn);
  if (!oracle) plan.databaseName = name;
  plan.connectionFromCommandLine = true;
  plan.isAccess = false;
  line = std::string(Trim(std::string_view(line).substr(close + 1)));
  return {};
}

void ParseGetAll(CommandPlan& plan, std::string_view server) {
  std::string params(Trim(plan.parameterText));
  std::vector<std::string> p = params.empty() ? std::vector<std::string>{} : SplitCommas(params);
  if (!p.empty() && IsAccessFile(StripQuotes(p[0]))) plan.isAccess = true;
  if (plan.isAccess) {
    if (p.empty() || Trim(p[0]).empty()) {
      plan.refusal = Box(std::string(text::kNeedAccessPath) + " " + std::string(text::kNameADatabase), mb::kExclamation);
      return;
    }
    if (p.size() > 3) {
      plan.refusal = Box(std::string(text::kTooMany), mb::kExclamation);
      return;
    }
    plan.databaseParameter = p[0];
    plan.databasePath = StripQuotes(p[0]);
    plan.append = IsAppend(Param(p, 1));
    plan.table = StripQuotes(Param(p, 2));
    return;
  }
  if (p.size() > 4) {
    plan.refusal = Box(std::string(text::kTooMany), mb::kExclamation);
    return;
  }
  if (RefusedAsPath(plan, Param(p, 0), server)) return;
  plan.append = IsAppend(Param(p, 0));
  if (p.size() <= 2) plan.table = StripQuotes(Param(p, 1));
}

void ParseGetByDate(CommandPlan& plan, std::string_view server) {
  std::string params(Trim(plan.parameterText));
  if (params.empty()) {
    plan.refusal = Box(std::string(text::kNotSufficient), mb::kExclamation);
    return;
  }
  std::vector<std::string> p = SplitCommas(params);
  std::size_t modeAt = 2, tableAt = 3;
  if (plan.isAccess) {
    if (p.size() < 3) {
      plan.refusal = Box(std::string(text::kNotSufficient), mb::kExclamation);
      return;
    }
    if (p.size() > 5) {
      plan.refusal = Box(std::string(text::kTooMany), mb::kExclamation);
      return;
    }
    plan.databaseParameter = p[2];
    plan.databasePath = StripQuotes(p[2]);
    modeAt = 3;
    tableAt = 4;
  } else {
    if (p.size() < 2) {
      plan.refusal = Box(std::string(text::kInsufficient), mb::kExclamation);
      return;
    }
    if (p.size() > 4) {
      plan.refusal = Box(std::string(text::kTooMany), mb::kExclamation);
      return;
    }
    if (RefusedAsPath(plan, Param(p, 2), server)) return;
  }
  auto from = ParseCommandDate(Trim(p[0]));
  auto to = ParseCommandDate(Trim(p[1]));
  if (!from || !to) {
    plan.refusal = Box(std::string(text::kInvalidDate), mb::kCritical);
    return;
  }
  if (*from > *to) std::swap(from, to);
  plan.startDate = *from;
  plan.endDate = *to;
  plan.append = IsAppend(Param(p, modeAt));
  plan.table = StripQuotes(Param(p, tableAt));
}

void ParseRefreshDatabase(CommandPlan& plan, std::string_view server) {
  std::string params(Trim(plan.parameterText));
  std::vector<std::string> p;
  if (params.empty()) {
    p.push_back("");
  } else {
    for (auto& part : SplitCommas(params)) {
      std::string t(Trim(part));
      if (!t.empty() && t.back() == '"') t = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
      p.push_back(t);
    }
  }
  plan.isAccess = IsAccessFile(p[0]);
  if (plan.isAccess) {
    plan.databaseParameter = p[0];
    plan.databasePath = StripQuotes(p[0]);
    if (p.size() > 1) plan.table = StripQuotes(p[1]);
    return;
  }
  // A server database keeps the place of the database empty: ",Customer".
  // A single name there is the database place, so nothing names a table.
  if (RefusedAsPath(plan, p[0], server)) return;
  auto raw = SplitCommas(plan.parameterText);
  if (Trim(plan.parameterText).empty()) return;
  if (raw.size() > 1) plan.table = StripQuotes(raw[1]);
  // Refreshing nothing quietly would read as success to the script that asked.
  if (plan.table.empty()) plan.refusal = Box(text::ServerRefreshNeedsComma(p[0]), mb::kExclamation);
}

// A line that is no command opens a database only when the whole line is one
// path: quoted whole, or without a blank. A word before a path ("/GETALLX
// s.mdb", a misspelt command) is refused, so a scheduled job with a typo
// fails instead of starting the window and syncing nothing.
void ParseDatabaseFile(std::string_view line, CommandPlan& plan) {
  std::string path(Trim(line));
  bool onePiece = path.find(' ') == std::string::npos;
  if (!path.empty() && path.front() == '"') {
    onePiece = path.size() >= 2 && path.back() == '"' && path.find('"', 1) == path.size() - 1;
    path = path.size() >= 2 ? path.substr(1, path.size() - 2) : "";
  }
  if (!onePiece || !IsAccessFile(path)) {
    // After /CONNECT= the word may be what is left of a connection string:
    // it is shown masked, as every password is.
    plan.refusal = Box(text::UnrecognizedCommand(plan.connectionFromCommandLine ? std::string("********")
                                                                                : plan.commandWord),
                       mb::kExclamation);
    return;
  }
  plan.command = Command::OpenDatabase;
  plan.databaseParameter = path;
  auto parts = SplitCommas(path);
  plan.databasePath = parts.size() == 3 ? parts[2] : path;
  plan.isAccess = true;
  if (parts.size() == 3 && !FileExists(plan.databasePath)) {
    plan.refusal = Box(text::DatabaseFileNotFound(plan.databasePath), mb::kCritical);
    plan.refusal->fileMissing = true;
  }
}

}  // namespace

std::string text::CompanyFileNotFound(std::string_view path) {
  return "The specified company file " + std::string(path) +
         " was not found. Check the path after /QBWFILE; without /QBWFILE the run reads the company file chosen in "
         "Configure Program, Options, or the one open in QuickBooks.";
}
std::string text::DatabaseFileNotFound(std::string_view parameter) {
  std::string path = StripQuotes(parameter);
  return "The specified database file " + std::string(parameter) +
         " was not found. Check the path, or make a new sync database there first: DunmereRT /CREATEDATABASE " +
         Piece(path, " \t,;");
}
std::string text::PathWhereServer(std::string_view path, std::string_view commandWord, std::string_view server) {
  const bool create = IEquals(commandWord, "/CREATEDATABASE"), refresh = IEquals(commandWord, "/REFRESHDATABASE"),
             dated = IEquals(commandWord, "/GETBYDATE");
  const std::string word(commandWord);
  std::string target;
  if (server.empty())
    target = create ? "creates a database on the server of the settings" : "works on the server database of the settings";
  else
    target = create ? "creates a database by that name on " + dunmere_rt::msg::ServerOf(server)
                    : "works on " + dunmere_rt::msg::ServerDatabase(server);
  const std::string place = create    ? "after the command holds the new server database's name"
                            : refresh ? "after the command is left empty (,Customer names a table)"
                            : dated   ? "after the dates holds APPEND or OVERWRITE"
                                      : "after the command holds APPEND or OVERWRITE";
  const std::string example = dated ? word + " from,to,path/to/sync.mdb" : word + " path/to/sync.mdb";
  return std::string(path) + " is a path, but " + word + " here " + target +
         " (a server is configured, so the place " + place + ", not a path); nothing was " +
         (create ? "created" : "written") + ". For a sync database file, give its name ending in .mdb or .accdb (DunmereRT " +
         example + "); for the server database, leave the path out" + (create ? " and give a name without a slash." : ".");
}
std::string text::PathWithSemicolon(std::string_view path) {
  return "The database path " + std::string(path) +
         " holds a semicolon, which a connection string cannot carry. Rename the file or its folder.";
}
std::string text::PathWithQuote(std::string_view path) {
  return "The path " + std::string(path) +
         " holds a double quote, which the command line cannot carry. Rename the file or its folder.";
}
std::string text::ServerRefreshNeedsComma(std::string_view given) {
  return "Nothing to refresh: " + std::string(given) +
         " is not an Access database file, and on a server database the table follows a comma (,Customer).";
}
std::string text::UnrecognizedCommand(std::string_view commandWord) {
  return "Unrecognized command. The specified command " + std::string(commandWord) +
         " is not recognized by the application.\r\n"
         "Please refer to the topic 'Command line parameter' in Dunmere Real Time help file for more details. "
         "DunmereRT --help lists the commands.";
}

std::string StripQuotes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return std::string(Trim(out));
}

namespace {
bool QuotesOnlyAround(std::string_view raw) {
  std::string_view t = Trim(raw);
  auto quotes = std::count(t.begin(), t.end(), '"');
  return quotes == 0 || (quotes == 2 && t.front() == '"' && t.back() == '"');
}
}  // namespace

bool IsAccessFile(std::string_view path) { return IEndsWith(path, ".ACCDB") || IEndsWith(path, ".MDB"); }

std::optional<platform::OleDate> ParseCommandDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  auto num = [](std::string_view s, int& out) {
    if (s.empty() || s.size() > 4) return false;
    auto v = platform::ParseInt(s);
    if (!v) return false;
    out = int(*v);
    return true;
  };
  std::vector<std::string> parts;
  if (text.find('-') != std::string_view::npos) {
    parts = platform::Split(text, "-");
    if (parts.size() != 3 || parts[0].size() != 4 || !num(parts[0], y) || !num(parts[1], m) || !num(parts[2], d))
      return std::nullopt;
  } else {
    parts = platform::Split(text, "/");
    if (parts.size() != 3 || parts[2].size() != 4 || !num(parts[0], m) || !num(parts[1], d) || !num(parts[2], y))
      return std::nullopt;
  }
  if (m < 1 || m > 12 || d < 1 || y < 100) return std::nullopt;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return std::nullopt;
  return platform::OleDate::FromParts(y, m, d);
}

std::string BuildCommandLine(const std::vector<std::string>& args) {
  std::string line;
  bool afterCompany = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string piece;
    if (afterCompany) {
      piece = Piece(a, " \t,;");
    } else if (IStartsWith(a, word::kConnect) && a.size() > word::kConnect.size() && a[word::kConnect.size()] != '"') {
      piece = a.substr(0, word::kConnect.size()) + Quoted(std::string_view(a).substr(word::kConnect.size()));
    } else if (args.size() == 1 && !a.empty() && a[0] != '/') {
      piece = Piece(a, " \t,;");  // a lone database file, as a shortcut passes it
    } else {
      bool first = true;
      for (auto& part : SplitCommas(a)) {
        if (!first) piece += ',';
        piece += Piece(part, " \t;");
        first = false;
      }
    }
    afterCompany = IEquals(a, word::kCompanyFile);
    if (!line.empty()) line += ' ';
    line += piece;
  }
  return line;
}

Command CommandOfWord(std::string_view text) {
  for (const Switch& s : kSwitches)
    if (IEquals(text, s.word)) return s.command;
  return Command::None;
}

bool CommandPlan::ConnectsQuickBooks() const {
  switch (command) {
    case Command::GetAll:
    case Command::GetByDate:
    case Command::RefreshDatabase:
    case Command::RefreshReport:
    case Command::RefreshUserReport:
      return true;
    default:
      return false;
  }
}

bool CommandPlan::RunsCommand() const {
  if (refusal) return true;
  return command != Command::None && command != Command::DisablePopulate && command != Command::OpenDatabase;
}

CommandPlan ParseCommandLine(std::string_view input, bool configuredAccess, std::istream* standardInput,
                             std::string_view configuredConnection) {
  CommandPlan plan;
  plan.isAccess = configuredAccess;
  if (CommandOfWord(input) == Command::DisablePopulate) {
    plan.command = Command::DisablePopulate;
    return plan;
  }
  std::string line(Trim(input));
  if (IStartsWith(line, word::kConnect)) {
    if (std::string lacking = ReadConnect(line, plan, standardInput); !lacking.empty()) {
      plan.refusal = Box(std::string(text::kInvalidConnect) + " " + lacking, mb::kOkOnly);
      return plan;
    }
  }
  // The word stands on its own: a folder named qbwfile inside a path is not it.
  std::string blankAndWord(" ");
  blankAndWord += word::kCompanyFile;
  std::size_t at = IStartsWith(line, word::kCompanyFile) ? 0 : IFind(line, blankAndWord);
  if (at != std::string::npos && at > 0) ++at;
  if (at != std::string::npos) {
    std::string company = line.substr(at);
    line = std::string(Trim(std::string_view(line).substr(0, at)));
    // Exactly one blank between the word and the path.
    if (company.find(' ') != 8 || company.size() < 10 || company[9] == ' ') {
      plan.refusal = Box(std::string(text::kInvalidCompanyFile), mb::kOkOnly);
      return plan;
    }
    std::string_view raw = std::string_view(company).substr(9);
    if (!QuotesOnlyAround(raw)) {
      plan.refusal = Box(text::PathWithQuote(raw), mb::kCritical);
      return plan;
    }
    std::string path = StripQuotes(raw);
    plan.companyPath = path;
    if (!FileExists(path)) {
      plan.refusal = Box(text::CompanyFileNotFound(path), mb::kCritical);
      plan.refusal->fileMissing = true;
      return plan;
    }
  }
  if (line.empty()) return plan;

  auto blank = line.find(' ');
  plan.commandWord = blank == std::string::npos ? line : line.substr(0, blank);
  plan.parameterText = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  if (!plan.commandWord.empty() && plan.commandWord.back() == ',') {
    plan.commandWord.pop_back();
    plan.parameterText = "," + plan.parameterText;
  }
  plan.command = CommandOfWord(plan.commandWord);
  // The server a mode or name in the database's place would go to.
  const std::string_view server = plan.connectionFromCommandLine ? std::string_view(plan.connection) : configuredConnection;
  if (plan.command == Command::GetAll) {
    ParseGetAll(plan, server);
  } else if (plan.command == Command::GetByDate) {
    ParseGetByDate(plan, server);
  } else if (plan.command == Command::CreateDatabase) {
    std::string param(Trim(plan.parameterText));
    if (param.empty()) {
      plan.refusal = Box(std::string(text::kNeedDatabasePath), mb::kExclamation);
      return plan;
    }
    if (auto comma = param.rfind(','); comma != std::string::npos &&
                                       IEquals(Trim(std::string_view(param).substr(comma + 1)), "OVERWRITE")) {
      plan.overwrite = true;
      param = std::string(Trim(std::string_view(param).substr(0, comma)));
    }
    plan.databaseParameter = param;
    plan.databasePath = StripQuotes(param);
    plan.isAccess = plan.isAccess || IsAccessFile(plan.databasePath);
    if (!plan.isAccess && RefusedAsPath(plan, param, server)) return plan;
  } else if (plan.command == Command::RefreshDatabase) {
    ParseRefreshDatabase(plan, server);
  } else if (plan.command == Command::RefreshReport || plan.command == Command::RefreshUserReport) {
    plan.reportName = std::string(Trim(plan.parameterText));
  } else if (plan.command == Command::None || plan.command == Command::DisablePopulate) {
    // Not a command here (/DISABLEPOPULATE counts only as the whole line).
    plan.command = Command::None;
    ParseDatabaseFile(line, plan);
  }
  // The path goes into a connection string, where a semicolon would start
  // an attribute of its own.
  if (!plan.refusal && plan.isAccess && plan.databasePath.find(';') != std::string::npos)
    plan.refusal = Box(text::PathWithSemicolon(plan.databasePath), mb::kCritical);
  // Quotes group a path on the line and are dropped: one inside a path would
  // leave it naming another file.
  if (!plan.refusal && plan.isAccess && !QuotesOnlyAround(plan.databaseParameter))
    plan.refusal = Box(text::PathWithQuote(plan.databaseParameter), mb::kCritical);
  return plan;
}

}  // namespace dunmere_rt::cmdline
