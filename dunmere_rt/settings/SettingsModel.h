#pragma once
// The program's settings: the live copy the settings window shows and every
// operation reads, kept in the registry key "Software\Kelvaro\Dunmere RT"
// under HKEY_LOCAL_MACHINE (all values text: tick boxes "0"/"1", options
// "True"/"False", dates "yyyy-mm-dd", times "hh:mm:ss").
//
// Fields keep the names of the window's controls, so the window binds to
// them one to one. Enabled states follow from the values (the *Enabled()
// members) rather than being stored.
//
// SaveConfig writes everything in one registry change: the old settings stay
// whole when it fails at any point. ReadConfig reads every value on its own:
// a value that cannot be read keeps its default and is reported, the others
// are still read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dunmere_rt/settings/ScheduledDatabases.h"
#include "platform/runtime/OleDate.h"

namespace dunmere_rt {

class RefreshTableSelection;

// The entries of the refresh-rate list (52): "Day", "time I log on to
// windows.", "5 mins" .. "30 mins", "1 Hours", "1:30 Hours" .. "23:30 Hours".
const std::vector<std::string>& RefreshRateEntries();
// The interval in minutes of a rate entry ("1:30 Hours" 90, "15 mins" 15).
std::int16_t RefreshIntervalMinutes(const std::string& entry);
// "17 Hours 15 mins": from now (seconds ignored) to the start time on the next day.
std::string TimeUntilStart(platform::OleDate now, platform::OleDate startTime);

// The server connection values of the settings key (the connection dialog's).
struct ServerSettings {
  std::string DatabaseName, Database, Connection, NewConnection, ServerName, Port, UserName, UseWin,
      DBDefaultConn, Password;
};

class SettingsModel {
 public:
  SettingsModel();
  ~SettingsModel();
  SettingsModel(SettingsModel&&) noexcept;
  SettingsModel& operator=(SettingsModel&&) noexcept;

  // ---- Scheduler
  bool chkDBRefresh = false;
  int fpRefreshRate = -1;  // chosen entry, -1 none
  platform::OleDate dtpStartTime;
  bool optScheduleAccessDb = true, optScheduleSqlDb = false, optScheduleMySqlDb = false,
       optScheduleOracleDb = false;
  ScheduledDatabaseList vaSpread1;
  bool optAllTable = true, OptSelectTable = false;
  // ---- Filters
  bool optGetall = true, optUseDateFilter = false;
  platform::OleDate DTPsdate, DTPedate;
  bool optTransDate = false, optModifiedDate = true;
  bool chkUseItemNameFilter = false;
  std::string txtItemfrom, txtItemto;
  bool chkUseNamefilter = false;
  std::string txtFromName, txtToName;
  // ---- Database
  bool optAccess = true, optSQLServer = false, optMySQL = false, optOracle = false;
  bool optOverwrite = true, optAppend = false;
  // ---- Options
  // Populate warns before it reads a company file larger than this (in MB);
  // the settings window's alert box names the same size.
  static constexpr int kFileSizeAlertMegabytes = 50;
  bool chkFileSizeAlert = true, chkShowTaskBarWin = true, chk2003 = true, chkDiagnostics = false;
  bool ckMistrel = true;
  bool chkAutoQB = false;
  bool chkTaskbar = false;
  int chkAutoRun = 0;  // 0, 1, or 2 (greyed: the schedule runs at log-on)
  std::string lblCompPath = "(No Company file currently selected.)";
  // Server connection values, loaded with the rest and saved by SaveServerSettings.
  ServerSettings server;

  // Enabled states the window's rules give.
  bool DateFilterEnabled() const { return !optGetall; }
  bool StartTimeEnabled() const { return fpRefreshRate != 1 && fpRefreshRate != -1; }
  bool AdvancedEnabled() const { return !optAccess; }
  bool DatabaseButtonsEnabled() const { return optScheduleAccessDb; }
  bool CompanyPathButtonEnabled() const { return chkAutoQB; }

  // The window's load: initial states, today's dates, the stored settings
  // (tray values only with loadTray), then the scheduled database kind.
  void LoadConfig(bool loadTray);
  void ReadConfig(bool loadTray);
  // 0 when saved, 1 when not (validation failed, or the store refused; the
  // stored settings are then unchanged).
  int SaveConfig();
  // Writes the server connection values (protected ones protected) in one change.
  bool SaveServerSettings();
  // Reads them again (another part may have stored a database since).
  void ReadServerSettings();
  // Values ReadConfig could not read, as "name: reason".
  const std::vector<std::string>& ReadProblems() const { return problems_; }

  // The window's click rules.
  void ClickDBRefresh();
  void ClickUseNamefilter();
  void ClickUseItemNameFilter();
  void ClickAutoQB();
  void SelectRefreshRate(int index);

  // Validation (settings window check): true when the settings may be stored.
  bool ValidateSettings();
  bool AnyRefreshTableSelected();
  // The table-selection window's state, made and loaded on first use.
  RefreshTableSelection& SelectTables();

  // The main window's schedule: SaveConfig arms (interval 60000 ms) or stops it.
  std::function<void(bool armed)> onScheduleChanged;
  // The server connection dialog, opened by validation with "MYSQL" or "SQLSERVER".
  std::function<void(const std::string& kind)> showConnection;

  // The autostart entry that stands for the Run key value "Dunmere".
  static std::string AutostartFile();
  // The settings key and its subkeys.
  static std::string DatabasesKey();

 private:
  void ResetToInitialStates();
  void LoadDatabaseList();
  std::vector<std::string> problems_;
  // The settings file was refused (another user could change it): nothing is saved over it.
  std::string refused_;
  std::shared_ptr<RefreshTableSelection> selectTables_;
};

}  // namespace dunmere_rt
