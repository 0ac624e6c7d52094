#pragma once
// DBInterface: how the database library drives the database writer without a
// collection class: the dynamic refresh, the recursive-updates switch, and the
// hand-over of a response document it sent itself, with progress counters and
// the user's cancel coming back. It holds no state: the switch, counters and
// cancel flag are the thread's (SessionState), shared with the writer.
//
// The writer itself lives in another part of the library; it installs its
// entry points here (InstallDatabaseWriter) so that this layer does not
// depend on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform::ado {
class Connection;
}

namespace Pavimo60 {

// The writer's progress report: the record reached, the total, and the cancel
// flag the receiver may set.
using WriterProgress = std::function<void(std::int32_t current, std::int32_t total, bool& cancel)>;

// What one write needs, given by its caller rather than found in the thread's
// session: the database, the write mode (voEnumDatabaseMode), where progress
// goes and the flag that says a receiver cancelled. Positions reported are
// `progressBase` plus the record's own, out of `progressTotal` (when not 0),
// so that the blocks of one table count on.
struct WriterCall {
  std::shared_ptr<platform::ado::Connection> connection;
  std::int32_t mode = 1;
  WriterProgress progress;
  bool* cancel = nullptr;
  std::int32_t progressBase = 0;
  std::int32_t progressTotal = 0;
  // The records the whole load writes, when the caller knows them (0: this
  // answer's alone): the writer sizes its reads of what a table keeps by them.
  std::int64_t recordsExpected = 0;
};

// The database writer's entry points.
class DatabaseWriter {
 public:
  virtual ~DatabaseWriter() = default;
  // Writes the records of one query response element into the table (and its
  // line tables) by the thread's DatabaseMode. A start date of 0 is replaced
  // by the current date and time.
  virtual void GenMakeDBRecs(pugi::xml_node response, const std::string& databasePath,
                             const std::string& tableName, platform::OleDate& startDate) = 0;
  // The same write with everything it needs given by the caller.
  virtual void Write(pugi::xml_node response, const std::string& tableName, platform::OleDate& startDate,
                     const WriterCall& call);
  // The connection the writer uses for a database path ("ADOCON" or a file).
  virtual std::shared_ptr<platform::ado::Connection> ConnectionFor(const std::string& databasePath);
  virtual void InitDynamicRefresh() = 0;
  virtual void ProcessDynamicRefresh() = 0;
  // A table written in several calls (see TableLoad).
  virtual void BeginTableLoad(const std::shared_ptr<platform::ado::Connection>& /*connection*/,
                              const std::string& /*tableName*/) {}
  virtual void EndTableLoad(bool /*completed*/) {}
  // Whether the last update-mode write found its table empty and wrote
  // nothing (the caller then loads the table in full).
  virtual bool LastTableWasEmpty() const { return false; }
  // The tables the last dynamic-refresh pass failed because a record their
  // records asked for could not be fetched, each with why.
  virtual std::vector<std::pair<std::string, std::string>> PassFailures() const { return {}; }
  // A rename carried to a sub-record whose name both of its columns hold cut
  // cannot rebuild its full name: such records are read again from
  // QuickBooks on the load's connection. Empty when done, else why not.
  virtual std::string ReadCutNamesAgain() { return {}; }
  // Columns found narrower than a text they were given since the last call,
  // from any thread's writer, each once per process: a sentence each, naming
  // the column and how to widen it.
  virtual std::vector<std::string> TakeColumnNotes() { return {}; }
};

// Process-wide; the writer's library installs its entry at registration.
void InstallDatabaseWriter(std::shared_ptr<DatabaseWriter> writer);
// The installed writer; raises when none is installed.
std::shared_ptr<DatabaseWriter> RequireDatabaseWriter();

// Hands the first response element of a qbXML response document to the
// writer. Raises 91 when the document has no such element.
void HandToDatabaseWriter(const pugi::xml_document& doc, const std::string& databasePath,
                          const std::string& tableName, platform::OleDate& startDate);
inline void HandToDatabaseWriter(const pugi::xml_document& doc, const std::string& databasePath,
                                 const std::string& tableName, platform::OleDate&& startDate) {
  platform::OleDate d = startDate;
  HandToDatabaseWriter(doc, databasePath, tableName, d);
}

// The load of one table in one or more writes (the blocks of a populate, or
// a refresh), on one connection. It runs in one transaction: the old rows
// stay until the new ones are all written, so a reader, a failure or a
// kill -9 finds the one or the other, never a part; history rows wait for
// Complete(). A load that ends without Complete() (an error, a cancel, a
// status other than success) is rolled back and leaves the table and its
// history as they were. Where the database keeps no transactions (the
// writer's transactions switched off), the table's history row goes before
// the first write, so a load that breaks off part-way is loaded in full by
// the next refresh.
class TableLoad {
 public:
  TableLoad(std::shared_ptr<platform::ado::Connection> connection, const std::string& tableName);
  ~TableLoad();
  TableLoad(const TableLoad&) = delete;
  TableLoad& operator=(const TableLoad&) = delete;
  // The load completed: the end commits it with its history rows.
  void Complete() { completed_ = true; }
  // Ends the load now (errors of the commit reach the caller); the
  // destructor then does nothing more.
  void End();

 private:
  std::shared_ptr<DatabaseWriter> writer_;
  std::shared_ptr<platform::ado::Connection> connection_;
  bool completed_ = false;
  bool ended_ = false;
};

class DBInterface : public virtual platform::Object {
 public:
  static std::shared_ptr<DBInterface> Create();

  void DynUpdateInit();
  void DynProcessUpdates();
  bool DatabaseRecursiveUpdates() const;
  void SetDatabaseRecursiveUpdates(bool on);
  // Writes one response document; `currentRec` records were handed over
  // before it and `totalRecs` make the whole operation (0: none set), so the
  // writer's progress runs on across blocks. `cancelRet` tells whether a
  // progress handler cancelled.
  void SendOutputToDB(const pugi::xml_document& domDoc, const std::string& mdbPath,
                      const std::string& tableName, std::int32_t totalRecs,
                      std::int32_t currentRec, bool& cancelRet, platform::OleDate& startDate);
  // After an update-mode SendOutputToDB: the table was empty and nothing was
  // written; load it in full.
  bool TableWasEmpty() const;
};

}  // namespace Pavimo60
