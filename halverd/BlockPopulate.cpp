// Block population: every table the catalogue reads in blocks, 100 records
// at a time (the catalogue's block size), each answer handed to the database
// writer as it arrives, with progress numbers that run over the whole table.
// No answer of such a table holds more than one block, so what a populate
// holds stays the same however large the company grows.
//
// From qbXML 5.0 on with the qbXML iterator: a metadata-only request for the
// count, a first block that starts the iterator, and continuing blocks for as
// long as QuickBooks reports records remaining. Before 5.0 the IDs of the
// transaction tables that have a listing way, and of the whole item tables,
// are listed first and fetched 100 at a time by the collection; the tables
// whose listing cannot work there are read by one plain query of the whole
// table, and the other tables by their collection's own query.
//
// The table's history row advances only when the whole load completed: a
// cancelled or failed load leaves it as it was, so the next refresh fetches
// what is missing.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "PavimoDB60/QueryBlocks.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/xmlBldr.h"
#include "halverd/ExecuteBkgrd.h"
#include "halverd/LoaderState.h"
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

constexpr const char* kTxnEntriesClass = "Pavimo60.TxnEntries";

// QuickBooks refused a block: its status code is the error's number and its
// message the description.
[[noreturn]] void RaiseBlockStatus(const PavimoDB60::QueryAnswer& a) {
  platform::Raise(a.statusCode ? platform::ErrNum(a.statusCode) : platform::kComponentErrorBase, "DoBlockPopulate",
                  a.message);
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
      // a destructor never throws; the trace ends with the session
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

PavimoDB60::QuerySpec ExecuteBkgrd::BlockSpec(const Pavimo60::RecordType& row) const {
  PavimoDB60::QuerySpec q;
  q.table = row.number;
  q.key = std::string(row.Key());
  q.rowName = row.name;
  q.tableName = platform::ToLower(row.tableName);
  q.requestName = row.request;
  q.blockSize = row.BlockSize();
  // A list is asked for whatever its status; transactions carry the line
  // switches instead, fixed by the catalogue: a full load is every record
  // with every line.
  q.isTxn = row.Has(Pavimo60::kTxnRequests);
  q.hasLineItems = row.Has(Pavimo60::kLineItems);
  q.hasLinkedTxns = row.Has(Pavimo60::kLinkedTxns);
  q.linkedTxnsFrom = platform::Currency::FromRaw(row.linkedTxnsFrom);
  // Custom fields as the collection's own query would ask them: always for
  // transactions and the whole item tables, for the other lists when the
  // run asks for them, and for a table whose collection is switched to read
  // them (vendor credits) when the run asks.
  q.hasDataExts = (row.Has(Pavimo60::kQueryCustomFields) &&
                   (row.kind == Pavimo60::RecordKind::Txn || row.Has(Pavimo60::kLoadAsItems) || includeCustomFields_)) ||
                  (row.Has(Pavimo60::kCollectionCustomFields) && includeCustomFields_);
  return q;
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
  // The table's count from QuickBooks: the first block's clearing reads what
  // the shared detail tables keep for as many records as are coming, not
  // one block's.
  call.recordsExpected = blockTotal_;
  writer->Write(Pavimo60::RequireFirstResponseElement(doc), table, startDate, call);
  return Cancelled() || cancel;
}

std::unique_ptr<PavimoDB60::BlocksAhead> ExecuteBkgrd::TakeAhead(const PavimoDB60::QuerySpec& spec) {
  auto ahead = std::move(ahead_);
  if (ahead && !(ahead->spec == spec)) ahead.reset();
  return ahead;
}

void ExecuteBkgrd::ReadNextAhead() {
  ahead_.reset();
  // A request log of every table keeps each table's exchanges in its own
  // file: there nothing is read ahead.
  if (!lastOfGroup_ || nextTableName_.empty() || logEnabled_ || getByMethod_ != GetAllMethod || Cancelled()) return;
  const std::string next = platform::ToUpper(nextTableName_);
  const Pavimo60::RecordType* row = Pavimo60::FindRecordType(std::string_view(next));
  if (!row || !row->Has(Pavimo60::kLoaderNamed) || !platform::IEquals(row->Key(), next) ||
      !row->Has(Pavimo60::kLoadInBlocks) || !*row->request ||
      row->Has(Pavimo60::kLoadThroughDatabase) || GetQBXMLVersion() < 5.0f)
    return;
  auto b = Pavimo60::xmlBldr::Create();
  ahead_ = std::make_unique<PavimoDB60::BlocksAhead>(
      PavimoDB60::ReadAhead(*b, BlockSpec(*row), TraceFile("DUNTrace.xml")));
}

bool ExecuteBkgrd::DoBlockPopulate(const PavimoDB60::QuerySpec& spec, OleDate startDate) {
  const std::string& table = spec.tableName;
  auto b = Pavimo60::xmlBldr::Create();
  std::unique_ptr<PavimoDB60::BlocksAhead> ahead = TakeAhead(spec);
  // Read ahead, the load began when its count was asked: the history row
  // takes that time, so a refresh misses nothing changed since.
  if (ahead) startDate = ahead->startedAt;
  blockTotal_ = ahead ? ahead->count : PavimoDB60::GetRecordCount(*b, spec);
  blockOffset_ = 0;
  Pavimo60::TableLoad load(Pavimo60::RequireDatabaseWriter()->ConnectionFor(target_), table);
  PavimoDB60::BlockLoop loop;
  loop.spec = &spec;
  loop.count = blockTotal_;
  loop.firstBlockTrace = TraceFile("DUNTrace.xml");
  loop.ahead = ahead.get();
  loop.refuse = [](const PavimoDB60::QueryAnswer& a, std::int32_t) { RaiseBlockStatus(a); };
  loop.write = [&](const pugi::xml_document& doc, std::int32_t mode, std::int32_t total, std::int32_t current) {
    blockTotal_ = total;
    blockOffset_ = current;
    return WriteAnswer(doc, table, mode, startDate);
  };
  auto end = PavimoDB60::LoadInBlocks(*b, loop);
  ahead.reset();
  // No match: nothing was written and the table keeps its rows, unless they
  // are another company file's records (the writer's end of the load).
  if (end == PavimoDB60::BlocksEnd::Complete) {
    // The table's last rows are still on their way to the database, which
    // the commit waits for: meanwhile the next table's first answer comes.
    ReadNextAhead();
    load.Complete();
  } else if (end == PavimoDB60::BlocksEnd::NoRecords) {
    load.Complete();
  }
  load.End();
  return end == PavimoDB60::BlocksEnd::Cancelled;
}

bool ExecuteBkgrd::PopulateInBlocks(const Pavimo60::RecordType& row) {
  auto& qb = Session();
  if (!*row.request) {
    // A group without a request of its own (the bill payments): its member
    // tables one after the other, each in its own blocks, until a cancel.
    if (GetQBXMLVersion() < 5.0f) return false;
    const auto members = Pavimo60::LoadedThrough(row);
    for (std::size_t i = 0; i < members.size(); ++i) {
      // Only the last member's end reads the next table ahead; the others'
      // next is their group's next member.
      lastOfGroup_ = i + 1 == members.size();
      PopulateInBlocks(*members[i]);
      if (Cancelled()) break;
    }
    return true;
  }
  const PavimoDB60::QuerySpec spec = BlockSpec(row);
  OleDate start = platform::Clock::NowDate();
  try {
    if (GetQBXMLVersion() >= 5.0f) {
      cancel_ = DoBlockPopulate(spec, start);
      qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
      return true;
    }
  } catch (const std::exception&) {
    // A table with the fallback (purchase orders) goes on by its IDs when
    // the iterator way fails.
    if (!row.Has(Pavimo60::kIteratorFallback)) throw;
  }
  if (row.Has(Pavimo60::kLoadAsItems)) {
    PopulateItems(spec, start);
    return true;
  }
  if (row.txnListType == 0) return false;
  ListingWay(row, spec, start);
  return true;
}

void ExecuteBkgrd::ListingWay(const Pavimo60::RecordType& row, const PavimoDB60::QuerySpec& spec,
                              OleDate startTime) {
  auto& qb = Session();
  auto& factory = platform::ClassFactory::Instance();
  const std::string& table = spec.tableName;
  const bool paced = row.Has(Pavimo60::kPacedListing);
  if (!row.Has(Pavimo60::kListable) || !collection_ || !factory.IsRegistered(kTxnEntriesClass)) {
    PlainTableQuery(spec, startTime);
    return;
  }
  auto entries = std::dynamic_pointer_cast<platform::Dispatchable>(factory.Create(kTxnEntriesClass));
  if (!entries) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, "Halverd");
  entries->Invoke("TxnType", platform::DispatchArgs({Variant(row.txnListType)}));
  entries->Invoke("Fields", platform::DispatchArgs({Variant(VariantArray{Variant(std::int32_t(Pavimo60::voFldTxnId))})}));
  if (paced) startTime = platform::Clock::NowDate();
  const bool fallback = row.Has(Pavimo60::kIteratorFallback);
  {
    std::optional<ScopedTrace> trace;
    if (fallback) trace.emplace(qb, TraceFile("DUNTrace2.xml"));
    entries->Invoke("GetAll", platform::DispatchArgs({Variant(0)}));
  }
  auto ids = modProc::ListedIds(*entries, table);
  blockTotal_ = std::int32_t(ids.size());
  if (paced) {
    // A listing that crossed more than one minute boundary gives QuickBooks
    // a moment before the records are fetched.
    auto minutes = [](OleDate d) { return std::int64_t(d.Value() * 1440.0); };
    auto now = platform::Clock::NowDate();
    if (std::llabs(minutes(now) - minutes(startTime)) > 1) platform::ProgramWait(std::chrono::seconds(10));
    WriteLog("Invoices: " + platform::IntToText(blockTotal_));
  }
  LoadInChunks(table, ids, [&](const VariantArray& chunk) {
    // A collection that refuses the switch (custom fields came with qbXML 2.0) loads without them.
    if (fallback) SetIncludeDataExtensions();
    CallCollection("GetMultiple", platform::DispatchArgs({Variant(chunk)}, {{"smdbpath", Variant(target_)},
                                                                           {"IncludeLineItems", Variant(includeLineItems_)}}));
  });
  qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
  if (paced) WriteLog("Invoices: Complete");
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
    if (Cancelled()) break;
    chunk.push_back(Variant(id));
    if (chunk.size() == std::size_t(Pavimo60::kBlockRecords)) flush();
  }
  if (!chunk.empty() && !Cancelled()) flush();
  if (!Cancelled()) load.Complete();
  load.End();
}

// One query of the whole table: for sessions where the ID listing cannot
// serve the table, so that it still loads, with every record.
void ExecuteBkgrd::PlainTableQuery(const PavimoDB60::QuerySpec& spec, OleDate startTime) {
  auto& qb = Session();
  auto b = Pavimo60::xmlBldr::Create();
  // Lines as the run asks for them, and linked transactions where the run
  // would have the collection ask for them (a QuickBooks of qbXML 2.0 or
  // later; the catalogue's version for the types whose links came later).
  PavimoDB60::QuerySpec whole = spec;
  whole.hasLineItems = spec.isTxn && includeLineItems_;
  whole.hasLinkedTxns = spec.hasLinkedTxns && LoaderThreadState::Current().QB2003;
  PavimoDB60::WritePopulateRequest(*b, whole, PavimoDB60::PopulateRequest::Single);
  auto doc = b->NewSendRequest();
  auto rs = Pavimo60::FirstResponseElement(*doc);
  if (!rs) platform::Raise(platform::vb::kObjectVariableNotSet, "DoBlockPopulate", "The response holds no query answer.");
  PavimoDB60::QueryAnswer a = PavimoDB60::ReadQueryAnswer(*doc);
  if (a.Failed()) RaiseBlockStatus(a);
  if (a.statusCode == 0) {
    Pavimo60::TableLoad load(Pavimo60::RequireDatabaseWriter()->ConnectionFor(target_), spec.tableName);
    cancel_ = WriteAnswer(*doc, spec.tableName, Pavimo60::voDatabaseModeOverwrite, startTime);
    if (!Cancelled()) load.Complete();
    load.End();
  }
  qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
}

}  // namespace Halverd
