#include "Pavimo60/namelists/ListCollection.h"

#include <limits>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinition.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/company/dataExtAssignedTos.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// A position is a number; a text is always a key, so an entry named "100"
// is found by its name.
bool IsPosition(const Variant& v) { return !v.IsString() && v.IsNumeric(); }

std::string KeyText(const Variant& v) { return v.ToString(); }

// A filtered query's status: "All", or none (QuickBooks then answers active
// records only).
std::optional<qbEnumActiveStatus> AllOrNone(bool all) {
  return all ? std::optional(qbStatusAny) : std::nullopt;
}

// The profile's catalogue row; a profile that names none is found by its
// table.
const RecordType* RowOf(const schema::CollectionProfile& profile) {
  const char* name = profile.row ? profile.row : profile.tableName;
  return name ? FindRecordType(name) : nullptr;
}

// The Company's collection a profile is: its own word, or that of its
// catalogue row.
CollectionSlot CollectionOf(const schema::CollectionProfile& profile) {
  if (profile.collection != CollectionSlot::None) return profile.collection;
  const RecordType* row = RowOf(profile);
  return row ? row->collection : CollectionSlot::None;
}

const char* ProfileRequest(const schema::CollectionProfile& profile) {
  if (profile.queryRequest) return profile.queryRequest;
  const RecordType* row = RowOf(profile);
  return row ? row->request : "";
}

std::string ProfileTable(const schema::CollectionProfile& profile) {
  if (profile.tableName) return profile.tableName;
  const RecordType* row = RowOf(profile);
  return row ? std::string(row->RequestTable()) : std::string();
}

}  // namespace

// The names a profile leaves out are its record's.
ListCollection::ListCollection(const schema::CollectionProfile& profile)
    : profile_(&profile),
      request_(ProfileRequest(profile)),
      table_(ProfileTable(profile)),
      emptying_(&schema::EmptyingFor(CollectionOf(profile))),
      className_(profile.className ? profile.className : profile.record->className),
      listType_(profile.listType != voEnumListType(-1) ? profile.listType : profile.record->listType),
      objectType_(profile.objectType != voEnumListObjectType(0) ? profile.objectType : profile.record->objectType),
      errors_(pvErrors::Create()) {}

ListCollection::~ListCollection() = default;

xmlBldr& ListCollection::Builder() {
  if (!builder_) builder_ = xmlBldr::Create();
  return *builder_;
}

// ---------------------------------------------------------------- members

std::shared_ptr<ListObject> ListCollection::Member(const Variant& key) const {
  if (IsPosition(key)) return members_.Item(std::size_t(std::max(0, key.ToLong())));
  return members_.Item(KeyText(key));
}

std::shared_ptr<pvListObject> ListCollection::Item(const Variant& key) { return Member(key); }

bool ListCollection::ItemExists(const Variant& key) {
  if (key.IsEmpty() || key.IsMissing() || key.IsNull() || key.IsObject()) return false;
  if (IsPosition(key)) {
    double p = key.ToDouble();
    return p >= 1 && p <= double(members_.Count());
  }
  return members_.Exists(KeyText(key));
}

void ListCollection::Remove(const Variant& key) {
  if (IsPosition(key)) members_.Remove(std::size_t(std::max(0, key.ToLong())));
  else members_.Remove(KeyText(key));
}

std::int32_t ListCollection::AddMember(const std::shared_ptr<ListObject>& member) {
  if (profile_->keyMember) profile_->keyMember(*this, *member);
  if (members_.TryAdd(member, member->CollectionKey())) return Count();
  if (profile_->addSkipsHeldKey) return 0;
  if (profile_->duplicateSource)
    platform::Raise(err::kNameExists, profile_->duplicateSource,
                    std::string(msg::kCustomerDuplicatedPrefix) + member->FullName() + msg::kCustomerDuplicatedSuffix);
  platform::vb::RaiseVb(platform::vb::kKeyAlreadyExists);
}

std::int32_t ListCollection::IndexOf(const ListObject& member) const {
  std::int32_t i = 0;
  for (const auto& m : members_) {
    ++i;
    if (m.get() == &member) return i;
  }
  return 0;
}

void ListCollection::RequireMaster() const {
  if (!isMaster_) platform::Raise(err::kMasterOnly, className_, msg::kMasterOnly);
}

void ListCollection::AddNew(const std::shared_ptr<ListObject>& member) {
  members_.Add(member, member->CollectionKey());
  if (member->SupportsChildren()) modQBObjLib::LinkChild(*this, *member);
}

void ListCollection::SetIncludeDataExtensions(bool v) {
  modQBObjLib::RequireQBXMLVersion(2);
  includeDataExtensions_ = v;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<ListObject> ListCollection::NewMemberFor(pugi::xml_node ret) const {
  if (!profile_->memberFor) return NewMember();
  auto m = profile_->memberFor(ret);
  if (!m)
    modQBObjLib::ReportUnknownField(className_,
                                    std::string(msg::kUnknownFieldPrefix) + ret.name());
  else if (profile_->memberBuilt)
    profile_->memberBuilt(const_cast<ListCollection&>(*this), *m);
  return m;
}

void ListCollection::LoadFromDom(pugi::xml_node queryRs) {
  members_.Clear();
  pugi::xml_node records = profile_->responseRecords ? profile_->responseRecords(queryRs) : queryRs;
  for (auto child : platform::xml::ChildElements(records)) {
    auto m = NewMemberFor(child);
    if (!m) continue;
    m->LoadFromDom(child);
    AddMember(m);
  }
  if (profile_->afterLoad) profile_->afterLoad(*this);
  else if (profile_->record->hierarchical) modQBObjLib::LinkChildren(*this);
}

namespace {

// A record read back to be sent again as new sends its addresses too: they
// are as new as the record (its other parts keep the state the read left).
void AddressesNew(Record& record) {
  for (const schema::Field& f : record.Schema().fields)
    if (f.kind == schema::Kind::Aggregate)
      if (auto* address = dynamic_cast<Address*>(f.part(record))) address->SetObjectState(voObjectStateNew);
}

}  // namespace

void ListCollection::LoadNewFromNodes(const std::vector<pugi::xml_node>& nodes) {
  members_.Clear();
  for (auto node : nodes) {
    pugi::xml_node body;
    for (auto c : platform::xml::ChildElements(node)) {
      body = c;
      break;
    }
    // A body of a kind the collection holds, each kind by its element.
    auto m = profile_->memberFor && body ? NewMemberFor(body) : NewMember();
    if (!m) continue;
    if (body) m->LoadFromDom(body);
    m->SetObjectState(voObjectStateNew);
    AddressesNew(*m);
    AddMember(m);
  }
  // A list of one kind links its children as a load does; a list of several
  // kinds (entities) leaves them unlinked.
  if (!profile_->memberFor && profile_->record->hierarchical) modQBObjLib::LinkChildren(*this);
}

void ListCollection::AddBuilderError(const xmlBldr& b) {
  if (b.ErrNumber() != 0) errors_->Add(b.ErrNumber(), "", b.ErrMsg());
}

void ListCollection::SaveResponseToMdb(pugi::xml_node queryRs, const std::string& sMDBPath,
                                       const char* table) {
  platform::OleDate lastUpdate;
  RequireDatabaseWriter()->GenMakeDBRecs(queryRs, sMDBPath, table, lastUpdate);
}

std::int32_t ListCollection::QueryOutcome(const pugi::xml_document& doc, const std::string& sMDBPath,
                                          const schema::QueryTarget& target) {
  auto& b = Builder();
  const std::int32_t status = b.ErrNumber();
  // A partial answer (what the login may read) is loaded, then noted.
  bool partial = false;
  if (status != 0 && profile_->partialStatus != 0 && status == profile_->partialStatus) {
    auto rs = FirstResponseElement(doc);
    partial = rs && rs.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  }
  if (status != 0 && !partial) {
    AddBuilderError(b);
  } else if (!sMDBPath.empty()) {
    SaveResponseToMdb(RequireFirstResponseElement(doc), sMDBPath, target.table);
  } else {
    LoadFromDom(RequireFirstResponseElement(doc));
  }
  if (partial) errors_->Add(status, "", profile_->partialMessage ? profile_->partialMessage : b.ErrMsg());
  return Count();
}

std::shared_ptr<pvListObject> ListCollection::SingleQueryOutcome(const pugi::xml_document& doc,
                                                                 const std::string& sMDBPath,
                                                                 const schema::QueryTarget& target,
                                                                 const std::string* askedName) {
  auto& b = Builder();
  if (b.ErrNumber() != 0) {
    AddBuilderError(b);
    return nullptr;
  }
  auto rs = RequireFirstResponseElement(doc);
  if (!sMDBPath.empty()) {
    SaveResponseToMdb(rs, sMDBPath, target.table);
    return nullptr;
  }
  pugi::xml_node records = profile_->responseRecords ? profile_->responseRecords(rs) : rs;
  pugi::xml_node ret;
  for (auto c : platform::xml::ChildElements(records)) {
    ret = c;
    break;
  }
  if (!ret) return nullptr;
  auto m = NewMemberFor(ret);
  if (!m) return nullptr;
  m->LoadFromDom(ret);
  if (askedName) m->SetName(*askedName);
  if (profile_->fullNameKeepsHeld) {
    for (const auto& held : members_)
      if (held->ListID() == m->ListID()) return held;
    if (members_.Exists(m->CollectionKey())) return members_.Item(m->CollectionKey());
  }
  AddMember(m);
  if (m->SupportsChildren()) modQBObjLib::LinkChild(*this, *m);
  return m;
}

// ---------------------------------------------------------------- queries

std::int32_t ListCollection::QueryByActiveStatus(qbEnumActiveStatus status, std::int32_t MaxReturned,
                                                 const std::string& sMDBPath,
                                                 const schema::QueryTarget& target) {
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  auto& b = Builder();
  b.Clear();
  if (profile_->bareQuery) {
    auto doc = b.QueryFullTableExecute(target.request, MaxReturned);
    return QueryOutcome(*doc, sMDBPath, target);
  }
  auto doc = b.QuerySingleExecute(target.request, modQBObjLib::EnumToText(status, voeActiveStatus),
                                  "ActiveStatus", std::max<std::int32_t>(MaxReturned, 0), target.objectType,
                                  {}, profile_->dataExtensions && includeDataExtensions_);
  return QueryOutcome(*doc, sMDBPath, target);
}

std::int32_t ListCollection::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByActiveStatus(qbStatusAny, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::GetActive(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByActiveStatus(qbStatusActive, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::FilteredQuery(void (*filter)(xmlBldr&, const void*), const void* arg,
                                           std::int32_t MaxReturned, const std::string& sMDBPath,
                                           const schema::QueryTarget& target,
                                           std::optional<qbEnumActiveStatus> status, bool withFields) {
  errors_->Clear();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(target.request);
  if (MaxReturned > 0) b.CreateElement("MaxReturned", platform::IntToText(MaxReturned));
  // A list query without a status answers active records only: a refresh or
  // a load by name range would never see an inactive record, where the
  // collection's profile does not say it asks for active ones alone.
  if (status) b.CreateElement("ActiveStatus", modQBObjLib::EnumToText(*status, voeActiveStatus));
  if (filter) filter(b, arg);
  WriteQueryTail(b);
  if (withFields) WriteIncludeRetElements(b);
  if (profile_->ownerIdsOnEveryQuery) b.AddDataExtTag(AsksDataExtensions(), target.objectType);
  b.EndAggregate(target.request);
  auto doc = b.NewSendRequest();
  return QueryOutcome(*doc, sMDBPath, target);
}

std::int32_t ListCollection::GetByNameRange(const std::string& FromName, const std::string& ToName,
                                            std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByNameRange(FromName, ToName, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::QueryByNameRange(const std::string& FromName, const std::string& ToName,
                                              std::int32_t MaxReturned, const std::string& sMDBPath,
                                              const schema::QueryTarget& target) {
  const std::string* names[2] = {&FromName, &ToName};
  return FilteredQuery(
      [](xmlBldr& b, const void* p) {
        auto n = static_cast<const std::string* const*>(p);
        b.OpenAggregateOnly("NameRangeFilter");
        b.CreateElement("FromName", *n[0]);
        b.CreateElement("ToName", *n[1]);
        b.EndAggregate("NameRangeFilter");
      },
      names, MaxReturned, sMDBPath, target, AllOrNone(profile_->nameFiltersAll));
}

std::int32_t ListCollection::GetByNameMatch(const std::string& MatchString,
                                            qbEnumMatchType MatchType, std::int32_t MaxReturned,
                                            const std::string& sMDBPath) {
  return QueryByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::QueryByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                              std::int32_t MaxReturned, const std::string& sMDBPath,
                                              const schema::QueryTarget& target) {
  // The criterion is checked before anything is sent.
  std::string criterion = modQBObjLib::EnumToXMLTag(MatchType, voeMatchType);
  const std::string* texts[2] = {&criterion, &MatchString};
  return FilteredQuery(
      [](xmlBldr& b, const void* p) {
        auto t = static_cast<const std::string* const*>(p);
        b.OpenAggregateOnly("NameFilter");
        b.CreateElement("MatchCriterion", *t[0]);
        b.CreateElement("Name", *t[1]);
        b.EndAggregate("NameFilter");
      },
      texts, MaxReturned, sMDBPath, target, AllOrNone(profile_->nameFiltersAll));
}

std::int32_t ListCollection::GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                                           std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::QueryByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                                             std::int32_t MaxReturned, const std::string& sMDBPath,
                                             const schema::QueryTarget& target) {
  // A bound left out (no date) is no bound: "None" is no date QuickBooks
  // takes, and the whole query would be refused.
  std::string texts[2] = {FromDate.IsNone() ? std::string() : ModConvertDtypes::DateToQBDateTime(FromDate),
                          ToDate.IsNone() ? std::string() : ModConvertDtypes::DateToQBDateTime(ToDate)};
  return FilteredQuery(
      [](xmlBldr& b, const void* p) {
        auto t = static_cast<const std::string*>(p);
        if (!t[0].empty()) b.CreateElement("FromModifiedDate", t[0]);
        if (!t[1].empty()) b.CreateElement("ToModifiedDate", t[1]);
      },
      texts, MaxReturned, sMDBPath, target, AllOrNone(profile_->dateSpanAll));
}

std::shared_ptr<pvListObject> ListCollection::GetByFullName(const std::string& sFullName,
                                                            const std::string& sMDBPath) {
  return LookupByFullName(sFullName, sMDBPath, DefaultTarget());
}

std::shared_ptr<pvListObject> ListCollection::LookupByFullName(const std::string& sFullName,
                                                               const std::string& sMDBPath,
                                                               const schema::QueryTarget& target) {
  if (sFullName.empty()) return nullptr;
  if (profile_->lookupsLoadAll) {
    if (members_.Count() == 0) GetAll(0, {});
    return members_.Exists(sFullName) ? members_.Item(sFullName) : nullptr;
  }
  auto& b = Builder();
  b.Clear();
  errors_->Clear();
  if (members_.Exists(sFullName)) return members_.Item(sFullName);
  bool dataExt = profile_->dataExtensions && includeDataExtensions_;
  XmlDocumentPtr doc;
  if (profile_->fullNameRequestId) {
    doc = b.QuerySingleExecute(target.request, sFullName, "FullName", 0, target.objectType, {}, dataExt);
  } else {
    b.NewClear();
    b.OpenAggregateOnly(target.request);
    b.CreateElement("FullName", sFullName);
    b.AddDataExtTag(dataExt, target.objectType);
    b.EndAggregate(target.request);
    doc = b.NewSendRequest();
  }
  return SingleQueryOutcome(*doc, sMDBPath, target, profile_->fullNameNamesMember ? &sFullName : nullptr);
}

std::shared_ptr<pvListObject> ListCollection::GetByListID(const std::string& sListID,
                                                          const std::string& sMDBPath) {
  return LookupByListID(sListID, sMDBPath, DefaultTarget());
}

std::shared_ptr<pvListObject> ListCollection::LookupByListID(const std::string& sListID,
                                                             const std::string& sMDBPath,
                                                             const schema::QueryTarget& target) {
  if (sListID.empty()) return nullptr;
  if (profile_->lookupsLoadAll) {
    if (members_.Count() == 0) GetAll(0, {});
    for (const auto& m : members_)
      if (m->ListID() == sListID) return m;
    return nullptr;
  }
  auto& b = Builder();
  b.Clear();
  errors_->Clear();
  for (const auto& m : members_)
    if (m->ListID() == sListID) return m;
  bool dataExt = profile_->ownerIdsOnEveryQuery && AsksDataExtensions();
  auto doc = b.QuerySingleExecute(target.request, sListID, "ListID", 0, target.objectType, {}, dataExt);
  return SingleQueryOutcome(*doc, sMDBPath, target);
}

std::int32_t ListCollection::QueryByIds(const char* tag, const std::vector<std::string>& ids,
                                        const std::string& sMDBPath, const schema::QueryTarget& target,
                                        std::string* xmlRet, bool withFields) {
  if (ids.empty()) platform::Raise(err::kEmptyArray, className_, msg::kEmptyArray);
  if (ids.size() > std::size_t(std::numeric_limits<std::int16_t>::max()))
    platform::vb::RaiseVb(platform::vb::kOverflow, className_);
  errors_->Clear();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(target.request);
  for (const auto& id : ids) b.CreateElement(tag, id);
  if (withFields) WriteIncludeRetElements(b);
  b.AddDataExtTag(AsksDataExtensions(), target.objectType);
  b.EndAggregate(target.request);
  auto doc = b.NewSendRequest();
  if (xmlRet) {
    *xmlRet = platform::xml::OuterXml(*doc);
    return Count();
  }
  return QueryOutcome(*doc, sMDBPath, target);
}

// ---------------------------------------------------------------- field selection and iterator

std::string ListCollection::FieldElementName(std::int32_t code) {
  switch (code) {
    case voFldFullName: return "FullName";
    case voFldListId: return "ListID";
    case voFldItemSalesDesc: return "SalesDesc";
    case voFldIsActive: return "IsActive";
    case voFldName: return "Name";
    case voFldCustCompanyName: return "CompanyName";
    case voFldCustSalutation: return "Salutation";
    case voFldCustFirstName: return "FirstName";
    case voFldCustLastName: return "LastName";
    case voFldCustPhone: return "Phone";
    case voFldCustAltPhone: return "AltPhone";
    case voFldCustFax: return "Fax";
    case voFldCustEmail: return "Email";
    case voFldCustContact: return "Contact";
    case voFldCustAltContact: return "AltContact";
    case voFldCustType: return "CustomerTypeRef";
    case voFldCustTerms: return "TermsRef";
    case voFldCustSalesRep: return "SalesRepRef";
    case voFldCustBalance: return "Balance";
    case voFldCustTotalBalance: return "TotalBalance";
    case voFldCustResaleNumber: return "ResaleNumber";
    case voFldCustAccountNumber: return "AccountNumber";
    case voFldCustBillToAddress: return "BillAddress";
    case voFldItemOnHand: return "QuantityOnHand";
    case voFldItemOnSalesOrder: return "QuantityOnSalesOrder";
    case voFldItemOnOrder: return "QuantityOnOrder";
    case voFldItemPrice: return "SalesPrice";
    default: break;
  }
  if (code >= voFldCustom1 && code <= voFldCustom7) return "DataExtRet";
  return {};
}


void ListCollection::SetFields(const std::vector<std::int32_t>& codes) {
  fieldsSet_ = true;
  modQBObjLib::RequireQBXMLVersion(4);
  fields_ = codes;
}

void ListCollection::WriteIncludeRetElements(xmlBldr& b) const {
  if (!fieldsSet_ || fields_.empty()) return;
  if (SessionState::Current().SessionQBXMLVersionNumber < QbVersion(4)) return;
  b.CreateElement("IncludeRetElement", "FullName");
  b.CreateElement("IncludeRetElement", "ParentRef");
  // The first element stands at index 0 of an array indexed from 1.
  for (std::size_t i = 1; i < fields_.size(); ++i) b.CreateElement("IncludeRetElement", FieldElementName(fields_[i]));
}

std::int32_t ListCollection::IteratorQuery(const char* metaData, const char* iterator, std::int32_t maxReturned,
                                           const std::string& sMDBPath) {
  const schema::QueryTarget target = DefaultTarget();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(target.request, metaData, iterator, std::string_view(iterator) == "Continue" ? iteratorId_ : "");
  b.CreateElement("MaxReturned", platform::IntToText(maxReturned));
  WriteIncludeRetElements(b);
  b.EndAggregate(target.request);
  auto doc = b.NewSendRequest();
  auto rs = FirstResponseElement(*doc);
  if (std::string_view(iterator) == "Start") iteratorId_ = rs.attribute("iteratorID").value();
  return QueryOutcome(*doc, sMDBPath, target);
}

std::int32_t ListCollection::GetCount() {
  modQBObjLib::RequireQBXMLVersion(5);
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  const schema::QueryTarget target = DefaultTarget();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(target.request, "MetaDataOnly", "Start");
  b.CreateElement("MaxReturned", "2147483647");
  b.EndAggregate(target.request);
  auto doc = b.NewSendRequest();
  // A refused count is no count: its status is recorded and the count is 0.
  if (b.ErrNumber() != 0) {
    AddBuilderError(b);
    return 0;
  }
  auto n = platform::ParseInt(FirstResponseElement(*doc).attribute("retCount").value());
  return n ? std::int32_t(*n) : 0;
}

std::int32_t ListCollection::GetFirst(std::int32_t MaxReturned, const std::string& sMDBPath) {
  modQBObjLib::RequireQBXMLVersion(5);
  iteratorMaxReturned_ = MaxReturned;
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  return IteratorQuery("MetaDataAndResponseData", "Start", iteratorMaxReturned_, sMDBPath);
}

std::int32_t ListCollection::GetNext(const std::string& sMDBPath) {
  modQBObjLib::RequireQBXMLVersion(5);
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  return IteratorQuery("MetaDataAndResponseData", "Continue", iteratorMaxReturned_, sMDBPath);
}

std::vector<std::string> ListCollection::CustomFieldNames() {
  if (!customFieldNamesKnown_) {
    customFieldNamesKnown_ = true;
    if (auto company = SessionState::Current().Company)
      for (const auto& d : *company->CustomFields()) {
        for (auto code : d->AssignedTos()->Codes())
          if (code == std::int32_t(objectType_)) {
            customFieldNames_.push_back(d->Name());
            break;
          }
      }
  }
  return customFieldNames_;
}

// ---------------------------------------------------------------- delete

std::int32_t ListCollection::Delete(const std::string& ListID, bool bRemove) {
  return DeleteAs(ListID, bRemove, objectType_);
}

std::int32_t ListCollection::DeleteAs(const std::string& ListID, bool bRemove,
                                      voEnumListObjectType objectType) {
  std::string key;
  bool held = false;
  if (profile_->deleteAlone) bRemove = false;
  else if (auto found = GetByListID(ListID, {})) {
    key = found->FullName();
    held = members_.Exists(key);
  }
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("ListDelRq", "requestID", "1");
  b->CreateElement("ListDelType", modQBObjLib::EnumToText(objectType, voeObjectType));
  b->CreateElement("ListID", ListID);
  b->EndAggregate("ListDelRq");
  b->NewSendRequest();
  if (b->ErrNumber() != 0) platform::Raise(err::kDeleteRefused, className_, b->ErrMsg());
  if (bRemove && held) members_.Remove(key);
  return 0;
}

// ---------------------------------------------------------------- validate and commit

bool ListCollection::Validate() {
  if (profile_->queryOnly) return false;
  errors_->Clear();
  bool ok = true;
  for (const auto& m : members_)
    if (!m->Validate()) {
      ok = false;
      errors_->Add(err::kValidateFailed, m->CollectionKey(), msg::kValidateFailed);
    }
  return ok;
}

bool ListCollection::AddRequest(ListObject& member, xmlBldr& b, bool bAsQueryRs,
                                std::int16_t requestID) {
  if (bAsQueryRs) {
    b.InsertQueryRs(member, requestID);
    return true;
  }
  switch (member.ObjectState()) {
    case voObjectStateNew:
      b.InsertAddRq(member, requestID);
      return true;
    case voObjectStateClean:
      return false;
    case voObjectStateDirty:
      // Refused before anything of the request is written.
      if (member.Schema().mod.refusal)
        modQBObjLib::RaiseObjectError(className_, member.Schema().mod.refusal);
      b.InsertModRq(member, requestID);
      return true;
  }
  modQBObjLib::RaiseObjectError(className_, msg::kUnknownObjectState);
}

// A member's validation may look a reference up in this very collection
// (an item's parent, a group's line items), which adds the record it finds
// and empties Errors: the members are walked as they stood, and the failures
// are noted once they all were validated.
std::int32_t ListCollection::AddAllRequests(xmlBldr& b, bool bAsQueryRs, CommitRun* run) {
  errors_->Clear();
  std::int32_t added = 0;
  std::int32_t position = 0;
  std::vector<std::shared_ptr<ListObject>> members;
  for (const auto& m : members_) members.push_back(m);
  std::vector<std::string> failed;
  for (const auto& m : members) {
    ++position;
    if (!m->Validate()) {
      failed.push_back(m->CollectionKey());
      continue;
    }
    if (position > std::numeric_limits<std::int16_t>::max())
      modQBObjLib::RaiseObjectError(className_, "Too many members for one commit");
    if (AddRequest(*m, b, bAsQueryRs, std::int16_t(position))) {
      ++added;
      if (run) run->Sent(std::size_t(position));
    } else if (run && !m->ListID().empty()) {
      run->Unsent(std::size_t(position));
    }
  }
  for (const auto& key : failed) errors_->Add(err::kValidateFailed, key, msg::kValidateFailed);
  return added;
}

std::string ListCollection::CommitKey(std::size_t position) const {
  return members_.Item(position)->CollectionKey();
}

pvErrors& ListCollection::CommitErrors(std::size_t position) { return *members_.Item(position)->Errors(); }

// The member reads what QuickBooks holds now; a key that changed with it
// (a New record's pending key, a renamed record) changes where the member
// stands, so the answers still to come reach the members their requestIDs
// name. A new key another member already holds leaves the old one.
void ListCollection::CommitAccepted(std::size_t position, const CommitAnswer& a) {
  auto& m = members_.Item(position);
  if (!a.ret) return;
  m->LoadFromDom(a.ret);
  std::string key = m->CollectionKey();
  if (key != members_.KeyAt(position) && !members_.Exists(key)) members_.Rekey(position, key);
}

// Each member QuickBooks took commits its custom-field values with the ID it
// now has.
void ListCollection::CommitSaveExtras(std::size_t position) {
  auto m = members_.Item(position);
  if (auto* owner = dynamic_cast<pvDataExtOwner*>(m.get())) owner->SaveDataExtensions(m->ListID());
}

// A list whose profile names the in-use refusal files it in its own words.
bool ListCollection::CommitRefused(std::size_t position, const CommitAnswer& a, pvErrors& errors) {
  if (!profile_->nameInUseMessage || !a.status || *a.status != 3180) return false;
  errors.Add(err::kCommitFailed, CommitKey(position), msg::kCommitFailed);
  CommitErrors(position).Add(err::kItemNameInUse, "QuickBooks", profile_->nameInUseMessage);
  return true;
}

void ListCollection::CommitAnswered(const std::vector<std::size_t>& accepted) {
  if (accepted.empty()) return;
  std::vector<std::shared_ptr<ListObject>> took;
  took.reserve(accepted.size());
  for (std::size_t p : accepted) took.push_back(members_.Item(p));
  CommitTook(took);
}

void ListCollection::ProcessCommitResponse(pugi::xml_node node) {
  CommitAnswer a = ReadCommitAnswer(node, members_.Count());
  if (a.position) ApplyCommitAnswer(*this, a, *errors_, profile_->refusedField);
  else NoteUnmatchedAnswer(a, *errors_);
}

std::int32_t ListCollection::Commit(const std::shared_ptr<ListObject>& member) {
  if (profile_->queryOnly) return 0;
  RequireMaster();
  CommitRun run(*errors_, className_, profile_->refusedField);
  auto& b = run.Builder();
  if (!member) {
    AddAllRequests(b, false, &run);
  } else if (!member->Validate()) {
    errors_->Add(err::kValidateFailed,
                 profile_->invalidMemberByPosition ? platform::IntToText(IndexOf(*member)) : member->CollectionKey(),
                 msg::kValidateFailed);
  } else if (std::int32_t pos = IndexOf(*member); pos == 0) {
    errors_->Add(err::kNotMember, className_, msg::kNotMember);
  } else if (AddRequest(*member, b, false, std::int16_t(pos))) {
    run.Sent(std::size_t(pos));
  } else if (!member->ListID().empty()) {
    run.Unsent(std::size_t(pos));
  }
  return run.Finish(*this);
}

// ---------------------------------------------------------------- by name

namespace {

std::int32_t ArgLong(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  Variant v = a.Get(pos, name);
  return (v.IsMissing() || v.IsEmpty()) ? 0 : v.ToLong();
}
std::string ArgText(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  Variant v = a.Get(pos, name);
  return (v.IsMissing() || v.IsEmpty()) ? std::string() : v.ToString();
}
platform::OleDate ArgDate(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  Variant v = a.Get(pos, name);
  return (v.IsMissing() || v.IsEmpty()) ? platform::OleDate() : v.ToDate();
}
Variant ObjectOrNothing(std::shared_ptr<pvListObject> o) {
  if (!o) return Variant::Null();
  return Variant(std::shared_ptr<platform::Object>(std::move(o)));
}

const platform::DispatchTable<ListCollection>& Table() {
  using A = const platform::DispatchArgs&;
  static const auto table = [] {
    platform::DispatchTable<ListCollection> t;
    t.Add("GetAll", [](ListCollection& c, A a) {
      return Variant(c.GetAll(ArgLong(a, 0, "MaxReturned"), ArgText(a, 1, "sMDBPath")));
    });
    t.Add("GetActive", [](ListCollection& c, A a) {
      return Variant(c.GetActive(ArgLong(a, 0, "MaxReturned"), ArgText(a, 1, "sMDBPath")));
    });
    t.Add("GetByDateSpan", [](ListCollection& c, A a) {
      return Variant(c.GetByDateSpan(ArgDate(a, 0, "FromDate"), ArgDate(a, 1, "ToDate"),
                                     ArgLong(a, 2, "MaxReturned"), ArgText(a, 3, "sMDBPath")));
    });
    t.Add("GetByNameRange", [](ListCollection& c, A a) {
      return Variant(c.GetByNameRange(ArgText(a, 0, "FromName"), ArgText(a, 1, "ToName"),
                                      ArgLong(a, 2, "MaxReturned"), ArgText(a, 3, "sMDBPath")));
    });
    t.Add("GetByNameMatch", [](ListCollection& c, A a) {
      return Variant(c.GetByNameMatch(ArgText(a, 0, "MatchString"),
                                      qbEnumMatchType(ArgLong(a, 1, "MatchType")),
                                      ArgLong(a, 2, "MaxReturned"), ArgText(a, 3, "sMDBPath")));
    });
    t.Add("GetByListID", [](ListCollection& c, A a) {
      return ObjectOrNothing(c.GetByListID(ArgText(a, 0, "sListID"), ArgText(a, 1, "sMDBPath")));
    });
    t.Add("GetByFullName", [](ListCollection& c, A a) {
      return ObjectOrNothing(
          c.GetByFullName(ArgText(a, 0, "sFullName"), ArgText(a, 1, "sMDBPath")));
    });
    // A value sets the switch (0x800403ED before qbXML 2.0); none reads it.
    t.Add("IncludeDataExtensions", [](ListCollection& c, A a) {
      Variant v = a.Get(0, "IncludeDataExtensions");
      if (v.IsMissing() || v.IsEmpty()) return Variant(c.IncludeDataExtensions());
      c.SetIncludeDataExtensions(v.ToBool());
      return Variant();
    });
    t.Add("GetCount", [](ListCollection& c, A) { return Variant(c.GetCount()); });
    t.Add("GetFirst", [](ListCollection& c, A a) {
      return Variant(c.GetFirst(ArgLong(a, 0, "MaxReturned"), ArgText(a, 1, "sMDBPath")));
    });
    t.Add("GetNext", [](ListCollection& c, A a) { return Variant(c.GetNext(ArgText(a, 0, "sMDBPath"))); });
    t.Add("Count", [](ListCollection& c, A) { return Variant(c.Count()); });
    t.Add("Commit", [](ListCollection& c, A) { return Variant(c.Commit(nullptr)); });
    t.Add("Validate", [](ListCollection& c, A) { return Variant(c.Validate()); });
    t.Add("Clear", [](ListCollection& c, A) {
      c.Clear();
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace

Variant ListCollection::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

}  // namespace Pavimo60
