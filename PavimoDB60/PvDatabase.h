#pragma once
// PvDatabase: the database library's working object. A client says who calls
// and which company file to use (Connect), creates a sync database
// (CreateDataBase2 for every kind, CreateDataBase for the Access kind through
// the template walk) or adds the tables to an existing server database,
// opens one (OpenDatabase), populates and refreshes it table by table, and
// closes it. The object belongs to the thread that made it, like the
// QuickBooks session it uses.
//
// The connection of an open database is handed to the database writer: a
// server connection becomes the session's adoConnection and the location the
// writer is given becomes "ADOCON"; an Access file is handed over by its path.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform {
class ClassFactory;
namespace ado {
class Connection;
}
}  // namespace platform

namespace Pavimo60 {
class DBInterface;
class Report;
}

namespace PavimoDB60 {

class QBTables;
struct SchemaStatement;
class DatabaseLock;

class PvDatabase : public virtual platform::Object, public std::enable_shared_from_this<PvDatabase> {
 public:
  static std::shared_ptr<PvDatabase> Create();
  ~PvDatabase() override;
  PvDatabase(const PvDatabase&) = delete;
  PvDatabase& operator=(const PvDatabase&) = delete;

  // Raised before a table is loaded or refreshed with its display name; a
  // receiver that sets the flag stops PopulateAll and RefreshAll.
  platform::Event<std::string&, bool&> TablePopulate;

  // Where messages go that need a person (a detail table the server refused
  // for an unexpected reason). Without a handler they go to the database log,
  // so an unattended run never waits for anyone.
  using MessageHandler = std::function<void(const std::string& message)>;
  void SetMessageHandler(MessageHandler handler) { messageHandler_ = std::move(handler); }

  const std::string& TracePath() const { return tracePath_; }
  void SetTracePath(std::string v) { tracePath_ = std::move(v); }
  platform::OleDate StartTxnDate() const { return startTxnDate_; }
  void SetStartTxnDate(platform::OleDate v) { startTxnDate_ = v; }
  platform::OleDate EndTxnDate() const { return endTxnDate_; }
  void SetEndTxnDate(platform::OleDate v) { endTxnDate_ = v; }
  // The thread's catalogue: the same object for every PvDatabase of the thread.
  std::shared_ptr<PavimoDB60::QBTables> QBTables() const;
  static std::string Version() { return "6.0.61"; }
  QBDBVersion DBVersion() const { return dbVersion_; }
  void SetDBVersion(QBDBVersion v) { dbVersion_ = v; }
  std::int16_t RefreshOverlapSeconds() const { return refreshOverlapSeconds_; }
  // Raises base + 0 below 1 and keeps the old value.
  void SetRefreshOverlapSeconds(std::int16_t seconds);

  // A new sync database. Access kind: the template database of DBVersion is
  // written to DatabaseName (1 when the file exists and Overwrite is false).
  // Servers: CREATE DATABASE (not on Oracle, where the user's schema gets the
  // tables) and every table of the template. Returns 0 when made. Requires
  // Connect.
  std::int32_t CreateDataBase2(const std::string& databaseName, const std::string& connectionString,
                               DatabaseType databaseType, bool overwrite = false);
  // Every table of the template in an existing server database; 0 when built.
  platform::Variant AddTablesToDatabase(const std::string& databaseName, const std::string& connectionString);
  // A new Access-kind file built table by table from the template (the
  // object's file path when mdbPath is empty); 1 when the file exists and
  // overwrite is false. Leaves the database closed.
  std::int32_t CreateDataBase(const std::string& mdbPath = {}, bool overwrite = false);
  // An Access file (a path ending .mdb or .accdb) or a connection string.
  // Errors of the connection reach the caller as it raised them. `opened`, a
  // connection of this thread to the same server, serves as the database's
  // instead of a new one (the loader hands its own, so that its tables all
  // go over one).
  platform::Variant OpenDatabase(const std::string& mdbFileOrConnectionString,
                                 std::shared_ptr<platform::ado::Connection> opened = nullptr);
  std::int32_t CloseDatabase();
  // Records the caller and the company file; QuickBooks is reached later, by
  // the first populate or refresh.
  std::int32_t Connect(const std::string& appName, const std::string& companyPath);

  // Populate and refresh.
  bool PopulateTable(std::int32_t table);
  std::int32_t PopulateAll();
  void BeginDynamicRefresh();
  platform::Variant CommitDynamicRefresh();
  std::int32_t RefreshAll();
  std::int32_t RefreshTable(std::int32_t table);

  // A table whose history row is dated later than this machine's clock at the
  // run's start (the opening of the database), or later than the clock now:
  // the clock was ahead when a run wrote it, or has been set back since.
  // QuickBooks cannot be asked what changed since a time that has not come,
  // so the refresh loads the table whole, and its history then carries this
  // run's time. Each is kept, in the order met, until the client takes them
  // to tell its user.
  struct HistoryAhead {
    std::string table;         // the history row's table name
    platform::OleDate dated;   // the row's ModifiedDate
    platform::OleDate clock;   // this machine's clock at the run's start
  };
  std::vector<HistoryAhead> TakeHistoriesAhead();

  // Writes a report that has been run into a table on the caller's
  // connection: one text column per named report column, then RowType,
  // RowDataType and RowDataValue, one row per report row. The new table is
  // built under a temporary name of its own and replaces the old one only
  // when it is complete, so a failure leaves the old table as it was. The
  // name passes CheckReportTableName first. Returns 0; every failure is
  // raised. The connection is closed when the table was written.
  std::int32_t SaveReportData(const std::string& reportTableName, Pavimo60::Report& oRep,
                              const std::shared_ptr<platform::ado::Connection>& oDBConnection,
                              bool fixFieldNames = false);
  // The table a report named so would be stored in (cleaned, lower case),
  // opening the connection when it is closed. Raises for a blank name, for a
  // name a table of the sync database can have (whatever the database holds
  // now), and for a table of the database that no export made. Callers that
  // run the report themselves ask before running it.
  static std::string CheckReportTableName(const std::string& reportTableName,
                                          const std::shared_ptr<platform::ado::Connection>& connection);

  // State the other parts of the library and its clients read.
  DatabaseType DatabaseKind() const { return kind_; }
  bool IsMySQL() const { return isMySQL_; }
  bool IsOracle() const { return isOracle_; }
  bool IsDatabaseOpen() const { return isDatabaseOpen_; }
  // The path or "ADOCON" the writer is given.
  const std::string& DatabaseLocation() const { return databaseLocation_; }
  const std::string& CompanyPath() const { return companyPath_; }
  const std::shared_ptr<platform::ado::Connection>& DbConnection() const { return dbConnection_; }

 private:
  PvDatabase();
  void RequireOwnThread() const;
  // The state guard of populate, refresh, server creation and closing.
  void CheckState(bool connectIfNeeded, bool requireOpenDatabase);
  void OpenDBConnection(std::shared_ptr<platform::ado::Connection> opened);
  // The exclusive hold of a populate or refresh on the open database.
  std::shared_ptr<DatabaseLock> LockForRun() const;
  // The system's data folder, made when missing.
  std::string GetDataPath() const;
  // The object's writer entry, made on first use.
  std::shared_ptr<Pavimo60::DBInterface> WriterEntry();
  void ShowMessage(const std::string& text, std::int32_t number);

  void SetKind(DatabaseType kind);
  void CreateAccessFromTemplate(const std::string& path);
  void CreateServerDatabase(const std::string& name, const std::string& connectionString);
  void CreateServerTables(const std::string& databaseName, const std::string& connectionString);
  void RunTableStatement(platform::ado::Connection& conn, const SchemaStatement& st, std::string& firstFailure);
  void RunIndexStatements(platform::ado::Connection& conn, std::span<const SchemaStatement> indexes);

  std::thread::id thread_;
  MessageHandler messageHandler_;
  std::string tracePath_;
  platform::OleDate startTxnDate_, endTxnDate_;
  std::shared_ptr<platform::ado::Connection> dbConnection_;
  std::string databaseLocation_;
  std::string companyPath_;
  std::string accessPath_;
  QBDBVersion dbVersion_ = USVersion;
  bool isDatabaseOpen_ = false;
  DatabaseType kind_ = Access2000;
  bool isMySQL_ = false, isOracle_ = false;
  bool overwrite_ = false;
  std::int16_t refreshOverlapSeconds_ = 15;
  std::shared_ptr<Pavimo60::DBInterface> writerEntry_;
  // Populate and refresh.
  bool cancelRefresh_ = false;
  // The run's start (the database's opening), the tables this object wrote
  // since (their history may be later than the start, never than now), and
  // the history rows found ahead of the clock, not yet taken.
  platform::OleDate openedAt_;
  std::set<std::string, std::less<>> writtenSinceOpen_;
  std::vector<HistoryAhead> historiesAhead_;
  // The loads of populate and refresh work on this object's state.
  friend class TableLoader;
};

// What a history row ahead of the clock means for its table, in words the
// clients put after what they did ("loaded again in full: ..."): its date,
// the clock's and why the table could not be refreshed by date.
std::string HistoryAheadWords(const PvDatabase::HistoryAhead& ahead);

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" for a path ending .mdb (any
// case), else the ACE 12.0 provider; a path holding ';' or a quote is quoted
// so that it cannot add keys of its own.
std::string BuildJetConnectionString(const std::string& path);

// Registers "PavimoDB60.PvDatabase", "PavimoDB60.QBTable" and "PavimoDB60.QBTables", and
// gives the writer the columns database creation makes (GiveWriterMadeColumns).
void RegisterClasses(platform::ClassFactory& factory);

}  // namespace PavimoDB60
