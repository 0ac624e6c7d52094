// Populate: the full load of a table, or of every selectable table, from
// PavimoDB60's own query requests. A table of more than one block's records
// is read through a QuickBooks iterator, each block written as it arrives:
// the first empties the table (overwrite), the others add to it (append).
#include <algorithm>

#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/TableLoader.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {

using platform::ComponentError;
using platform::OleDate;
using platform::Raise;
using Pavimo60::xmlBldr;

namespace {

[[noreturn]] void RaiseAnswerFailed(const QuerySpec& q, const std::string& what, const QueryAnswer& a) {
  Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
        "QuickBooks answered the " + what + " with status " + platform::IntToText(a.statusCode) + " (" +
            a.message + "); the load of " + q.tableName + " stopped.");
}

// The record type of a table that has a master collection: the loader's
// tables but those queried through a collection of their own (price
// levels); the later tables have none.
const Pavimo60::RecordType* WithCollection(std::int32_t table) {
  auto* r = Pavimo60::FindRecordType(table);
  return r && r->Has(Pavimo60::kLoaderNamed) && !r->Has(Pavimo60::kFreshCollection) &&
                 r->collection != Pavimo60::CollectionSlot::None
             ? r
             : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- TableLoader

bool WalkedByAll(const QBTable& row) {
  const std::string& parent = row.ParentName();
  return (parent.empty() || parent == "Entity") && row.CanSelect();
}

TableLoader::Row TableLoader::RowFor(std::int32_t table) {
  std::string key = CatalogueKey(table);
  if (key.empty()) Raise(err::kInvalidTable, src::kPavimoDBLower, msg::kInvalidTable);
  Row r;
  r.row = db_.QBTables()->Item(std::string_view(key));
  r.spec = MakeQuerySpec(table, *r.row, LibraryState::Current().isOnlineEdition, db_.startTxnDate_,
                         db_.endTxnDate_);
  return r;
}

void TableLoader::SetMode(std::int32_t mode) {
  ThreadQBConnection()->SetDatabaseMode(static_cast<Pavimo60::voEnumDatabaseMode>(mode));
}

bool TableLoader::Write(const pugi::xml_document& doc, const QuerySpec& q, std::int32_t mode, std::int32_t total,
                        std::int32_t current, OleDate& startTime) {
  // The session's mode tells what the last load left, as clients expect.
  SetMode(mode);
  bool cancel = false;
  Pavimo60::WriterCall call;
  call.connection = db_.dbConnection_;
  call.mode = mode;
  call.progress = [](std::int32_t cur, std::int32_t all, bool& c) { ThreadQBConnection()->RaiseRecordProcessed2(cur, all, c); };
  call.cancel = &cancel;
  call.progressBase = current;
  call.progressTotal = total;
  Pavimo60::RequireDatabaseWriter()->Write(Pavimo60::RequireFirstResponseElement(doc), q.tableName, startTime, call);
  // Its history, once written, carries this run's time.
  if (!cancel) db_.writtenSinceOpen_.insert(platform::ToUpper(q.tableName));
  return cancel;
}

bool TableLoader::PopulateByEnum(std::int32_t table) {
  // A group loaded through its kinds (the bill payments): each in turn, until
  // one is cancelled.
  if (const Pavimo60::RecordType* group = Pavimo60::FindRecordType(table)) {
    const auto kinds = Pavimo60::LoadedThrough(*group);
    if (!kinds.empty()) {
      for (const Pavimo60::RecordType* kind : kinds)
        if (SendPopulateRequest(kind->number)) return true;
      return false;
    }
  }
  return SendPopulateRequest(table);
}

bool TableLoader::SendPopulateRequest(std::int32_t table) {
  OleDate startTime = platform::Clock::NowDate();
  Row r = RowFor(table);
  const QuerySpec& q = r.spec;
  GetCollectionForTable(table);
  if (!r.row->CanSelect()) Raise(err::kTableNotSupported, src::kPavimoDBLower, msg::kTableNotSupported);

  Pavimo60::TableLoad load(db_.dbConnection_, q.tableName);
  bool cancel = false;
  auto b = xmlBldr::Create();
  std::int32_t count = 0;
  if (UsesIteratorBlocks(Pavimo60::SessionState::Current().SessionQBXMLVersionNumber, q.online))
    count = GetRecordCount(*b, q);
  if (q.blockSize > 0 && count > q.blockSize) {
    cancel = SendIteratorRequests(*b, q, count, startTime);
  } else {
    WritePopulateRequest(*b, q, PopulateRequest::Single);
    std::shared_ptr<pugi::xml_document> doc;
    QueryAnswer a = SendQuery(*b, q, doc, "query");
    // A refused answer is no empty table: the table keeps what it held.
    if (a.Failed()) RaiseAnswerFailed(q, "query", a);
    cancel = Write(*doc, q, Pavimo60::voDatabaseModeOverwrite, a.records, 0, startTime);
  }
  if (!cancel) load.Complete();
  load.End();
  return cancel;
}

bool TableLoader::SendIteratorRequests(xmlBldr& b, const QuerySpec& q, std::int32_t count, OleDate startTime) {
  BlockLoop loop;
  loop.spec = &q;
  loop.count = count;
  loop.refuse = [&](const QueryAnswer& a, std::int32_t block) {
    RaiseAnswerFailed(q, "block " + platform::IntToText(block) + " of table " + q.tableName, a);
  };
  loop.write = [&](const pugi::xml_document& doc, std::int32_t mode, std::int32_t total, std::int32_t current) {
    return Write(doc, q, mode, total, current, startTime);
  };
  return LoadInBlocks(b, loop) == BlocksEnd::Cancelled;
}

std::shared_ptr<platform::Object> TableLoader::GetCollectionForTable(std::int32_t table) {
  const Pavimo60::RecordType* type = WithCollection(table);
  if (!type) return nullptr;
  std::shared_ptr<platform::Object> collection;
  try {
    auto company = Pavimo60::PavimoGlobals::Company();
    if (company) collection = company->Collection(type->collection);
  } catch (const ComponentError&) {
    // The loads never read the collection; one that cannot be had is no failure.
    return nullptr;
  }
  if (!collection || !type->Has(Pavimo60::kCollectionCustomFields) ||
      !IncludesDataExtensions(Pavimo60::SessionState::Current().SessionQBXMLVersionNumber))
    return collection;
  // Set by name: a collection class that has no such switch is left as it is.
  if (auto d = std::dynamic_pointer_cast<platform::Dispatchable>(collection)) {
    try {
      d->Invoke("IncludeDataExtensions", platform::DispatchArgs({platform::Variant(true)}));
    } catch (const ComponentError&) {
    }
  }
  return collection;
}

// ---------------------------------------------------------------- PvDatabase

bool PvDatabase::PopulateTable(std::int32_t table) {
  CheckState(true, true);
  auto hold = LockForRun();
  auto row = QBTables()->ItemByEnumVal(table);
  if (!row) Raise(err::kInvalidTable, src::kPavimoDBLower, msg::kInvalidTable);
  if (!row->CanSelect()) Raise(err::kChildTableNotSelectable, src::kPavimoDBLower, msg::kChildTableNotSelectable);
  WriteLibraryLog(0, "Populate Table: " + row->Name());
  {
    // The receiver cannot stop a single table; only the writer's progress can.
    auto self = shared_from_this();
    std::string message = row->Name();
    bool cancel = false;
    TablePopulate.Raise(message, cancel);
  }
  try {
    return TableLoader(*this).PopulateByEnum(table);
  } catch (const ComponentError& e) {
    WriteLibraryLog(0, "Populate Error: " + e.Description);
    throw ComponentError(e.Number, "", e.Description);
  }
}

std::int32_t PvDatabase::PopulateAll() {
  CheckState(true, true);
  auto hold = LockForRun();
  WriteLibraryLog(0, "Populate All");
  auto self = shared_from_this();
  // A snapshot: a handler that adds catalogue rows does not change this walk.
  std::vector<std::shared_ptr<QBTable>> rows;
  for (const auto& row : *QBTables()) rows.push_back(row);
  TableLoader loader(*this);
  for (const auto& row : rows) {
    if (!WalkedByAll(*row)) continue;
    std::string message = row->Name();
    bool cancel = false;
    TablePopulate.Raise(message, cancel);
    if (cancel) break;
    if (loader.PopulateByEnum(row->EnumValue())) break;
  }
  return 0;
}

}  // namespace PavimoDB60
