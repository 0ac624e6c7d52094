#include "Pavimo60/dbwriter/DeletedItems.h"

#include <vector>

#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::OleDate;
using platform::Variant;

namespace {

// The names deletions are asked for by. A list's is its deleted-record
// type's tag; a transaction's is its own key, as the bill payment kinds
// share one deleted-record type.
std::string ListDelType(const RecordType& r) { return modQBObjLib::EnumToXMLTag(r.deletedType, voeObjectType); }

// The transaction tables loaded as a group's table, which share its
// deleted-record type: none for any other type.
std::vector<const RecordType*> GroupMembers(std::int32_t objectType) {
  std::vector<const RecordType*> out;
  for (const auto& r : RecordTypes())
    if (r.Has(kLoadThroughGroup) && r.deletedType == objectType) out.push_back(&r);
  return out;
}

void DateFilter(xmlBldr& b, OleDate from, OleDate to) {
  if (from.IsNone() && to.IsNone()) return;
  b.OpenAggregateOnly("DeletedDateRangeFilter");
  if (!from.IsNone()) b.CreateElement("FromDeletedDate", ModConvertDtypes::DateToQBDate(from));
  if (!to.IsNone()) b.CreateElement("ToDeletedDate", ModConvertDtypes::DateToQBDate(to));
  b.EndAggregate("DeletedDateRangeFilter");
}

}  // namespace

std::shared_ptr<DeletedItem> DeletedItem::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DeletedItem>();
}

void DeletedItem::LoadFromDom(pugi::xml_node ret) {
  for (auto c = ret.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view n = c.name();
    std::string text = c.text().get();
    if (n == "ListDelType" || n == "TxnDelType") {
      if (const RecordType* r = FindRecordType(text); r && r->Has(kLoadThroughGroup)) {
        type_ = r->deletedType;
      } else {
        // A type without an object type of its own (an inventory transfer)
        // is still a deletion to sweep: its ID is what counts.
        try {
          type_ = modQBObjLib::TextToEnum(text, voeObjectType);
        } catch (const platform::ComponentError&) {
          type_ = 0;
        }
      }
    } else if (n == "ListID" || n == "TxnID") {
      id_ = text;
    } else if (n == "TimeCreated") {
      created_ = ModConvertDtypes::TextToDate(text);
    } else if (n == "TimeDeleted") {
      deleted_ = ModConvertDtypes::TextToDate(text);
    } else if (n == "FullName" || n == "RefNumber") {
      name_ = text;
    } else {
      modQBObjLib::ReportUnknownField("DeletedItem", std::string(msg::kUnknownFieldPrefix) + std::string(n));
    }
  }
}

std::shared_ptr<DeletedItems> DeletedItems::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DeletedItems>();
}

std::shared_ptr<pvErrors> DeletedItems::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

bool DeletedItems::ItemExists(const Variant& indexOrKey) const {
  if (!indexOrKey.IsNumeric()) return false;
  auto i = indexOrKey.ToLong();
  return i >= 1 && i <= Count();
}

std::shared_ptr<DeletedItem> DeletedItems::Item(const Variant& indexOrKey) const {
  if (!indexOrKey.IsNumeric()) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall, "DeletedItems");
  auto i = indexOrKey.ToLong();
  if (i < 1 || i > Count()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange, "DeletedItems");
  return items_[std::size_t(i - 1)];
}

bool DeletedItems::IsListType(std::int32_t objectType) { return IsListDeletedType(objectType); }

void DeletedItems::AddFromResponse(pugi::xml_node response) {
  for (auto c = response.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    auto item = DeletedItem::Create();
    item->LoadFromDom(c);
    items_.push_back(std::move(item));
  }
}

std::int32_t DeletedItems::GetByDateSpan(OleDate fromDate, OleDate toDate, std::int32_t objectType) {
  Errors()->Clear();
  if (!builder_) builder_ = xmlBldr::Create();
  auto& b = *builder_;
  b.NewClear();
  items_.clear();
  refusedStatus_ = 0;
  refusedMessage_.clear();
  bool list = objectType == 0 || (objectType != kAllTransactionTypes && IsListType(objectType));
  bool txn = objectType == 0 || objectType == kAllTransactionTypes || !IsListType(objectType);
  if (list) {
    b.OpenAggregateOnly("ListDeletedQueryRq");
    if (objectType != 0)
      b.CreateElement("ListDelType", modQBObjLib::EnumToXMLTag(objectType, voeObjectType));
    else
      for (const auto& r : RecordTypes())
        if (r.kind == RecordKind::List && r.Has(kDeletedWithEvery)) b.CreateElement("ListDelType", ListDelType(r));
    DateFilter(b, fromDate, toDate);
    b.EndAggregate("ListDeletedQueryRq");
  }
  if (txn) {
    b.OpenAggregateOnly("TxnDeletedQueryRq");
    const auto members = GroupMembers(objectType);
    if (!members.empty()) {
      for (const RecordType* r : members) b.CreateElement("TxnDelType", std::string(r->Key()));
    } else if (objectType != 0 && objectType != kAllTransactionTypes) {
      b.CreateElement("TxnDelType", modQBObjLib::EnumToXMLTag(objectType, voeObjectType));
    } else {
      // The combined transaction table holds every type the transaction
      // query returns (qbXML 10.0 on), so its sweep asks for all of them.
      for (const auto& r : RecordTypes())
        if (r.kind == RecordKind::Txn &&
            (r.Has(kDeletedWithEvery) || (objectType == kAllTransactionTypes && r.Has(kDeletedWithCombined))))
          b.CreateElement("TxnDelType", std::string(r.Key()));
    }
    DateFilter(b, fromDate, toDate);
    b.EndAggregate("TxnDeletedQueryRq");
  }
  auto doc = b.NewSendRequest();
  if (doc && !doc->child("QBXML")) {
    // An answer that cannot be read tells nothing about what was deleted.
    refusedStatus_ = b.ErrNumber() ? b.ErrNumber() : -1;
    refusedMessage_ = b.ErrMsg();
  }
  if (doc) {
    auto msgs = doc->child("QBXML").child("QBXMLMsgsRs");
    int k = 0;
    for (auto r = msgs.first_child(); r && k < 2; r = r.next_sibling()) {
      if (r.type() != pugi::node_element) continue;
      ++k;
      // An error status leaves no ...DeletedRet children: nothing is added.
      auto code = r.attribute("statusCode").as_int();
      if (!StatusSucceeded(code) && refusedStatus_ == 0) {
        refusedStatus_ = code;
        refusedMessage_ = r.attribute("statusMessage").value();
      }
      AddFromResponse(r);
    }
  }
  return Count();
}

namespace modAccess {

std::int32_t TableToDeletedType(std::string_view tableName) {
  std::string t = platform::ToLower(tableName);
  // A quoted name ("[check]", "`check`") is the table's own.
  if (t.size() > 2 && ((t.front() == '[' && t.back() == ']') || (t.front() == '`' && t.back() == '`')))
    t = t.substr(1, t.size() - 2);
  if (const RecordType* r = FindRecordType(t); r && r->deletedType != 0) return r->deletedType;
  // The custom-field values have no table of their own.
  if (t == "dataextension") return voObjectTypeDataExtension;
  // Any other table: its own object type, by name.
  return modQBObjLib::TextToEnum(t, voeObjectType);
}

}  // namespace modAccess

namespace modAccess::detail {

std::string IndexTableFor(std::string_view type);

std::optional<OleDate> AskedSince(WriterState& st, const std::string& table) {
  if (!TableExists(st, "history")) return std::nullopt;
  auto h = Recordset::Create();
  h->SetCursorLocation(platform::ado::adUseClient);
  h->Open("SELECT * FROM " + QuoteTable(st, "history") + " WHERE TableName = ?", st.conn, platform::ado::adOpenKeyset,
          platform::ado::adLockReadOnly, -1, {Variant(platform::ToLower(table))});
  if (h->Eof()) return std::nullopt;
  const OleDate last = h->Fields().Item("ModifiedDate").Value().ToDate();
  h->Close();
  // A last update after the clock (it was ahead when a run wrote it) would
  // ask for deletions from a day that has not come, and hear of none: the
  // records deleted since the table was really last written would stay. The
  // question then goes back to the start of QuickBooks' log; sweeping an ID
  // deleted long ago removes nothing that is there.
  if (last > platform::Clock::NowDate()) return OleDate();
  return last.AddSeconds(-30 * 60);
}

void DoDeleteQuery(WriterState& st, const std::string& tableName, std::string& keyName) {
  std::string table = platform::ToLower(tableName);
  if (table == "template") return;
  std::string id;
  OleDate from;
  std::int32_t type = 0;
  try {
    auto since = AskedSince(st, table);
    if (!since) return;  // never written: nothing to sweep
    from = *since;
    type = TableToDeletedType(table);
  } catch (platform::ComponentError& e) {
    LogErrorLine(e.Number, e.Description, "DoDeleteQuery", table, "", "", id);
    return;
  }
  // The question to QuickBooks must be answered in full: a sweep that did not
  // hear the deletions fails the table's refresh, so its history stays and
  // the next refresh asks again; passed over, they would stay for good.
  // A writer fed with answers by a client that holds no QuickBooks session
  // has nobody to ask; it sweeps nothing, as before.
  if (!SessionState::Current().RequestProcessor) {
    LogErrorLine(platform::vb::kObjectVariableNotSet, "No QuickBooks session to ask for deleted records.",
                 "DoDeleteQuery", table, "", "", "");
    return;
  }
  OleDate to = platform::Clock::NowDate();
  auto items = DeletedItems::Create();
  try {
    items->GetByDateSpan(from, to, type);
  } catch (platform::ComponentError& e) {
    LogErrorLine(e.Number, e.Description, "DoDeleteQuery", table, "", "", id);
    throw platform::ComponentError(e.Number, e.Source,
                                   "The deleted records of table " + table + " could not be asked for: " +
                                       e.Description);
  }
  if (items->RefusedStatus() != 0) {
    std::string text = "QuickBooks returned status " + platform::IntToText(items->RefusedStatus()) + " (" +
                       items->RefusedMessage() + ") for the deleted records of table " + table +
                       "; the table was left as it was.";
    LogErrorLine(kErrQuickBooksStatus, text, "DoDeleteQuery", table, "", "", "");
    platform::Raise(kErrQuickBooksStatus, "Pavimo:ModAccess", text);
  }
  try {
    if (keyName.empty()) keyName = KeyColumnOf(table);
    if (keyName.empty()) keyName = "ListID";
    std::string index = IndexTableFor(table);
    // A record QuickBooks gave another type and then deleted before a
    // refresh wrote it under its new type is logged deleted under its new
    // type while the database holds it under its old one: in a group whose
    // members change type, an ID swept goes from every member's table.
    std::vector<std::string> others;
    if (!index.empty() && MembersChangeType(table))
      for (const auto& m : IndexedTablesOf(index))
        if (m != table && TableExists(st, m)) others.push_back(m);
    for (const auto& d : *items) {
      id = d->ListOrTxnId();
      if (id.empty()) continue;
      try {
        Exec(st, "DELETE FROM " + QuoteTable(st, table) + " WHERE " + keyName + " = ?", {Variant(id)});
      } catch (platform::ComponentError& e) {
        bool columnError = e.Number == platform::ado::err::kNoValueGiven ||
                           e.Number == platform::ado::err::kStatementFailed;
        if (!columnError || keyName == "TxnID") throw;
        keyName = "TxnID";
        Exec(st, "DELETE FROM " + QuoteTable(st, table) + " WHERE " + keyName + " = ?", {Variant(id)});
      }
      DeleteDetailRows(st, table, id);
      for (const auto& m : others) {
        Exec(st, "DELETE FROM " + QuoteTable(st, m) + " WHERE ListID = ?", {Variant(id)});
        DeleteDetailRows(st, m, id);
      }
      if (!index.empty() && TableExists(st, index))
        Exec(st, "DELETE FROM " + QuoteTable(st, index) + " WHERE ListID = ?", {Variant(id)});
    }
  } catch (platform::ComponentError& e) {
    LogErrorLine(e.Number, e.Description, "DoDeleteQuery", table, "", "", id);
  }
}

}  // namespace modAccess::detail

}  // namespace Pavimo60
