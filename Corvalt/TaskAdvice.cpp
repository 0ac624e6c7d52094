/*
 * Turns a failed task's error number and description into sentences that tell a person what to
 * correct and which command to run. TaskFailureAdvice goes from the most specific cause to the
 * most general and returns at the first match; the helpers above it build the phrases it joins,
 * from the places named in TaskPlaces. Empty places give general wording instead of gaps. Advised
 * then joins the driver's own words and the advice. Nothing is changed on disk: the file system is
 * just asked whether a path exists.
 */
#include "Corvalt/TaskAdvice.h"

#include <filesystem>

#include "Corvalt/CvErrors.h"
#include "PavimoDB60/FailureAdvice.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/Text.h"

namespace Corvalt {

namespace {

namespace ado = platform::ado;
namespace advice = PavimoDB60::advice;
using std::string;
using std::string_view;

string S(string_view v) { return string(v); }

// A clause as the start of a sentence.
string Sentence(string clause) {
  // Plain ASCII arithmetic, independent of the locale; a clause that starts with a quote, a digit
  // or a capital stays as it is.
  if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z') clause[0] = char(clause[0] - 'a' + 'A');
  return clause;
}

// Carries its own leading blank, so callers append it directly and an unknown path leaves no trace
// in the sentence.
string InConfig(const TaskPlaces& p) { return p.configPath.empty() ? S("") : " in " + p.configPath; }

// `<Database Name = "Books"> in /…/CvConfig.xml`, as the file writes it
// (without the file where the sentence has named it already).
string EntryPlace(const TaskPlaces& p, bool withFile = true) {
  const string file = withFile ? InConfig(p) : S("");
  if (p.database.empty()) return "the task's database entry" + file;
  return "<Database Name = \"" + p.database + "\">" + file;
}
string TaskPlace(const TaskPlaces& p) {
  if (p.task.empty()) return "the task" + InConfig(p);
  return "<Task Name = \"" + p.task + "\">" + InConfig(p);
}

// What mends the entry: its fields, or the whole string it gives instead;
// CvBrowser adds entries (it edits none).
string CorrectEntry(string_view fields, const TaskPlaces& p) {
  // An entry that gives a whole connection string is mended there, so naming its single fields
  // would send the person to the wrong place.
  const string what = p.overrideString ? S("the OverrideConnectionString") : S(fields);
  // The clause starts in lower case and has no full stop, so that callers can put it after "or" or
  // "Or", or pass it through Sentence, and close it themselves.
  return "correct " + what + " of " + EntryPlace(p) +
         ", or add a corrected database with CvBrowser's File menu and name it in the task's DatabaseName";
}

// Without a task name the placeholder NAME stands in the command, for the person to fill in.
string TaskCommand(const TaskPlaces& p) { return "CorvaltHost task " + (p.task.empty() ? S("NAME") : advice::CommandArg(p.task)); }

string RunAgain(const TaskPlaces& p) {
  const string now = TaskCommand(p);
  return p.repeats ? "The schedule runs the task again at its next run time, " + now + " at once."
                   : "To run the task again: " + now + ".";
}

// How a command-line run reaches the entry's server.
string SameServer(const TaskPlaces& p) {
  return "(with /CONNECT= giving the server and login of " + EntryPlace(p, false) + ")";
}

string CompanyFile(string_view file, const TaskPlaces& p) {
  std::error_code ec;
  // The error_code form does not throw. A path that cannot be examined gives false too and is told
  // as not there.
  if (!std::filesystem::exists(std::filesystem::path(file), ec))
    return "The company file " + S(file) + " is not there: correct the QBFile of " + TaskPlace(p) +
           " (the company file's full path), or put the company file back at that path.";
  return "The file " + S(file) + " is not a QuickBooks company file: correct the QBFile of " + TaskPlace(p) +
         " to the full path of the company file (.qbw).";
}

// A table (or the column its rows are found by) the database lacks: it is
// made again and loaded whole.
string MakeAgain(const ado::ConnectionTarget& t, string_view company, const TaskPlaces& p) {
  // The option brings its own leading blank, so it can be appended to either command, and vanishes
  // when no company file is known.
  const string qbw = company.empty() ? S("") : " /QBWFILE " + advice::CommandArg(company);
  // A database file is named by its path in both commands. A server database needs /CONNECT= in
  // both, and its name goes to /CREATEDATABASE alone.
  const bool file = t.kind == ado::DatabaseKind::Access;
  string create, load;
  if (file) {
    create = "DunmereRT /CREATEDATABASE " + advice::CommandArg(t.filePath) + ",OVERWRITE" + qbw;
    load = "DunmereRT /GETALL " + advice::CommandArg(t.filePath) + qbw;
  } else {
    create = "DunmereRT /CONNECT=... /CREATEDATABASE " + advice::CommandArg(t.database.empty() ? S("name") : t.database) +
             ",OVERWRITE" + qbw;
    load = "DunmereRT /CONNECT=... /GETALL" + qbw;
  }
  // A populate task loads the tables whole itself, so running it again is enough. Other tasks need
  // a whole load first, by a populate task or by the /GETALL command.
  const string then = p.populates ? " then run this task again (" + TaskCommand(p) + ")"
                                  : " then load it whole with a populate task, or with " + load;
  return "Create the database again and load it: " + create + (file ? S("") : " " + SameServer(p)) + "," + then + ".";
}

}  // namespace

// The order of the tests matters: the company file's errors need no connection string, a held
// database or a missing table is told by number or wording, and what then remains is a failure to
// open the database. An empty result means there is nothing to add to the driver's words.
std::string TaskFailureAdvice(platform::ErrNum number, std::string_view description,
                              std::string_view connectionString, std::string_view companyFile,
                              const TaskPlaces& places) {
  namespace rperr = platform::qbxmlrp::rperr;
  if (number == kCvNoCompanyFile)
    return "Name the company file (its full path) in the QBFile of " + TaskPlace(places) + ".";
  if (number == rperr::kCompanyFileNotFound && !companyFile.empty()) return CompanyFile(companyFile, places);
  // The advice from here on names the database, which is unknown without a connection string.
  if (connectionString.empty()) return {};
  const ado::ConnectionTarget target = ado::ParseTarget(connectionString);
  const bool file = target.kind == ado::DatabaseKind::Access;
  // The time-out number alone is not enough: running the task again is advised just when the
  // wording says another program held the database.
  if (number == ado::err::kTimeout && description.find("held by another program") != string_view::npos)
    return RunAgain(places);
  // Either sign will do, the number or the wording, so a missing table reported under another
  // number is recognised as well.
  if (number == ado::err::kNoSuchTable || Pavimo60::modAccess::SaysTableMissing(description))
    return MakeAgain(target, companyFile, places);
  // The remaining advice reads the description of an unspecified error; any other number has its
  // own meaning and gets none.
  if (number != ado::err::kUnspecified) return {};
  const string qbw = companyFile.empty() ? S("") : " /QBWFILE " + advice::CommandArg(companyFile);
  if (file) {
    std::error_code ec;
    // Looked at before the description, because a file that is absent is to be made, while one
    // that is present but no database is to be replaced, which takes OVERWRITE.
    if (!std::filesystem::exists(std::filesystem::path(target.filePath), ec))
      return "The sync database file " + target.filePath + " is not there: make it with DunmereRT /CREATEDATABASE " +
             advice::CommandArg(target.filePath) + qbw + ", or " + CorrectEntry("the DBName (the file's full path)", places) + ".";
    if (advice::SaysNotADatabase(description))
      return "The file " + target.filePath + " is no sync database: make a new sync database in its place with "
             "DunmereRT /CREATEDATABASE " + advice::CommandArg(target.filePath) + ",OVERWRITE" + qbw + " (which replaces the file), or " +
             CorrectEntry("the DBName (the sync database file's full path)", places) + ".";
    return {};
  }
  // A connection lost during the run is told with its causes by the layer
  // itself; what remains is a connection the server did not take.
  if (ado::IsLostConnection(description)) return {};
  // The first two cases return their own advice; a refused login leaves the switch for the text
  // below it.
  switch (advice::ServerFailureOf(description)) {
    case advice::ServerFailure::NothingAnswers:
      return advice::ServerAdvice(description, connectionString) + " Or " +
             CorrectEntry("the DBServer and DBPort", places) + ".";
    case advice::ServerFailure::UnknownDatabase:
      // The database would have to be created on the server, so this case also passes on how the
      // command reaches it.
      return advice::ServerAdvice(description, connectionString, SameServer(places)) + " Or " +
             CorrectEntry("the DBName", places) + ".";
    case advice::ServerFailure::Login:
      break;
  }
  // Joins three parts: the server advice, the login that was tried, and the correction of the
  // entry, here as a sentence of its own and so with a capital.
  return advice::ServerAdvice(description, connectionString) + " " + advice::TriedLogin(connectionString) + " " +
         Sentence(CorrectEntry("the DBUser and DBPassword", places)) + ".";
}

// "Login failed" with "Correct it." gives "Login failed. Correct it.", and a description that
// already ends with a full stop gets no second one. Without advice the trimmed description comes
// back with no stop added; without a description the advice stands alone.
std::string Advised(std::string_view description, std::string_view advice) {
  string text = S(platform::Trim(description));
  if (advice.empty()) return text;
  if (!text.empty() && !text.ends_with('.')) text += '.';
  return (text.empty() ? text : text + " ") + S(advice);
}

}  // namespace Corvalt
