#include "PavimoDB60/QueryBlocks.h"

#include <algorithm>

#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/xmlBldr.h"
#include "Pavimo60/session/Invariant.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {

using platform::Currency;
using platform::Raise;
using platform::OleDate;
using Pavimo60::QbVersion;
using Pavimo60::xmlBldr;

namespace {

constexpr std::int32_t kTableNameTable = Pavimo60::voeDataBaseTableName;

// A list query filters by status unless the catalogue says its table takes
// none (undeposited payments, templates, the company record, billing rates,
// the custom-field definitions), by its value or its table's name.
bool ListTakesActiveStatus(const QuerySpec& q) {
  auto none = [](const Pavimo60::RecordType* r) { return r && r->Has(Pavimo60::kNoActiveStatus); };
  return !none(Pavimo60::FindRecordType(q.table)) && !none(Pavimo60::FindRecordType(q.tableName));
}

bool TakesActiveStatus(const QuerySpec& q) { return !q.online && !q.isTxn && ListTakesActiveStatus(q); }

void WriteTxnDateRange(xmlBldr& b, const QuerySpec& q) {
  if (q.startTxnDate.IsNone() || q.endTxnDate.IsNone()) return;
  b.OpenAggregateOnly("TxnDateRangeFilter");
  b.CreateElement("FromTxnDate", Pavimo60::ModConvertDtypes::DateToQBDate(q.startTxnDate));
  b.CreateElement("ToTxnDate", Pavimo60::ModConvertDtypes::DateToQBDate(q.endTxnDate));
  b.EndAggregate("TxnDateRangeFilter");
}

void WriteLineSwitches(xmlBldr& b, const QuerySpec& q) {
  if (q.hasLineItems) b.CreateElement("IncludeLineItems", "1");
  if (!q.linesElement.empty()) b.CreateElement(q.linesElement, "1");
  if (q.hasLinkedTxns) b.CreateElement("IncludeLinkedTxns", "1", q.linkedTxnsFrom);
}

void WriteOwnerId(xmlBldr& b, const QuerySpec& q) {
  // Left out below qbXML 2.0, which has no custom fields.
  if (q.hasDataExts && !q.online) b.CreateElement2("OwnerID", "0", false, QbVersion(2));
}

// The entity table keeps only the index of every name. QuickBooks before
// qbXML 4.0 (every Canadian, UK and Australian edition among them) refuses a
// request naming IncludeRetElement whole: there the names come whole and
// the table takes what it keeps of them.
void WriteEntityElements(xmlBldr& b, const QuerySpec& q) {
  if (q.table != tbl::kEntity || q.online) return;
  b.CreateElement("IncludeRetElement", "ListID", QbVersion(4));
  b.CreateElement("IncludeRetElement", "FullName", QbVersion(4));
}

}  // namespace

std::string CatalogueKey(std::int32_t table) {
  return RemoveSeparators(Pavimo60::PavimoGlobals::EStr(table, kTableNameTable));
}

QuerySpec MakeQuerySpec(std::int32_t table, const QBTable& row, bool online, OleDate startTxnDate,
                        OleDate endTxnDate) {
  QuerySpec q;
  q.table = table;
  q.key = CatalogueKey(table);
  q.rowName = row.Name();
  q.tableName = row.TableName();
  // The request is the record type's own; a group without one (the bill
  // payments) is loaded through its members' rows.
  if (const Pavimo60::RecordType* type = Pavimo60::FindRecordType(table)) {
    q.requestName = type->request;
    q.linesElement = type->linesElement;
    q.blockSize = type->BlockSize();
    q.linkedTxnsFrom = Currency::FromRaw(type->linkedTxnsFrom);
  }
  q.isTxn = row.IsTxn();
  q.hasLineItems = row.HasLineItems();
  q.hasLinkedTxns = row.HasLinkedTxns();
  q.hasDataExts = row.HasDataExts();
  q.online = online;
  q.startTxnDate = startTxnDate;
  q.endTxnDate = endTxnDate;
  return q;
}

bool UsesIteratorBlocks(Currency sessionVersion, bool online) { return !online && sessionVersion >= QbVersion(5); }

bool IncludesDataExtensions(Currency sessionVersion) { return sessionVersion >= QbVersion(2); }

void WritePopulateRequest(xmlBldr& b, const QuerySpec& q, PopulateRequest kind, std::string_view iteratorId) {
  b.NewClear();
  switch (kind) {
    case PopulateRequest::Single: b.OpenAggregateOnly(q.requestName); break;
    case PopulateRequest::Count: b.OpenAggregateOnly(q.requestName, "MetaDataOnly", "Start"); break;
    case PopulateRequest::Start: b.OpenAggregateOnly(q.requestName, "MetaDataAndResponseData", "Start"); break;
    case PopulateRequest::Continue:
      b.OpenAggregateOnly(q.requestName, "MetaDataAndResponseData", "Continue", iteratorId);
      break;
  }
  if (kind == PopulateRequest::Count) b.CreateElement("MaxReturned", "2147483647");
  else if (kind != PopulateRequest::Single) b.CreateElement("MaxReturned", platform::IntToText(q.blockSize));

  if (q.isTxn) {
    // The count carries the date range too, so that it counts what the blocks
    // will bring and the progress is measured against that.
    WriteTxnDateRange(b, q);
    if (kind != PopulateRequest::Count && !q.online) WriteLineSwitches(b, q);
  } else if (TakesActiveStatus(q)) {
    b.CreateElement("ActiveStatus", "All");
  }
  if (kind != PopulateRequest::Count) {
    WriteOwnerId(b, q);
    if (kind != PopulateRequest::Continue) WriteEntityElements(b, q);
  }
  b.EndAggregate(q.requestName);
}

void WriteRefreshRequest(xmlBldr& b, const QuerySpec& q, OleDate from, OleDate to) {
  b.NewClear();
  b.OpenAggregateOnly(q.requestName);
  if (q.isTxn) {
    b.InsertDateFilter(q.rowName == "Transaction" ? "TransactionModified" : "Modified", from, to, 0);
    WriteLineSwitches(b, q);
  } else {
    if (ListTakesActiveStatus(q)) {
      // Inactive records change too: a list query would default to active ones only.
      b.CreateElement("ActiveStatus", "All");
      b.CreateElement("FromModifiedDate", Pavimo60::ModConvertDtypes::DateToQBDateTime(from));
      b.CreateElement("ToModifiedDate", Pavimo60::ModConvertDtypes::DateToQBDateTime(to));
    }
  }
  WriteOwnerId(b, q);
  WriteEntityElements(b, q);
  b.EndAggregate(q.requestName);
}

bool QueryAnswer::Failed() const { return !Pavimo60::StatusSucceeded(statusCode); }

QueryAnswer ReadQueryAnswer(const pugi::xml_document& doc) {
  QueryAnswer a;
  a.response = Pavimo60::FirstResponseElement(doc);
  if (!a.response) return a;
  auto number = [&](const char* name) -> std::optional<std::int64_t> {
    auto attr = a.response.attribute(name);
    if (!attr) return std::nullopt;
    return platform::ParseInt(platform::Trim(attr.value()));
  };
  if (auto code = number("statusCode")) a.statusCode = std::int32_t(*code);
  a.severity = a.response.attribute("statusSeverity").value();
  a.message = a.response.attribute("statusMessage").value();
  a.retCount = number("retCount");
  a.remaining = number("iteratorRemainingCount");
  a.iteratorId = a.response.attribute("iteratorID").value();
  for (auto c = a.response.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++a.records;
  return a;
}

QueryAnswer SendQuery(xmlBldr& b, const QuerySpec& q, std::shared_ptr<pugi::xml_document>& doc,
                      const std::string& what) {
  // The answers of a populate and a refresh go to the database writer only,
  // which reads texts kept in their elements: they parse in two thirds of
  // the time. The last answer goes before the next is asked for: a load
  // holds one answer (its text and its nodes) at a time, not two.
  doc.reset();
  doc = b.NewSendRequest(true);
  QueryAnswer a;
  if (doc) a = ReadQueryAnswer(*doc);
  if (!a.response) {
    std::string why = b.ErrMsg().empty() ? std::string("it holds no query response") : b.ErrMsg();
    Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
          "The answer of QuickBooks to the " + what + " of table " + q.tableName + " cannot be read: " + why);
  }
  return a;
}

std::int32_t GetRecordCount(xmlBldr& b, const QuerySpec& q) {
  try {
    WritePopulateRequest(b, q, PopulateRequest::Count);
    auto doc = b.NewSendRequest();
    if (!doc) return 0;
    QueryAnswer a = ReadQueryAnswer(*doc);
    if (!a.response || a.Failed() || !a.retCount || *a.retCount < 0) return 0;
    return std::int32_t(std::min<std::int64_t>(*a.retCount, INT32_MAX));
  } catch (const platform::ComponentError&) {
    // Without a count the blocks still run, by what QuickBooks says remains.
    return 0;
  }
}

namespace {
std::string BlockText(const QuerySpec& q, std::int32_t block) {
  return "block " + platform::IntToText(block) + " of table " + q.tableName;
}
std::int32_t Clamp(std::int64_t n) { return std::int32_t(std::min<std::int64_t>(n, INT32_MAX)); }
}  // namespace

namespace {

// The request that starts the iterator, in the session's request log when
// `trace` names one (the log holds the first exchange only, however it ends).
QueryAnswer SendFirstBlock(xmlBldr& b, const QuerySpec& q, const std::string& trace,
                           std::shared_ptr<pugi::xml_document>& doc) {
  WritePopulateRequest(b, q, PopulateRequest::Start);
  struct Trace {
    bool on;
    ~Trace() {
      if (!on) return;
      try {
        Pavimo60::PavimoGlobals::QBConnection()->SetDebugLogPath("");
      } catch (...) {
        // a destructor never throws; the trace ends with the session
      }
    }
  } t{!trace.empty()};
  if (t.on) Pavimo60::PavimoGlobals::QBConnection()->SetDebugLogPath(trace);
  return SendQuery(b, q, doc, BlockText(q, 1));
}

}  // namespace

BlocksAhead ReadAhead(xmlBldr& b, const QuerySpec& q, const std::string& firstBlockTrace) {
  BlocksAhead ahead;
  ahead.spec = q;
  ahead.startedAt = platform::Clock::NowDate();
  ahead.count = GetRecordCount(b, q);
  try {
    SendFirstBlock(b, q, firstBlockTrace, ahead.first);
  } catch (...) {
    // The load it was read for raises it, as if it had asked itself.
    ahead.first.reset();
    ahead.error = std::current_exception();
  }
  return ahead;
}

BlocksEnd LoadInBlocks(xmlBldr& b, const BlockLoop& loop) {
  const QuerySpec& q = *loop.spec;
  const std::int64_t count = loop.count;
  auto announced = [&](const QueryAnswer& a, std::int64_t sentAfter) -> std::int64_t {
    if (a.remaining) return std::max<std::int64_t>(*a.remaining, 0);
    return std::max<std::int64_t>(count - sentAfter, 0);
  };

  std::shared_ptr<pugi::xml_document> doc;
  QueryAnswer a;
  if (loop.ahead) {
    // Read for this very table, and taken once.
    PV_INVARIANT(loop.ahead->spec == q);
    if (loop.ahead->error) std::rethrow_exception(loop.ahead->error);
    PV_INVARIANT(loop.ahead->first != nullptr);
    doc = std::move(loop.ahead->first);
    a = ReadQueryAnswer(*doc);
  } else {
    a = SendFirstBlock(b, q, loop.firstBlockTrace, doc);
  }
  if (a.statusCode == 1) return BlocksEnd::NoRecords;
  if (a.Failed()) loop.refuse(a, 1);
  if (a.iteratorId.empty())
    Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
          "QuickBooks gave no iterator for the blocks of table " + q.tableName + "; the load stopped.");
  std::int64_t sent = a.records;
  std::int64_t remaining = announced(a, sent);
  std::int64_t total = std::max<std::int64_t>(count, sent + remaining);
  const std::string iteratorId = a.iteratorId;

  if (loop.write(*doc, Pavimo60::voDatabaseModeOverwrite, Clamp(total), 0)) return BlocksEnd::Cancelled;
  for (std::int32_t block = 2; remaining > 0; ++block) {
    WritePopulateRequest(b, q, PopulateRequest::Continue, iteratorId);
    a = SendQuery(b, q, doc, BlockText(q, block));
    if (a.statusCode == 1) break;  // nothing more matched
    if (a.Failed()) loop.refuse(a, block);
    std::int64_t left = announced(a, sent + a.records);
    if (a.records == 0 && left >= remaining)
      Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
            "QuickBooks announced " + platform::IntToText(remaining) + " more records of table " + q.tableName +
                " but sent none in " + BlockText(q, block) + "; the load stopped.");
    total = std::max<std::int64_t>(total, sent + a.records + left);
    if (loop.write(*doc, Pavimo60::voDatabaseModeAppend, Clamp(total), Clamp(sent))) return BlocksEnd::Cancelled;
    sent += a.records;
    remaining = left;
  }
  return BlocksEnd::Complete;
}

}  // namespace PavimoDB60
