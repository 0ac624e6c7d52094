// A transaction collection's queries: the query frame every filter shares,
// the filters, the reads by TxnID and the reload of one member. Its members,
// delete and void, commit and by-name calls are in TxnCollection.cpp.

#include "Pavimo60/records/TxnCollection.h"

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

// ---------------------------------------------------------------- queries

struct TxnCollection::QueryArgs {
  enum class Filter { None, DateSpan, DateMacro, Names, AccountAndEntity, RefRange, RefMatch, Ids } filter = Filter::None;
  bool includeLineItems = true;
  std::int32_t maxReturned = 0;
  bool writesMax = true;
  std::int32_t paidStatus = 1;
  std::string sMDBPath;
  platform::OleDate from, to;
  bool useModifiedDate = false;
  std::int32_t dateMacro = 0;
  std::string entity;
  bool withChildren = false;
  std::string account;  // AccountAndEntity
  bool accountWithChildren = false;
  const char* namesTag = nullptr;  // "EntityFilter", "AccountFilter"
  const std::vector<std::string>* names = nullptr;
  std::string text1, text2;        // ref numbers, or the match criterion and text
  const std::vector<std::string>* ids = nullptr;
  bool recordsStatusOnly = false;  // GetByTxnID: the caller loads
  bool multiple = false;           // GetMultiple
};

// The query's filter, as its kind names it.
void TxnCollection::WriteFilter(xmlBldr& b, const QueryArgs& q) const {
  using Fl = QueryArgs::Filter;
  auto entityFilter = [&] {
    if (q.entity.empty() || !profile_->entityOnDateQueries) return;
    b.InsertEntityFilter({q.entity}, q.withChildren);
  };
  switch (q.filter) {
    case Fl::None: break;
    case Fl::DateSpan:
      b.InsertDateFilter(q.useModifiedDate ? "Modified" : "Txn", q.from, q.to);
      entityFilter();
      break;
    case Fl::DateMacro:
      b.InsertDateFilter(q.useModifiedDate ? "Modified" : "Txn", {}, {}, q.dateMacro);
      entityFilter();
      break;
    case Fl::Names:
      if (std::string_view(q.namesTag) == "AccountFilter") {
        b.InsertAccountFilter(*q.names, q.withChildren);
      } else if (const char* tag = profile_->entityFilter) {
        // A type's own entity filter holds the same names.
        b.OpenAggregateOnly(tag);
        if (q.withChildren) b.CreateElement("FullNameWithChildren", q.names->empty() ? "" : q.names->front());
        else
          for (const auto& n : *q.names) b.CreateElement("FullName", n);
        b.EndAggregate(tag);
      } else {
        b.InsertEntityFilter(*q.names, q.withChildren);
      }
      break;
    case Fl::AccountAndEntity:
      b.InsertEntityFilter({q.entity}, q.withChildren);
      b.InsertAccountFilter({q.account}, q.accountWithChildren);
      break;
    case Fl::RefRange:
      b.OpenAggregateOnly("RefNumberRangeFilter");
      b.CreateElement("FromRefNumber", q.text1);
      b.CreateElement("ToRefNumber", q.text2);
      b.EndAggregate("RefNumberRangeFilter");
      break;
    case Fl::RefMatch:
      b.OpenAggregateOnly("RefNumberFilter");
      b.CreateElement("MatchCriterion", q.text1);
      b.CreateElement("RefNumber", q.text2);
      b.EndAggregate("RefNumberFilter");
      break;
    case Fl::Ids:
      for (const auto& id : *q.ids) b.CreateElement("TxnID", id);
      break;
  }
}

// The common frame: filters, PaidStatus, the two Include switches, the owner
// IDs. Returns whether QuickBooks answered; a refused answer is kept in
// Errors and nothing is loaded or written.
void TxnCollection::SendQuery(const QueryArgs& q, const char* rq) {
  auto& b = Builder();
  b.NewClear();
  // Enumeration texts are looked up first: a bad code leaves nothing sent.
  using Fl = QueryArgs::Filter;
  const auto place = profile_->paidStatus;
  using Place = schema::PaidStatusPlace;
  const bool filteredOnly = place == Place::FilteredOnly || place == Place::FilteredRefRangeAfterLineItems;
  const bool sendsPaid = place != Place::None && !(filteredOnly && q.filter == Fl::None) &&
                         !(place == Place::FilteredRefRangeAfterLineItems && q.filter == Fl::DateMacro);
  std::string paid = sendsPaid && q.paidStatus != 1 ? modQBObjLib::EnumToXMLTag(q.paidStatus, voePaidStatus)
                                                    : std::string();
  b.OpenAggregateOnly(rq);
  if (q.writesMax && q.maxReturned != 0 && q.filter != Fl::Ids)
    b.CreateElement("MaxReturned", platform::IntToText(q.maxReturned));
  WriteFilter(b, q);
  // One order for every query, the one QuickBooks' schema gives: filters,
  // PaidStatus, the Include switches, the field selection, the owner IDs;
  // a type may write the paid status of its reference range after the lines.
  const bool paidAfterLines =
      (place == Place::RefRangeAfterLineItems || place == Place::FilteredRefRangeAfterLineItems) && q.filter == Fl::RefRange;
  if (!paid.empty() && !paidAfterLines) b.CreateElement("PaidStatus", paid);
  if (q.includeLineItems && profile_->lineItems) b.CreateElement("IncludeLineItems", "true");
  if (!paid.empty() && paidAfterLines) b.CreateElement("PaidStatus", paid);
  if (AsksLinks()) b.CreateElement("IncludeLinkedTxns", "true");
  if (SessionState::Current().SessionQBXMLVersionNumber > platform::Currency::FromInt(3))
    for (const auto& e : retElements_) b.CreateElement("IncludeRetElement", e);
  const bool ownerIds = profile_->dataExtensions && !(q.multiple && !profile_->multipleOwnerIds);
  if (ownerIds) b.AddDataExtTag(includeDataExtensions_, target_.objectType);
  b.EndAggregate(rq);
  lastAnswer_ = b.NewSendRequest();
}

std::int32_t TxnCollection::RunQuery(const QueryArgs& q) {
  auto& b = Builder();
  if (!profile_->passes.empty() && !q.recordsStatusOnly) {
    // Each pass on the same worker; without a path the members become what
    // the passes answered (a refused pass adds none and leaves its status).
    bool loaded = false;
    for (const auto& pass : profile_->passes) {
      SendQuery(q, RequestOf(pass.table));
      auto doc = std::move(lastAnswer_);
      if (Outcome(*doc, q.sMDBPath, pass.table, loaded ? &pass : nullptr) && q.sMDBPath.empty() && !loaded) {
        // The first pass that answered replaced the members; give its
        // members their value.
        if (profile_->passMember)
          for (const auto& m : members_) profile_->passMember(*m, pass.value);
        loaded = true;
      } else if (!loaded) {
        EmptyAfterRefusal(q);
      }
    }
    return Count();
  }
  SendQuery(q, target_.request);
  if (q.recordsStatusOnly) {
    if (b.ErrNumber() != 0) errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return b.ErrNumber();
  }
  auto doc = std::move(lastAnswer_);
  if (!Outcome(*doc, q.sMDBPath, target_.table.c_str())) EmptyAfterRefusal(q);
  return Count();
}

void TxnCollection::EmptyAfterRefusal(const QueryArgs& q) {
  // The lookups by TxnID add to the members; they never replace them.
  if (q.sMDBPath.empty() && !q.multiple && emptying_->refusedLoadEmpties) members_.Clear();
}

bool TxnCollection::AsksLinks() const {
  return profile_->linkedTxns && includeLinkedTxns_ &&
         SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromInt(profile_->linkedTxnsFrom);
}

bool TxnCollection::Outcome(const pugi::xml_document& doc, const std::string& sMDBPath, const char* table,
                            const schema::QueryPass* pass) {
  auto& b = Builder();
  // A refused query is no empty answer: its status is kept and nothing is
  // written, so the loader fails the table instead of emptying it.
  if (b.ErrNumber() != 0) {
    errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return false;
  }
  auto rs = RequireFirstResponseElement(doc);
  if (!sMDBPath.empty()) {
    platform::OleDate now;
    RequireDatabaseWriter()->GenMakeDBRecs(rs, sMDBPath, table, now);
  } else {
    LoadFromResponse(rs, pass);
  }
  return true;
}

void TxnCollection::LoadFromResponse(pugi::xml_node queryRs, const schema::QueryPass* pass) {
  if (!pass) members_.Clear();
  for (auto child : platform::xml::ChildElements(queryRs)) {
    auto m = profile_->newMember();
    m->LoadFromDom(child);
    if (pass && profile_->passMember) profile_->passMember(*m, pass->value);
    std::string key = profile_->loadKey == schema::MemberKey::TxnId ? m->TxnId() : std::string();
    members_.Add(m, members_.Exists(key) ? std::string_view() : std::string_view(key));
  }
}

std::int32_t TxnCollection::AddMember(const std::shared_ptr<TxnRecord>& member) {
  members_.Add(member, member->CollectionKey());
  return Count();
}

TxnCollection::QueryArgs TxnCollection::Args(bool includeLineItems, std::int32_t maxReturned,
                                             std::int32_t paidStatus, const std::string& sMDBPath) {
  errors_->Clear();
  QueryArgs q;
  q.includeLineItems = includeLineItems;
  q.maxReturned = maxReturned;
  q.paidStatus = paidStatus;
  q.sMDBPath = sMDBPath;
  return q;
}

std::int32_t TxnCollection::GetAll(bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                   const std::string& sMDBPath) {
  if (!profile_->fullTableGetAll) return RunQuery(Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath));
  // The whole table in one bare request, as QuickBooks answers it. No limit
  // is written, so a load is never cut short.
  errors_->Clear();
  auto& b = Builder();
  b.Clear();
  auto doc = b.QueryFullTableExecute(target_.request, 0);
  QueryArgs q;
  q.sMDBPath = sMDBPath;
  if (!Outcome(*doc, sMDBPath, target_.table.c_str(), nullptr)) EmptyAfterRefusal(q);
  return Count();
}

std::int32_t TxnCollection::GetByAccountAndEntity(const std::string& Account, bool AccountWithChildren,
                                                  const std::string& Entity, bool EntityWithChildren,
                                                  bool IncludeLineItems, std::int32_t MaxReturned,
                                                  const std::string& sMDBPath) {
  if (!profile_->accountAndEntity) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  QueryArgs q = Args(IncludeLineItems, MaxReturned, 1, sMDBPath);
  q.filter = QueryArgs::Filter::AccountAndEntity;
  q.entity = Entity;
  q.withChildren = EntityWithChildren;
  q.account = Account;
  q.accountWithChildren = AccountWithChildren;
  return RunQuery(q);
}

std::int32_t TxnCollection::GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, bool UseModifiedDate,
                                          bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                          const std::string& sMDBPath, const std::string& Entity,
                                          bool WithChildren) {
  QueryArgs q = Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
  q.filter = QueryArgs::Filter::DateSpan;
  q.from = FromDate;
  q.to = ToDate;
  q.useModifiedDate = UseModifiedDate;
  q.entity = Entity;
  q.withChildren = WithChildren;
  return RunQuery(q);
}

std::int32_t TxnCollection::GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems, std::int32_t MaxReturned,
                                           std::int32_t PaidStatus, const std::string& sMDBPath,
                                           const std::string& Entity, bool WithChildren, bool UseModifiedDate) {
  QueryArgs q = Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
  q.filter = QueryArgs::Filter::DateMacro;
  q.useModifiedDate = UseModifiedDate;
  q.dateMacro = DateMacro;
  q.entity = Entity;
  q.withChildren = WithChildren;
  return RunQuery(q);
}

// The entity and account filters. A list query empties the members first
// and checks its list before anything is sent (an empty list, or
// WithChildren with several names, is its error and its result).
std::int32_t TxnCollection::QueryByNames(const char* tag, const char* field, const std::vector<std::string>& names,
                                         bool withChildren, QueryArgs q, bool checked) {
  q.filter = QueryArgs::Filter::Names;
  q.writesMax = profile_->maxOnNameQueries;
  q.namesTag = tag;
  q.names = &names;
  q.withChildren = withChildren;
  if (!checked) return RunQuery(q);
  const bool raises = profile_->badListsRaise;
  if (emptying_->namesFirst) members_.Clear();
  auto refuse = [&](ErrNum number, const char* errorField, const char* message) {
    errors_->Add(number, errorField, message);
    if (raises) platform::Raise(number, src::kPavimo, message);
    return number;
  };
  if (names.empty()) return refuse(err::kEmptyArray, field, msg::kEmptyArray);
  if (withChildren && names.size() > 1)
    return refuse(err::kWithChildrenOneName, profile_->className, msg::kWithChildrenOneName);
  return RunQuery(q);
}

std::int32_t TxnCollection::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                        bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                        const std::string& sMDBPath) {
  return QueryByNames("EntityFilter", "GetByEntity", EntityList, WithChildren,
                      Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath), true);
}

std::int32_t TxnCollection::GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                                         bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                         const std::string& sMDBPath) {
  return QueryByNames("AccountFilter", "GetByAccount", AccountList, WithChildren,
                      Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath), true);
}

std::int32_t TxnCollection::GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                                           bool IncludeLineItems, std::int32_t MaxReturned,
                                           std::int32_t PaidStatus, const std::string& sMDBPath) {
  QueryArgs q = Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
  q.filter = QueryArgs::Filter::RefRange;
  q.text1 = FromRefNumber;
  q.text2 = ToRefNumber;
  return RunQuery(q);
}

std::int32_t TxnCollection::GetByRefNumberMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                                bool IncludeLineItems, std::int32_t MaxReturned,
                                                std::int32_t PaidStatus, const std::string& sMDBPath) {
  QueryArgs q = Args(IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
  q.filter = QueryArgs::Filter::RefMatch;
  q.text1 = modQBObjLib::EnumToXMLTag(MatchType, voeMatchType);
  q.text2 = MatchString;
  return RunQuery(q);
}

void TxnCollection::GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems,
                                const std::string& sMDBPath) {
  if (!profile_->getMultiple || profile_->queryOnly) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  if (TxnIds.empty()) platform::Raise(err::kEmptyArray, profile_->className, msg::kEmptyArray);
  QueryArgs q = Args(IncludeLineItems, 0, 1, sMDBPath);
  q.filter = QueryArgs::Filter::Ids;
  q.ids = &TxnIds;
  q.multiple = true;
  RunQuery(q);
}

std::shared_ptr<TxnRecord> TxnCollection::GetByTxnID(const std::string& TxnId, bool IncludeLineItems,
                                                     const std::string& sMDBPath) {
  errors_->Clear();
  if (sMDBPath.empty())
    for (const auto& m : members_)
      if (m->TxnId() == TxnId) return m;
  if (!profile_->passes.empty()) return GetByTxnIDInPasses(TxnId, IncludeLineItems, sMDBPath);
  std::vector<std::string> ids{TxnId};
  QueryArgs q;
  q.filter = QueryArgs::Filter::Ids;
  q.ids = &ids;
  q.includeLineItems = IncludeLineItems;
  q.recordsStatusOnly = true;
  if (RunQuery(q) != 0) return nullptr;
  auto answer = std::move(lastAnswer_);
  auto rs = RequireFirstResponseElement(*answer);
  if (!sMDBPath.empty()) {
    platform::OleDate now;
    RequireDatabaseWriter()->GenMakeDBRecs(rs, sMDBPath, target_.table, now);
    return nullptr;
  }
  pugi::xml_node ret;
  for (auto c : platform::xml::ChildElements(rs)) {
    ret = c;
    break;
  }
  if (!ret) return nullptr;
  auto m = profile_->newMember();
  m->LoadFromDom(ret);
  const std::string& key = m->CollectionKey();
  members_.Add(m, members_.Exists(key) ? std::string_view() : std::string_view(key));
  return m;
}

// The passes in order until one finds the record; with a path every pass
// runs and each answer goes to its own table. A refused pass leaves its
// status in Errors.
std::shared_ptr<TxnRecord> TxnCollection::GetByTxnIDInPasses(const std::string& TxnId, bool IncludeLineItems,
                                                             const std::string& sMDBPath) {
  std::vector<std::string> ids{TxnId};
  QueryArgs q;
  q.filter = QueryArgs::Filter::Ids;
  q.ids = &ids;
  q.includeLineItems = IncludeLineItems;
  auto& b = Builder();
  for (const auto& pass : profile_->passes) {
    SendQuery(q, RequestOf(pass.table));
    auto answer = std::move(lastAnswer_);
    if (b.ErrNumber() != 0) {
      errors_->Add(b.ErrNumber(), "", b.ErrMsg());
      continue;
    }
    auto rs = RequireFirstResponseElement(*answer);
    if (!sMDBPath.empty()) {
      platform::OleDate now;
      RequireDatabaseWriter()->GenMakeDBRecs(rs, sMDBPath, pass.table, now);
      continue;
    }
    auto ret = rs.first_child();
    while (ret && ret.type() != pugi::node_element) ret = ret.next_sibling();
    if (!ret) continue;
    auto m = profile_->newMember();
    m->LoadFromDom(ret);
    AddMember(m);
    if (profile_->passMember) profile_->passMember(*m, pass.value);
    return m;
  }
  return nullptr;
}

std::int32_t TxnCollection::GetBySingleEntity(const std::string& Entity, bool WithChildren, bool IncludeLineItems,
                                              const std::string& sMDBPath) {
  const std::vector<std::string> one{Entity};
  QueryByNames("EntityFilter", "", one, WithChildren, Args(IncludeLineItems, 0, 1, sMDBPath), false);
  // The caller reads Count.
  return 0;
}

std::int32_t TxnCollection::GetBySingleAccount(const std::string& Account, bool WithChildren,
                                               bool IncludeLineItems, const std::string& sMDBPath,
                                               std::int32_t PaidStatus) {
  const std::vector<std::string> one{Account};
  QueryByNames("AccountFilter", "", one, WithChildren, Args(IncludeLineItems, 0, PaidStatus, sMDBPath), false);
  return 0;
}

void TxnCollection::GetMe(TxnRecord& member) {
  errors_->Clear();
  // A builder of its own: the re-read may come while the collection's
  // builder holds a commit's message, and must not disturb its status.
  auto b = xmlBldr::Create();
  b->NewClear();
  const char* rq = target_.request;
  b->OpenAggregateOnly(rq);
  b->CreateElement("TxnID", member.TxnId());
  if (profile_->lineItems) b->CreateElement("IncludeLineItems", "true");
  const bool links = profile_->linkedTxns && profile_->reReadLinks && (!profile_->reReadLinksAsQueries || AsksLinks());
  if (links) b->CreateElement("IncludeLinkedTxns", "true");
  if (profile_->dataExtensions) b->AddDataExtTag(includeDataExtensions_, target_.objectType);
  b->EndAggregate(rq);
  auto doc = b->NewSendRequest();
  if (b->ErrNumber() != 0) {
    errors_->Add(b->ErrNumber(), "", b->ErrMsg());
    return;
  }
  pugi::xml_node ret;
  auto rs = FirstResponseElement(*doc);
  for (auto c : platform::xml::ChildElements(rs)) {
    ret = c;
    break;
  }
  if (!ret) {
    // No record (deleted in QuickBooks since it was read): the builder counts
    // that status as success, but the member did not get its lines.
    errors_->Add(rs.attribute("statusCode").as_int(), "", rs.attribute("statusMessage").value());
    return;
  }
  member.ReadLinesFrom(ret, links);
}

}  // namespace Pavimo60
