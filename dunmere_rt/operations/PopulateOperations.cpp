// Populate: the ticked tables loaded in full, one after another, by the
// background loader.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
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

// A table the connected QuickBooks cannot deliver, as the catalogue tells
// which year, product and edition each table needs.
bool MainOperations::IsTableUnsupported(const std::string& table) {
  auto& g = G();
  const Pavimo60::RecordType* row = Pavimo60::FindRecordType(table);
  if (!row) return false;
  bool skip = row->noticeYear == 2003 && !g.gQBXML2Supported;
  if (row->Has(Pavimo60::kPremier)) {
    // Outside the US every edition has it, whatever the version; never in
    // the Australian one.
    if (g.gNonUSQuickBooks) {
      skip = false;
    } else {
      auto s = qbConn_ ? qbConn_ : Pavimo60::PavimoGlobals::QBConnection();
      if (s->ProductName().substr(0, 14) == "QuickBooks Pro" ||
          s->qbXMLVersionNumber() < float(row->minVersion) / 10000.0f)
        skip = true;
    }
    if (platform::IStartsWith(mQBXMLVersion, "OZ")) skip = true;
  }
  if (g.gNonUSQuickBooks && row->Has(Pavimo60::kUSOnly)) skip = true;
  if (row->noticeYear == 2004 && !g.gQBXML3Supported) skip = true;
  // The tables a later QuickBooks added (refunds, vehicles, billing rates,
  // the transaction index...) are told by the library's catalogue, which
  // knows the version and edition each needs: asked for on an older one, a
  // refresh would fail there and stop the run, and a populate would pass
  // the table over yet call it populated.
  if (!skip) {
    try {
      auto s = qbConn_ ? qbConn_ : Pavimo60::PavimoGlobals::QBConnection();
      if (auto t = CatalogueRow(table)) skip = !t->SelectableBy(s->qbXMLVersionNumber(), s->IsUSProduct());
    } catch (const ComponentError&) {
      // Not connected yet: the library tells when the table is asked for.
    }
  }
  return skip;
}

void MainOperations::CheckFeatureVersion(const std::string& name) {
  auto& g = G();
  if (g.gQBXML2Supported || g.gCommandLineMode) return;
  // Custom fields are no table; every table's notice is the catalogue's.
  std::string feature;
  int year = 2003;
  if (platform::IEquals(name, "CUSTOMFIELDS")) {
    feature = "Custom fields";
  } else if (const Pavimo60::RecordType* row = Pavimo60::FindRecordType(name); row && row->noticeYear) {
    feature = row->noticeName;
    year = row->noticeYear;
  } else {
    return;
  }
  const bool needs2004 = year == 2004;
  std::string detail = feature + " :: " + (needs2004 ? " QuickBooks 2004 or higher." : " QuickBooks 2003 or higher.");
  // The information notice with its don't-show-again value: "0" silences it.
  // The detail line is the notice's heading.
  OpsUi().ShowNotice(std::string(needs2004 ? msg::kNeeds2004 : msg::kNeeds2003), detail, "INFO",
                     std::string(notices::kFeatureNotice));
}

void MainOperations::ReadPopulateOptions() {
  auto& g = G();
  opt_ = {};
  opt_.includeLineItems = chkLineItems;
  opt_.dbOperation = settings_.optAppend ? 2 : 1;
  if (settings_.optGetall) {
    opt_.getByMethod = 1;
  } else {
    opt_.getByMethod = 2;
    opt_.endDate = settings_.DTPedate;
    opt_.startDate = settings_.DTPsdate;
  }
  opt_.useCustomerRange = settings_.chkUseNamefilter;
  if (opt_.useCustomerRange) {
    opt_.customerFrom = settings_.txtFromName;
    opt_.customerTo = settings_.txtToName;
  }
  opt_.useItemRange = settings_.chkUseItemNameFilter;
  if (opt_.useItemRange) {
    opt_.itemFrom = settings_.txtItemfrom;
    opt_.itemTo = settings_.txtItemto;
  }
  opt_.includeCustomFields = chk2003 && g.gQBXML2Supported;
}

void MainOperations::Populate() {
  auto& ui = OpsUi();
  if (Busy()) return;
  G().gItemsSelected = false;
  LockWindow(true);
  itemsLoaded_ = mStopRequested = mCancelLoader = false;
  populateStarted_ = true;
  running_ = true;
  gLastOpIsRefresh = false;
  bool cleanUp = true;
  try {
    cleanUp = PopulateSteps();
  } catch (const ComponentError& e) {
    // Nothing is lost silently: the error log keeps what stopped the run.
    modMistrel::WriteErrorLog(e.Description, e.Number, "Populate");
  } catch (const std::exception& e) {
    modMistrel::WriteErrorLog(e.what(), 0, "Populate");
  }
  if (!cleanUp) {
    // No database was set: the window is unlocked and nothing else was touched.
    LockWindow(false);
    running_ = populateStarted_ = false;
    return;
  }
  try {
    StopLoader();
  } catch (...) {
    // the run ends whatever the loader's end says
  }
  TellColumnNotes();
  LockWindow(false);
  EndRunHold();
  mStopRequested = mPopulating = populateStarted_ = running_ = false;
  mOperationRunning = false;
  ui.ShowPanel(Panel::Populate, false);
  // A pending retry keeps its count, so the attempt limit still holds.
  if (!retryArmed_) gConnectAttempts = 1;
  mLoaderBusy = false;
}

bool MainOperations::PopulateSteps() {
  auto& g = G();
  auto& ui = OpsUi();
  // Each step that fails has told the user already; the run ends through the clean-up.
  if (ConnectQuickBooks(true) == 1) return true;
  gConnectAttempts = 1;
  if (g.gIsAccess) {
    if (g.gDatabasePath.empty()) {
      ui.MsgBox(std::string(msg::kDatabaseNotSet), mb::kCritical);
      return false;
    }
  } else {
    LoadSqlConn();
    if (mDatabaseName.empty() || mConnection.empty()) {
      ui.MsgBox(std::string(msg::kConnectionNotConfigured), mb::kCritical);
      return true;
    }
  }
  if (!LockDatabaseForRun()) return true;
  if (!CheckDataFileSize()) return true;
  ReadPopulateOptions();
  if (modGeneralInfo::ConfirmTableSelection(grid_, "Populate")) {
    mPopulating = mOperationRunning = true;
    ui.ShowPanel(Panel::Populate, true);
    PopulateRows();
  }
  grid_.Sort();
  return true;
}

void MainOperations::PopulateRows() {
  auto& g = G();
  auto& ui = OpsUi();
  const int rows = grid_.RowCount();
  std::string itemsStatus, itemsReason;  // what the combined item load gave
  std::shared_ptr<platform::ado::Connection> populateConnection = runConnection_;
  EmptiedTables emptied(grid_);
  // A connection to the server lost in a table (its sessions ended, the
  // server stopped or restarted, idle past its wait_timeout) took the run's
  // hold on the database with it, and every later table would meet the dead
  // connection: where nobody is asked whether to go on, the run stops there
  // and the tables after it stay not run.
  auto stopsHere = [&](int r) {
    const auto& row = grid_.Row(r);
    return g.gCommandLineMode && row.status == msg::kError && platform::ado::IsLostConnection(row.statusReason);
  };
  for (int r = 1; r <= rows; ++r) {
    if (mStopRequested) {
      mLoaderBusy = false;
      return;
    }
    grid_.SetCurrentRow(r);
    if (!grid_.Row(r).ticked) continue;
    currentTable_ = grid_.Row(r).tableName;
    progress_ = {};
    tableFailure_.clear();
    const std::string upper = platform::ToUpper(currentTable_);
    if (upper == "COMPANY") {
      if (CopyCompanyTable(populateConnection)) {
        grid_.SetStatusText(r, msg::kPopulated);
        if (!g.gCommandLineMode) grid_.SetLastModified(r, NowText());
      } else {
        grid_.SetStatus(r, msg::kError, kStatusColour, tableFailure_);
        if (stopsHere(r)) return;
      }
      continue;
    }
    if (IsTableUnsupported(currentTable_)) {
      ui.SetPanelText(Panel::Populate, "! Skipping " + platform::ToLower(currentTable_), "");
      grid_.SetStatus(r, msg::kSkipped, kStatusColour);
      continue;
    }
    ui.Yield();
    ui.SetPanelText(Panel::Populate, "Populating " + platform::ToLower(currentTable_), "");
    ui.Yield();
    loadError_ = false;
    bool loaded = true;
    emptied.Begin();
    if (IsItemTable(currentTable_) && g.gItemsSelected) {
      if (!itemsLoaded_) {
        ui.SetPanelText(Panel::Populate, "Populating items (All item types)", "");
        LoadTableInBackground("ITEM", "", TableAfterRow(r));
      } else {
        loaded = false;
      }
    } else {
      LoadTableInBackground(currentTable_, "", TableAfterRow(r));
    }
    // The rows after a cancel keep their old status; the cancelled row says so.
    if (!mOperationRunning) {
      StopLoader();
      grid_.SetStatus(r, msg::kCancelled, kStatusColour, emptied.End(r, ""));
      return;
    }
    std::string status;
    if (!loaded) {
      status = itemsStatus;  // the combined load's own outcome, not a blind "Populated"
      tableFailure_ = itemsReason;
    } else {
      status = loadError_ ? std::string(msg::kError) : std::string(msg::kPopulated);
    }
    if (loaded && IsItemTable(currentTable_) && g.gItemsSelected) {
      itemsStatus = status;
      itemsReason = tableFailure_;
    }
    if (status == msg::kPopulated) {
      grid_.SetStatus(r, status, grid_.Row(r).statusColour == kStatusColour ? kBlack : grid_.Row(r).statusColour,
                      emptied.End(r, ""));
      if (!g.gCommandLineMode) grid_.SetLastModified(r, NowText());
    } else {
      grid_.SetStatus(r, status, kStatusColour, emptied.End(r, status == msg::kError ? tableFailure_ : std::string()));
      if (stopsHere(r)) return;
    }
  }
}

std::string MainOperations::TableAfterRow(int r) const {
  for (int n = r + 1; n <= grid_.RowCount(); ++n) {
    const auto& row = grid_.Row(n);
    if (!row.ticked || platform::IEquals(row.tableName, "COMPANY")) continue;
    // The item tables come all at once, the first time one of them is met.
    if (IsItemTable(row.tableName) && G().gItemsSelected) {
      if (itemsLoaded_) continue;
      return "ITEMS";
    }
    return row.tableName;
  }
  return {};
}

void MainOperations::LoadTableInBackground(const std::string& table, const std::string& txnType,
                                           const std::string& next) {
  auto& g = G();
  auto& ui = OpsUi();
  if (mLoaderBusy) return;
  if (mStopRequested) StopLoader();
  mLoaderBusy = true;
  ui.SetProgress(Panel::Populate, 0);
  ui.SetPanelText(Panel::Populate, "Populating your database table " + table, "");
  if (!loader_) {
    loader_ = MakeTableLoader();
    loader_->onProgress = [this](std::int32_t c, std::int32_t t, bool& cancel) { OnProgress(c, t, cancel); };
    loader_->onDone = [this] { OnWorkDone(); };
    loader_->onError = [this](const std::string& text) { OnWorkError(text); };
  }
  LoadRequest rq;
  rq.logPath = TracePath();
  if (g.gIsAccess && !fs::exists(g.gDatabasePath)) {
    NoteTableFailure(msg::DatabaseFileNotFound(g.gDatabasePath));
    ui.MsgBox(msg::DatabaseFileNotFound(g.gDatabasePath), mb::kCritical);
    loadError_ = true;
    mLoaderBusy = false;
    return;
  }
  rq.databasePath = g.gIsAccess ? g.gDatabasePath : mConnection;
  rq.logEnabled = g.gDiagnostics;
  rq.tableName = table;
  rq.txnType = txnType;
  rq.includeCustomFields = opt_.includeCustomFields;
  rq.includeLineItems = opt_.includeLineItems;
  rq.dbOperation = opt_.dbOperation;
  rq.qb2003 = g.gQBXML2Supported;
  rq.qb2004 = g.gQBXML3Supported;
  rq.isCanadian = g.gNonUSQuickBooks;
  rq.companyPath = g.gCompanyPath;
  rq.nextTableName = next;
  if (opt_.getByMethod == 1) {
    rq.getByMethod = 1;
  } else if (opt_.getByMethod == 2) {
    rq.getByMethod = 2;
    rq.startDate = opt_.startDate;
    rq.endDate = opt_.endDate;
  } else {
    mLoaderBusy = false;
    return;
  }
  const std::string u = platform::ToUpper(table);
  bool start = true;
  if (u == "CUSTOMER" && opt_.useCustomerRange) {
    rq.getByMethod = 3;
    rq.fromName = opt_.customerFrom;
    rq.toName = opt_.customerTo;
  } else if (IsItemTable(table) && g.gItemsSelected) {
    if (itemsLoaded_) {
      start = false;
    } else {
      if (opt_.useItemRange) {
        rq.getByMethod = 3;
        rq.fromName = opt_.itemFrom;
        rq.toName = opt_.itemTo;
      }
      rq.tableName = "ITEMS";
      itemsLoaded_ = true;
    }
  } else if (IsItemTable(table) && opt_.useItemRange) {
    rq.getByMethod = 3;
    rq.fromName = opt_.itemFrom;
    rq.toName = opt_.itemTo;
  }
  if (!start) {
    mLoaderBusy = false;
    return;
  }
  lastLoaderReport_ = platform::Clock::Now();
  loader_->Start(rq);
  // The wait blocks on the thread's queue in slices and ends on a report, on
  // Cancel, or when the loader has been silent too long; it never spins.
  while (mLoaderBusy) {
    bool reported = loader_->Wait(platform::Clock::Now() + std::chrono::milliseconds(500));
    ui.Yield();
    if (!mLoaderBusy) break;
    if (reported || platform::Clock::Now() - lastLoaderReport_ > kLoaderSilence) {
      OnWorkError(LoadErrorText(table, 0, std::string(msg::kLoaderNotAnswering)));
      loader_.reset();
    }
  }
}

void MainOperations::StopLoader() {
  if (!loader_) return;
  mLoaderBusy = true;
  try {
    loader_->ShutDown();
  } catch (...) {
    // the loader is let go whatever its end says
  }
  mLoaderBusy = false;
  loader_.reset();
}

void MainOperations::OnProgress(std::int32_t current, std::int32_t total, bool& cancel) {
  lastLoaderReport_ = platform::Clock::Now();
  auto& ui = OpsUi();
  // Reports cross from the loader's thread and may arrive late: one that
  // counts less than what was shown is passed over, while a count starting
  // again at the first record is the table's next pass (the second half of
  // the bill payments) and counts on from the first.
  std::int64_t done = progress_.offset + current, t = progress_.offset + (total == 0 ? 1 : total);
  if (done < progress_.last || (current == 1 && progress_.last > 0)) {
    if (current > 1) {
      cancel = mCancelLoader;
      return;
    }
    progress_.offset = progress_.lastTotal;
    done = progress_.offset + current;
    t = progress_.offset + (total == 0 ? 1 : total);
  }
  progress_.last = done;
  progress_.lastTotal = t;
  ui.SetPanelText(Panel::Populate, "", msg::ProcessingRecord(done, t));
  ui.SetProgress(Panel::Populate, double(done) / double(t) > 1.0 ? 1.0 : double(done) / double(t));
  ui.ReportRecords(Panel::Populate, currentTable_, done, t);
  ui.Yield();
  cancel = mCancelLoader;
}

void MainOperations::OnWorkDone() {
  try {
    WriteTrace("Work Done");
  } catch (...) {
    // a trace that cannot be written never stops the run
  }
  mLoaderBusy = false;
  OpsUi().SetPanelText(Panel::Populate, "", std::string(msg::kProcessingWait));
}

void MainOperations::OnWorkError(const std::string& errorText) {
  auto& g = G();
  mLoaderBusy = false;
  // What a cancelled load ends with (a wait for a lock given up) is the
  // cancel's: the row says Cancelled, and nobody is asked to go on.
  if (errorText.empty() || mCancelLoader) return;
  loadError_ = true;
  NoteTableFailure(LoadErrorReason(errorText));
  if (g.gCommandLineMode) {
    // A lost connection stops the run at this table (PopulateRows).
    modMistrel::WriteErrorLog(platform::ado::IsLostConnection(errorText)
                                  ? msg::LoaderLostConnectionLogText(currentTable_, errorText)
                                  : msg::LoaderErrorLogText(currentTable_, errorText),
                              msg::kTableNotSupported, msg::kLoaderErrorSource);
    return;
  }
  if (OpsUi().MsgBox(msg::LoaderErrorQuestion(currentTable_, errorText), mb::kYesNo | mb::kCritical) ==
      MsgResult::No)
    mOperationRunning = false;
}

void MainOperations::CancelPopulate() {
  mCancelLoader = true;
  // The load stops at its next record: its progress reports cross threads
  // a block at a time, so the answer to the next would come late.
  if (loader_) loader_->Cancel();
  if (populateStarted_) {
    OpsUi().SetPanelText(Panel::Populate, std::string(msg::kShuttingDown), std::string(msg::kPleaseWait));
    mStopRequested = true;
    mOperationRunning = false;
  }
  mLoaderBusy = false;
  mPopulating = false;
}

// ---------------------------------------------------------------- Refresh

void MainOperations::ConnectDatabaseLibrary() { Database()->Connect(kAppName, G().gCompanyPath); }

std::shared_ptr<PavimoDB60::QBTable> MainOperations::CatalogueRow(const std::string& name) {
  auto& g = G();
  auto tables = g.gQBTables ? g.gQBTables : Database()->QBTables();
  for (const auto& t : *tables)
    if (platform::IEquals(t->TableName(), name)) return t;
  return nullptr;
}

std::int32_t MainOperations::FindTable(const std::string& name) {
  auto t = CatalogueRow(name);
  return t ? t->EnumValue() : 0;
}

}  // namespace dunmere_rt
