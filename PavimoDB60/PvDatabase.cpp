#include "PavimoDB60/PvDatabase.h"

#include <filesystem>

#include "PavimoDB60/AccessSchema.h"
#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/MadeColumns.h"
#include "PavimoDB60/ModResconvert.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/ServerSchema.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::EditionForDBVersion;

namespace fs = std::filesystem;
namespace ado = platform::ado;
using platform::ComponentError;
using platform::Raise;

namespace {

ado::DatabaseKind AdoKind(DatabaseType t) {
  switch (t) {
    case Access2000: return ado::DatabaseKind::Access;
    case MySQL: return ado::DatabaseKind::MySQL;
    case SQLServer: return ado::DatabaseKind::SqlServer;
    default: return ado::DatabaseKind::Oracle;
  }
}

bool EndsWithNoCase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && platform::IEquals(s.substr(s.size() - end.size()), end);
}

// The last part of a name given as server\database.
std::string LastPart(const std::string& name) {
  auto cut = name.find_last_of('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// A database name that is written into CREATE DATABASE, USE and DROP
// DATABASE: it must pass the identifier check, and is then quoted.
std::string CheckedDatabaseName(const std::string& databaseName) {
  std::string name = LastPart(databaseName);
  if (!ado::IsValidIdentifier(name))
    Raise(err::kInvalidDatabaseName, src::kPavimoDB,
          "The database name '" + name +
              "' cannot be used: give 1 to 128 characters without quotes, brackets, semicolons or blanks at "
              "either end.");
  return name;
}

bool ServerDatabaseExists(ado::Connection& conn, DatabaseType kind, const std::string& name) {
  try {
    auto rs = ado::Recordset::Create();
    const char* sql = kind == MySQL ? "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ?"
                                    : "SELECT name FROM sys.databases WHERE name = ?";
    rs->Open(sql, conn.shared_from_this(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1,
             {platform::Variant(name)});
    return !rs->Eof();
  } catch (const ComponentError&) {
    return false;  // not dropped: the create's own error stands
  }
}

// Only a file is ever replaced: a folder of that name (empty or not) and
// anything else that is no plain file stay as they are.
void CheckReplaceable(const fs::path& p) {
  std::error_code ec;
  auto kind = fs::status(p, ec).type();
  if (kind != fs::file_type::regular && kind != fs::file_type::not_found)
    Raise(platform::vb::kPermissionDenied, src::kPavimoDB,
          "'" + p.string() + (kind == fs::file_type::directory ? "' is a folder" : "' is not a plain file") +
              ", not a database file, and is not replaced");
}

bool SamePath(const std::string& a, const std::string& b) {
  fs::path pa = platform::shell::NativePath(a).lexically_normal(), pb = platform::shell::NativePath(b).lexically_normal();
  if (pa == pb) return true;
  std::error_code ec;
  return fs::equivalent(pa, pb, ec);
}

}  // namespace

std::string BuildJetConnectionString(const std::string& path) {
  std::string provider = EndsWithNoCase(path, ".MDB") ? "Provider=Microsoft.Jet.OLEDB.4.0;Data Source="
                                                      : "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=";
  return provider + ado::QuoteConnectionValue(path);
}

// ---------------------------------------------------------------- object

std::shared_ptr<PvDatabase> PvDatabase::Create() {
  LibraryState::Current();
  return std::shared_ptr<PvDatabase>(new PvDatabase());
}

PvDatabase::PvDatabase() : thread_(std::this_thread::get_id()) {}

PvDatabase::~PvDatabase() {
  try {
    // The connection is released, not closed: the session may still hold it.
    dbConnection_.reset();
    writerEntry_.reset();
    databaseLocation_.clear();
    companyPath_.clear();
    if (platform::ThreadContext::HasCurrent() && std::this_thread::get_id() == thread_)
      if (auto* s = platform::ThreadContext::Current().Find<LibraryState>()) s->appName.clear();
  } catch (...) {
    // a destructor never throws
  }
}

void PvDatabase::RequireOwnThread() const {
  if (std::this_thread::get_id() != thread_)
    Raise(ado::err::kWrongThread, src::kPavimoDB, "This database object belongs to another thread.");
}

std::shared_ptr<QBTables> PvDatabase::QBTables() const { return ThreadCatalogue(); }

void PvDatabase::SetRefreshOverlapSeconds(std::int16_t seconds) {
  if (seconds < 1) Raise(err::kOverlapTooSmall, src::kPavimoDB, msg::kOverlapTooSmall);
  refreshOverlapSeconds_ = seconds;
}

std::int32_t PvDatabase::Connect(const std::string& appName, const std::string& companyPath) {
  RequireOwnThread();
  try {
    auto& s = LibraryState::Current();
    s.appName = appName;
    companyPath_ = companyPath;
    s.isOnlineEdition = companyPath == "QBOE";
    s.isConnected = true;
    WriteLibraryLog(0, "Connect from: " + appName);
    return 0;
  } catch (const ComponentError& e) {
    throw ComponentError(e.Number, src::kPavimoDB, e.Description);
  }
}

void PvDatabase::CheckState(bool connectIfNeeded, bool requireOpenDatabase) {
  RequireOwnThread();
  auto& s = LibraryState::Current();
  if (!s.isConnected) Raise(err::kConnectRequired, src::kPavimoDBLower, msg::kConnectRequired);
  if (connectIfNeeded) {
    auto qb = ThreadQBConnection();
    std::string open = qb->CompanyPath();
    if (open.empty()) {
      qb->ConnectForDB("", s.appName, Pavimo60::qbEnumFileOpenMode::DontCare, companyPath_);
    } else if (!companyPath_.empty() && companyPath_ != "QBOE" && !SamePath(open, companyPath_)) {
      // Data of another company file must never reach this database.
      Raise(err::kOtherCompanyFile, src::kPavimoDBLower,
            "QuickBooks is open on the company file '" + open + "', not on '" + companyPath_ +
                "'. Close that session before working with another company file.");
    }
  }
  if (requireOpenDatabase && !isDatabaseOpen_)
    Raise(err::kOpenDatabaseRequired, src::kPavimoDBLower, msg::kOpenDatabaseRequired);
}

void PvDatabase::SetKind(DatabaseType kind) {
  kind_ = kind;
  isMySQL_ = kind == MySQL;
  isOracle_ = kind == Oracle;
}

platform::Variant PvDatabase::OpenDatabase(const std::string& location, std::shared_ptr<ado::Connection> opened) {
  RequireOwnThread();
  databaseLocation_ = location;
  OpenDBConnection(std::move(opened));
  isDatabaseOpen_ = true;
  // A run opens its database as it begins: the history it finds is judged
  // by the clock of this moment (see TakeHistoriesAhead).
  openedAt_ = platform::Clock::NowDate();
  writtenSinceOpen_.clear();
  historiesAhead_.clear();
  return {};
}

void PvDatabase::OpenDBConnection(std::shared_ptr<ado::Connection> opened) {
  auto session = ThreadQBConnection();
  if (IsFileLocation(databaseLocation_)) {
    dbConnection_ = ado::Connection::Create();
    SetKind(Access2000);
    std::string cs = BuildJetConnectionString(databaseLocation_);
    dbConnection_->SetConnectionString(cs);
    session->SetAdoConnStr(cs);
  } else {
    if (opened && opened->ConnectionString() == databaseLocation_) {
      dbConnection_ = std::move(opened);
    } else {
      dbConnection_ = ado::Connection::Create();
      dbConnection_->SetConnectionString(databaseLocation_);
    }
    // The kind follows the driver or provider the string names (a MariaDB
    // driver is the MySQL kind), so names and types match the database.
    SetKind(TypeForKind(ado::ParseTarget(databaseLocation_).kind));
    session->SetAdoConnStr(databaseLocation_);
    databaseLocation_ = "ADOCON";
  }
  session->SetAdoConnection(dbConnection_);
  if (dbConnection_->State() == ado::adStateClosed) dbConnection_->Open();
}

std::shared_ptr<DatabaseLock> PvDatabase::LockForRun() const {
  // A server's own connection string, not the writer's "ADOCON".
  if (databaseLocation_ == "ADOCON" && dbConnection_) return DatabaseLock::Acquire(dbConnection_->ConnectionString());
  return DatabaseLock::Acquire(databaseLocation_);
}

std::int32_t PvDatabase::CloseDatabase() {
  CheckState(false, true);
  if (dbConnection_) {
    if (dbConnection_->State() == ado::adStateOpen) dbConnection_->Close();
    auto& session = Pavimo60::SessionState::Current();
    if (session.adoConnection == dbConnection_) session.adoConnection.reset();
    dbConnection_.reset();
  }
  isDatabaseOpen_ = false;
  return 0;
}

std::string PvDatabase::GetDataPath() const {
  std::string folder = Pavimo60::PavimoGlobals::GetDataPath().ToString();
  // Without the folder the file would land in the root of the file system.
  if (folder.empty()) folder = platform::shell::CommonAppDataFolder();
  std::error_code ec;
  fs::create_directories(platform::shell::NativePath(folder), ec);
  return folder;
}

std::shared_ptr<Pavimo60::DBInterface> PvDatabase::WriterEntry() {
  if (!writerEntry_) writerEntry_ = Pavimo60::DBInterface::Create();
  return writerEntry_;
}

void PvDatabase::ShowMessage(const std::string& text, std::int32_t number) {
  if (messageHandler_) {
    try {
      messageHandler_(text);
      return;
    } catch (...) {
      // a handler that fails leaves the message to the log
    }
  }
  WriteLibraryLog(number, text);
}

// ---------------------------------------------------------------- creation

std::int32_t PvDatabase::CreateDataBase2(const std::string& databaseName, const std::string& connectionString,
                                         DatabaseType databaseType, bool overwrite) {
  CheckState(false, false);
  overwrite_ = overwrite;
  try {
    if (databaseName.empty()) Raise(err::kNoDatabaseName, src::kPavimoDB, msg::kNoDatabaseName);
    if (databaseType != Access2000 && connectionString.empty())
      Raise(err::kEmptyConnectionString, src::kPavimoDB, msg::kEmptyConnectionString);
    SetKind(databaseType == Access2000 || databaseType == MySQL || databaseType == SQLServer ? databaseType
                                                                                             : Oracle);
    if (kind_ == Access2000) {
      accessPath_ = databaseName;
      fs::path target = platform::shell::NativePath(databaseName);
      std::error_code ec;
      if (fs::exists(target, ec)) {
        if (!overwrite) return 1;
        CheckReplaceable(target);
      }
      CreateAccessFromTemplate(databaseName);
      databaseLocation_ = databaseName;
      return 0;
    }
    std::string name = CheckedDatabaseName(databaseName);
    if (kind_ != Oracle) CreateServerDatabase(name, connectionString);
    CreateServerTables(name, connectionString);
    return 0;
  } catch (const ComponentError& e) {
    if ((e.Number == ado::err::kUnspecified || e.Number == ado::err::kTimeout) &&
        platform::IFind(e.Description, "Can't connect to MySQL server") != std::string::npos)
      throw ComponentError(e.Number, e.Source, msg::kMySqlUnreachable);
    throw;
  }
}

// The template goes straight into place, written beside the file's path and
// renamed over it: a database being replaced stays whole until the new one
// is complete (a creation that fails keeps it), and nothing is written into
// the program's data folder, which may not be writable (a home folder that
// is read-only or not there) while the database's folder is.
void PvDatabase::CreateAccessFromTemplate(const std::string& path) {
  int id = TemplateDatabaseId(dbVersion_);
  TemplateDatabaseBytes(id);
  const fs::path target = platform::shell::NativePath(path);
  if (const std::int32_t failed = SaveResourceToFile(std::int16_t(id), "Custom", target.string()); failed != 0) {
    std::error_code ec;
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const bool there = fs::is_directory(folder, ec);
    Raise(platform::vb::kPathFileAccessError, src::kPavimoDB,
          "The database '" + path + "' cannot be written: " +
              (there ? "its folder " + folder.string() + " does not let this user make a file there"
                     : "its folder " + folder.string() + " is not there") +
              " (error " + platform::IntToText(failed) + ")");
  }
  // An old journal beside the new file would be read as part of it.
  std::error_code ec;
  fs::remove(target.string() + "-wal", ec);
  fs::remove(target.string() + "-shm", ec);
}

void PvDatabase::CreateServerDatabase(const std::string& name, const std::string& connectionString) {
  auto admin = ado::Connection::Create();
  admin->Open(ado::WithoutDatabase(connectionString));
  std::string quoted = ado::QuoteIdentifier(AdoKind(kind_), name);
  std::string create = "CREATE DATABASE " + quoted + (kind_ == MySQL ? " CHARACTER SET utf8mb4" : "");
  try {
    admin->Execute(create);
  } catch (const ComponentError&) {
    // Only a database that is there already is ever dropped, and only when
    // the caller asked to overwrite it; every other failure is the caller's.
    if (!overwrite_ || !ServerDatabaseExists(*admin, kind_, name)) throw;
    if (kind_ == SQLServer) admin->Execute("USE master");
    admin->Execute("DROP DATABASE " + quoted);
    admin->Execute(create);
  }
  admin->Close();
}

platform::Variant PvDatabase::AddTablesToDatabase(const std::string& databaseName,
                                                  const std::string& connectionString) {
  RequireOwnThread();
  if (databaseName.empty()) Raise(err::kNoDatabaseName, src::kPavimoDB, msg::kNoDatabaseName);
  if (connectionString.empty()) Raise(err::kEmptyConnectionString, src::kPavimoDB, msg::kEmptyConnectionString);
  std::string name = CheckedDatabaseName(databaseName);
  {
    auto conn = ado::Connection::Create();
    conn->Open(connectionString);
    // The kind of the connection itself: an ODBC source is whatever server
    // its driver reaches.
    SetKind(TypeForKind(conn->Kind()));
  }
  CreateServerTables(name, connectionString);
  return platform::Variant(std::int16_t(0));
}

// An index only speeds lookups up; its failure never fails the run. A
// table's indexes go in one statement where the kind allows (each alone
// costs MySQL a change of the table); where that is refused (all or
// nothing: an index the table has already, a key too long for an older
// server), each is tried alone, so the others are still made.
void PvDatabase::RunIndexStatements(ado::Connection& conn, std::span<const SchemaStatement> indexes) {
  if (std::string all = CombinedIndexStatement(kind_, indexes); !all.empty()) {
    try {
      conn.Execute(all);
      return;
    } catch (const ComponentError&) {
    }
  }
  for (const auto& st : indexes) {
    try {
      conn.Execute(st.sql);
    } catch (const ComponentError&) {
    }
  }
}

void PvDatabase::RunTableStatement(ado::Connection& conn, const SchemaStatement& st, std::string& firstFailure) {
  using Role = SchemaStatement::Role;
  bool detail = st.role == Role::DetailTable || st.role == Role::SubDetailTable;
  try {
    conn.Execute(st.sql);
    return;
  } catch (const ComponentError& e) {
    if (e.Number == ado::err::kUnspecified) throw;
    if (firstFailure.empty()) firstFailure = st.table + ": " + e.Description;
    if (detail) {
      if (e.Number != ado::err::kStatementFailed && e.Number != ado::err::kTimeout)
        ShowMessage("The table " + st.table + " could not be created: " + e.Description, e.Number);
      return;
    }
    if (e.Number != ado::err::kStatementFailed) throw;
    if (kind_ == Oracle) {
      if (!overwrite_) throw ComponentError(e.Number, "", msg::kTableAlreadyExists);
      conn.Execute("DROP Table \"" + platform::ToLower(st.table) + "\"");
      conn.Execute(st.sql);
      firstFailure.clear();
      return;
    }
    // A type the server does not know fails every such table: stop.
    if (platform::IFind(e.Description, "LONGTEXT") != std::string::npos) throw;
    // Otherwise the table is there already and stays as it is.
  }
}

void PvDatabase::CreateServerTables(const std::string& databaseName, const std::string& connectionString) {
  auto catalogue = ThreadCatalogue();
  for (const auto& row : *catalogue) row->SetCreatedFlag(false);
  auto findRow = [&](std::string_view base) -> std::shared_ptr<QBTable> {
    for (const auto& row : *catalogue)
      if (platform::IEquals(row->TableName(), base)) return row;
    return nullptr;
  };
  const auto& tmpl = QbxmlTemplate::Get(EditionForDBVersion(dbVersion_));
  auto statements = ServerSchemaStatements(tmpl, kind_, [&](std::string_view base) { return findRow(base) != nullptr; });
  for (auto& st : SystemTableStatements(kind_)) statements.push_back(std::move(st));

  const SchemaDialect& d = DialectFor(kind_);
  auto conn = ado::Connection::Create();
  conn->SetCommandTimeout(120);
  conn->Open(connectionString);
  if (*d.useStatement) conn->Execute(d.useStatement + ado::QuoteIdentifier(AdoKind(kind_), databaseName));

  std::string firstFailure;
  for (std::size_t i = 0, end = 0; i < statements.size(); i = end) {
    const auto& st = statements[i];
    // A table's indexes follow it (the system tables' come after them all).
    end = i + 1;
    while (end < statements.size() && !statements[end].IsTable() && statements[end].table == st.table) ++end;
    const std::size_t first = st.IsTable() ? i + 1 : i;
    const auto indexes = std::span(statements).subspan(first, end - first);
    if (!st.IsTable()) {
      RunIndexStatements(*conn, indexes);
      continue;
    }
    // Where the kind allows, a new table is made with its indexes in one
    // statement; where that is refused (the table is there already, an index
    // the server cannot make), the table and its indexes go apart.
    bool made = false;
    if (std::string whole = TableWithIndexes(kind_, st, indexes); !whole.empty()) {
      try {
        conn->Execute(whole);
        made = true;
      } catch (const ComponentError&) {
      }
    }
    if (!made) {
      RunTableStatement(*conn, st, firstFailure);
      RunIndexStatements(*conn, indexes);
    }
    if (st.role == SchemaStatement::Role::MainTable)
      if (auto row = findRow(st.table)) row->SetCreatedFlag(true);
  }

  // Every table of the layout must be there: a run that leaves one out is a
  // failure, whatever was passed over on the way.
  std::vector<std::string> missing;
  for (const auto& st : statements) {
    if (!st.IsTable()) continue;
    try {
      conn->Execute(FirstRowQuery(d, TableNameInStatements(d, st.table)));
    } catch (const ComponentError&) {
      missing.push_back(st.table);
    }
  }
  conn->Close();
  if (!missing.empty()) {
    std::string list;
    for (const auto& t : missing) list += (list.empty() ? "" : ", ") + t;
    Raise(err::kTablesMissing, src::kPavimoDB,
          "The database was not completed; these tables are missing: " + list +
              (firstFailure.empty() ? std::string() : " (first failure: " + firstFailure + ")"));
  }
}

std::int32_t PvDatabase::CreateDataBase(const std::string& mdbPath, bool overwrite) {
  RequireOwnThread();
  try {
    if (!mdbPath.empty()) accessPath_ = mdbPath;
    fs::path target = platform::shell::NativePath(accessPath_);
    std::error_code ec;
    const auto& tmpl = QbxmlTemplate::Get(EditionForDBVersion(dbVersion_));
    if (accessPath_.empty()) {
      CreateAccessDatabase(std::string(), tmpl);
      return 0;
    }
    if (fs::exists(target, ec)) {
      if (!overwrite) return 1;
      CheckReplaceable(target);
    }
    // Built beside the path and renamed over it, as the template's copy is:
    // a database being replaced stays whole until the new one is complete.
    const fs::path building = target.parent_path() / ("." + target.filename().string() + ".creating");
    auto removeBuilding = [&] {
      std::error_code e;
      for (const char* end : {"", "-wal", "-shm", "-journal"}) fs::remove(building.string() + end, e);
    };
    removeBuilding();
    try {
      CreateAccessDatabase(building.string(), tmpl);
    } catch (...) {
      removeBuilding();
      throw;
    }
    fs::rename(building, target, ec);
    if (ec) {
      removeBuilding();
      Raise(platform::vb::kPathFileAccessError, src::kPavimoDB,
            "The database '" + accessPath_ + "' cannot be written: " + ec.message());
    }
    fs::remove(target.string() + "-wal", ec);
    fs::remove(target.string() + "-shm", ec);
    return 0;
  } catch (const ComponentError& e) {
    throw ComponentError(e.Number, src::kPavimoDB, e.Description);
  }
}

// ---------------------------------------------------------------- classes

void RegisterClasses(platform::ClassFactory& factory) {
  GiveWriterMadeColumns();
  factory.Register("PavimoDB60.PvDatabase", [] { return PvDatabase::Create(); });
  factory.Register("PavimoDB60.QBTable", [] { return QBTable::Create(); });
  factory.Register("PavimoDB60.QBTables", [] { return QBTables::Create(); });
}

}  // namespace PavimoDB60
