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
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

// The database writer's entry points.
class DatabaseWriter {
 public:
  virtual ~DatabaseWriter() = default;
  // Writes the records of one query response element into the table (and its
  // line tables) by the thread's DatabaseMode. A start date of 0 is replaced
  // by the current date and time.
  virtual void GenMakeDBRecs(pugi::xml_node response, const std::string& databasePath,
                             const std::string& tableName, platform::OleDate& startDate) = 0;
  virtual void InitDynamicRefresh() = 0;
  virtual void ProcessDynamicRefresh() = 0;
  // A table written in several calls (blocks): its history rows wait until
  // the caller says whether the whole load completed.
  virtual void BeginTableLoad() {}
  virtual void EndTableLoad(bool /*completed*/) {}
  // Whether the last update-mode write found its table empty and wrote
  // nothing (the caller then loads the table in full).
  virtual bool LastTableWasEmpty() const { return false; }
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
  // Brackets the blocks of one table: history is written at EndTableLoad(true)
  // only, so a load that stopped part-way leaves the table's history as it was.
  void BeginTableLoad();
  void EndTableLoad(bool completed);
  // After an update-mode SendOutputToDB: the table was empty and nothing was
  // written; load it in full.
  bool TableWasEmpty() const;
};

}  // namespace Pavimo60
