// Block population: the large transaction tables, read 100 records at a time
// and handed response by response to the database writer, with progress
// numbers that run over the whole table.
//
// From qbXML 5.0 on with the qbXML iterator: a metadata-only request for the
// count, a first block that starts the iterator, and continuing blocks for as
// long as QuickBooks reports records remaining. Before 5.0 the IDs are listed
// first and fetched 100 at a time by the collection; the tables whose listing
// cannot work there are read by one plain query of the whole table.
//
// The table's history row advances only when the whole load completed: a
// cancelled or failed load leaves it as it was, so the next refresh fetches
// what is missing.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Pavimo60/PavimoDB60/QueryBlocks.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/xmlBldr.h"
#include "halverd/ExecuteBkgrd.h"
#include "halverd/modProc.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ProgramWait.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace Halverd {

using platform::OleDate;
using platform::Variant;
using platform::VariantArray;

namespace {

constexpr int kBlockSize = 100;
constexpr const char* kTxnEntriesClass = "Pavimo60.TxnEntries";

}  // namespace

// A table the catalogue loads in blocks: its request and the services of
// its listing way, as the catalogue's row gives them.
struct TxnRoutine {
  const char* table;       // the database table
  const char* request;
  bool lineItems, linkedTxns;
  int txnType;  // qbEnumTxnType of the ID listing
  // Whether the ID listing and the multiple-ID query serve the table.
  bool listable;
};

namespace {

// The routine of the loader's table name (the row's own key, any case); none
// for a table the catalogue does not load in blocks.
std::optional<TxnRoutine> RoutineOf(const std::string& loaderName) {
  const Pavimo60::RecordType* r = Pavimo60::FindRecordType(loaderName);
  if (!r || !platform::IEquals(r->Key(), loaderName) || !r->Has(Pavimo60::kLoadInBlocks)) return std::nullopt;
  return TxnRoutine{r->tableName, r->request, r->Has(Pavimo60::kLineItems), r->Has(Pavimo60::kLinkedTxns),
                    r->txnListType, r->Has(Pavimo60::kListable)};
}

// QuickBooks refused a block: its status code is the error's number and its
// message the description.
[[noreturn]] void RaiseBlockStatus(const PavimoDB60::QueryAnswer& a) {
  platform::Raise(a.statusCode ? platform::ErrNum(a.statusCode) : platform::kComponentErrorBase, "DoBlockPopulate",
                  a.message);
}

// The requests of a block load, as the loader's flags shape them.
PavimoDB60::QuerySpec BlockSpec(const std::string& table, const std::string& request, bool lineItems,
                                bool linkedTxns, bool activeStatus) {
  PavimoDB60::QuerySpec q;
  q.tableName = table;
  q.requestName = request;
  // A list (the item tables) is asked for whatever its status; transactions
  // carry the line switches instead.
  q.isTxn = !activeStatus;
  q.hasLineItems = lineItems;
  q.hasLinkedTxns = linkedTxns;
  q.hasDataExts = table != "timetracking";
  return q;
}

// The session's common data folder (the system's default when the setting
// cannot be read) followed by the Kelvaro folder, made when missing.
std::string TraceFile(const char* name) {
  auto data = Pavimo60::PavimoGlobals::GetDataPath().ToString();
  if (data.empty()) data = platform::shell::CommonAppDataFolder();
  auto folder = platform::shell::JoinPath(data, "Kelvaro");
  std::error_code ec;
  std::filesystem::create_directories(platform::shell::NativePath(folder), ec);
  return platform::shell::JoinPath(folder, name);
}

// Opens and closes the session's request log around one exchange, whatever
// happens in it.
struct ScopedTrace {
  Pavimo60::QBConnection& qb;
  ScopedTrace(Pavimo60::QBConnection& q, const std::string& path) : qb(q) { qb.SetDebugLogPath(path); }
  ~ScopedTrace() {
    try {
      qb.SetDebugLogPath("");
    } catch (...) {
    }
  }
};

}  // namespace

float ExecuteBkgrd::GetQBXMLVersion() const {
  const std::string& v = Session().qbxmlVersion();
  if (auto d = platform::ParseDouble(v)) return float(*d);
  if (v.size() <= 2) return 0.0f;
  return float(Pavimo60::LeadingDecimal(std::string_view(v).substr(2)).ToDouble());
}

std::int32_t ExecuteBkgrd::GetBlockCount(const std::string& request, bool activeStatus) {
  auto b = Pavimo60::xmlBldr::Create();
  return PavimoDB60::GetRecordCount(*b, BlockSpec("", request, false, false, activeStatus));
}

bool ExecuteBkgrd::WriteAnswer(const pugi::xml_document& doc, const std::string& table, std::int32_t mode,
                               OleDate& startDate) {
  Session().SetDatabaseMode(static_cast<Pavimo60::voEnumDatabaseMode>(mode));
  bool cancel = false;
  Pavimo60::WriterCall call;
  auto writer = Pavimo60::RequireDatabaseWriter();
  call.connection = writer->ConnectionFor(target_);
  call.mode = mode;
  // The writer counts within the answer; the progress handler adds the
  // block offset.
  call.progress = [this](std::int32_t cur, std::int32_t total, bool& c) { Session().RaiseRecordProcessed2(cur, total, c); };
  call.cancel = &cancel;
  writer->Write(Pavimo60::RequireFirstResponseElement(doc), table, startDate, call);
  return cancel;
}

bool ExecuteBkgrd::DoBlockPopulate(const std::string& table, const std::string& request, bool lineItems,
                                   bool linkedTxns, OleDate startDate, bool activeStatus) {
  blockTotal_ = GetBlockCount(request, activeStatus);
  blockOffset_ = 0;
  const auto spec = BlockSpec(table, request, lineItems, linkedTxns, activeStatus);
  auto b = Pavimo60::xmlBldr::Create();
  Pavimo60::TableLoad load(Pavimo60::RequireDatabaseWriter()->ConnectionFor(target_), table);
  PavimoDB60::BlockLoop loop;
  loop.spec = &spec;
  loop.count = blockTotal_;
  loop.firstBlockTrace = TraceFile("DUNTrace.xml");
  loop.refuse = [](const PavimoDB60::QueryAnswer& a, std::int32_t) { RaiseBlockStatus(a); };
  loop.write = [&](const pugi::xml_document& doc, std::int32_t mode, std::int32_t total, std::int32_t current) {
    blockTotal_ = total;
    blockOffset_ = current;
    return WriteAnswer(doc, table, mode, startDate);
  };
  auto end = PavimoDB60::LoadInBlocks(*b, loop);
  // No match: nothing was written and the table keeps its rows.
  if (end == PavimoDB60::BlocksEnd::Complete) load.Complete();
  load.End();
  return end == PavimoDB60::BlocksEnd::Cancelled;
}

void ExecuteBkgrd::PopulateTransactions(const std::string& loaderName) {
  const std::optional<TxnRoutine> routine = RoutineOf(loaderName);
  if (!routine) platform::Raise(platform::kComponentErrorBase, "Halverd", "No block load for table " + loaderName);
  auto& qb = Session();
  OleDate start = platform::Clock::NowDate();
  bool iterator = false;
  try {
    iterator = GetQBXMLVersion() >= 5.0f;
    if (iterator) {
      cancel_ = DoBlockPopulate(routine->table, routine->request, routine->lineItems, routine->linkedTxns, start,
                                false);
      qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
      return;
    }
  } catch (const std::exception&) {
    // Purchase orders go on by their IDs when the iterator way fails.
    if (std::string_view(routine->table) != "purchaseorder") throw;
  }
  ListingWay(*routine, start);
}

void ExecuteBkgrd::ListingWay(const TxnRoutine& routine, OleDate startTime) {
  auto& qb = Session();
  auto& factory = platform::ClassFactory::Instance();
  const bool isInvoice = std::string_view(routine.table) == "invoice";
  if (!routine.listable || !collection_ || !factory.IsRegistered(kTxnEntriesClass)) {
    PlainTableQuery(routine.table, routine.request, includeLineItems_, false, false, startTime);
    return;
  }
  auto entries = std::dynamic_pointer_cast<platform::Dispatchable>(factory.Create(kTxnEntriesClass));
  if (!entries) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, "Halverd");
  entries->Invoke("TxnType", platform::DispatchArgs({Variant(routine.txnType)}));
  entries->Invoke("Fields", platform::DispatchArgs({Variant(VariantArray{Variant(5)})}));
  if (isInvoice) startTime = platform::Clock::NowDate();
  {
    std::optional<ScopedTrace> trace;
    if (std::string_view(routine.table) == "purchaseorder") trace.emplace(qb, TraceFile("DUNTrace2.xml"));
    entries->Invoke("GetAll", platform::DispatchArgs({Variant(0)}));
  }
  auto ids = modProc::ListedIds(*entries, routine.table);
  blockTotal_ = std::int32_t(ids.size());
  if (isInvoice) {
    // A listing that crossed more than one minute boundary gives QuickBooks
    // a moment before the records are fetched.
    auto minutes = [](OleDate d) { return std::int64_t(d.Value() * 1440.0); };
    auto now = platform::Clock::NowDate();
    if (std::llabs(minutes(now) - minutes(startTime)) > 1) platform::ProgramWait(std::chrono::seconds(10));
    WriteLog("Invoices: " + platform::IntToText(blockTotal_));
  }
  const bool isPurchaseOrder = std::string_view(routine.table) == "purchaseorder";
  LoadInChunks(routine.table, ids, [&](const VariantArray& chunk) {
    if (isPurchaseOrder) modProc::LetFlag(collection_, "IncludeDataExtensions", true);
    CallCollection("GetMultiple", platform::DispatchArgs({Variant(chunk)}, {{"smdbpath", Variant(target_)},
                                                                           {"IncludeLineItems", Variant(includeLineItems_)}}));
  });
  qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
  if (isInvoice) WriteLog("Invoices: Complete");
}

void ExecuteBkgrd::LoadInChunks(const std::string& table, const std::vector<std::string>& ids,
                                const std::function<void(const VariantArray&)>& send) {
  auto& qb = Session();
  Pavimo60::TableLoad load(Pavimo60::RequireDatabaseWriter()->ConnectionFor(target_), table);
  VariantArray chunk;
  std::int32_t handed = 0;
  bool first = true;
  auto flush = [&] {
    qb.SetDatabaseMode(first ? Pavimo60::voDatabaseModeOverwrite : Pavimo60::voDatabaseModeAppend);
    first = false;
    blockOffset_ = handed;
    send(chunk);
    handed += std::int32_t(chunk.size());
    chunk.clear();
  };
  for (const auto& id : ids) {
    if (cancel_) break;
    chunk.push_back(Variant(id));
    if (chunk.size() == kBlockSize) flush();
  }
  if (!chunk.empty() && !cancel_) flush();
  if (!cancel_) load.Complete();
  load.End();
}

// One query of the whole table: for sessions where the ID listing cannot
// serve the table, so that it still loads, with every record.
void ExecuteBkgrd::PlainTableQuery(const std::string& table, const std::string& request, bool lineItems,
                                   bool linkedTxns, bool activeStatus, OleDate startTime) {
  auto& qb = Session();
  auto b = Pavimo60::xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(request);
  if (activeStatus) b->CreateElement("ActiveStatus", "All");
  if (lineItems) b->CreateElement("IncludeLineItems", "1");
  if (linkedTxns) b->CreateElement2("IncludeLinkedTxns", "1", false, Pavimo60::QbVersion(2));
  if (table != "timetracking") b->CreateElement2("OwnerID", "0", false, Pavimo60::QbVersion(2));
  b->EndAggregate(std::string_view(request));
  auto doc = b->NewSendRequest();
  auto rs = Pavimo60::FirstResponseElement(*doc);
  if (!rs) platform::Raise(platform::vb::kObjectVariableNotSet, "DoBlockPopulate", "The response holds no query answer.");
  PavimoDB60::QueryAnswer a = PavimoDB60::ReadQueryAnswer(*doc);
  if (a.Failed()) RaiseBlockStatus(a);
  if (a.statusCode == 0) {
    Pavimo60::TableLoad load(Pavimo60::RequireDatabaseWriter()->ConnectionFor(target_), table);
    cancel_ = WriteAnswer(*doc, table, Pavimo60::voDatabaseModeOverwrite, startTime);
    if (!cancel_) load.Complete();
    load.End();
  }
  qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
}

}  // namespace Halverd
