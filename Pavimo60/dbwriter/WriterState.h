#pragma once
// The database writer's module data of one thread, and the helpers its parts
// share. Internal to the writer (Pavimo60/dbwriter): callers use modAccess.h.
//
// Everything lives in one slot of the thread's context that ends with the
// session, so a connection the writer holds is released before the logs.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/ado/Ado.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/ThreadContext.h"

namespace Pavimo60::modAccess::detail {

using platform::OleDate;
using platform::ado::Connection;
using platform::ado::Recordset;

// Which detail tables were emptied once already in the current overwrite call.
struct OnceFlags {
  bool debitLines = false;
  bool creditLines = false;
  bool lineDetails = false;
  bool paymentTables = false;
  bool employee = false;
  bool linkedTxnRows = false;
  bool customFieldRows = false;
  bool txnLineRows = false;
  bool itemLineRows = false;
  bool relatedUnit = false, defaultUnit = false, cashBackInfo = false;
  std::set<std::string> emptied;  // every table emptied whole in this call
};

enum class Path { Main, Index, Update };

struct WriterState {
  // The connection every statement of a call uses.
  std::shared_ptr<Connection> conn;
  bool ownConnection = false;  // opened by the writer for a file path
  bool isMySQL = false;
  bool isOracle = false;
  bool fileMode = false;       // the call named an Access file

  std::string lastPath;
  std::string lastTable;
  std::string ownerTable;
  bool historyWritten = false;
  OnceFlags once;
  std::string lastItemType;

  // Set while a call runs: the writer is not re-entered from its own handlers.
  bool running = false;

  // Custom-field names by owner kind, in definition order.
  std::vector<std::string> cfItems, cfCustomers, cfVendors, cfEmployees;
  // The session whose definitions the lists hold (asked once per session).
  std::string cfSession;

  // What the current record is, for log lines and error texts.
  std::string curValue, curElement, curRecordId, curName, curType;
  bool curSensitive = false;

  // Per call: columns whose texts were cut or that were missing (logged once).
  std::set<std::string> loggedCut, loggedMissing;
  // Per call: recordsets on detail tables, opened once and sent at the end.
  std::map<std::string, std::shared_ptr<Recordset>> detailSets;
  // Per call: record keys written; a key seen twice sends the queued rows first.
  std::unordered_set<std::string> keysWritten;
  // Per call: detail rows to delete by IDKEY, run just before the queued
  // detail rows are sent (one statement per table and batch of keys).
  std::map<std::string, std::vector<std::string>> pendingDeletes;
  // The file the writer's own connection is open on, and its identity: the
  // connection is kept between calls on one file and reopened when the file
  // was replaced.
  std::string openFile;
  std::uintmax_t openFileId = 0;
  // Per call: tables whose keyless records replaced the table (update mode).
  std::set<std::string> replacedWhole;
  // Per call: the connection's tables and the detail tables of each table.
  std::set<std::string> tables;
  bool tablesLoaded = false;
  const Connection* tablesConn = nullptr;
  std::map<std::string, std::vector<std::string>> detailCache;
  // The detail table base of each (table, aggregate) met.
  std::map<std::string, std::string> detailNames;

  // The outcome of the last call, for the caller.
  bool lastTableEmpty = false;
  bool lastCancelled = false;

  // A table load in several calls (BeginTableLoad .. EndTableLoad): history
  // rows wait for the caller to say the load is complete.
  bool deferHistory = false;
  std::string deferredPath;
  std::vector<std::pair<std::string, OleDate>> pendingHistory;

  // Dynamic refresh.
  bool passRunning = false;
  bool passBegun = false;
  struct IdSet {
    std::vector<std::string> ids;
    std::unordered_set<std::string> keys;
    void Add(const std::string& id) {
      if (!id.empty() && keys.insert(id).second) ids.push_back(id);
    }
    void Clear() {
      ids.clear();
      keys.clear();
    }
  };
  IdSet entities, items, invoices, bills, salesOrders, purchaseOrders;

  // Releases the recordsets of a call; the connection stays as the caller decides.
  void ResetCall() {
    loggedCut.clear();
    loggedMissing.clear();
    detailSets.clear();
    keysWritten.clear();
    pendingDeletes.clear();
    replacedWhole.clear();
    tables.clear();
    tablesLoaded = false;
    tablesConn = nullptr;
    detailCache.clear();
    curValue.clear();
    curElement.clear();
    curRecordId.clear();
    curName.clear();
    curType.clear();
    curSensitive = false;
  }
  void DropConnection() {
    detailSets.clear();
    if (conn && ownConnection) {
      try {
        conn->Close();
      } catch (...) {
      }
    }
    conn.reset();
    ownConnection = false;
    openFile.clear();
    openFileId = 0;
  }
  ~WriterState() { DropConnection(); }
};

WriterState& State();

// --- shared helpers (modAccess.cpp) ---------------------------------------
std::string QuoteTable(std::string_view name);
std::string FirstRow(std::string_view name);
// Runs a statement on the writer's connection (values bound).
long Exec(const std::string& sql, const std::vector<platform::Variant>& params = {});
void LogErrorLine(platform::ErrNum number, std::string_view description, std::string_view routine,
                  std::string_view table, std::string_view element, std::string_view value,
                  std::string_view recordId);
void LogInfoLine(std::string_view text);
// A recordset on a detail table for the rest of the call; nullptr when the
// table does not exist (logged once).
Recordset* DetailSet(const std::string& table);
// Sends the rows queued on every detail recordset.
void FlushDetailSets();
bool IsSensitiveField(std::string_view name);
// A card number with all but its last four digits replaced.
std::string MaskCardNumber(std::string_view text);
void DeleteDetailRows(std::string_view tableName, const std::string& recordId);
void NoteKey(const std::string& key);
void UpdateHistory(std::string table, OleDate modified);
// True when the table exists on the writer's connection.
bool TableExists(std::string_view table);

// --- element rules (RowWriter.cpp) ----------------------------------------
// Writes one field of a record into the row (Main, Index or Update path).
void WriteElement(pugi::xml_node e, Recordset& row, const std::string& tableName, Path path);
// MySQL: empty long-text columns get the empty text.
void FillEmptyLongText(Recordset& row);
void WriteCustomFieldDefinition(pugi::xml_node record, Recordset& row);
void LoadCustomFieldNames();
// Assigns a value to a column of the row: missing columns and rejected
// values are logged and passed over. Texts are cut to the column's size.
void SetColumn(Recordset& row, std::string_view column, const std::string& text, bool clean,
               std::string_view table);
void SetColumnValue(Recordset& row, std::string_view column, const platform::Variant& value,
                    std::string_view table);
std::string CleanText(std::string text);
std::string ShortenOracleName(std::string_view name, std::size_t maxLength);
// The detail table an aggregate of a record goes to, without "detail".
std::string DetailBaseFor(std::string_view responseName, std::string_view aggregateName,
                          std::string_view tableName);
bool IsDetailAggregate(std::string_view name, Path path);
bool IsDateElement(std::string_view name);

// --- update mode (UpdateMode.cpp) -------------------------------------------
void GenDeleteTable(const std::string& tableName);
// Returns false when the table was empty (nothing written).
bool RefreshDatabase(pugi::xml_node response, std::string tableName, OleDate lastUpdate);
void UpdateIndexTable(pugi::xml_node response, const std::string& indexTable, OleDate lastUpdate);

// --- sweep (DeletedItems.cpp) -------------------------------------------------
void DoDeleteQuery(const std::string& tableName, std::string& keyName);

// --- dynamic refresh (DynamicRefresh.cpp) -----------------------------------
void RememberReference(std::string_view owner, pugi::xml_node ref);
void RememberAppliedToTxn(std::string_view table, pugi::xml_node applied);
void RememberLinkedOrder(const std::string& txnId, std::string_view txnType);

}  // namespace Pavimo60::modAccess::detail
