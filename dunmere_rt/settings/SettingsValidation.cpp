// The settings window's check before its values are stored.
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

using platform::OleDate;

// Runs the checks in order and stops at the first that fails, after telling the user or asking. It
// is not a pure test: it swaps dates and changes options and globals, and those changes remain
// even if a later check returns false.
bool SettingsModel::ValidateSettings() {
  auto& g = G();
  // 1. A reversed date range is put right without a word.
  if (DateFilterEnabled() && DTPsdate.DatePart() > DTPedate.DatePart()) std::swap(DTPsdate, DTPedate);
  // 2, 3. Name ranges need their first name.
  if (chkUseNamefilter && txtFromName.empty()) {
    Ui().MsgBox("Please enter valid data in the 'from name' field.", mb::kCritical);
    return false;
  }
  if (chkUseItemNameFilter && txtItemfrom.empty()) {
    Ui().MsgBox("Please enter valid data in the 'from name' in this field.", mb::kCritical);
    return false;
  }
  // 4. The schedule.
  if (chkDBRefresh) {
    const auto& entries = RefreshRateEntries();
    if (fpRefreshRate < 0 || fpRefreshRate >= int(entries.size())) {
      Ui().MsgBox("Please select the time when you want to refresh the database.", mb::kExclamation);
      return false;
    }
    const std::string& entry = entries[std::size_t(fpRefreshRate)];
    bool atLogOn = entry == "time I log on to windows.";
    bool daily = platform::ToUpper(entry) == "DAY";
    // Turns the greyed 2 into 1, the value for which SaveConfig writes the autostart entry.
    if (atLogOn) chkAutoRun = 1;
    // Only interval entries set the minutes; "Day" and the log-on entry leave the earlier number
    // in place.
    if (!daily && !atLogOn) g.gRefreshMinutes = RefreshIntervalMinutes(entry);
    if (daily) {
      OleDate now = platform::Clock::NowDate();
      auto n = now.Parts(), s = dtpStartTime.Parts();
      // Compared to the second, while TimeUntilStart ignores seconds: a start of 13:15:00 checked
      // at 13:15:20 asks the question and names 24 Hours 0 mins. Equal times pass without asking.
      if (s.hour * 3600 + s.minute * 60 + s.second < n.hour * 3600 + n.minute * 60 + n.second) {
        std::string q =
            "The scheduled start time for the database refresh is less than that of your system time.\n"
            "This means that your next database refresh would be available not before " +
            TimeUntilStart(now, dtpStartTime) + ".\n\nDo you want to keep this start time?";
        if (Ui().MsgBox(q, mb::kYesNo | mb::kExclamation) != MsgResult::Yes) return false;
      }
    }
    {
      auto s = dtpStartTime.Parts();
      // An OLE time is a fraction of a day: 13:15 gives 47700 / 86400, about 0.552. Seconds are
      // dropped here; a successful save then sets the global from the full time.
      g.gStartTime = OleDate((s.hour * 3600 + s.minute * 60) / 86400.0);
    }
    if (!optScheduleAccessDb) {
      // Looks at the stored connection values, not at the server member, so edits there count only
      // once SaveServerSettings has written them.
      std::string databaseName = modRegistry::GetSetting("DatabaseName");
      std::string serverName = modRegistry::GetSetting("ServerName");
      if (serverName.empty()) serverName = "(local)";
      if (databaseName.empty() || serverName.empty()) {
        if (optScheduleMySqlDb) {
          if (Ui().MsgBox("You have not configured your MySQL database.\n\nDo you want to configure it now?",
                          mb::kYesNo | mb::kExclamation) == MsgResult::Yes &&
              showConnection)
            showConnection("MYSQL");
        } else if (optScheduleSqlDb) {
          if (Ui().MsgBox("You have not configured your SQL Server database.\n\nDo you want to configure it now?",
                          mb::kYesNo | mb::kExclamation) == MsgResult::Yes &&
              showConnection)
            showConnection("SQLSERVER");
        } else {
          Ui().MsgBox("Unexpected error in Configuration module of " + g.gAppTitle, mb::kCritical);
        }
        // Fails even if the user has just filled in the connection dialog, so the settings must be
        // saved again for the new values to be checked.
        return false;
      }
    } else {
      // Two flags keep the cases apart: no usable row at all, or rows of which none is ticked.
      // Rows without a path are skipped, as they are when saving.
      bool any = false, ticked = false;
      for (auto& r : vaSpread1.Rows()) {
        if (r.path.empty()) continue;
        any = true;
        if (r.ticked) {
          ticked = true;
          break;
        }
      }
      if (!any) {
        Ui().MsgBox(
            "You have not selected a database from the database list to perform refresh.\n\nIf the database "
            "list is empty, please click on Add Database button and add a database.",
            mb::kExclamation);
        return false;
      }
      if (!ticked) {
        Ui().MsgBox("You have not selected a database from the database list to perform refresh.",
                    mb::kExclamation);
        return false;
      }
    }
  }
  // 5. The table choice.
  if (OptSelectTable && !AnyRefreshTableSelected()) {
    if (Ui().MsgBox("You have not selected any table(s) to refresh. Do you want to select all the table to refresh?",
                    mb::kYesNo | mb::kQuestion) != MsgResult::Yes)
      return false;
    // Agreeing switches to the "all tables" option and leaves the ticks in the table selection as
    // they are.
    optAllTable = true;
    OptSelectTable = false;
  }
  // 6. The company file.
  if (!chkAutoQB) {
    // Without the tick no company file is kept: the cleared path is what SaveConfig goes on to
    // store.
    g.gCompanyPath.clear();
    return true;
  }
  if (g.gCompanyPath.empty()) {
    Ui().MsgBox("Please select a QuickBooks company file.", mb::kExclamation);
    return false;
  }
  return true;
}

}  // namespace dunmere_rt
