#pragma once
// The program's command line: rebuilt from the arguments the system hands
// over, then read into one plan of what to do. Reading does no work beyond
// looking for the company file; the runner carries the plan out.
//
// Its grammar, word by word, is the usage text in help/command-line.html,
// which /HELP prints and the help page shows. The database parameter exists
// for an Access file only; a server database comes from /CONNECT= or the
// settings (/REFRESHDATABASE keeps its place empty).
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/OleDate.h"

namespace dunmere_rt::cmdline {

// The arguments after the program's name as one command line. An argument
// that holds blanks, commas or semicolons comes back quoted where the
// grammar reads it as one piece: each comma-separated parameter that holds a
// blank or semicolon, the whole path after /QBWFILE or of a lone database
// file, and the connection string of /CONNECT= (which the shell stripped of
// its quotes). An argument that has quotes of its own is left as it is.
std::string BuildCommandLine(const std::vector<std::string>& args);

// The text without any double quote, trimmed of blanks.
std::string StripQuotes(std::string_view text);
// The path ends in ".ACCDB" or ".MDB", in any case.
bool IsAccessFile(std::string_view path);
// "2024-03-31", "03/31/2024" or "3/31/2024": the date, or none.
std::optional<platform::OleDate> ParseCommandDate(std::string_view text);

enum class Command {
  None,             // nothing left to run: the interactive start
  DisablePopulate,  // the interactive start with Populate off
  OpenDatabase,     // the interactive start with this database
  GetAll,
  GetByDate,
  CreateDatabase,
  RefreshDatabase,
  RefreshReport,
  RefreshUserReport,
  ViewLog,
  Help,
};

// The words of the command line, in upper case (they are read in any case).
// A command runs what it names; a word with Command::None goes with one.
struct Switch {
  std::string_view word;
  Command command;
};
namespace word {
inline constexpr std::string_view kConnect = "/CONNECT=";    // first on the line
inline constexpr std::string_view kCompanyFile = "/QBWFILE";  // last on the line
}  // namespace word
inline constexpr Switch kSwitches[] = {
    {word::kConnect, Command::None},
    {word::kCompanyFile, Command::None},
    {"/DISABLEPOPULATE", Command::DisablePopulate},
    {"/GETALL", Command::GetAll},
    {"/GETBYDATE", Command::GetByDate},
    {"/CREATEDATABASE", Command::CreateDatabase},
    {"/REFRESHDATABASE", Command::RefreshDatabase},
    {"/REFRESHREPORT", Command::RefreshReport},
    {"/REFRESHUSERREPORT", Command::RefreshUserReport},
    {"/VIEWLOG", Command::ViewLog},
    {"/HELP", Command::Help},
};
// The command a word names (any case); Command::None for any other word.
Command CommandOfWord(std::string_view word);

// What the command line was refused for: a message (shown, or on the
// command line written to standard error) or an error-log entry.
struct Refusal {
  std::string text;
  int style = 0;  // message-box icon (mb::kCritical, ...)
  bool logEntry = false;
  std::int32_t number = 0;
  std::string source;
  // The line is sound but a file it names is not there: the run failed
  // (status 1), as a missing database file fails it, rather than being
  // refused (2).
  bool fileMissing = false;
};

struct CommandPlan {
  Command command = Command::None;
  std::string commandWord;    // as written
  std::string parameterText;  // after the command word

  // From /CONNECT=.
  bool connectionFromCommandLine = false;
  std::string connection, databaseName;
  bool isOracle = false;
  std::string databaseKind;  // "MYSQL", "SQLSERVER", "ORACLE" as the string names it, else ""
  // From /QBWFILE.
  std::optional<std::string> companyPath;

  // The database the command works on: an Access file (path as given and
  // with quotes stripped) or the configured server database.
  bool isAccess = true;
  std::string databaseParameter, databasePath;
  bool append = false;
  // /CREATEDATABASE path,OVERWRITE: an existing database may be replaced.
  bool overwrite = false;
  std::string table;  // empty: every table
  platform::OleDate startDate, endDate;
  std::string reportName;

  // Set when the line cannot run; the command then ends with a failure.
  std::optional<Refusal> refusal;

  // The command connects to QuickBooks before it runs.
  bool ConnectsQuickBooks() const;
  // A command runs (and the program ends after it); otherwise the window starts.
  bool RunsCommand() const;
};

// Reads a command line. `configuredAccess` is the configured database kind
// (the settings' Access option); a valid /CONNECT= makes it a server.
// /CONNECT=- takes the connection string from the first line of
// `standardInput` (none given: the line is refused as an invalid string).
// `configuredConnection` is the settings' server connection, named when a
// path stands where the line writes a server database.
CommandPlan ParseCommandLine(std::string_view line, bool configuredAccess, std::istream* standardInput = nullptr,
                             std::string_view configuredConnection = {});
std::string DatabaseKindOf(std::string_view connectionString);

// The messages the command line is refused with, as the program writes them.
namespace text {
inline constexpr std::string_view kInvalidConnect = "Invalid connect string specified.";
inline constexpr std::string_view kInvalidCompanyFile = "Invalid company file specified";
inline constexpr std::string_view kNeedDatabasePath =
    "You need to specify the database path for the command to be executed.";
inline constexpr std::string_view kNeedAccessPath =
    "You need to specify the MS Access database path for the command to be executed.";
// What a run that has no database to write is told to do, beside the words it
// is refused with.
inline constexpr std::string_view kNameADatabase =
    "Name the sync database after the command (for instance DunmereRT /GETALL path/to/sync.mdb; "
    "DunmereRT /CREATEDATABASE path/to/sync.mdb makes one), or a server's with "
    "/CONNECT=\"DRIVER={MariaDB Unicode};SERVER=host;DATABASE=name;UID=user;PWD=...;\" "
    "(/CONNECT=- reads it from standard input).";
inline constexpr std::string_view kTooMany = "Too many parameter specified.";
inline constexpr std::string_view kNotSufficient = "Not sufficient parameter specified to continue.";
inline constexpr std::string_view kInsufficient = "Insufficient parameter specified to continue.";
inline constexpr std::string_view kInvalidDate = "Invalid date specified or Invalid date range specified.";
std::string CompanyFileNotFound(std::string_view path);
std::string DatabaseFileNotFound(std::string_view parameter);
std::string UnrecognizedCommand(std::string_view commandWord);
std::string ServerRefreshNeedsComma(std::string_view given);
std::string PathWithSemicolon(std::string_view path);
// A path where the line, with a server configured, holds a mode or a server
// database's name.
std::string PathWhereServer(std::string_view path, std::string_view commandWord, std::string_view server);
std::string PathWithQuote(std::string_view path);
}  // namespace text

}  // namespace dunmere_rt::cmdline
