// Populate: the full load of a table, or of every selectable table, from
// PavimoDB60's own query requests. A table of more than one block's records
// is read through a QuickBooks iterator, each block written as it arrives:
// the first empties the table (overwrite), the others add to it (append).
#include <algorithm>

#include "Pavimo60/PavimoDB60/LibraryState.h"
#include "Pavimo60/PavimoDB60/PvDatabase.h"
#include "Pavimo60/PavimoDB60/DatabaseLock.h"
#include "Pavimo60/PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/PavimoDB60/QBTable.h"
#include "Pavimo60/PavimoDB60/TableLoader.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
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

std::string BlockText(const QuerySpec& q, std::int32_t block) {
  return "block " + platform::IntToText(block) + " of table " + q.tableName;
}

[[noreturn]] void RaiseAnswerFailed(const QuerySpec& q, const std::string& what, const QueryAnswer& a) {
  Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
        "QuickBooks answered the " + what + " with status " + platform::IntToText(a.statusCode) + " (" +
            a.message + "); the load of " + q.tableName + " stopped.");
}

// The record type of a table that has a master collection: the tables up to
// the templates; the later ones have none.
const Pavimo60::RecordType* WithCollection(std::int32_t table) {
  constexpr std::int32_t kLastWithCollection = tbl::kTemplate;
  auto* r = table <= kLastWithCollection ? Pavimo60::FindRecordType(table) : nullptr;
  return r && r->collection != Pavimo60::CollectionSlot::None ? r : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- TableLoader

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

QueryAnswer TableLoader::Send(xmlBldr& b, const QuerySpec& q, std::shared_ptr<pugi::xml_document>& doc,
                              const std::string& what) {
  doc = b.NewSendRequest();
  QueryAnswer a;
  if (doc) a = ReadQueryAnswer(*doc);
  if (!a.response) {
    std::string why = b.ErrMsg().empty() ? std::string("it holds no query response") : b.ErrMsg();
    Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
          "The answer of QuickBooks to the " + what + " of table " + q.tableName + " cannot be read: " + why);
  }
  return a;
}

bool TableLoader::Write(const pugi::xml_document& doc, const QuerySpec& q, std::int32_t total,
                        std::int32_t current, OleDate& startTime) {
  // The writer drops the session's connection when a write is cancelled; this
  // object's database is the one every write goes to.
  ThreadQBConnection()->SetAdoConnection(db_.dbConnection_);
  bool cancel = false;
  db_.WriterEntry()->SendOutputToDB(doc, db_.databaseLocation_, q.tableName, total, current, cancel, startTime);
  return cancel;
}

bool TableLoader::PopulateByEnum(std::int32_t table) {
  if (table == tbl::kBillPayment) {
    if (SendPopulateRequest(tbl::kBillPaymentCheck)) return true;
    return SendPopulateRequest(tbl::kBillPaymentCreditCard);
  }
  return SendPopulateRequest(table);
}

bool TableLoader::SendPopulateRequest(std::int32_t table) {
  OleDate startTime = platform::Clock::NowDate();
  Row r = RowFor(table);
  const QuerySpec& q = r.spec;
  GetCollectionForTable(table);
  if (!r.row->CanSelect()) Raise(err::kTableNotSupported, src::kPavimoDBLower, msg::kTableNotSupported);

  auto entry = db_.WriterEntry();
  entry->BeginTableLoad();
  bool cancel = false;
  try {
    auto b = xmlBldr::Create();
    std::int32_t count = 0;
    if (UsesIteratorBlocks(Pavimo60::SessionState::Current().SessionQBXMLVersionNumber, q.online))
      count = GetRecordCount(*b, q);
    if (count > kBlockSize) {
      cancel = SendIteratorRequests(*b, q, count, startTime);
    } else {
      WritePopulateRequest(*b, q, PopulateRequest::Single);
      std::shared_ptr<pugi::xml_document> doc;
      QueryAnswer a = Send(*b, q, doc, "query");
      SetMode(Pavimo60::voDatabaseModeOverwrite);
      // An error status reaches the writer, which refuses it and leaves the
      // table as it was.
      cancel = Write(*doc, q, a.records, 0, startTime);
    }
  } catch (...) {
    try {
      entry->EndTableLoad(false);
    } catch (...) {
    }
    throw;
  }
  entry->EndTableLoad(!cancel);
  return cancel;
}

std::int32_t TableLoader::GetRecordCount(xmlBldr& b, const QuerySpec& q) {
  try {
    WritePopulateRequest(b, q, PopulateRequest::Count);
    auto doc = b.NewSendRequest();
    if (!doc) return 0;
    QueryAnswer a = ReadQueryAnswer(*doc);
    if (!a.response || a.Failed() || !a.retCount || *a.retCount < 0) return 0;
    return std::int32_t(std::min<std::int64_t>(*a.retCount, INT32_MAX));
  } catch (const ComponentError&) {
    // Without a count the table is read in one answer.
    return 0;
  }
}

bool TableLoader::SendIteratorRequests(xmlBldr& b, const QuerySpec& q, std::int32_t count, OleDate startTime) {
  // The blocks run on while QuickBooks reports records remaining, not to the
  // first count: records added meanwhile are read too, and a date range that
  // holds fewer records than the count ends early.
  auto announced = [&](const QueryAnswer& a, std::int64_t sentAfter) -> std::int64_t {
    if (a.remaining) return std::max<std::int64_t>(*a.remaining, 0);
    return std::max<std::int64_t>(count - sentAfter, 0);
  };

  std::shared_ptr<pugi::xml_document> doc;
  WritePopulateRequest(b, q, PopulateRequest::Start);
  QueryAnswer a = Send(b, q, doc, BlockText(q, 1));
  if (a.Failed()) RaiseAnswerFailed(q, BlockText(q, 1), a);
  if (a.iteratorId.empty())
    Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
          "QuickBooks gave no iterator for the blocks of table " + q.tableName + "; the load stopped.");
  std::int64_t sent = a.records;
  std::int64_t remaining = announced(a, sent);
  std::int64_t total = std::max<std::int64_t>(count, sent + remaining);
  const std::string iteratorId = a.iteratorId;

  SetMode(Pavimo60::voDatabaseModeOverwrite);
  if (Write(*doc, q, std::int32_t(std::min<std::int64_t>(total, INT32_MAX)), 0, startTime)) return true;
  SetMode(Pavimo60::voDatabaseModeAppend);

  for (std::int32_t block = 2; remaining > 0; ++block) {
    WritePopulateRequest(b, q, PopulateRequest::Continue, iteratorId);
    a = Send(b, q, doc, BlockText(q, block));
    if (a.Failed()) RaiseAnswerFailed(q, BlockText(q, block), a);
    std::int64_t left = announced(a, sent + a.records);
    if (a.records == 0 && left >= remaining)
      Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
            "QuickBooks announced " + platform::IntToText(remaining) + " more records of table " + q.tableName +
                " but sent none in " + BlockText(q, block) + "; the load stopped.");
    total = std::max<std::int64_t>(total, sent + a.records + left);
    if (Write(*doc, q, std::int32_t(std::min<std::int64_t>(total, INT32_MAX)),
              std::int32_t(std::min<std::int64_t>(sent, INT32_MAX)), startTime))
      return true;
    sent += a.records;
    remaining = left;
  }
  return false;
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
    const std::string& parent = row->ParentName();
    if (!(parent.empty() || parent == "Entity") || !row->CanSelect()) continue;
    std::string message = row->Name();
    bool cancel = false;
    TablePopulate.Raise(message, cancel);
    if (cancel) break;
    if (loader.PopulateByEnum(row->EnumValue())) break;
  }
  return 0;
}

}  // namespace PavimoDB60
