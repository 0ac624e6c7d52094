// Refresh: the ticked tables brought up to date from their history rows, and
// the runs the command line asks for by table name.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/OperationsShared.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::Variant;
using namespace ops_shared;

void MainOperations::Refresh() {
  auto& ui = OpsUi();
  if (Busy()) return;
  mStopRequested = mCancelLoader = itemsRefreshed_ = false;
  gLastOpIsRefresh = true;
  populateStarted_ = false;
  if (!modGeneralInfo::ConfirmTableSelection(grid_, "Refresh")) {
    if (mScheduledRun) {
      try {
        WriteTrace(std::string(msg::kNoTablesSelected));
      } catch (...) {
        // a trace that cannot be written never stops the run
      }
      mScheduledRun = false;
    }
    return;
  }
  running_ = true;
  ui.Yield();
  LockWindow(true);
  std::shared_ptr<platform::ado::Connection> local;
  try {
    RefreshSteps(local);
  } catch (const ComponentError& e) {
    if (mScheduledRun)
      modMistrel::WriteErrorLog(e.Description, e.Number, "cmdRefreshDB");
    else
      ui.MsgBox(e.Description, mb::kCritical);
  } catch (const std::exception& e) {
    if (mScheduledRun)
      modMistrel::WriteErrorLog(e.what(), 0, "cmdRefreshDB");
    else
      ui.MsgBox(e.what(), mb::kCritical);
  }
  TellColumnNotes();
  // Clean-up.
  mStopRequested = false;
  ui.ShowPanel(Panel::Refresh, false);
  mRefreshing = false;
  LockWindow(false);
  CloseQBConnection();
  try {
    Database()->CloseDatabase();
  } catch (...) {
    // the run has ended: a close that fails leaves nothing to undo
  }
  local.reset();
  EndRunHold();
  if (!retryArmed_) gConnectAttempts = 1;
  running_ = false;
}

void MainOperations::RefreshSteps(std::shared_ptr<platform::ado::Connection>& local) {
  auto& g = G();
  auto& ui = OpsUi();
  // Each step that fails has told the user (or the log) already; the run ends through the clean-up.
  if (ConnectQuickBooks(false) != 0) {
    mScheduledRun = false;
    return;
  }
  auto shared = Pavimo60::PavimoGlobals::QBConnection();
  shared->DBInitDynamicRefresh();
  auto pv = Database();
  pv->Connect(kAppName, mCompanyPath);
  // The database open in the program, chosen by its kind: never a server
  // connection string left in the settings while an Access file is open.
  if (!g.gIsAccess) LoadSqlConn();
  auto company = Pavimo60::PavimoGlobals::Company();
  if (company && company->IsSampleCompany()) {
    ui.MsgBox(std::string(msg::kSampleCompany), mb::kOkOnly);
    return;
  }
  gConnectAttempts = 1;
  if (g.gIsAccess) {
    if (g.gDatabasePath.empty()) {
      modMistrel::WriteErrorLog(msg::kPathNotSet, msg::kPathNotSetNumber, msg::kPathNotSetSource);
      return;
    }
    if (!LockDatabaseForRun()) return;
    pv->OpenDatabase(g.gDatabasePath);
  } else {
    if (mDatabaseName.empty() || mConnection.empty()) {
      ui.MsgBox(std::string(msg::kConnectionNotConfigured), mb::kCritical);
      return;
    }
    if (!LockDatabaseForRun()) return;
    local = runConnection_;
    qbConn_->SetAdoConnection(local);
    // The database library's tables go over the run's connection too.
    pv->OpenDatabase(mConnection, local);
  }
  mRefreshing = true;
  ConnectDatabaseLibrary();
  stopAfterError_ = tableError_ = false;
  mOperationRunning = true;
  ui.ShowPanel(Panel::Refresh, true);
  RefreshRows(local);
  // A cancelled run leaves the batch open: its referenced records are not fetched.
  if (!mStopRequested) {
    ui.SetPanelText(Panel::Refresh, "", std::string(msg::kProcessingUpdates));
    // The pass runs in update mode only; a last table loaded in full left the
    // session in overwrite mode, and what the refreshed records point to
    // would never be fetched.
    shared->SetDatabaseMode(Pavimo60::voDatabaseModeUpdate);
    try {
      shared->DBUpdateDynamicRefresh();
    } catch (const ComponentError& e) {
      if (!FailPassTables(e)) throw;
    }
  }
}

// A record the pass fetched on its own did not come back: the tables whose
// records asked for it were not brought up to date (their history rows
// stayed), and their rows say so with the reason. False when the error
// names no table (the caller's handler takes it).
bool MainOperations::FailPassTables(const ComponentError& e) {
  const auto failures = Pavimo60::RequireDatabaseWriter()->PassFailures();
  if (failures.empty()) return false;
  modMistrel::WriteErrorLog(e.Description, e.Number, "RefreshDatabase dynamic refresh");
  for (const auto& [table, reason] : failures) {
    const Pavimo60::RecordType* failed = Pavimo60::FindRecordType(std::string_view(table));
    for (int r = 1; r <= grid_.RowCount(); ++r) {
      const auto& row = grid_.Row(r);
      if (!row.ticked) continue;
      const Pavimo60::RecordType* shown = Pavimo60::FindRecordType(std::string_view(row.tableName));
      // A table stands on its own row, on its group's (the bill payments'
      // kinds), or, for the item index, on each item row refreshed with it.
      bool same = shown && failed &&
                  (shown == failed || Pavimo60::ParentOf(*failed) == shown || Pavimo60::ParentOf(*shown) == failed);
      if (!same && !platform::IEquals(row.tableName, table)) continue;
      tableFailure_.clear();
      NoteTableFailure(reason);
      grid_.SetStatus(r, msg::kError, kStatusColour, tableFailure_);
    }
  }
  tableFailure_.clear();
  return true;
}

void MainOperations::RefreshRows(std::shared_ptr<platform::ado::Connection>& local) {
  auto& g = G();
  auto& ui = OpsUi();
  const int rows = grid_.RowCount();
  std::string itemsStatus, itemsReason;
  // A table last loaded from another company file is loaded again in full;
  // its row says so.
  EmptiedTables emptied(grid_);
  auto historyFile = HistoryCompanyFileReader(local ? local : runConnection_, g.gIsAccess ? std::string() : platform::ToUpper(mDatabaseKind));
  for (int r = 1; r <= rows; ++r) {
    if (mStopRequested) return;
    grid_.SetCurrentRow(r);
    currentRow_ = r;
    if (!grid_.Row(r).ticked) continue;
    std::string name = grid_.Row(r).tableName;
    // After an error the rest stays as it was (not run), except item rows
    // whose types were already refreshed together: they say so.
    if (stopAfterError_ && !(itemsRefreshed_ && IsItemTable(name) && g.gItemsSelected)) continue;
    const std::string upper = platform::ToUpper(name);
    tableFailure_.clear();
    if (upper == "COMPANY") {
      if (CopyCompanyTable(local)) {
        grid_.SetStatusText(r, msg::kRefreshed);
        grid_.SetLastModified(r, NowText());
      } else {
        grid_.SetStatus(r, msg::kError, kStatusColour, tableFailure_);
      }
      continue;
    }
    if (IsTableUnsupported(name)) {
      ui.SetPanelText(Panel::Refresh, "! Skipping " + platform::ToLower(name), "");
      grid_.SetStatus(r, msg::kSkipped, kStatusColour);
      continue;
    }
    bool ok = true;
    const std::string lastFrom = historyFile(IsItemTable(name) && g.gItemsSelected ? std::string("Items") : name);
    const std::string note = !lastFrom.empty() && !mCompanyPath.empty() && !platform::IEquals(lastFrom, mCompanyPath)
                                 ? msg::ReloadedForOtherCompany(lastFrom, mCompanyPath)
                                 : std::string();
    emptied.Begin();
    if (!IsItemTable(name) || !g.gItemsSelected) {
      ok = RefreshOneTable(Pavimo60::PavimoGlobals::eVal(name, kDataBaseTableNameEnum), name);
    } else if (itemsRefreshed_) {
      // The item tables were refreshed together: this row shares that outcome.
      if (itemsStatus == msg::kRefreshed)
        grid_.SetStatusText(r, msg::kRefreshed);
      else
        grid_.SetStatus(r, msg::kError, kStatusColour, itemsReason);
      continue;
    } else {
      ok = RefreshOneTable(Pavimo60::PavimoGlobals::eVal("Items", kDataBaseTableNameEnum), "Items");
      itemsRefreshed_ = true;
      itemsStatus = ok ? std::string(msg::kRefreshed) : std::string(msg::kError);
      itemsReason = tableFailure_;
    }
    if (!ok && mCancelLoader) {
      // Cancelled while it waited for the database: its rows were rolled back.
      grid_.SetStatus(r, msg::kCancelled, kStatusColour, emptied.End(r, ""));
      tableError_ = false;
      return;
    }
    // A table whose history was dated after this machine's clock was loaded
    // whole by the database library; its row says why.
    std::string aheadNote;
    for (const auto& ahead : Database()->TakeHistoriesAhead())
      if (aheadNote.empty()) aheadNote = msg::ReloadedForHistoryAhead(PavimoDB60::HistoryAheadWords(ahead));
    if (!ok || tableError_) {
      grid_.SetStatus(r, msg::kError, kStatusColour, emptied.End(r, tableFailure_));
      tableError_ = false;
    } else {
      grid_.SetStatus(r, msg::kRefreshed, kBlack, emptied.End(r, aheadNote.empty() ? note : aheadNote));
      grid_.SetLastModified(r, NowText());
    }
    ui.Yield();
  }
}

bool MainOperations::RefreshOneTable(std::int32_t number, std::string name) {
  auto& g = G();
  auto& ui = OpsUi();
  const std::string path = g.gIsAccess ? g.gDatabasePath : std::string("ADOCON");
  try {
    if (platform::IEquals(name, "Template")) {
      // The form templates are read again whole; a failed read is a failed table.
      auto company = Pavimo60::PavimoGlobals::Company();
      auto templates = company ? company->Collection("Templates") : nullptr;
      if (!templates)
        platform::Raise(platform::vb::kObjectDoesntSupport, "Templates",
                        "Reading the form templates is not available in this build.");
      // The path goes by name (the first place is MaxReturned), and the
      // outcome is the collection's errors: with a database path nothing is
      // loaded into the collection, so the count it returns says nothing.
      platform::CallByName(Variant(templates), "GetAll",
                           platform::DispatchArgs({}, {{"sMDBPath", Variant(path)}}));
      auto list = std::dynamic_pointer_cast<Pavimo60::pvList>(templates);
      if (list && list->Errors() && list->Errors()->Count() > 0) {
        auto first = list->Errors()->Item(std::size_t(1));
        NoteTableFailure(first->Description() + " (" + platform::IntToText(first->Number()) + ")");
        stopAfterError_ = tableError_ = true;
        return false;
      }
      // An empty table takes no changes: it is loaded in full.
      if (Pavimo60::RequireDatabaseWriter()->LastTableWasEmpty()) {
        if (number == 0) number = Pavimo60::PavimoGlobals::eVal("Template", kDataBaseTableNameEnum);
        if (Database()->RefreshTable(number) != 0) {
          NoteTableFailure(std::string(msg::kNotRefreshed));
          stopAfterError_ = tableError_ = true;
          return false;
        }
      }
      return true;
    }
    ui.Yield();
    ui.SetProgress(Panel::Refresh, 0);
    ui.SetPanelText(Panel::Refresh, "", std::string(msg::kProcessingWait));
    if (name.empty()) return true;
    name = ProperCase(name);
    ui.SetPanelText(Panel::Refresh, msg::RefreshingCaption(name), "");
    if (platform::IEquals(name, "Items")) number = Pavimo60::PavimoGlobals::eVal("Item", kDataBaseTableNameEnum);
    ui.Yield();
    if (number == 0) number = FindTable(name);
    // The chart of accounts goes through the database library's own path for
    // its table (the same as every other table here).
    auto session = Pavimo60::PavimoGlobals::QBConnection();
    std::string trace = modRegistry::GetAppDataPath() + "/Logs/Refresh" + name + ".XML";
    std::error_code ec;
    fs::create_directories(fs::path(trace).parent_path(), ec);
    session->SetDebugLogPath(trace);
    std::int32_t result = 1;
    try {
      result = Database()->RefreshTable(number);
    } catch (...) {
      session->SetDebugLogPath("");
      throw;
    }
    session->SetDebugLogPath("");
    if (result != 0) {
      NoteTableFailure(std::string(msg::kNotRefreshed));
      stopAfterError_ = tableError_ = true;
      return false;
    }
    ui.Yield();
    return true;
  } catch (const ComponentError& e) {
    stopAfterError_ = tableError_ = true;
    NoteTableFailure(e.Description);
    if (mCancelLoader) return false;  // the user cancelled: nothing to ask or log
    if (g.gCommandLineMode) {
      modMistrel::HandleError(e.Description + " from " + e.Source + " TABLE NAME:" + name, e.Number, "");
      return false;
    }
    if (mScheduledRun) {
      modMistrel::WriteErrorLog(e.Description, e.Number, "RefreshDatabase TABLE NAME:" + name);
      stopAfterError_ = false;
      return false;
    }
    if (e.Number == E(0x80040416u)) {
      if (gScheduleEnabled)
        modMistrel::WriteErrorLog(msg::QuickBooksNotRunningScheduled(g.gAppTitle), e.Number, "QuickBooks not running.");
      else
        modMistrel::HandleError(msg::QuickBooksNotRunningRefresh(g.gAppTitle), e.Number, "Error while refreshing.");
      return false;
    }
    if (ui.MsgBox(msg::RefreshErrorQuestion(name, e.Description), mb::kYesNo | mb::kCritical) == MsgResult::Yes)
      stopAfterError_ = false;
    return false;
  }
}

void MainOperations::CancelRefresh() {
  mCancelLoader = true;
  OpsUi().SetPanelText(Panel::Refresh, std::string(msg::kShuttingDown), std::string(msg::kPleaseWait));
  mStopRequested = true;
  mOperationRunning = false;
  mLoaderBusy = false;
  mRefreshing = false;
}

// ---------------------------------------------------------------- command-line forms

bool MainOperations::TickRows(const std::vector<std::string>& tables) {
  grid_.ClearTicks();
  if (tables.empty()) {
    grid_.SelectAll();
    return grid_.RowCount() > 0;
  }
  bool all = true;
  for (const auto& t : tables) {
    int r = grid_.FindRow(t);
    if (r == 0) {
      OpsUi().MsgBox("The table " + t + " is not in the open database.", mb::kCritical);
      all = false;
      continue;
    }
    grid_.SetTicked(r, true);
  }
  return all;
}

std::vector<TableStatus> MainOperations::StatusRows(const std::vector<std::string>& tables) const {
  std::vector<TableStatus> out;
  for (const auto& row : grid_.Rows()) {
    bool wanted = tables.empty() ? row.ticked : false;
    for (const auto& t : tables) wanted = wanted || platform::IEquals(t, row.tableName);
    if (wanted) out.push_back({row.tableName, row.status, row.lastModified, row.statusReason});
  }
  return out;
}

RunResult MainOperations::PopulateTables(const std::vector<std::string>& tables) {
  RunResult result;
  if (Busy() || gPopulateDisabled) return result;
  for (int r = 1; r <= grid_.RowCount(); ++r) grid_.SetStatusText(r, "");
  if (!TickRows(tables)) return result;
  auto asked = StatusRows(tables);
  std::vector<std::string> names;
  for (const auto& a : asked) names.push_back(a.table);
  Populate();
  result.rows = StatusRows(names);
  for (const auto& r : result.rows) result.started = result.started || !r.status.empty();
  return result;
}

RunResult MainOperations::RefreshTables(const std::vector<std::string>& tables) {
  RunResult result;
  if (Busy()) return result;
  for (int r = 1; r <= grid_.RowCount(); ++r) grid_.SetStatusText(r, "");
  if (!TickRows(tables)) return result;
  auto asked = StatusRows(tables);
  std::vector<std::string> names;
  for (const auto& a : asked) names.push_back(a.table);
  Refresh();
  result.rows = StatusRows(names);
  for (const auto& r : result.rows) result.started = result.started || !r.status.empty();
  return result;
}


}  // namespace dunmere_rt
