// The table dispatch: a table name to the Pavimo60 collection that queries it,
// the table's kind, and the query that fills it. Every collection query is a
// call by member name with named arguments that always carries the database
// target, so the response goes to the database writer, not into objects.
#include <string_view>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "halverd/ExecuteBkgrd.h"
#include "halverd/LoaderState.h"
#include "halverd/modProc.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Halverd {

using platform::DispatchArgs;
using platform::NamedArg;
using platform::Variant;

namespace {

using Pavimo60::RecordType;

// The tables the loader knows by name: the catalogue flags them.
const RecordType* FindRow(std::string_view upperName) {
  const RecordType* r = Pavimo60::FindRecordType(upperName);
  return r && r->Has(Pavimo60::kLoaderNamed) ? r : nullptr;
}

// Whether the loader's name is the table's own key: the other spellings
// ("ITEM", "ITEMASSEMBLY") go to the collection's query, not to the loads
// that fill a table directly.
bool IsKey(const RecordType* r, std::string_view upperName) { return r && platform::IEquals(r->Key(), upperName); }
bool IsBlockTable(const RecordType* r, std::string_view t) { return IsKey(r, t) && r->Has(Pavimo60::kLoadInBlocks); }
// Whether the block table has a way of its own before the iterator (listing
// its IDs, or one plain query), so that it needs no collection then either.
bool HasListingWay(const RecordType& r) { return r.Has(Pavimo60::kLoadAsItems) || r.txnListType != 0; }

std::shared_ptr<platform::Object> CollectionOf(const RecordType& row) {
  // Price levels are queried through a collection of their own each run,
  // never the company's.
  if (row.Has(Pavimo60::kFreshCollection)) return Pavimo60::Company::NewCollection(row.collection);
  Pavimo60::PavimoGlobals::RequireSession();
  auto company = Pavimo60::PavimoGlobals::Company();
  return company ? company->Collection(row.collection) : nullptr;
}

NamedArg Path(const std::string& target) { return {"smdbpath", Variant(target)}; }

}  // namespace

// ---------------------------------------------------------------- name and collection

void ExecuteBkgrd::GetTableCollection() {
  tableName_ = platform::ToUpper(tableName_);
  // The kinds loaded as their group's table go by the group's name.
  if (const RecordType* kind = Pavimo60::FindRecordType(tableName_);
      IsKey(kind, tableName_) && kind->Has(Pavimo60::kLoadThroughGroup))
    tableName_ = platform::ToUpper(Pavimo60::ParentOf(*kind)->Key());
  const RecordType* row = FindRow(tableName_);
  collection_.reset();
  if (!row) {
    txnType_.clear();
    return;
  }
  using Pavimo60::LoaderKind;
  txnType_ = row->loaderKind == LoaderKind::Txn ? "TXN" : row->loaderKind == LoaderKind::Aggregate ? "AGGREGATE" : "";
  collection_ = CollectionOf(*row);
  if (collection_ && includeCustomFields_ && row->Has(Pavimo60::kCollectionCustomFields) &&
      Session().qbXMLVersionNumber() >= 2.0f)
    modProc::LetFlag(collection_, "IncludeDataExtensions", true);
}

void ExecuteBkgrd::SetIncludeLinkedTxns() {
  if (!LoaderThreadState::Current().QB2003 || !collection_) return;
  const RecordType* row = FindRow(tableName_);
  if (!IsKey(row, tableName_) || !row->Has(Pavimo60::kLinkedTxns)) return;
  try {
    modProc::LetFlag(collection_, "IncludeLinkedTxns", true);
  } catch (const platform::ComponentError&) {
    // a collection without the switch loads without it
  }
}

void ExecuteBkgrd::SetIncludeDataExtensions() {
  if (!collection_) return;
  try {
    modProc::LetFlag(collection_, "IncludeDataExtensions", true);
  } catch (const platform::ComponentError&) {
    // as above
  }
}

// The tables the database library loads whole for the loader (the names'
// index, whose collection holds several record kinds).
bool ExecuteBkgrd::LoadsThroughDatabase() const {
  const RecordType* row = FindRow(tableName_);
  return IsKey(row, tableName_) && row->Has(Pavimo60::kLoadThroughDatabase);
}

// The loads that need only the request builder and the writer: they go ahead
// while the table's collection is not there.
bool ExecuteBkgrd::QueryNeedsCollection() const {
  if (getByMethod_ != GetAllMethod) return true;
  const RecordType* row = FindRow(tableName_);
  if (IsBlockTable(row, tableName_)) return !HasListingWay(*row) && GetQBXMLVersion() < 5.0f;
  return true;
}

Variant ExecuteBkgrd::CallCollection(std::string_view member, const DispatchArgs& args) {
  queried_ = true;
  return modProc::CallQuery(collection_, member, args, tableName_);
}

// ---------------------------------------------------------------- query

void ExecuteBkgrd::RunQuery() {
  const std::string& t = tableName_;
  const bool txn = txnType_ == "TXN";
  const bool aggregate = txnType_ == "AGGREGATE";
  const RecordType* row = FindRow(t);
  const bool key = IsKey(row, t);
  const bool item = row && row->collection == Pavimo60::CollectionSlot::Items;
  // Transactions whose queries take no line switch.
  const bool noLines = txn && !row->Has(Pavimo60::kLineItems);
  // Read whole whatever the method: nothing to filter a date span by.
  const bool readWhole = key && row->Has(Pavimo60::kRefreshInFull);
  const auto path = Path(target_);

  if (readWhole && row->kind == Pavimo60::RecordKind::Txn) {
    CallCollection("GetAll", DispatchArgs({Variant(true)}, {path}));
    return;
  }
  if (key && row->collection == Pavimo60::CollectionSlot::Terms) {
    // The group asks for every kind of terms, a member for its own.
    CallCollection("GetAll", DispatchArgs({Variant(row->memberType)}, {path}));
    return;
  }
  switch (getByMethod_) {
    case GetByDateSpan: {
      NamedArg from{"FromDate", Variant(startDate_)}, to{"ToDate", Variant(endDate_)};
      if (noLines) {
        CallCollection("GetByDateSpan", DispatchArgs({}, {from, to, {"UseModifiedDate", Variant(useModifiedDate_)}, path}));
      } else if (txn) {
        CallCollection("GetByDateSpan",
                       DispatchArgs({}, {from, to, {"UseModifiedDate", Variant(useModifiedDate_)},
                                         {"IncludeLineItems", Variant(includeLineItems_)}, path}));
      } else if (aggregate && item) {
        queried_ = modProc::PopulateItemsByDateSpan(collection_, tableName_, startDate_, endDate_, target_);
      } else if (readWhole) {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      } else {
        CallCollection("GetByDateSpan", DispatchArgs({}, {from, to, path}));
      }
      return;
    }
    case GetAllMethod:
      if (IsBlockTable(row, t)) {
        queried_ = true;
        if (PopulateInBlocks(*row)) return;
      }
      if (noLines) {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      } else if (txn) {
        SetIncludeDataExtensions();
        CallCollection("GetAll", DispatchArgs({}, {{"IncludeLineItems", Variant(includeLineItems_)}, path}));
      } else {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      }
      return;
    case GetByNameRange:
      if (item) {
        queried_ = modProc::PopulateItemsByNameRange(collection_, fromName_, toName_, tableName_, target_);
      } else if (key && row->Has(Pavimo60::kNameRangeQuery)) {
        CallCollection("GetByNameRange", DispatchArgs({Variant(fromName_), Variant(toName_)}, {path}));
      }
      return;
    default:
      return;
  }
}

}  // namespace Halverd
