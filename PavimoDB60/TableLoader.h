#pragma once
// The work behind PvDatabase's populate and refresh: loading one table type
// (one request, or a count and iterator blocks), refreshing one table from its
// history row, and the hand-over of each answer to the database writer.
// Internal to the library: clients call PvDatabase.
//
// A table's history row is the refresh's only memory of what is in the
// database, so it must never claim more than was written. Every load of a
// table type is one Pavimo60::TableLoad: its blocks are written in one
// transaction with the history rows they produce, committed only when the
// last block was written and nobody cancelled. A load that fails or is
// cancelled part-way leaves the table and its history as they were, and the
// next refresh or populate fetches what is missing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "PavimoDB60/QueryBlocks.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class xmlBldr;
}

namespace PavimoDB60 {

class PvDatabase;
class QBTable;

// Whether PopulateAll and RefreshAll take the table on their walk: a
// selectable top-level table or a kind of name (each a table of its own);
// the members of the other groups come with their group.
bool WalkedByAll(const QBTable& row);

class TableLoader {
 public:
  explicit TableLoader(PvDatabase& db) : db_(db) {}

  // The full load of one table value; 42 loads its two halves (checks, then
  // credit cards unless cancelled). True when a progress handler cancelled.
  bool PopulateByEnum(std::int32_t table);
  // The full load of one table type.
  bool SendPopulateRequest(std::int32_t table);
  // The table in iterator blocks; `count` is the first estimate of its size.
  bool SendIteratorRequests(Pavimo60::xmlBldr& b, const QuerySpec& q, std::int32_t count,
                            platform::OleDate startTime);

  // The thread's master collection of the table (none for a type without
  // one), switched to custom fields where the version allows.
  std::shared_ptr<platform::Object> GetCollectionForTable(std::int32_t table);

  // Refreshes one table value (42 by its two halves); true when cancelled.
  bool RefreshTable(std::int32_t table);
  // The records modified since `fromDate`, written in update mode.
  bool SendRefreshRequest(std::int32_t table, platform::OleDate fromDate);
  // The ModifiedDate of the table's history row for the open company file;
  // none when the table has no such row.
  std::optional<platform::OleDate> HistoryDate(const std::string& tableName);
  // Whether a table's history date is later than the clock can vouch for:
  // the run's start, or now for a table this object wrote since.
  bool HistoryIsAhead(const std::string& tableName, platform::OleDate dated);

 private:
  struct Row {
    std::shared_ptr<QBTable> row;
    QuerySpec spec;
  };
  // The catalogue row of a table value by its key; raises for an unknown value.
  Row RowFor(std::int32_t table);
  // Hands one answer to the writer in `mode` on this object's connection;
  // true when cancelled.
  bool Write(const pugi::xml_document& doc, const QuerySpec& q, std::int32_t mode, std::int32_t total,
             std::int32_t current, platform::OleDate& startTime);
  void SetMode(std::int32_t mode);

  PvDatabase& db_;
};

}  // namespace PavimoDB60
