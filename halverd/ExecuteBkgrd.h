#pragma once
// ExecuteBkgrd: loads one table of the sync database from QuickBooks per
// call, on the thread that calls it (the main program runs it on a worker
// thread through the thread launcher).
//
// The caller sets the properties and calls ExecuteBackground. A run opens the
// thread's QuickBooks session (once per loader), finds the collection and the
// query for the table (the dispatch), and has the rows written by the
// database writer: through the collection's query called by name with the
// database target, through block population for every table the catalogue
// reads in blocks (item population before the iterator), or through the database library
// for the tables no collection serves. Progress, completion and failure come
// back as events raised on the calling thread, from inside the call.
//
// A run reports success only when something was queried and QuickBooks
// answered without an error status; every other ending is a WorkError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <functional>
#include <thread>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"
#include "platform/shell/AppendFile.h"

namespace platform {
class ClassFactory;
namespace ado {
class Connection;
}
}  // namespace platform

namespace Pavimo60 {
class QBConnection;
struct RecordType;
}
namespace PavimoDB60 {
class PvDatabase;
struct QuerySpec;
struct BlocksAhead;
}

namespace pugi {
class xml_document;
}

namespace Halverd {

enum EnumMethod : std::int32_t { GetAllMethod = 1, GetByDateSpan = 2, GetByNameRange = 3 };
enum EnumDBOperation : std::int32_t { Overwrite = 1, Append = 2 };

// Published beside the loader; it has no members.
class EnumBckgrd : public virtual platform::Object {};

// A run that reached its query step and queried nothing (a method the table
// has no query for, an item type the QuickBooks version lacks).
constexpr platform::ErrNum kErrNothingQueried = platform::HResult(0x80040A01u);

class ExecuteBkgrd : public virtual platform::Dispatchable,
                     public std::enable_shared_from_this<ExecuteBkgrd> {
 public:
  static std::shared_ptr<ExecuteBkgrd> Create();
  ExecuteBkgrd();
  ~ExecuteBkgrd() override;
  ExecuteBkgrd(const ExecuteBkgrd&) = delete;
  ExecuteBkgrd& operator=(const ExecuteBkgrd&) = delete;

  // Events. WorkError gives the text "description:number:table" and, apart
  // from it, the number and the description, since a description may hold
  // colons of its own.
  platform::Event<> WorkDone;
  platform::Event<std::int32_t&, std::int32_t&, bool&> RecordProcessed;
  platform::Event<std::string&, std::int32_t, std::string> WorkError;

  // The shut-down when ShutDown is set, else one load as configured. Reports
  // through the events and the log only; never raises.
  void ExecuteBackground();

  // Properties (write-only to clients; the values stay until set again).
  void SetTableName(std::string v) { tableName_ = std::move(v); }
  void SetTxnType(std::string v) { txnType_ = std::move(v); }
  void SetGetByMethod(std::int32_t v) { getByMethod_ = v; }
  void SetstartDate(platform::OleDate v) { startDate_ = v; }
  void SetEndDate(platform::OleDate v) { endDate_ = v; }
  void SetFromName(std::string v) { fromName_ = std::move(v); }
  void SetToName(std::string v) { toName_ = std::move(v); }
  void SetUseModifiedDate(bool v) { useModifiedDate_ = v; }
  void SetIncludeLineItems(bool v) { includeLineItems_ = v; }
  void SetIncludeCustomFields(bool v) { includeCustomFields_ = v; }
  void SetDBOperation(std::int32_t v) { dbOperation_ = v; }
  void SetDatabasePath(std::string v) { databasePath_ = std::move(v); }
  void SetCompanyPath(std::string v) { companyPath_ = std::move(v); }
  void SetLogPath(std::string v) { logPath_ = std::move(v); }
  void SetLogEnabled(bool v) { logEnabled_ = v; }
  void SetShutDown(bool v) { shutDown_ = v; }
  // The table the caller means to load next, when it knows: a table read in
  // blocks has that table's first answer read while its own last rows still
  // go to the database. A wrong name costs only that reading.
  void SetNextTableName(std::string v) { nextTableName_ = std::move(v); }
  // Kept once per thread: every loader of the thread sees the last value.
  void SetQB2003(bool v);
  void SetQB2004(bool v);
  void SetIsCanadian(bool v);
  // Replaced by the dispatch at every run.
  void SetTable(std::shared_ptr<platform::Object> v) { collection_ = std::move(v); }
  // "major.minor.revision".
  static std::string Version();

  // By-name: ExecuteBackground, Version, and every property set with its
  // value as the one argument.
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

  // The table name as the run left it (upper case after the dispatch).
  const std::string& TableName() const { return tableName_; }

 private:
  struct Failure;
  // The run (ExecuteBkgrd.cpp).
  void Run();
  void ShutDownRun();
  std::int32_t OpenQBConnection();
  void CloseQBConnection();
  void WriteLog(std::string_view text);
  void TryWriteLog(std::string_view text) noexcept;
  void RaiseWorkError(const platform::ComponentError& e);
  void OnRecordProcessed2(std::int32_t& current, std::int32_t& total, bool& cancel);
  // Whether the run was cancelled: by a receiver's answer, or by the creator
  // on another thread (the writer then stops between two reports).
  bool Cancelled();
  // After a table loaded whole: the last count shown becomes its total.
  void ShowTableEnd();
  void DoDBPopulate();
  // Closes the database library's database of earlier runs; never raises.
  void CloseLibraryDatabase() noexcept;
  std::string PrepareTarget();
  // The connection this loader keeps for the server of DatabasePath, opened
  // when it has none open to it.
  const std::shared_ptr<platform::ado::Connection>& OwnConnection();
  Pavimo60::QBConnection& Session() const;
  std::string LogsFolder() const;
  void EndTrace() noexcept;

  // The dispatch (TableDispatch.cpp).
  void GetTableCollection();
  void SetIncludeLinkedTxns();
  void SetIncludeDataExtensions();
  bool QueryNeedsCollection() const;
  bool LoadsThroughDatabase() const;
  void RunQuery();
  platform::Variant CallCollection(std::string_view member, const platform::DispatchArgs& args);

  // Block and item population (BlockPopulate.cpp, ItemPopulate.cpp).
  float GetQBXMLVersion() const;
  // The requests of a block load of the row, as the run's switches shape them.
  PavimoDB60::QuerySpec BlockSpec(const Pavimo60::RecordType& row) const;
  // The full load of a table the catalogue reads in blocks: iterator blocks
  // from qbXML 5.0 on, before it the listing way where the row has one. False
  // when neither serves the session: the collection's own query loads it.
  bool PopulateInBlocks(const Pavimo60::RecordType& row);
  bool DoBlockPopulate(const PavimoDB60::QuerySpec& spec, platform::OleDate startDate);
  // The next table's first exchanges, when it is read in blocks; and the
  // ones read for `spec`, taken (none when they were read for another).
  void ReadNextAhead();
  std::unique_ptr<PavimoDB60::BlocksAhead> TakeAhead(const PavimoDB60::QuerySpec& spec);
  void ListingWay(const Pavimo60::RecordType& row, const PavimoDB60::QuerySpec& spec, platform::OleDate startTime);
  void PlainTableQuery(const PavimoDB60::QuerySpec& spec, platform::OleDate startTime);
  void PopulateItems(const PavimoDB60::QuerySpec& spec, platform::OleDate start);
  // Hands the IDs to `send` 100 at a time (overwrite for the first chunk,
  // append after), with the block total and offset set for the progress.
  void LoadInChunks(const std::string& table, const std::vector<std::string>& ids,
                    const std::function<void(const platform::VariantArray&)>& send);
  // Hands one answer to the writer in `mode`, on the connection of the
  // loader's database; true when a receiver cancelled.
  bool WriteAnswer(const pugi::xml_document& doc, const std::string& table, std::int32_t mode,
                   platform::OleDate& startDate);

  std::thread::id thread_;
  // Properties.
  std::string tableName_, txnType_, nextTableName_;
  std::int32_t getByMethod_ = 0;
  platform::OleDate startDate_, endDate_;
  std::string fromName_, toName_;
  bool useModifiedDate_ = false, includeLineItems_ = false, includeCustomFields_ = false;
  std::int32_t dbOperation_ = 0;
  std::string databasePath_, companyPath_, logPath_;
  platform::shell::AppendFile log_;
  bool logEnabled_ = false, shutDown_ = false;
  bool logFailureTold_ = false;  // a log that cannot be written has been told about

  // Run state.
  std::shared_ptr<Pavimo60::QBConnection> session_;
  platform::Connection progressConnection_;
  bool connected_ = false;
  std::shared_ptr<platform::Object> collection_;
  bool cancel_ = false;
  std::int32_t blockTotal_ = 0, blockOffset_ = 0;
  // The last count RecordProcessed reported in this run.
  std::int32_t shownCurrent_ = 0, shownTotal_ = 0;
  // Whether the current run has sent a query for its table.
  bool queried_ = false;
  bool traceOpen_ = false;
  // The first exchanges of the next table, read at the end of the last.
  std::unique_ptr<PavimoDB60::BlocksAhead> ahead_;
  bool lastOfGroup_ = true;  // the block table loading is its run's last
  // The database the writer is given in this run: a file path or "ADOCON".
  std::string target_;
  // The database library's object for the tables it loads itself, open for
  // every such run of this loader on the same database and company (one
  // connection for the whole populate), closed at shut-down.
  std::shared_ptr<PavimoDB60::PvDatabase> database_;
  std::string databaseOpenPath_, databaseCompany_;
  // The connection this loader opened for a connection string, and that
  // string, so later runs hand the same database to the session again.
  std::shared_ptr<platform::ado::Connection> ownConnection_;
  std::string ownConnectionString_;
  std::string logsFolder_;
};

// Registers "Halverd.ExecuteBkgrd" and "Halverd.EnumBckgrd".
void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Halverd
