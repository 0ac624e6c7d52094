// Refresh: each table is brought up to date from its history row. The request
// asks for the records modified from the last update less the overlap up to
// now; the writer replaces them by ID (a record read twice never doubles),
// sweeps the ones deleted in QuickBooks and stores the time the request was
// prepared as the table's new last update.
//
// The overlap covers the second in which the last run was prepared and any
// difference between our clock and QuickBooks': a record saved in that second
// is read again rather than missed. No overlap covers a history dated after
// the clock (one that was ahead at an earlier run): such a table is loaded
// whole and told, never passed over as unchanged.
#include <utility>

#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/TableLoader.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/ado/Ado.h"
#include "platform/ado/AdoErrors.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace PavimoDB60 {

using platform::ComponentError;
using platform::OleDate;
using platform::Raise;
using Pavimo60::xmlBldr;
namespace ado = platform::ado;

namespace {

// History rows written under an older spelling of a table's name.
bool SameHistoryTable(const std::string& catalogueUpper, const std::string& historyUpper) {
  if (catalogueUpper == historyUpper) return true;
  return (catalogueUpper == "TRANSACTION" && historyUpper == "[TRANSACTION]") ||
         (catalogueUpper == "CURRENCY" && historyUpper == "[CURRENCY]");
}

// Tables whose records carry no modified date QuickBooks could filter on (or
// that leave without a deletion being logged): a refresh loads them in full.
bool RefreshedInFull(std::int32_t table) {
  auto* r = Pavimo60::FindRecordType(table);
  return r && r->Has(Pavimo60::kRefreshInFull);
}

// A history that could not be read because it is not there, or lacks a
// column of its rows: said so, as the writer says it of any table it needs.
void TellMissingHistory(ado::Connection& conn) {
  std::string lacks;
  try {
    lacks = Pavimo60::modAccess::HistoryLacks(conn);
  } catch (const ComponentError&) {
    return;  // the database says no more: the read's own failure stands
  }
  if (!lacks.empty()) Raise(ado::err::kNoSuchTable, src::kPavimoDBLower, lacks);
}

}  // namespace

// ---------------------------------------------------------------- TableLoader

std::optional<OleDate> TableLoader::HistoryDate(const std::string& tableName) {
  const auto& conn = db_.dbConnection_;
  if (!conn) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, src::kPavimoDB);
  const std::string company = platform::ToUpper(ThreadQBConnection()->CompanyPath());
  const std::string wanted = platform::ToUpper(tableName);
  auto rs = ado::Recordset::Create();
  try {
    rs->Open("SELECT TableName, ModifiedDate, QBWFile FROM " + conn->QuoteIdentifier("history"), conn,
             ado::adOpenForwardOnly, ado::adLockReadOnly);
  } catch (const ComponentError&) {
    TellMissingHistory(*conn);
    throw;
  }
  for (; !rs->Eof(); rs->MoveNext()) {
    platform::Variant file = (*rs)["QBWFile"].Value();
    platform::Variant name = (*rs)["TableName"].Value();
    if (file.IsNull() || name.IsNull()) continue;
    // Rows written from another company file do not count for this one.
    if (platform::ToUpper(file.ToString()) != company) continue;
    if (!SameHistoryTable(wanted, platform::ToUpper(name.ToString()))) continue;
    platform::Variant modified = (*rs)["ModifiedDate"].Value();
    rs->Close();
    if (modified.IsNull() || modified.IsEmpty())
      Raise(kErrHistoryWithoutDate, src::kPavimoDBLower,
            "The history row of table " + tableName + " holds no time of its last update.");
    return modified.ToDate();
  }
  rs->Close();
  return std::nullopt;
}

bool TableLoader::HistoryIsAhead(const std::string& tableName, OleDate dated) {
  // Later than the clock now: the clock is behind the time an earlier run
  // (or this one, before the clock was set back) took for it.
  if (dated > platform::Clock::NowDate()) return true;
  // Later than the run's start, and not this run's own writing: a run whose
  // clock was ahead wrote it.
  return dated > db_.openedAt_ && !db_.writtenSinceOpen_.contains(platform::ToUpper(tableName));
}

bool TableLoader::RefreshTable(std::int32_t table) {
  auto one = [&](std::int32_t t) {
    Row r = RowFor(t);
    auto last = HistoryDate(r.spec.tableName);
    // A history dated after the clock tells nothing of what changed since:
    // the records QuickBooks saved between the run that wrote it and now
    // carry earlier times, and asking from it would skip them (and the
    // deletions) for good. The table is loaded whole, as one never loaded.
    if (last && HistoryIsAhead(r.spec.tableName, *last)) {
      db_.historiesAhead_.push_back({platform::ToLower(r.spec.tableName), *last, db_.openedAt_});
      last.reset();
    }
    if (!last) {
      // Never loaded from this company file: the whole table.
      SetMode(Pavimo60::voDatabaseModeOverwrite);
      return PopulateByEnum(t);
    }
    // Never after now: the history is not ahead of the clock, and the
    // overlap is at least a second.
    return SendRefreshRequest(t, last->AddSeconds(-double(db_.refreshOverlapSeconds_)));
  };
  // Each kind of a group loaded through its kinds (the bill payments) has its
  // own history row.
  if (const Pavimo60::RecordType* group = Pavimo60::FindRecordType(table)) {
    const auto kinds = Pavimo60::LoadedThrough(*group);
    if (!kinds.empty()) {
      for (const Pavimo60::RecordType* kind : kinds)
        if (one(kind->number)) return true;
      return false;
    }
  }
  return one(table);
}

bool TableLoader::SendRefreshRequest(std::int32_t table, OleDate fromDate) {
  OleDate startTime = platform::Clock::NowDate();
  Row r = RowFor(table);
  const QuerySpec& q = r.spec;
  auto b = xmlBldr::Create();
  if (!db_.tracePath_.empty()) b->SetTracePath(platform::shell::JoinPath(db_.tracePath_, "Refresh" + q.key + ".xml"));
  GetCollectionForTable(table);

  // The request's own trace ends the session's request log as well.
  struct EndTrace {
    const std::string& tracePath;
    ~EndTrace() {
      if (tracePath.empty()) return;
      try {
        if (!Pavimo60::SessionState::Current().DebugLogPath.empty()) ThreadQBConnection()->SetDebugLogPath("");
      } catch (...) {
        // a destructor never throws; the trace ends with the session
      }
    }
  } endTrace{db_.tracePath_};

  // QuickBooks before qbXML 2.1 is not asked which records were deleted.
  if (RefreshedInFull(table) ||
      !Pavimo60::TellsDeletions(Pavimo60::SessionState::Current().SessionQBXMLVersionNumber)) {
    SetMode(Pavimo60::voDatabaseModeOverwrite);
    return PopulateByEnum(table);
  }

  WriteRefreshRequest(*b, q, fromDate, platform::Clock::NowDate());
  std::shared_ptr<pugi::xml_document> doc;
  QueryAnswer a = SendQuery(*b, q, doc, "refresh request");
  // A refused answer is no "nothing changed": the table and its history stay
  // as they were, and the next refresh asks again from the same time.
  if (a.Failed())
    Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
          "QuickBooks answered the refresh request with status " + platform::IntToText(a.statusCode) + " (" +
              a.message + "); table " + q.tableName + " was not refreshed.");

  bool cancel = false;
  bool empty = false;
  {
    Pavimo60::TableLoad load(db_.dbConnection_, q.tableName);
    cancel = Write(*doc, q, Pavimo60::voDatabaseModeUpdate, a.records, 0, startTime);
    empty = !cancel && db_.WriterEntry()->TableWasEmpty();
    if (!cancel && !empty) {
      std::string why = Pavimo60::RequireDatabaseWriter()->ReadCutNamesAgain();
      if (!why.empty())
        Raise(kErrQuickBooksAnswer, src::kPavimoDBLower,
              "Records whose names a rename changed could not be read again (" + why + "); table " + q.tableName +
                  " was not refreshed.");
    }
    if (!cancel && !empty) load.Complete();
    load.End();
  }
  if (empty) {
    // The changed records alone would pass for the whole table.
    SetMode(Pavimo60::voDatabaseModeOverwrite);
    return PopulateByEnum(table);
  }
  return cancel;
}

// ---------------------------------------------------------------- PvDatabase

std::int32_t PvDatabase::RefreshTable(std::int32_t table) {
  CheckState(true, true);
  auto hold = LockForRun();
  TableLoader loader(*this);
  std::string key = CatalogueKey(table);
  if (key.empty()) Raise(err::kInvalidTable, src::kPavimoDBLower, msg::kInvalidTable);
  auto row = QBTables()->Item(std::string_view(key));
  loader.GetCollectionForTable(table);
  WriteLibraryLog(0, "Refresh Table: " + row->TableName());
  cancelRefresh_ = false;
  cancelRefresh_ = loader.RefreshTable(table);
  return 0;
}

std::vector<PvDatabase::HistoryAhead> PvDatabase::TakeHistoriesAhead() { return std::exchange(historiesAhead_, {}); }

std::string HistoryAheadWords(const PvDatabase::HistoryAhead& ahead) {
  // The program knows its note again by this start (Messages.cpp).
  return "its last refresh is dated " + ahead.dated.ToIsoDateTime(' ') + ", later than this machine's clock at the "
         "run's start (" + ahead.clock.ToIsoDateTime(' ') + "): the clock was ahead when a run wrote that date, or "
         "has been set back since, so the changes since then could not be asked for by date";
}

std::int32_t PvDatabase::RefreshAll() {
  CheckState(true, true);
  auto hold = LockForRun();
  WriteLibraryLog(0, "Refresh All");
  auto self = shared_from_this();
  BeginDynamicRefresh();
  std::vector<std::shared_ptr<QBTable>> rows;
  for (const auto& row : *QBTables()) rows.push_back(row);
  for (const auto& row : rows) {
    if (!WalkedByAll(*row)) continue;
    std::string message = row->Name();
    bool cancel = false;
    TablePopulate.Raise(message, cancel);
    // A stopped walk leaves the pass begun: what was remembered is not fetched.
    if (cancel) return 0;
    RefreshTable(row->EnumValue());
    if (cancelRefresh_) return 0;
  }
  CommitDynamicRefresh();
  return 0;
}

void PvDatabase::BeginDynamicRefresh() {
  RequireOwnThread();
  auto entry = WriterEntry();
  entry->SetDatabaseRecursiveUpdates(true);
  entry->DynUpdateInit();
}

platform::Variant PvDatabase::CommitDynamicRefresh() {
  RequireOwnThread();
  auto entry = WriterEntry();
  // The pass runs only in update mode; a last table that was loaded in full
  // left the session in overwrite mode, and its references would be lost.
  auto qb = ThreadQBConnection();
  qb->SetDatabaseMode(Pavimo60::voDatabaseModeUpdate);
  if (dbConnection_) qb->SetAdoConnection(dbConnection_);
  entry->DynProcessUpdates();
  return {};
}

}  // namespace PavimoDB60
