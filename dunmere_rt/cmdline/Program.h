#pragma once
// The main program without its windows: the start-up sequence, the hand-over
// to a running instance, the command-line processor, the refresh schedule
// and the exit. The program's main() is Program().Run(arguments).
//
// Exit status: 0 when the command did what it was asked, 1 when it failed
// (a message or log entry says why), 2 when the command line was refused.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dunmere_rt/cmdline/CommandLine.h"
#include "dunmere_rt/cmdline/Interruption.h"
#include "dunmere_rt/cmdline/RefreshSchedule.h"

namespace platform::ado {
class Connection;
}

namespace dunmere_rt {

class SettingsModel;
class TableGridModel;
class MainOperations;
class CommandLineUi;
struct TableStatus;
struct RunResult;

inline constexpr int kExitOk = 0, kExitFailed = 1, kExitRefused = 2;
inline constexpr std::string_view kProgramTitle = "Dunmere Real Time";

// What the schedule shows, when the program has windows.
class ScheduleView {
 public:
  virtual ~ScheduleView() = default;
  virtual void SetTrayTip(bool refreshing) = 0;
  virtual void SetIndicator(bool visible) = 0;
  virtual void SetScheduleStatus(const std::string& panel5) = 0;
};

class Program : public ScheduleHost {
 public:
  Program();
  ~Program() override;

  // The whole start-up; returns the exit status.
  int Run(const std::vector<std::string>& args);
  // Runs a command the line holds (the plan runs a command).
  int RunCommandLine(const cmdline::CommandPlan& plan);
  // False (and the user told) while an operation runs.
  bool ExitProgram();

  // ---- the schedule's host (the scheduled run)
  bool Populating() const override;
  bool Refreshing() const override;
  int PrepareScheduledDatabase(const std::string& rate) override;
  bool RunScheduledRefresh() override;
  void RunLogonRefresh() override;
  void ShowMessage(const std::string& text, int style) override;
  void SetTrayTip(bool refreshing) override {
    if (scheduleView) scheduleView->SetTrayTip(refreshing);
  }
  void SetIndicator(bool visible) override {
    if (scheduleView) scheduleView->SetIndicator(visible);
  }
  void SetScheduleStatus(const std::string& panel5) override {
    if (scheduleView) scheduleView->SetScheduleStatus(panel5);
  }
  // The window that shows the schedule's tray tip, indicator and status panel.
  ScheduleView* scheduleView = nullptr;

  MainOperations& Operations() { return *ops_; }
  RefreshSchedule& Schedule() { return schedule_; }
  SettingsModel& Settings() { return *settings_; }
  TableGridModel& Grid() { return *grid_; }

  // The program's windows: when set, an interactive start (no command on the
  // line) hands over to them once the settings and the catalogue are loaded;
  // their result is the exit status. Without them the start is headless.
  std::function<int(Program&)> runWindows;
  // What an interactive start says where no window can be shown (with the
  // program's title before it; platform/shell/Display.h).
  static constexpr std::string_view kNoDisplayWhat = "the main window";
  static constexpr std::string_view kNoDisplayInstead = "run a command instead (DunmereRT /HELP)";
  // A later start asked this instance to come to the front.
  std::function<void()> onActivateRequest;
  // The command line already chose the database to open (a path on its own).
  bool skipDatabasePrompt = false;
  // This is the program's first run on this machine (the welcome window shows).
  bool firstRun = false;

 private:
  enum class DbUse { GetAll, GetByDate, Refresh };
  bool OpenCommandDatabase(const cmdline::CommandPlan& plan, DbUse use);
  // False (and the user told) when the process may hold too few files open
  // for a run, even after raising its own limit.
  bool EnoughFileHandles();
  void UseCommandLineConnection(const cmdline::CommandPlan& plan);
  int LoadTables(const cmdline::CommandPlan& plan);
  int RefreshDatabase(const cmdline::CommandPlan& plan);
  int CreateDatabase(const cmdline::CommandPlan& plan);
  int ViewLog();
  // /REFRESHREPORT and /REFRESHUSERREPORT: a memorized report into a table.
  int RunMemorizedReport(const std::string& parameters);
  void Refuse(const cmdline::Refusal& r);
  void LogFailure(const std::string& text, std::int32_t number, const std::string& source);
  // What RefreshTable.xml says, read against the grid of the open database.
  struct ScheduledList {
    bool fileExists = false;
    bool unreadable = false;  // it cannot be read or parsed: `error` says why
    std::int32_t errorNumber = 0;
    std::string error, errorSource;
    std::vector<std::string> tables;   // the grid rows it names, in its order
    std::vector<std::string> unknown;  // the names no grid row has
  };
  ScheduledList ReadScheduledList();
  // The grid rows RefreshTable.xml names (or none); a file that cannot be
  // read is logged and names none.
  std::vector<std::string> ScheduledTables(bool& listed);
  // `keep`, when given, receives the connection of a database that passed.
  bool TablesCheck(const std::string& connectionString, std::int32_t number, const std::string& source,
                   std::shared_ptr<platform::ado::Connection>* keep = nullptr);
  // The run's end: a line per table and the last line, and its exit status.
  int EndRun(const cmdline::CommandPlan& plan, const RunResult& result);
  void PrintRows(const std::vector<TableStatus>& rows);
  // The database and company file a load or refresh works on, as its first
  // and last lines name them.
  std::string RunDatabaseText(const cmdline::CommandPlan& plan) const;
  std::string RunCompanyText(const cmdline::CommandPlan& plan) const;
  // The last line of a load or refresh: what it did, and where it failed
  // why and what to do, so that it is on screen when the run ends.
  void PrintRunEnd(const cmdline::CommandPlan& plan, const RunResult& result);

  std::unique_ptr<SettingsModel> settings_;
  std::unique_ptr<TableGridModel> grid_;
  std::unique_ptr<MainOperations> ops_;
  std::shared_ptr<CommandLineUi> ui_;
  RefreshSchedule schedule_;
  bool scheduleDatabaseReady_ = false;
  // While a command loads or refreshes tables.
  std::optional<InterruptionWatch> watch_;
  // What a run needs of open files at most (its connections, the company
  // file, the logs, its threads' files), and what the program asks for.
  static constexpr long kFileHandlesNeeded = 64, kFileHandlesWanted = 1024;
  struct {
    long soft = -1, hard = -1;
  } fileHandles_;
};

// The memorized-report file the command line reads: the user's own with
// /REFRESHUSERREPORT or the PrivateUserReports setting, else the shared one.
std::string MemorizedReportsPath();

// The usage text /HELP prints: the one of the help page on the command line,
// built into the program from the page.
std::string CommandLineHelp();

}  // namespace dunmere_rt
