// Opening the sync database (the stored connection, a file or a server) and
// creating a new one of either kind.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/FailureAdvice.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/records/Address.h"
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
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::Variant;
using namespace ops_shared;

// Copies the stored connection settings into the members LoadDB works from. A connection given on
// the command line wins: the early return leaves the members as they are, so later calls cannot
// replace it with the stored one. It overwrites mDatabaseKind too, so a caller that wants another
// kind must set it after this call.
void MainOperations::LoadSqlConn() {
  if (mConnectionFromCommandLine) return;
  mConnection = modRegistry::GetSetting("Connection");
  mDatabaseName = modRegistry::GetSetting("DatabaseName");
  mDatabaseKind = modRegistry::GetSetting("Database");
  mOverwrite = platform::IEquals(modRegistry::GetSetting("DBOverWrite"), "True") ||
               modRegistry::GetSetting("DBOverWrite") == "1";
  mNewConnection = modRegistry::GetSetting("NewConnection");
}

// Opens the database the globals select: the file at gDatabasePath when gIsAccess is set,
// otherwise the server connection from LoadSqlConn. Callers therefore set gIsAccess first. The
// result is true only when the grid recognised the tables. A ComponentError is handled here and
// becomes false, so callers need not catch it. `opened` may be null.
bool MainOperations::LoadDB(std::shared_ptr<platform::ado::Connection> opened) {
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
      // The settings are read again after the window closes, so values stored there take effect in
      // this same attempt. If the name or the connection is still empty, the open is given up with
      // a message.
      if ((mDatabaseName.empty() || mConnection.empty()) && settings_.showConnection) {
        settings_.showConnection(platform::ToUpper(mDatabaseKind));
        LoadSqlConn();
      }
      if (mDatabaseName.empty() || mConnection.empty()) {
        ui.MsgBox(std::string(msg::kConfigureDatabase), mb::kCritical);
        ui.SetStatusPanel(1, "");
        return false;
      }
      // A connection the caller has just opened to the same server serves as
      // the program's; a second one would only repeat its login.
      c = opened && opened->ConnectionString() == mConnection ? std::move(opened) : dbaccess::NewConnection(mConnection);
      // For a server the global path holds the database's name, not a file path.
      g.gDatabasePath = mDatabaseName;
    }
    dbaccess::EnsureOpen(c);
    // Published only once EnsureOpen has returned. If opening throws, the global keeps the
    // connection it had before.
    g.gConnection = c;
    grid_.SetupGrid();
    bool recognised = false;
    // A true result is the refusal here: the database is reported as not made by this program, the
    // grid is not filled and `recognised` stays false.
    if (modGeneralInfo::FindCatalogTablesInDB(c)) {
      ui.MsgBox(msg::NotCreatedByProgram(), mb::kCritical);
    } else {
      mNewDatabase = false;
      // The kind passed on is empty for a file and upper case for a server, so a stored "MySQL"
      // arrives as "MYSQL".
      const std::string kind = g.gIsAccess ? std::string() : platform::ToUpper(mDatabaseKind);
      auto lastRefreshed = LastRefreshedReader(c, kind);
      // The tables the database lacks stand among the others: a run asked for
      // every table fails them with what to do, instead of passing them over.
      std::vector<std::string> listed = g.gDatabaseTables;
      listed.insert(listed.end(), g.gMissingTables.begin(), g.gMissingTables.end());
      recognised = grid_.FillTableGrid(listed, false, [&](const std::string& n) { return lastRefreshed(n); });
      if (g.gIsAccess) modGeneralInfo::SplitFilePath(g.gDatabasePath);
      ui.SetStatusPanel(4, "Total Tables: " + platform::IntToText(grid_.RowCount()));
    }
    ui.SetStatusPanel(1, "");
    return recognised;
  } catch (const ComponentError& e) {
    ui.SetStatusPanel(1, "");
    // 32755 stands for a cancelled dialog, so it ends without a message.
    if (e.Number == 32755) return false;
    // One number, 0x80004005, covers several failures, so the order of the tests matters. A server
    // failure gets the login advice, a file whose error text says it is no database gets its own
    // message, and what remains shows the description with the general advice. Other numbers go to
    // HandleError.
    if (e.Number == E(0x80004005u) && !g.gIsAccess)
      ui.MsgBox(msg::LoginRefused(e.Description, mConnection, mConnectionFromCommandLine), mb::kExclamation);
    else if (e.Number == E(0x80004005u) && PavimoDB60::advice::SaysNotADatabase(e.Description))
      ui.MsgBox(msg::NotSyncDatabase(g.gDatabasePath, e.Description), mb::kExclamation);
    else if (e.Number == E(0x80004005u))
      ui.MsgBox(e.Description + "\r\n\r\n" + std::string(msg::kCheckServerLogin), mb::kExclamation);
    else
      modMistrel::HandleError("LoadDB Error: " + e.Description, e.Number, e.Source);
    return false;
  }
}

// Passes on the database writer's notes about columns too narrow for their text. Each note is
// logged with number 0 under the narrow column source, then told to the user.
void MainOperations::TellColumnNotes() {
  for (const auto& note : Pavimo60::RequireDatabaseWriter()->TakeColumnNotes()) {
    modMistrel::WriteErrorLog(note, 0, std::string(msg::kNarrowColumnSource));
    OpsUi().TellLogged(note, "");
  }
}

// Makes the file at `path` the current database and opens it. Busy is tested before the globals
// are touched, so a refused call leaves the current selection alone. A missing file is reported
// here and never reaches LoadDB.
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

// Switches to the server database and opens it. LoadDB uses `opened` only when its connection
// string equals the configured one exactly; otherwise it makes a new connection.
bool MainOperations::OpenServerDatabase(std::shared_ptr<platform::ado::Connection> opened) {
  auto& g = G();
  if (Busy()) return false;
  g.gIsAccess = false;
  return LoadDB(std::move(opened));
}

// Hands out the one database object kept in the globals, creating it on first use. The cast also
// gives null when the global holds an object of another type, and that object is then replaced.
std::shared_ptr<PavimoDB60::PvDatabase> MainOperations::Database() {
  auto& g = G();
  auto pv = std::dynamic_pointer_cast<PavimoDB60::PvDatabase>(g.gPvDatabase);
  if (!pv) {
    pv = PavimoDB60::PvDatabase::Create();
    g.gPvDatabase = pv;
  }
  return pv;
}

// Decides which table layout a new database gets. Despite the name, true also covers UK, OZ and AU
// companies. The country code is tried first, then QuickBooks is asked, but only in command-line
// mode. If QuickBooks cannot be asked, the answer is false and the US layout is used.
bool MainOperations::NewDatabaseIsCanadian() {
  if (gCountryCode == "CN" || gCountryCode == "CA") return true;
  if (!G().gCommandLineMode) return false;  // the user chose the US format
  // A US layout for a non-US company would pass over its provinces, tax
  // totals and identity numbers on every load: ask QuickBooks, quietly, since
  // creating a database needs no QuickBooks otherwise.
  try {
    auto qb = Pavimo60::PavimoGlobals::QBConnection();
    // A company file that is already open means the session belongs to someone else, so it is used
    // as it stands and not closed below. Only a session opened here is closed here.
    bool wasOpen = !qb->CompanyPath().empty();
    if (!wasOpen) qb->Connect("", kAppName, platform::qbxmlrp::FileOpenMode::DontCare, G().gCompanyPath);
    // Only the first two characters count: "CA3.0" gives "CA" and true, while "13.0" gives "13"
    // and false. The version is read before the session is closed.
    std::string head = platform::ToUpper(qb->qbxmlVersion().substr(0, 2));
    if (!wasOpen) qb->CloseConnection();
    return head == "CA" || head == "UK" || head == "OZ" || head == "AU";
  } catch (const ComponentError&) {
    return false;
  }
}

// Creates the file and returns 0 on success. Errors thrown on the way are told to the user here
// and come back as 1; a status from the create call itself is returned unchanged. On return the
// globals point at the new file, ready for LoadDB.
std::int32_t MainOperations::CreateAccessDatabase(const std::string& path, bool overwrite) {
  auto& g = G();
  auto& ui = OpsUi();
  std::int32_t status = 1;
  try {
    // Taken before QuickBooks is asked anything, and kept until the new file
    // stands: a file a run fills is not replaced under it.
    auto hold = PavimoDB60::DatabaseLock::AcquireToCreate(path);
    auto pv = Database();
    std::int32_t r = pv->Connect(kAppName, "");
    if (r != 0) {
      modMistrel::HandleError(msg::kCannotConnectQuickBooks, r, "");
      return 1;
    }
    // The layout must be chosen before the tables are created. Both cases are set outright because
    // Database() returns the same object each time, and an earlier choice could otherwise carry
    // over.
    pv->SetDBVersion(NewDatabaseIsCanadian() ? PavimoDB60::CanadianVersion : PavimoDB60::USVersion);
    status = gNewAccessDatabase ? pv->CreateDataBase2(path, "", PavimoDB60::Access2000, overwrite)
                                : pv->CreateDataBase(path, overwrite);
    g.gDatabasePath = path;
    g.gIsAccess = true;
  } catch (const ComponentError& e) {
    // A database held by another run and a file in use (70) are ordinary situations, so they get a
    // plain message. Anything else is also logged through HandleError.
    if (e.Number == PavimoDB60::err::kDatabaseInUse) {
      ui.MsgBox(e.Description, mb::kCritical);
    } else if (e.Number == 70) {
      ui.MsgBox(msg::CreateFileInUse(e.Description), mb::kCritical);
    } else {
      modMistrel::HandleError(msg::CreateFailed(e.Description, path), e.Number, "");
      ui.TellLogged(msg::CreateFailed(e.Description, path), "");
    }
    return 1;
  }
  return status;
}

// Creates a server database, or with `useExisting` adds the tables to one that exists. The lock is
// taken on the connection string with its own database removed and `name` put in, so it covers the
// database being made, whatever the string named. Returns 0 on success and 1 when an error was
// thrown or both texts are empty.
std::int32_t MainOperations::CreateServerDatabase(const std::string& name, const std::string& connectionString,
                                                  bool overwrite, bool useExisting) {
  try {
    if (name.empty() && connectionString.empty()) return 1;
    // A database a run fills is not dropped and made again under it, nor are
    // tables added to it then.
    auto hold = PavimoDB60::DatabaseLock::AcquireToCreate(
        ForDatabase(platform::ado::WithoutDatabase(connectionString), name));
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect(kAppName, "");
    if (NewDatabaseIsCanadian()) pv->SetDBVersion(PavimoDB60::CanadianVersion);
    std::int32_t status = 1;
    if (useExisting) {
      status = std::int32_t(pv->AddTablesToDatabase(name, connectionString).ToLong());
    } else {
      // Any kind other than MYSQL or ORACLE, an empty one included, is created as SQL Server.
      std::string kind = platform::ToUpper(mDatabaseKind);
      auto type = kind == "MYSQL" ? PavimoDB60::MySQL : kind == "ORACLE" ? PavimoDB60::Oracle : PavimoDB60::SQLServer;
      status = pv->CreateDataBase2(name, connectionString, type, overwrite);
    }
    // Settings are written only after success, so a failed create leaves the stored connection as
    // it was. The members are set as well, because LoadSqlConn reads nothing when the connection
    // came from the command line.
    if (status == 0) {
      mDatabaseName = name;
      const std::string key(modRegistry::kSettingsKey);
      modRegistry::SetRegValue(Variant(name), modRegistry::kRegSz, key, "DatabaseName");
      // A non-empty mNewConnection is stored as it is; otherwise the given string is pointed at
      // the new database first, so the next open lands in it and not in the one used for creating.
      modRegistry::SetRegValue(Variant(mNewConnection.empty() ? ForDatabase(connectionString, name) : mNewConnection),
                               modRegistry::kRegSz, key, "Connection");
      modRegistry::SetRegValue(Variant(mNewConnection), modRegistry::kRegSz, key, "NewConnection");
      modRegistry::SetRegValue(Variant(mDatabaseKind), modRegistry::kRegSz, key, "Database");
      mConnection = modRegistry::GetSetting("Connection");
    }
    return status;
  } catch (const ComponentError& e) {
    if (e.Number == PavimoDB60::err::kDatabaseInUse) {
      OpsUi().MsgBox(platform::ado::MaskPasswords(e.Description), mb::kCritical);
      return 1;
    }
    // A server that cannot be reached or refuses the login: what to mend.
    std::string text = e.Description;
    if (e.Number == E(0x80004005u)) text += "\r\n\r\n" + msg::ServerAdvice(e.Description, connectionString);
    OpsUi().MsgBox(text, mb::kCritical, std::string(msg::kCreateServerErrorTitle));
    return 1;
  }
}


// The interactive create: asks for a file or server details, creates the database, then opens it.
// gIsAccess picks the branch; `kind` matters only for a server. mCreating and the panel are reset
// by hand, so any new exit must clear the flag, and hide the panel if it was shown.
void MainOperations::CreateDatabase(const std::string& kind) {
  auto& g = G();
  auto& ui = OpsUi();
  if (kind.empty() || Busy()) return;
  mCreating = true;
  // Tells the handler below how far things got: once the server create has begun, its errors are
  // reported as a failed server create, whatever their number.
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
      // Overwriting can be passed as true because either no file stood there or the user has just
      // agreed to replace it.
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
      // Set after LoadSqlConn, which would put the stored kind back over the user's choice.
      mDatabaseKind = kind;
      NewServerDatabase d;
      if (showNewDatabase) d = showNewDatabase(mDatabaseKind);
      ui.ShowPanel(Panel::Create, true);
      // Without a window callback `d` stays empty, which counts the same as leaving both fields
      // blank: nothing is created and nothing is said.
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
    // Set before LoadDB, which clears it again once the catalog check has passed.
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

// The create without questions: where CreateDatabase would ask, this refuses with a message. An
// existing file is replaced only when `overwrite` is set, and a read-only one not even then.
// Returns 0 only when the file was made and the grid recognises it after opening.
std::int32_t MainOperations::CreateAndOpenAccess(const std::string& path, bool overwrite) {
  auto& ui = OpsUi();
  if (Busy()) return 1;
  // Said at once, before QuickBooks is asked anything: nothing can be made there.
  std::error_code ec;
  fs::path folder = platform::shell::NativePath(path).parent_path();
  // A bare name such as "books.mdb" has an empty parent and passes, since it goes to the current
  // folder. With the error code overload, a folder that cannot be examined counts as missing
  // instead of throwing.
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    ui.MsgBox(msg::CreateFolderMissing(folder.string(), path), mb::kCritical);
    return 1;
  }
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
  // A failed create was not opened, so its status goes back before the grid is consulted; the grid
  // could still describe the database opened earlier.
  if (status != 0) return status;
  mNewDatabase = true;
  // A new database is recognised whatever its history holds.
  LoadDB();
  return grid_.Recognised() ? 0 : 1;
}

}  // namespace dunmere_rt
