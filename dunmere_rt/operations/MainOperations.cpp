// The operations of the main program. The order of the steps follows what
// users of the program have always seen: lock, connect, check the database,
// walk the ticked rows top to bottom, write one status word per row, clean up.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "Pavimo60/PavimoDB60/PvDatabase.h"
#include "Pavimo60/PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/session/Address.h"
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
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::Variant;

namespace {

constexpr const char* kAppName = "Dunmere Real Time";
constexpr std::int32_t kDataBaseTableNameEnum = 53;
constexpr auto kRetryWait = std::chrono::seconds(30);
// A loader that reports nothing for this long is taken as lost.
constexpr auto kLoaderSilence = std::chrono::minutes(30);

constexpr std::int32_t E(std::uint32_t v) { return static_cast<std::int32_t>(v); }

bool IsItemTable(const std::string& name) {
  std::string u = platform::ToUpper(name);
  return u.rfind("ITEM", 0) == 0 && u != "ITEMRECEIPT";
}

std::string Two(int v) { return (v < 10 ? "0" : "") + platform::IntToText(v); }

// "mm-dd-yyyy Hh-mm-Ss" of the trace file.
std::string TraceStamp(platform::OleDate d) {
  auto p = d.Parts();
  return Two(p.month) + "-" + Two(p.day) + "-" + platform::IntToText(p.year) + " " + Two(p.hour) + "-" +
         Two(p.minute) + "-" + Two(p.second);
}

std::shared_ptr<platform::ado::Connection> OpenConnection(const std::string& connectionString) {
  auto c = dbaccess::NewConnection(connectionString);
  dbaccess::EnsureOpen(c);
  return c;
}

void SetText(platform::ado::Recordset& rs, const std::string& column, const std::string& value) {
  rs[column].SetValue(Variant(value));
}

void SetAddress(platform::ado::Recordset& rs, const std::string& prefix,
                const std::shared_ptr<Pavimo60::Address>& a) {
  auto get = [&](auto member) { return a ? std::string((a.get()->*member)()) : std::string(); };
  SetText(rs, prefix + "_Addr1", get(&Pavimo60::Address::Line1));
  SetText(rs, prefix + "_Addr2", get(&Pavimo60::Address::Line2));
  SetText(rs, prefix + "_Addr3", get(&Pavimo60::Address::Line3));
  SetText(rs, prefix + "_Addr4", get(&Pavimo60::Address::Line4));
  SetText(rs, prefix + "_City", get(&Pavimo60::Address::City));
  SetText(rs, prefix + "_State", get(&Pavimo60::Address::State));
  SetText(rs, prefix + "_PostalCode", get(&Pavimo60::Address::PostalCode));
  SetText(rs, prefix + "_Country", get(&Pavimo60::Address::Country));
}

// The number in a version text after its letters ("CA12.0" -> 12.0).
double VersionNumber(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && platform::IsAsciiAlpha(v[i])) ++i;
  std::size_t j = i;
  while (j < v.size() && ((v[j] >= '0' && v[j] <= '9') || v[j] == '.')) ++j;
  return platform::ParseDouble(v.substr(i, j - i)).value_or(0);
}

// The server connection string that reaches the new database itself: the
// string the creation was given names only the server.
std::string ForDatabase(const std::string& connectionString, const std::string& name) {
  std::string db = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
  for (std::string_view key : {std::string_view("DATABASE="), std::string_view("Initial Catalog=")}) {
    std::size_t at = platform::IFind(connectionString, key);
    if (at == std::string::npos) continue;
    // The server dialog leaves the name out ("DATABASE=;") while the database
    // does not exist yet: it goes in here.
    std::size_t v = at + key.size();
    std::size_t end = connectionString.find(';', v);
    if (!platform::Trim(std::string_view(connectionString).substr(v, end == std::string::npos ? std::string::npos : end - v)).empty())
      return connectionString;
    return connectionString.substr(0, v) + db + connectionString.substr(end == std::string::npos ? connectionString.size() : end);
  }
  std::string s = connectionString;
  if (!s.empty() && s.back() != ';') s += ';';
  return s + "DATABASE=" + db + ";";
}

}  // namespace

bool RunResult::Succeeded() const {
  if (!started) return false;
  for (const auto& r : rows)
    if (r.status != msg::kPopulated && r.status != msg::kRefreshed && r.status != msg::kSkipped) return false;
  return true;
}

MainOperations::MainOperations(TableGridModel& grid, SettingsModel& settings) : grid_(grid), settings_(settings) {}

MainOperations::~MainOperations() {
  try {
    StopLoader();
  } catch (...) {
  }
}

std::string MainOperations::TracePath() const {
  std::string folder = modRegistry::GetAppDataPath() + "/Logs";
  // The loader appends to this file too and needs its folder to exist.
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder + "/DUNLOG2.TXT";
}

void MainOperations::WriteTrace(const std::string& text) {
  fs::path p = TracePath();
  std::ofstream f(p, std::ios::app | std::ios::binary);
  f << TraceStamp(platform::Clock::NowDate()) << ' ' << text << "\r\n";
}

std::string MainOperations::NowText() const { return platform::Clock::NowDate().ToIsoDateTime(); }

void MainOperations::LockWindow(bool lock) {
  grid_.SetLocked(lock);
  OpsUi().SetLocked(lock);
}

// ---------------------------------------------------------------- database

void MainOperations::LoadSqlConn() {
  if (mConnectionFromCommandLine) return;
  mConnection = modRegistry::GetSetting("Connection");
  mDatabaseName = modRegistry::GetSetting("DatabaseName");
  mDatabaseKind = modRegistry::GetSetting("Database");
  mOverwrite = platform::IEquals(modRegistry::GetSetting("DBOverWrite"), "True") ||
               modRegistry::GetSetting("DBOverWrite") == "1";
  mNewConnection = modRegistry::GetSetting("NewConnection");
}

bool MainOperations::LoadDB() {
  auto& g = G();
  auto& ui = OpsUi();
  ui.Yield();
  ui.SetStatusPanel(1, std::string(msg::kConnecting));
  try {
    std::shared_ptr<platform::ado::Connection> c;
    if (g.gIsAccess) {
      c = dbaccess::NewConnection(modGeneralInfo::GetAccessConnectString(g.gDatabasePath));
    } else {
      LoadSqlConn();
      if ((mDatabaseName.empty() || mConnection.empty()) && settings_.showConnection) {
        settings_.showConnection(platform::ToUpper(mDatabaseKind));
        LoadSqlConn();
      }
      if (mDatabaseName.empty() || mConnection.empty()) {
        ui.MsgBox(std::string(msg::kConfigureDatabase), mb::kCritical);
        ui.SetStatusPanel(1, "");
        return false;
      }
      c = dbaccess::NewConnection(mConnection);
      g.gDatabasePath = mDatabaseName;
    }
    dbaccess::EnsureOpen(c);
    g.gConnection = c;
    grid_.SetupGrid();
    bool recognised = false;
    if (modGeneralInfo::FindCatalogTablesInDB(c)) {
      ui.MsgBox(msg::NotCreatedByProgram(), mb::kCritical);
    } else {
      mNewDatabase = false;
      const std::string kind = g.gIsAccess ? std::string() : platform::ToUpper(mDatabaseKind);
      recognised = grid_.FillTableGrid(g.gDatabaseTables, false,
                                       [&](const std::string& n) { return GetLastRefreshed(c, n, kind); });
      if (g.gIsAccess) modGeneralInfo::SplitFilePath(g.gDatabasePath);
      ui.SetStatusPanel(4, "Total Tables: " + platform::IntToText(grid_.RowCount()));
    }
    ui.SetStatusPanel(1, "");
    return recognised;
  } catch (const ComponentError& e) {
    ui.SetStatusPanel(1, "");
    if (e.Number == 32755) return false;
    if (e.Number == E(0x80004005u))
      ui.MsgBox(e.Description + "\r\n\r\n" + std::string(msg::kCheckServerLogin), mb::kExclamation);
    else
      modMistrel::HandleError("LoadDB Error: " + e.Description, e.Number, e.Source);
    return false;
  }
}

bool MainOperations::OpenAccessDatabase(const std::string& path) {
  auto& g = G();
  if (Busy()) return false;
  g.gIsAccess = true;
  g.gDatabasePath = path;
  if (!fs::exists(path)) {
    OpsUi().MsgBox(msg::DatabaseFileNotFound(path), mb::kCritical);
    return false;
  }
  return LoadDB();
}

bool MainOperations::OpenServerDatabase() {
  auto& g = G();
  if (Busy()) return false;
  g.gIsAccess = false;
  return LoadDB();
}

std::shared_ptr<PavimoDB60::PvDatabase> MainOperations::Database() {
  auto& g = G();
  auto pv = std::dynamic_pointer_cast<PavimoDB60::PvDatabase>(g.gPvDatabase);
  if (!pv) {
    pv = PavimoDB60::PvDatabase::Create();
    g.gPvDatabase = pv;
  }
  return pv;
}

std::int32_t MainOperations::CreateAccessDatabase(const std::string& path, bool overwrite) {
  auto& g = G();
  auto& ui = OpsUi();
  std::int32_t status = 1;
  try {
    auto pv = Database();
    std::int32_t r = pv->Connect(kAppName, "");
    if (r != 0) {
      modMistrel::HandleError(msg::kCannotConnectQuickBooks, r, "");
      return 1;
    }
    pv->SetDBVersion(gCountryCode == "CN" ? PavimoDB60::CanadianVersion : PavimoDB60::USVersion);
    status = gNewAccessDatabase ? pv->CreateDataBase2(path, "", PavimoDB60::Access2000, overwrite)
                                : pv->CreateDataBase(path, overwrite);
    g.gDatabasePath = path;
    g.gIsAccess = true;
  } catch (const ComponentError& e) {
    if (e.Number == 70)
      ui.MsgBox(msg::CreateFileInUse(e.Description), mb::kCritical);
    else
      modMistrel::HandleError(msg::CreateFailed(e.Description, path), e.Number, "");
    return 1;
  }
  return status;
}

std::int32_t MainOperations::CreateServerDatabase(const std::string& name, const std::string& connectionString,
                                                  bool overwrite, bool useExisting) {
  try {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect(kAppName, "");
    if (name.empty() && connectionString.empty()) return 1;
    if (gCountryCode == "CN" || gCountryCode == "CA") pv->SetDBVersion(PavimoDB60::CanadianVersion);
    std::int32_t status = 1;
    if (useExisting) {
      status = std::int32_t(pv->AddTablesToDatabase(name, connectionString).ToLong());
    } else {
      std::string kind = platform::ToUpper(mDatabaseKind);
      auto type = kind == "MYSQL" ? PavimoDB60::MySQL : kind == "ORACLE" ? PavimoDB60::Oracle : PavimoDB60::SQLServer;
      status = pv->CreateDataBase2(name, connectionString, type, overwrite);
    }
    if (status == 0) {
      mDatabaseName = name;
      const std::string key(modRegistry::kSettingsKey);
      modRegistry::SetRegValue(Variant(name), modRegistry::kRegSz, key, "DatabaseName");
      modRegistry::SetRegValue(Variant(mNewConnection.empty() ? ForDatabase(connectionString, name) : mNewConnection),
                               modRegistry::kRegSz, key, "Connection");
      modRegistry::SetRegValue(Variant(mNewConnection), modRegistry::kRegSz, key, "NewConnection");
      modRegistry::SetRegValue(Variant(mDatabaseKind), modRegistry::kRegSz, key, "Database");
      mConnection = modRegistry::GetSetting("Connection");
    }
    return status;
  } catch (const ComponentError& e) {
    OpsUi().MsgBox(e.Description, mb::kCritical, std::string(msg::kCreateServerErrorTitle));
    return 1;
  }
}

namespace {
// The owner may not write the file: it was made read-only on purpose.
bool IsReadOnlyFile(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return false;
  return (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}
}  // namespace

void MainOperations::CreateDatabase(const std::string& kind) {
  auto& g = G();
  auto& ui = OpsUi();
  if (kind.empty() || Busy()) return;
  mCreating = true;
  bool serverStarted = false;
  std::string databaseName;
  auto hidePanel = [&] { ui.ShowPanel(Panel::Create, false); };
  try {
    if (g.gIsAccess) {
      std::string path = ui.SaveFileDialog(std::string(msg::kSaveAsTitle), std::string(msg::kSaveAsFilter));
      if (fs::exists(path)) {
        // A file the user made read-only is never made writable behind their back.
        if (IsReadOnlyFile(path)) {
          ui.MsgBox(msg::ReadOnlyFile(path), mb::kCritical, g.gAppTitle);
          mCreating = false;
          return;
        }
        if (ui.MsgBox(msg::OverwriteQuestion(path), mb::kYesNo | mb::kExclamation) != MsgResult::Yes) {
          mCreating = false;
          return;
        }
      }
      ui.Yield();
      ui.ShowPanel(Panel::Create, true);
      if (CreateAccessDatabase(path, true) != 0) {
        hidePanel();
        mCreating = false;
        return;
      }
      std::string entry = "Access";
      modGeneralInfo::AddToMRUList(g.gDatabasePath, entry);
      hidePanel();
      ui.MsgBox(msg::CreatedAccess(path), mb::kInformation, g.gAppTitle);
      databaseName = path;
    } else {
      LoadSqlConn();
      mDatabaseKind = kind;
      NewServerDatabase d;
      if (showNewDatabase) d = showNewDatabase(mDatabaseKind);
      ui.ShowPanel(Panel::Create, true);
      if (platform::Trim(d.name).empty() && platform::Trim(d.connectionString).empty()) {
        hidePanel();
        mCreating = false;
        return;
      }
      serverStarted = true;
      if (CreateServerDatabase(d.name, d.connectionString, d.overwrite, d.useExisting) != 0) {
        hidePanel();
        mCreating = false;
        return;
      }
      ui.MsgBox(d.useExisting ? msg::TablesAdded(d.name) : std::string(msg::kCreatedServer), mb::kInformation,
                g.gAppTitle);
      databaseName = d.name;
    }
    hidePanel();
    mCreating = false;
    mNewDatabase = true;
    LoadDB();
  } catch (const ComponentError& e) {
    hidePanel();
    mCreating = false;
    if (serverStarted)
      modMistrel::HandleError(msg::CreateUnexpected(e.Description, e.Number, e.Source), e.Number,
                              msg::kCreateFailedSource);
    else if (e.Number == 70)
      ui.MsgBox(msg::CloseToExport(g.gDatabasePath, g.gAppTitle), mb::kCritical, "Dunmere");
    else if (e.Number == 32755 || e.Number == 0)
      ;  // the save dialog was cancelled
    else if (e.Number == 75)
      modMistrel::HandleError(e.Description + "  " + e.Source, e.Number, "Error occured.");
    else
      modMistrel::HandleError(e.Description, e.Number, "Unhandled error");
  }
}

std::int32_t MainOperations::CreateAndOpenAccess(const std::string& path, bool overwrite) {
  auto& ui = OpsUi();
  if (Busy()) return 1;
  if (fs::exists(path)) {
    if (IsReadOnlyFile(path)) {
      ui.MsgBox(msg::ReadOnlyFile(path), mb::kCritical, G().gAppTitle);
      return 1;
    }
    if (!overwrite) {
      ui.MsgBox(msg::OverwriteNeedsModifier(path), mb::kCritical);
      return 1;
    }
  }
  mCreating = true;
  std::int32_t status = CreateAccessDatabase(path, overwrite);
  mCreating = false;
  if (status != 0) return status;
  mNewDatabase = true;
  // A new database is recognised whatever its history holds.
  LoadDB();
  return grid_.Recognised() ? 0 : 1;
}

// ---------------------------------------------------------------- QuickBooks

int MainOperations::ConnectQuickBooks(bool forPopulate) {
  auto& g = G();
  auto& ui = OpsUi();
  for (;;) {
    if (gConnectAttempts > 3) {
      CancelRetry();
      return 1;
    }
    ++gConnectAttempts;
    bool again = false;
    try {
      mQBConn = Pavimo60::PavimoGlobals::QBConnection();
      mQBConn->Connect("", kAppName, platform::qbxmlrp::FileOpenMode::DontCare, g.gCompanyPath);
    } catch (const ComponentError& e) {
      int r = ConnectFailed(e.Number, e.Description, forPopulate, again);
      if (again) continue;
      return r;
    }
    mQBXMLVersion = mQBConn->qbxmlVersion();
    mCompanyPath = mQBConn->CompanyPath();
    g.gQBXML2Supported = g.gQBXML3Supported = g.gNonUSQuickBooks = false;
    const std::string& v = mQBXMLVersion;
    std::string head = platform::ToUpper(v.substr(0, 2));
    // Prefixed versions are read as numbers: "CA12.0" is above 3.0, whatever its last characters say.
    if (head == "CA") {
      double n = VersionNumber(v);
      g.gNonUSQuickBooks = true;
      g.gQBXML2Supported = n >= 2.0;
      g.gQBXML3Supported = n >= 3.0;
    } else if (head == "UK" || head == "OZ" || head == "AU") {
      g.gNonUSQuickBooks = true;
      g.gQBXML2Supported = true;
    } else if (VersionNumber(v) > 1.0) {
      float n = mQBConn->qbXMLVersionNumber();
      g.gQBXML2Supported = n >= 2.0f;
      if (g.gQBXML2Supported) g.gQBXML3Supported = n >= 3.0f;
    } else if (!g.gCommandLineMode) {
      ui.MsgBox(msg::UpgradeQuickBooks(g.gAppTitle), mb::kExclamation, g.gAppTitle);
    }
    EndConnectStep(true, forPopulate);
    return 0;
  }
}

int MainOperations::ConnectFailed(int number, const std::string& description, bool forPopulate, bool& again) {
  auto& g = G();
  auto& ui = OpsUi();
  if (mScheduledRun || g.gCommandLineMode) {
    modMistrel::WriteErrorLog(description, number, msg::kConnectErrorSource);
    return 1;
  }
  bool retryShown = false;
  switch (static_cast<std::uint32_t>(number)) {
    case 0x8004041Cu:
      if (isProxyServerInstalled && isProxyServerInstalled()) {
        ShowRetry();
        retryShown = true;
      }
      break;
    case 0x8004041Fu:
      ui.MsgBox(msg::NeedsAnotherProduct(g.gAppTitle), mb::kCritical);
      break;
    case 0x80040414u:
    case 0x80040422u:
      ui.MsgBox(description, mb::kCritical);
      break;
    case 0x80040416u:
    case 0x80040417u:
      ui.MsgBox(forPopulate ? msg::NotRunningPopulate(g.gAppTitle) : msg::NotRunningRefresh(g.gAppTitle),
                mb::kExclamation, std::string(msg::kNotRunningTitle));
      break;
    case 0x80040418u:
    case 0x8004041Du:
      ui.MsgBox(msg::PermissionSteps(description, number, g.gCompanyPath), mb::kExclamation);
      break;
    case 0x8004040Au:
      if (ui.MsgBox(msg::OtherModeQuestion(description, g.gCompanyPath), mb::kYesNo | mb::kExclamation) ==
          MsgResult::Yes) {
        // A new attempt on the file open in QuickBooks, not counted.
        g.gCompanyPath.clear();
        --gConnectAttempts;
        again = true;
        return 1;
      }
      break;
    case 0x8004041Au:
    case 0x80040420u:
      ui.MsgBox(description, mb::kOkOnly);
      break;
    case 0x80040408u:
      ui.MsgBox(g.gCompanyPath.empty() ? std::string(msg::kQuickBooksMustBeOpen) : description, mb::kOkOnly);
      break;
    case 91u:
      ui.MsgBox(std::string(msg::kNotInstalled), mb::kCritical, std::string(msg::kNotInstalledTitle));
      break;
    default:
      modMistrel::HandleError(description, number, "Error");
      break;
  }
  if (!retryShown) EndConnectStep(false, forPopulate);
  else if (mQBConn) mCompanyPath = mQBConn->CompanyPath();
  return 1;
}

void MainOperations::EndConnectStep(bool connected, bool forPopulate) {
  if (mQBConn) mCompanyPath = mQBConn->CompanyPath();
  // Populate's loaders open sessions of their own.
  if (forPopulate && connected && mQBConn) mQBConn->CloseConnection();
  CancelRetry();
}

void MainOperations::ShowRetry() {
  auto& ui = OpsUi();
  if (gConnectAttempts == 0) gConnectAttempts = 1;
  // Each showing waits the full time it shows, counted from now.
  retryShownAt_ = platform::Clock::Now();
  if (!retryArmed_) ui.ShowRetryWindow(gConnectAttempts);
  retryArmed_ = true;
  ui.SetRetryCountdown(msg::RetryExpired(0));
}

void MainOperations::RetryTick() {
  if (!retryArmed_) return;
  auto elapsed = platform::Clock::Now() - retryShownAt_;
  if (elapsed < kRetryWait) {
    OpsUi().SetRetryCountdown(
        msg::RetryExpired(int(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())));
    return;
  }
  retryArmed_ = false;
  ++gConnectAttempts;
  OpsUi().HideRetryWindow();
  if (gLastOpIsRefresh)
    Refresh();
  else
    Populate();
}

void MainOperations::CancelRetry() {
  if (!retryArmed_) return;
  retryArmed_ = false;
  OpsUi().HideRetryWindow();
}

bool MainOperations::CheckDataFileSize() {
  auto& ui = OpsUi();
  try {
    std::error_code ec;
    auto bytes = fs::file_size(mCompanyPath, ec);
    if (ec) platform::Raise(53, "CheckDataFileSize", "File not found: " + mCompanyPath);
    float kb = float(bytes) / 1024.0f;
    float mbytes = kb / 1024.0f;
    float shown = float(platform::ParseDouble(platform::FormatFixed(mbytes, 2)).value_or(0));
    gFileSizeAlertCancelled = false;
    if (shown > 50.0f) {
      std::string stored = modRegistry::GetSetting("ALERTFILESIZE");
      if (stored.empty() || stored == "SHOW") {
        AlertResult a = ui.ShowFileSizeAlert(msg::FileSizeAlert(platform::DoubleToText(double(shown), 7)));
        const std::string key(modRegistry::kSettingsKey);
        if (stored.empty()) modRegistry::CreateRegKey(key);
        modRegistry::SetRegValue(Variant(std::string(a.dontShowAgain ? "DONTSHOW" : "SHOW")), modRegistry::kRegSz,
                                 key, "ALERTFILESIZE");
        settings_.chkFileSizeAlert = !a.dontShowAgain;
        gFileSizeAlertCancelled = a.answer == AlertAnswer::Cancel;
      }
      if (gFileSizeAlertCancelled) {
        CloseQBConnection();
        return false;
      }
    }
  } catch (const ComponentError& e) {
    ui.MsgBox(e.Description, mb::kCritical);
  }
  return true;
}

void MainOperations::CloseQBConnection() {
  if (!mQBConn) return;
  try {
    mQBConn->CloseConnection();
  } catch (...) {
  }
}

bool MainOperations::CopyCompanyTable(std::shared_ptr<platform::ado::Connection>& connection) {
  auto& g = G();
  std::shared_ptr<platform::ado::Connection> c;
  bool openedSession = false;
  std::shared_ptr<Pavimo60::QBConnection> session;
  try {
    if (!g.gIsAccess) {
      connection.reset();
      LoadSqlConn();
      if (mConnection.empty()) return false;
      c = OpenConnection(mConnection);
    } else {
      if (g.gDatabasePath.empty()) return false;
      if (!connection || connection->ConnectionString().empty())
        c = OpenConnection(modGeneralInfo::GetAccessConnectString(g.gDatabasePath));
      else
        c = connection;
      dbaccess::EnsureOpen(c);
    }
    connection = c;
    // The company record of the company file in use now: a session closed by
    // the connection step is opened again on the configured file.
    session = Pavimo60::PavimoGlobals::QBConnection();
    if (session->CompanyPath().empty()) {
      session->Connect("", kAppName, platform::qbxmlrp::FileOpenMode::DontCare, g.gCompanyPath);
      openedSession = true;
    }
    auto company = session->Company();
    if (!company) platform::Raise(91, "CopyCompanyTable", "QuickBooks gave no company record.");
    std::string companyPath = session->CompanyPath();
    const std::string table = modDB::QuoteTableName("company");
    std::int16_t max = 19;
    const std::string prefix = modDB::AbbreviateName("CompanyAddressForCustomer", max);

    // One transaction: the old row goes only when the new one is stored.
    c->BeginTrans();
    try {
      c->Execute("delete from " + table);
      auto rs = dbaccess::OpenForWriting("select * from " + table, c);
      rs->AddNew();
      SetText(*rs, "CompanyName", company->Name());
      SetText(*rs, "LegalCompanyName", company->LegalName());
      SetAddress(*rs, "Address", company->Address());
      SetAddress(*rs, "LegalAddress", company->LegalAddress());
      SetAddress(*rs, prefix, company->AddressForCustomers());
      SetText(*rs, "CompanyWebSite", company->WebSite());
      SetText(*rs, "Email", company->Email());
      SetText(*rs, "CompanyEmailForCustomer", company->EmailForCustomers());
      SetText(*rs, "Fax", company->Fax());
      SetText(*rs, "Phone", company->Phone());
      SetText(*rs, "EIN", company->EIN());
      SetText(*rs, "CompanyType", company->CompanyType());
      SetText(*rs, "FirstMonthFiscalYear", company->FirstMonthFiscalYear());
      SetText(*rs, "FirstMonthIncomeTaxYear", company->FirstMonthIncomeTaxYear());
      rs->Update();
      rs->Close();
      auto h = dbaccess::OpenForWriting(
          "Select * from " + modDB::QuoteTableName("history") + " where tablename=?", c, {Variant("company")});
      if (h->Eof() || h->Bof()) {
        h->AddNew();
        SetText(*h, "TableName", "company");
      }
      SetText(*h, "QBWFile", companyPath);
      (*h)["ModifiedDate"].SetValue(Variant(platform::Clock::NowDate()));
      h->Update();
      h->Close();
      c->CommitTrans();
    } catch (...) {
      try {
        c->RollbackTrans();
      } catch (...) {
      }
      throw;
    }
    if (openedSession) session->CloseConnection();
    return true;
  } catch (const ComponentError& e) {
    if (openedSession) {
      try {
        session->CloseConnection();
      } catch (...) {
      }
    }
    modMistrel::HandleError(msg::CompanyCopyFailed(e.Description), e.Number, msg::kCompanyCopySource);
    return false;
  }
}

// ---------------------------------------------------------------- Populate

bool MainOperations::IsTableUnsupported(const std::string& table) {
  auto& g = G();
  const std::string u = platform::ToUpper(table);
  bool skip = false;
  auto in = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (u == n) return true;
    return false;
  };
  if (!g.gQBXML2Supported &&
      in({"ITEMINVENTORYASSEMBLY", "SALESORDER", "BILLPAYMENTCHECK", "SALESTAXPAYMENTCHECK", "DEPOSIT",
          "BILLPAYMENTCREDITCARD", "BILLPAYMENT", "RECEIVEPAYMENTTODEPOSIT"}))
    skip = true;
  if (u == "SALESORDER") {
    if (g.gNonUSQuickBooks) {
      skip = false;
    } else {
      auto s = mQBConn ? mQBConn : Pavimo60::PavimoGlobals::QBConnection();
      if (s->ProductName().substr(0, 14) == "QuickBooks Pro" || s->qbXMLVersionNumber() <= 2.0f) skip = true;
    }
    if (platform::IStartsWith(mQBXMLVersion, "OZ")) skip = true;
  }
  if (g.gNonUSQuickBooks && in({"SALESTAXCODE", "ITEMSALESTAXGROUP", "ITEMSALESTAX", "SALESTAXPAYMENTCHECK"}))
    skip = true;
  if (!g.gQBXML3Supported && in({"ITEMFIXEDASSET", "ITEMRECEIPT", "TEMPLATE"})) skip = true;
  return skip;
}

void MainOperations::CheckFeatureVersion(const std::string& name) {
  auto& g = G();
  struct Feature {
    const char* name;
    const char* text;
    bool needs2004;
  };
  static const Feature kFeatures[] = {
      {"CUSTOMFIELDS", "Custom fields :: ", false},
      {"SALESORDER", "Sales Orders :: ", false},
      {"RECEIVEPAYMENTTODEPOSIT", "ReceivePayment to Deposit :: ", false},
      {"ITEMINVENTORYASSEMBLY", "Item Inventory Assembly :: ", false},
      {"BILLPAYMENTCREDITCARD", "BillPayment CreditCard :: ", false},
      {"BILLPAYMENTCHECK", "BillPayment Check :: ", false},
      {"BILLPAYMENT", "BillPayment (Check and Credit Card) :: ", false},
      {"DEPOSIT", "Deposit :: ", false},
      {"SALESTAXPAYMENTCHECK", "SalesTax Payment Check :: ", false},
      {"TEMPLATE", "Template :: ", true},
      {"ITEMFIXEDASSET", "ItemfixedAsset :: ", true},
      {"ITEMRECEIPT", "ItemReceipt :: ", true},
  };
  if (g.gQBXML2Supported || g.gCommandLineMode) return;
  const std::string u = platform::ToUpper(name);
  for (const auto& f : kFeatures) {
    if (u != f.name) continue;
    std::string detail = std::string(f.text) + (f.needs2004 ? " QuickBooks 2004 or higher." : " QuickBooks 2003 or higher.");
    // The information notice with its don't-show-again value: "0" silences it.
    // The detail line is the notice's heading.
    OpsUi().ShowNotice(std::string(f.needs2004 ? msg::kNeeds2004 : msg::kNeeds2003), detail, "INFO",
                       std::string(notices::kFeatureNotice));
    return;
  }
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
  mItemsLoaded = mStopRequested = mCancelLoader = false;
  mPopulateStarted = true;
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
    running_ = mPopulateStarted = false;
    return;
  }
  try {
    StopLoader();
  } catch (...) {
  }
  LockWindow(false);
  mStopRequested = mPopulating = mPopulateStarted = running_ = false;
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
  std::string itemsStatus;  // what the combined item load gave
  std::shared_ptr<platform::ado::Connection> populateConnection;
  for (int r = 1; r <= rows; ++r) {
    if (mStopRequested) {
      mLoaderBusy = false;
      return;
    }
    grid_.SetCurrentRow(r);
    if (!grid_.Row(r).ticked) continue;
    mCurrentTable = grid_.Row(r).tableName;
    const std::string upper = platform::ToUpper(mCurrentTable);
    if (upper == "COMPANY") {
      if (CopyCompanyTable(populateConnection)) {
        grid_.SetStatusText(r, msg::kPopulated);
        if (!g.gCommandLineMode) grid_.SetLastModified(r, NowText());
      } else {
        grid_.SetStatus(r, msg::kError, kStatusColour);
      }
      continue;
    }
    if (IsTableUnsupported(mCurrentTable)) {
      ui.SetPanelText(Panel::Populate, "! Skipping " + platform::ToLower(mCurrentTable), "");
      grid_.SetStatus(r, msg::kSkipped, kStatusColour);
      continue;
    }
    ui.Yield();
    ui.SetPanelText(Panel::Populate, "Populating " + platform::ToLower(mCurrentTable), "");
    ui.Yield();
    mLoadError = false;
    bool loaded = true;
    if (IsItemTable(mCurrentTable) && g.gItemsSelected) {
      if (!mItemsLoaded) {
        ui.SetPanelText(Panel::Populate, "Populating items (All item types)", "");
        LoadTableInBackground("ITEM", "");
      } else {
        loaded = false;
      }
    } else {
      LoadTableInBackground(mCurrentTable, "");
    }
    // The rows after a cancel keep their old status; the cancelled row says so.
    if (!mOperationRunning) {
      StopLoader();
      grid_.SetStatus(r, msg::kCancelled, kStatusColour);
      return;
    }
    std::string status;
    if (!loaded)
      status = itemsStatus;  // the combined load's own outcome, not a blind "Populated"
    else
      status = mLoadError ? std::string(msg::kError) : std::string(msg::kPopulated);
    if (loaded && IsItemTable(mCurrentTable) && g.gItemsSelected) itemsStatus = status;
    if (status == msg::kPopulated) {
      grid_.SetStatus(r, status, grid_.Row(r).statusColour == kStatusColour ? kBlack : grid_.Row(r).statusColour);
      if (!g.gCommandLineMode) grid_.SetLastModified(r, NowText());
    } else {
      grid_.SetStatus(r, status, kStatusColour);
    }
  }
}

void MainOperations::LoadTableInBackground(const std::string& table, const std::string& txnType) {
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
    ui.MsgBox(msg::DatabaseFileNotFound(g.gDatabasePath), mb::kCritical);
    mLoadError = true;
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
    if (mItemsLoaded) {
      start = false;
    } else {
      if (opt_.useItemRange) {
        rq.getByMethod = 3;
        rq.fromName = opt_.itemFrom;
        rq.toName = opt_.itemTo;
      }
      rq.tableName = "ITEMS";
      mItemsLoaded = true;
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
  }
  mLoaderBusy = false;
  loader_.reset();
}

void MainOperations::OnProgress(std::int32_t current, std::int32_t total, bool& cancel) {
  lastLoaderReport_ = platform::Clock::Now();
  auto& ui = OpsUi();
  std::int64_t t = total == 0 ? 1 : total;
  ui.SetPanelText(Panel::Populate, "", msg::ProcessingRecord(current, t));
  ui.SetProgress(Panel::Populate, double(current) / double(t) > 1.0 ? 1.0 : double(current) / double(t));
  ui.ReportRecords(Panel::Populate, mCurrentTable, current, t);
  ui.Yield();
  cancel = mCancelLoader;
}

void MainOperations::OnWorkDone() {
  try {
    WriteTrace("Work Done");
  } catch (...) {
  }
  mLoaderBusy = false;
  OpsUi().SetPanelText(Panel::Populate, "", std::string(msg::kProcessingWait));
}

void MainOperations::OnWorkError(const std::string& errorText) {
  auto& g = G();
  mLoaderBusy = false;
  if (errorText.empty()) return;
  mLoadError = true;
  if (g.gCommandLineMode) {
    modMistrel::WriteErrorLog(msg::LoaderErrorLogText(mCurrentTable, errorText), msg::kTableNotSupported,
                              msg::kLoaderErrorSource);
    return;
  }
  if (OpsUi().MsgBox(msg::LoaderErrorQuestion(mCurrentTable, errorText), mb::kYesNo | mb::kCritical) ==
      MsgResult::No)
    mOperationRunning = false;
}

void MainOperations::CancelPopulate() {
  mCancelLoader = true;
  if (mPopulateStarted) {
    OpsUi().SetPanelText(Panel::Populate, std::string(msg::kShuttingDown), std::string(msg::kPleaseWait));
    mStopRequested = true;
    mOperationRunning = false;
  }
  mLoaderBusy = false;
  mPopulating = false;
}

// ---------------------------------------------------------------- Refresh

void MainOperations::ConnectDatabaseLibrary() { Database()->Connect(kAppName, G().gCompanyPath); }

std::int32_t MainOperations::FindTable(const std::string& name) {
  auto& g = G();
  auto tables = g.gQBTables ? g.gQBTables : Database()->QBTables();
  for (const auto& t : *tables)
    if (platform::IEquals(t->TableName(), name)) return t->EnumValue();
  return 0;
}

void MainOperations::Refresh() {
  auto& ui = OpsUi();
  if (Busy()) return;
  mStopRequested = mItemsRefreshed = false;
  gLastOpIsRefresh = true;
  mPopulateStarted = false;
  if (!modGeneralInfo::ConfirmTableSelection(grid_, "Refresh")) {
    if (mScheduledRun) {
      try {
        WriteTrace(std::string(msg::kNoTablesSelected));
      } catch (...) {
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
  // Clean-up.
  mStopRequested = false;
  ui.ShowPanel(Panel::Refresh, false);
  mRefreshing = false;
  LockWindow(false);
  CloseQBConnection();
  try {
    Database()->CloseDatabase();
  } catch (...) {
  }
  local.reset();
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
    pv->OpenDatabase(g.gDatabasePath);
  } else {
    if (mDatabaseName.empty() || mConnection.empty()) {
      ui.MsgBox(std::string(msg::kConnectionNotConfigured), mb::kCritical);
      return;
    }
    local = OpenConnection(mConnection);
    mQBConn->SetAdoConnection(local);
    pv->OpenDatabase(mConnection);
  }
  mRefreshing = true;
  ConnectDatabaseLibrary();
  mStopAfterError = mTableError = false;
  mOperationRunning = true;
  ui.ShowPanel(Panel::Refresh, true);
  RefreshRows(local);
  // A cancelled run leaves the batch open: its referenced records are not fetched.
  if (!mStopRequested) {
    ui.SetPanelText(Panel::Refresh, "", std::string(msg::kProcessingUpdates));
    shared->DBUpdateDynamicRefresh();
  }
}

void MainOperations::RefreshRows(std::shared_ptr<platform::ado::Connection>& local) {
  auto& g = G();
  auto& ui = OpsUi();
  const int rows = grid_.RowCount();
  std::string itemsStatus;
  for (int r = 1; r <= rows; ++r) {
    if (mStopRequested) return;
    grid_.SetCurrentRow(r);
    mCurrentRow = r;
    if (!grid_.Row(r).ticked) continue;
    std::string name = grid_.Row(r).tableName;
    if (mStopAfterError) continue;
    const std::string upper = platform::ToUpper(name);
    if (upper == "COMPANY") {
      if (CopyCompanyTable(local)) {
        grid_.SetStatusText(r, msg::kRefreshed);
        grid_.SetLastModified(r, NowText());
      } else {
        grid_.SetStatus(r, msg::kError, kStatusColour);
      }
      continue;
    }
    if (IsTableUnsupported(name)) {
      ui.SetPanelText(Panel::Refresh, "! Skipping " + platform::ToLower(name), "");
      grid_.SetStatus(r, msg::kSkipped, kStatusColour);
      continue;
    }
    bool ok = true;
    if (!IsItemTable(name) || !g.gItemsSelected) {
      ok = RefreshOneTable(Pavimo60::PavimoGlobals::eVal(name, kDataBaseTableNameEnum), name);
    } else if (mItemsRefreshed) {
      // The item tables were refreshed together: this row shares that outcome.
      if (itemsStatus == msg::kRefreshed)
        grid_.SetStatusText(r, msg::kRefreshed);
      else
        grid_.SetStatus(r, msg::kError, kStatusColour);
      continue;
    } else {
      ok = RefreshOneTable(Pavimo60::PavimoGlobals::eVal("Items", kDataBaseTableNameEnum), "Items");
      mItemsRefreshed = true;
      itemsStatus = ok ? std::string(msg::kRefreshed) : std::string(msg::kError);
    }
    if (!ok || mTableError) {
      grid_.SetStatus(r, msg::kError, kStatusColour);
      mTableError = false;
    } else {
      grid_.SetStatus(r, msg::kRefreshed, kBlack);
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
        mStopAfterError = mTableError = true;
        return false;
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
      mStopAfterError = mTableError = true;
      return false;
    }
    ui.Yield();
    return true;
  } catch (const ComponentError& e) {
    mStopAfterError = mTableError = true;
    if (g.gCommandLineMode) {
      modMistrel::HandleError(e.Description + " from " + e.Source + " TABLE NAME:" + name, e.Number, "");
      return false;
    }
    if (mScheduledRun) {
      modMistrel::WriteErrorLog(e.Description, e.Number, "RefreshDatabase TABLE NAME:" + name);
      mStopAfterError = false;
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
      mStopAfterError = false;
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
    if (wanted) out.push_back({row.tableName, row.status, row.lastModified});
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
