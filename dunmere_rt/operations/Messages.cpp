/*
 * Builds the sentences the program shows in boxes, panels, grid rows, logs and on the command
 * line, out of names, numbers and error texts that callers pass in. The functions keep no state
 * beyond a few constant strings and mostly return a finished string, leaving it to the caller,
 * such as the run lock in MainOperations, to decide when it is said and where. Several do more
 * than join text: one takes a loader error apart to pick its wording, one puts together commands
 * the user can type, and two recognise notes built here earlier by how they begin. Text that is
 * matched again therefore has to change together with its matcher.
 */
#include "dunmere_rt/operations/Messages.h"

#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::msg {

namespace {
// A string_view cannot be joined to a std::string with + in the C++ standards before C++26, so
// views and caption constants are copied into a string first.
std::string S(std::string_view v) { return std::string(v); }
// These three strings are built at program start in the order they stand here, and each uses the
// ones above it, so the order must stay. Another file's static initialiser must not call into
// these functions, because the order between files is not fixed.
const std::string kBr(kCrLf);
const std::string kBr2 = kBr + kBr;
const std::string kSkipQuestion = "Do you want the application to skip this table and continue process other tables?" +
                                  kBr2 + "Click on Yes to continue." + kBr + "Click on No to cancel the operation.";
}  // namespace

// One running paragraph without line breaks; NotCreatedByProgram says the same with breaks set by
// hand. A change of wording belongs in both.
std::string NotRecognisedPanel() {
  return "The Database you have selected to populate is not the one created by Dunmere Real Time or is corrupted. "
         "Kelvaro strongly recommends you re-create the database file.";
}

std::string SkippedTableInfo(std::string_view appTitle, std::string_view table) {
  return S(appTitle) + " skipped populating or refreshing " + S(table) + " table." + kBr2 +
         "The table you selected to populate or refresh is not supported by the version" + kBr +
         "of QuickBooks your are running.";
}

std::string NotCreatedByProgram() {
  return "The Database you have selected to populate is not the one created by " + kBr + "Dunmere Real Time or is corrupted. " +
         kBr2 + "Kelvaro strongly recommends you re-create the database file.";
}

std::string DatabaseFileNotFound(std::string_view path) {
  return S(path) +
         " database file not found. Check the path, or make a new sync database there with Create Database "
         "(DunmereRT /CREATEDATABASE on the command line).";
}

// The path goes in twice: as it is for reading, and through CommandArg where it is part of a
// command to type. The description may come with or without its closing stop: "no such table" and
// "no such table." both end in a single one, so the advice after it starts a new sentence.
std::string NotSyncDatabase(std::string_view path, std::string_view description) {
  const std::string quoted = PavimoDB60::advice::CommandArg(path);
  std::string said = S(platform::Trim(description));
  if (!said.ends_with('.')) said += '.';
  return "The file " + S(path) + " is no sync database: " + said +
         " Name the sync database file instead, or make a new sync database in its place with Create Database "
         "(DunmereRT /CREATEDATABASE " +
         quoted + ",OVERWRITE on the command line), which replaces the file.";
}

// The seconds are the longest the wait may last, not the time already waited. The run's
// told->waiting flag lets this be said once a run, whichever wait comes first.
std::string DatabaseHeldWaiting(std::string_view database, int seconds) {
  return "The database " + S(database) + ": waiting for another program that holds the database (for up to " +
         platform::IntToText(seconds) + " s).";
}
// The counterpart of DatabaseHeldWaiting, for a wait that ended with the run going on. A wait that
// reached its bound or was cancelled must not use it.
std::string DatabaseHeldGoesOn(std::string_view database) {
  return "The database " + S(database) + ": the other program has let go of it; the run goes on.";
}
// For a wait that ran out at the start of a run. It promises that nothing was loaded, so it fits
// only before the first table.
std::string DatabaseHeld(std::string_view database) {
  return "The database " + S(database) +
         " is held by another program; run again when it has finished. Nothing was loaded.";
}
// Said once a run when the lock watch reports the Unwatched phase. MainOperations sends it as a
// notice and leaves the progress panel alone, since no wait is going on at that moment.
std::string DatabaseWaitsUnwatched(std::string_view database, int seconds) {
  return "The database " + S(database) +
         ": this server does not show which of its sessions wait for a lock (only MariaDB does), so a wait for "
         "another program that holds the database is not told, and Cancel or Ctrl-C takes effect only when it "
         "ends: each table that meets one waits up to " +
         platform::IntToText(seconds) + " s, then fails saying the database is held.";
}
// The same timeout error as for DatabaseHeld, but with mCancelLoader set. As the user chose this,
// the caller shows a notice instead of a box and marks the ticked rows as cancelled.
std::string DatabaseHeldCancelled(std::string_view database) {
  return "The database " + S(database) + ": the wait for the other program was cancelled. Nothing was loaded.";
}
// Chosen for an Access file when either the file or its folder refuses writes, which is why the
// text names both and asks for both to be made writable.
std::string DatabaseReadOnly(std::string_view database) {
  return "The database " + S(database) +
         " cannot be written: the file or its folder is read-only. Nothing was loaded; make both writable and run "
         "again.";
}
// The description is put in as it comes; LockDatabaseForRun has masked passwords in it beforehand,
// and any new caller has to do the same.
std::string DatabaseNotWritable(std::string_view database, std::string_view description) {
  return "The database " + S(database) + " cannot be written: " + S(description) +
         ". Nothing was loaded; make the database writable and run again.";
}

std::string MakeAgainAndLoad(const RemadeDatabase& d) {
  using PavimoDB60::advice::CommandArg;
  // Only a server run started with /CONNECT= gets this part. The dots are literal: the real
  // connection string may hold a password, so the text points back to this run's own command
  // instead.
  const std::string connect = d.file || !d.connectGiven ? S("") : S("/CONNECT=... ");
  // The leading space belongs to the option, so that without a company nothing is left behind in
  // either command.
  const std::string company = d.company.empty() ? S("") : " /QBWFILE " + CommandArg(d.company);
  const std::string database = CommandArg(d.database);
  return "Create the database again and load it: DunmereRT " + connect + "/CREATEDATABASE " + database +
         ",OVERWRITE" + company + ", then DunmereRT " + connect + "/GETALL" + (d.file ? " " + database : S("")) +
         company + (connect.empty() ? S("") : S(" (/CONNECT= as in this run)")) +
         "; in the window, Create Database and then Populate.";
}

// A pid of 0 or less means the process is not known, and the text then leaves it out.
std::string AnotherInstanceRuns(std::string_view what, long pid) {
  const std::string process = pid > 0 ? "process " + platform::IntToText(std::int64_t(pid)) : S("");
  // Compared by content with the constant, so the other run has to describe itself with exactly
  // this text to get the advice about closing the window.
  if (what == kTheMainWindow)
    return "To run Dunmere Real Time from Command line close the User Interface session of the application. (The main "
           "window runs" + (process.empty() ? S("") : " as " + process) +
           "; close it, or wait for its populate, refresh or schedule to end, and run the command again.)";
  // Joins whichever parts are known: "populate" and 412 give "populate, process 412", an empty
  // name gives "process 412", and with neither the parentheses below are dropped too.
  const std::string running = what.empty() ? process : process.empty() ? S(what) : S(what) + ", " + process;
  return "Another Dunmere Real Time run is at work for this user" + (running.empty() ? S("") : " (" + running + ")") +
         "; one runs at a time. Run this command again when it has ended.";
}

// The hard limit is named only when it tells the user something: soft 256 and hard 4096 give
// "ulimit -n 256, at most 4096", while a negative hard limit or one equal to the soft one is left
// out.
std::string TooFewFileHandles(long soft, long hard, long needed) {
  const std::string n = platform::IntToText(std::int64_t(soft));
  return "This process may hold only " + n + " files open at once (ulimit -n " + n +
         (hard >= 0 && hard != soft ? ", at most " + platform::IntToText(std::int64_t(hard)) : S("")) +
         "), and a run needs " + platform::IntToText(std::int64_t(needed)) +
         ". Nothing was read or written: raise the limit (ulimit -n 1024 in the shell, or LimitNOFILE=1024 in a "
         "service's unit) and run again.";
}

// MaskPasswords covers the driver's text, which may repeat parts of the connection string. Anyone
// adding the connection string itself to this message must mask it as well.
std::string LoginRefused(std::string_view driverText, std::string_view connectionString, bool fromCommandLine) {
  const std::string tried = PavimoDB60::advice::TriedLogin(connectionString);
  // Points to the place where the connection was really set, since correcting the settings window
  // would not help a run whose connection came from /CONNECT=.
  std::string where = fromCommandLine
                          ? S("The connection is the one /CONNECT= gives on the command line; correct it there.")
                          : S("The connection is set on the Database tab of the settings window (Configure "
                              "Program), or given with /CONNECT= on the command line.");
  return platform::ado::MaskPasswords(S(driverText)) + kBr2 + ServerAdvice(driverText, connectionString) + kBr +
         tried + kBr + where;
}

// Asks whether to skip the failed table. The error text is parsed only to see whether the table is
// unsupported; a text in another form is no failure here and is shown whole.
std::string LoaderErrorQuestion(std::string_view currentTable, std::string_view errorText) {
  // "table:number:description"; the description may hold colons of its own.
  std::string text(errorText);
  // Only the first two colons separate the parts. "Bill:-5:bad date: 12:30" gives the table "Bill"
  // and the number "-5", and the later colons stay in the description.
  auto first = text.find(':');
  auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  bool notSupported = false;
  std::string part1;
  // With fewer than two colons there is no number to judge, so notSupported stays false and the
  // general question is asked.
  if (second != std::string::npos) {
    part1 = text.substr(0, first);
    std::string num = text.substr(first + 1, second - first - 1);
    std::int64_t n = 0;
    // The normal case: the middle part, without blanks around it, is a plain number and keeps its
    // own sign.
    if (auto v = platform::ParseInt(platform::Trim(num))) {
      n = *v;
    } else {
      // For a number wrapped in other characters, just the digits are kept. Any sign is lost with
      // the rest, and the result is taken as negative.
      std::string digits;
      for (char c : num)
        if (c >= '0' && c <= '9') digits += c;
      // So digits "123" become -123, whatever sign stood there. No digits at all, or digits
      // ParseInt does not accept, give 0.
      n = digits.empty() ? 0 : -platform::ParseInt(digits).value_or(0);
    }
    notSupported = n == kTableNotSupported;
  }
  std::string head = "Error(s) occured while populating the table " + S(currentTable) + kBr2;
  // The number and description are dropped here in favour of the plain explanation; the other
  // return below keeps the full error text, so nothing is lost for errors not recognised.
  if (notSupported)
    return head + part1 + kBr +
           "The table you selected to populate is not supported by the version of QuickBooks your are running." + kBr2 +
           kSkipQuestion;
  return head + text + kBr2 + kSkipQuestion;
}

// The unattended form of LoaderErrorQuestion: it asks nothing and has no line breaks of its own.
// It states that the run goes on, so it may be logged only when the next tables are really tried.
std::string LoaderErrorLogText(std::string_view currentTable, std::string_view errorText) {
  return "Error(s) occured while populating the table " + S(currentTable) + " " + S(errorText) + ". " +
         "Skipping this table and continuing to process other tables.";
}

// Used in place of LoaderErrorLogText when the connection itself is gone. Without it the run has
// no hold on the database, so the log must not say that other tables follow.
std::string LoaderLostConnectionLogText(std::string_view currentTable, std::string_view errorText) {
  return "Error(s) occured while populating the table " + S(currentTable) + " " + S(errorText) + ". " +
         "The run stops at this table: its hold on the database went with the connection, so the tables after it "
         "were not run.";
}

std::string ProcessingRecord(std::int64_t current, std::int64_t total) {
  return "Processing Record " + platform::IntToText(current) + " of " + platform::IntToText(total);
}

std::string Busy(std::string_view appTitle) {
  return S(appTitle) + " is busy processing your request." + kBr +
         "Click on cancel to terminate the operation and try to exit the application";
}

std::string BusyWithoutCancel(std::string_view appTitle) {
  return S(appTitle) + " is busy processing your request." + kBr + "Wait for it to finish, then exit the application.";
}

// Explains each choice under its own caption, taken from the same constants it refers to by name.
// The operation keeps running while the question is open, so it may have ended by the time the
// user answers.
std::string BusyClosing(std::string_view appTitle, bool cancellable) {
  // An operation without a Cancel gets two choices instead of three; naming kCancelAndExit here
  // would offer something that cannot be done.
  if (!cancellable)
    return BusyWithoutCancel(appTitle) + kBr2 + "The operation goes on while you choose: " + S(kExitWhenDone) +
           " ends the program once it has finished; " + S(kKeepRunning) + " keeps the program open.";
  return Busy(appTitle) + kBr2 + "The operation goes on while you choose: " + S(kCancelAndExit) +
         " cancels it as its Cancel button does and ends the program once it has stopped; " + S(kExitWhenDone) +
         " ends the program once it has finished; " + S(kKeepRunning) + " keeps the program open.";
}

std::string RefreshErrorQuestion(std::string_view table, std::string_view description) {
  return "Error(s) occured while refreshing the table." + S(table) + kBr2 + S(description) + kBr2 + kSkipQuestion;
}

std::string QuickBooksNotRunningRefresh(std::string_view appTitle) {
  return S(appTitle) +
         " requires QuickBooks to be running in order to refresh the database tables. Please make sure QuickBooks is "
         "running and try again.";
}

std::string QuickBooksNotRunningScheduled(std::string_view appTitle) {
  return S(appTitle) + " requires QuickBooks to be running in order to refresh the database tables. " +
         "You have the following options available.";
}

// Two tables stand for several record types, which the caption spells out. They match in any case
// and are shown in lower case, so "ITEMS" gives "items (All Item Types)"; other names appear just
// as given.
std::string RefreshingCaption(std::string_view properName) {
  std::string lower = platform::ToLower(properName);
  if (platform::IEquals(properName, "Entity"))
    return "Refreshing your database table " + lower + " (Customer,Vendor, OtherName,Employee)";
  if (platform::IEquals(properName, "Items"))
    return "Refreshing your database table " + lower + " (All Item Types)";
  return "Refreshing your database table " + S(properName);
}

namespace {
// Shared by ReloadedForOtherCompany, which writes it, and SaysReloadedForOtherCompany, which looks
// for it, so that the two cannot drift apart.
constexpr std::string_view kReloadedOther = "loaded again in full: it was last loaded from the company file ";
}  // namespace

std::string ReloadedForOtherCompany(std::string_view historyFile, std::string_view companyFile) {
  return S(kReloadedOther) + S(historyFile) + ", not from " + S(companyFile);
}

namespace {
// The note is known again by its start: the database library's words begin
// with the history's date (PavimoDB60::HistoryAheadWords).
constexpr std::string_view kReloadedAhead = "loaded again in full: its last refresh is dated ";
}  // namespace

// This start is written out again here, apart from kReloadedAhead. IsReloadedForHistoryAhead finds
// the note only if `why` begins with "its last refresh is dated ", so a change to either text must
// be made in both.
std::string ReloadedForHistoryAhead(std::string_view why) { return "loaded again in full: " + S(why); }

// Both kinds of note share "loaded again in full: " and part only after it, at "its last" against
// "it was". The longer start is therefore needed to tell them apart.
bool IsReloadedForHistoryAhead(std::string_view note) { return note.starts_with(kReloadedAhead); }

// Looks only at the beginning, with exact case: words may be added after the note, but anything
// put before it hides it.
bool SaysReloadedForOtherCompany(std::string_view note) { return note.starts_with(kReloadedOther); }

// Tables "Bill" and "Check" give "emptied Bill, Check: they held ..."; a single one takes the
// singular throughout. The list must not be empty, as the text would then name no table. There is
// no closing stop, so the caller can set the text within a line.
std::string EmptiedOfOtherCompany(const std::vector<std::string>& tables) {
  std::string names;
  for (const auto& t : tables) names += (names.empty() ? "" : ", ") + t;
  const bool one = tables.size() == 1;
  return "emptied " + names + (one ? ": it held" : ": they held") +
         " another company file's records, which cannot stand beside this one's; " +
         (one ? "its history row went with them, so the next refresh loads it" :
                "their history rows went with them, so the next refresh loads them") +
         " whole from the company file it names";
}

// Tells the user that the table is unchanged, so it may be used only once the failed copy has been
// undone.
std::string CompanyCopyFailed(std::string_view description) {
  return "The company record could not be copied into the company table; the table was left as it was." + kBr2 +
         S(description);
}

std::string NeedsAnotherProduct(std::string_view appTitle) {
  return S(appTitle) + " needs another product in the QuickBooks line, such as " + kBr +
         "QuickBooks Pro or Premiere, 2002 or later to function." + kBr2 + "Cannot proceed.";
}

// A fragment, not a sentence: it has no closing stop because its users place it after "in" or
// "choose it in" and end the sentence themselves.
std::string ChooseCompanyFileInSettings() {
  return "Configure Program, Options: tick \"" + S(kAutoConnectCaption) + "\", then click " +
         S(kSelectCompanyFileCaption);
}

namespace {
// Built at program start by calling the function above, so the captions that function reads have
// to be ready before then, as compile-time constants are. The leading space lets it follow a
// finished sentence.
const std::string kChooseCompanyInOptions =
    " Or choose the company file to use in " + ChooseCompanyFileInSettings() + ".";
}

std::string NotRunningPopulate(std::string_view appTitle) {
  return S(appTitle) +
         " requires QuickBooks to be running in order to populate the database tables. Please make sure your company "
         "file is open and try again." +
         kChooseCompanyInOptions;
}

std::string NotRunningRefresh(std::string_view appTitle) {
  return QuickBooksNotRunningRefresh(appTitle) + kChooseCompanyInOptions;
}

std::string NoCompanyFile() {
  return "No company file was named and none is open in QuickBooks: name the company file with /QBWFILE path on "
         "the command line, or choose it in the window's " +
         ChooseCompanyFileInSettings() + ".";
}

// Looks at no file itself: `exists` is what the caller found out.
std::string CompanyFileUnreadable(std::string_view path, bool exists) {
  // Tested before `exists`, which means nothing without a path: an empty path stands for the file
  // open in QuickBooks.
  if (path.empty())
    return "The company file open in QuickBooks cannot be read as a QuickBooks company file: open it in QuickBooks "
           "again, or name the company file with /QBWFILE path.";
  if (!exists)
    return "The company file " + S(path) +
           " is gone: check the path given with /QBWFILE or chosen in Configure Program, Options.";
  return "The file " + S(path) +
         " is not a QuickBooks company file: name the company file (.qbw) with /QBWFILE path, or choose it in " +
         ChooseCompanyFileInSettings() + ".";
}

std::string OtherModeQuestion(std::string_view description, std::string_view companyPath) {
  return S(description) + " (" + S(companyPath) + ")" + kBr2 +
         "Do you want to instead connect to the currently open quickbooks file?";
}

std::string UpgradeQuickBooks(std::string_view appTitle) {
  return "Some of the tables in " + S(appTitle) +
         " needs QuickBooks 2002 with version R2 or higher installed in your system. Please upgrade your copy of "
         "QuickBooks.";
}

// Puts the description first and adds steps for two known error numbers. Any other number gives
// just the description and a blank line, so callers need not check the number beforehand.
std::string PermissionSteps(std::string_view description, std::int32_t number, std::string_view companyPath) {
  std::string out = S(description) + kBr2;
  // Ends each line with a break. The headings pass one more of their own, which leaves a blank
  // line before the first step.
  auto line = [&](const std::string& l) { out += l + kBr; };
  // The code is written in hexadecimal, beyond the range of a signed 32-bit integer, while errors
  // arrive signed; the cast makes 0x80040418 the -2147220456 it is compared with.
  if (number == static_cast<std::int32_t>(0x80040418u)) {
    line("To grant permission to this application, please do the following." + kBr);
    line("1.  Launch QuickBooks and open this company file:" + S(companyPath));
    line("2.  Click on Populate button.");
    line("3.  QuickBooks will open a grant permission window.");
    line("4.  In response to this window, click 'Yes, Always.'");
    line("    SWITCH TO QUICKBOOKS AND PERFORM THE FOLLOWING:");
    line("5.  Click on Edit>>Preferences..");
    line("6.  Click on the Integrated Applications tab and select Company Preferences.");
    line("7.  Select Dunmere Real Time under Application Name and click on properties.");
    line("8.  Check 'Allow this Application to access this company file.'");
    line("9.  Then, check 'Allow this Application to login automatically.'");
    line("10. In the 'Login as' box, select Admin.");
    line("11. Close all the windows and exit QuickBooks.");
  } else if (number == static_cast<std::int32_t>(0x8004041Du)) {
    // Steps 2 to 8 here are steps 5 to 11 of the list above, without the part about the grant
    // window. The step numbers are typed into the text, so adding a step means renumbering the
    // rest, and a changed menu name has to be changed in both lists.
    line("Please follow the following steps to grant this application automatic login." + kBr);
    line("1. Launch QuickBooks and open this company file. [" + S(companyPath) + "]");
    line("    SWITCH TO QUICKBOOKS AND PERFORM THE FOLLOWING:");
    line("2. Click on Edit>>Preferences..");
    line("3. Click on Integrated Applications tab and select Company Preferences.");
    line("4. Select Dunmere Real Time under Application Name and click on properties.");
    line("5. Check 'Allow this Application to access this company file.'");
    line("6. Then, check 'Allow this Application to login automatically.'");
    line("7. In the 'Login as' box, select Admin.");
    line("8. Close all the windows and exit QuickBooks.");
  }
  return out;
}

std::string RetryExpired(int seconds) { return "(Expired: " + platform::IntToText(seconds) + " seconds)"; }

// The unit is added here, so sizeText must be the bare figure, already counted in megabytes.
std::string FileSizeAlert(std::string_view sizeText) {
  return "The size of the QuickBooks Data file you are currently accessing is " + S(sizeText) +
         " MB, so the operation might take long time to complete." +
         " You can reduce the initial populate time by filtering your data. Click on Set Filter to filter data, click "
         "on Continue to proceed or click on Cancel to cancel the operation.";
}

std::string OverwriteQuestion(std::string_view path) {
  return S(path) + " already exists." + kBr + "Do you want to overwrite it? ";
}

// The command line's answer where the window would ask OverwriteQuestion: nobody is there to
// reply, so it names the modifier that gives consent in advance.
std::string OverwriteNeedsModifier(std::string_view path) {
  return S(path) + " already exists. Add the OVERWRITE modifier to the command to replace it.";
}

std::string CreatedAccess(std::string_view path) {
  return "Database Tables created sucessfully. Select Open Access Database... from the Database menu to view the " + S(path) +
         " database.";
}

std::string TablesAdded(std::string_view name) {
  return "Tables were added sucessfully to the existing database.[" + S(name) + "]";
}

std::string CreateFileInUse(std::string_view description) {
  return "Error encountered while creating the database. " + kBr2 + S(description) +
         ". If the database already exist and is open, then please close it " + kBr +
         "or create a database with a different name.";
}

// States that the database was not created, so the folder has to be checked before anything is
// made.
std::string CreateFolderMissing(std::string_view folder, std::string_view path) {
  return "The folder " + S(folder) + " does not exist, so the database " + S(path) +
         " was not created. Make the folder first, or name a file in a folder that exists.";
}

std::string CreateFailed(std::string_view description, std::string_view path) {
  return "Error encountered while creating the database. " + S(description) + kBr + "Database Name specified:" + S(path);
}

std::string CreateUnexpected(std::string_view description, std::int32_t number, std::string_view source) {
  return "Unexpected error. Unable to create the database" + kBr2 + "Error Description: " + S(description) + kBr +
         "Error #: " + platform::IntToText(number) + kBr + "Error Source: " + S(source);
}

std::string CloseToExport(std::string_view path, std::string_view appTitle) {
  return "Please close " + S(path) + " so " + S(appTitle) + " can export data.";
}

// Promises an unchanged file, so the read-only check must come before the first step that replaces
// or writes it.
std::string ReadOnlyFile(std::string_view path) {
  return S(path) + " is not accessible. Possible reason: File is set to Read-Only attribute." + kBr2 +
         "The file was left unchanged. Make it writable yourself, or choose another file name, and try again.";
}

}  // namespace dunmere_rt::msg
