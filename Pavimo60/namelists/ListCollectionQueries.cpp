// The list collection's queries: by status, name, date span, full name and
// ID, the fields an answer is to hold, and the iterator that reads a list in
// blocks.
#include "Pavimo60/namelists/ListCollection.h"

#include <limits>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/ModConvertDtypes.h"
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

namespace {

// A filtered query's status: "All", or none (QuickBooks then answers active
// records only).
std::optional<qbEnumActiveStatus> AllOrNone(bool all) {
  return all ? std::optional(qbStatusAny) : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- queries

std::int32_t ListCollection::QueryByActiveStatus(qbEnumActiveStatus status, std::int32_t MaxReturned,
                                                 const std::string& sMDBPath,
                                                 const schema::QueryTarget& target) {
  // When wholeListFirst is set, the members go before the request does, so the old list is gone
  // even if the query then fails.
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  auto& b = Builder();
  b.Clear();
  // A profile with bareQuery sends no status, so the status argument has no effect here: GetAll
  // and GetActive send the same request for such a list.
  if (profile_->bareQuery) {
    auto doc = b.QueryFullTableExecute(target.request, MaxReturned);
    return QueryOutcome(*doc, sMDBPath, target);
  }
  // A negative MaxReturned is raised to 0 (-5 becomes 0). Data extensions are asked for only when
  // both the profile has them and includeDataExtensions_ is on.
  auto doc = b.QuerySingleExecute(target.request, modQBObjLib::EnumToText(status, voeActiveStatus),
                                  "ActiveStatus", std::max<std::int32_t>(MaxReturned, 0), target.objectType,
                                  {}, profile_->dataExtensions && includeDataExtensions_);
  return QueryOutcome(*doc, sMDBPath, target);
}

// Asks for active and inactive records alike. The two lookups also call this, with a limit of 0,
// to fill an empty collection when the profile has lookupsLoadAll.
std::int32_t ListCollection::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByActiveStatus(qbStatusAny, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ListCollection::GetActive(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryByActiveStatus(qbStatusActive, MaxReturned, sMDBPath, DefaultTarget());
}

// Builds and sends the request shared by the name and date queries; they differ only in the
// elements their filter writes. The filter is a plain function pointer, so it can capture nothing
// and gets its values through arg. It runs before this method returns, which is why callers may
// pass the address of a local array. Elements are written in a fixed order, because qbXML refuses
// a request whose elements are out of sequence.
std::int32_t ListCollection::FilteredQuery(void (*filter)(xmlBldr&, const void*), const void* arg,
                                           std::int32_t MaxReturned, const std::string& sMDBPath,
                                           const schema::QueryTarget& target,
                                           std::optional<qbEnumActiveStatus> status, bool withFields) {
  errors_->Clear();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(target.request);
  // A limit of 0 or less writes no MaxReturned element, so the request carries no limit.
  if (MaxReturned > 0) b.CreateElement("MaxReturned", platform::IntToText(MaxReturned));
  // A list query without a status answers active records only: a refresh or
  // a load by name range would never see an inactive record, where the
  // collection's profile does not say it asks for active ones alone.
  if (status) b.CreateElement("ActiveStatus", modQBObjLib::EnumToText(*status, voeActiveStatus));
  // The filter goes after the status and before the tail. It may write nothing, as a date span
  // with no bounds does, and the query then covers the whole list within its status.
  if (filter) filter(b, arg);
  WriteQueryTail(b);
  if (withFields) WriteIncludeRetElements(b);
  // The other profiles skip this call altogether, whatever AsksDataExtensions() would say.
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
  // The array holds pointers to the caller's strings, not copies: index 0 is the lower name and
  // index 1 the upper, and the filter reads them in that order.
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
  // The criterion's text is kept in a local so that its address stays valid while FilteredQuery
  // runs. The filter relies on the order: criterion first, then the text to match.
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
  // This filter gets an array of strings, not of pointers as the name filters do, so its cast
  // differs. With only ToDate given, texts[0] is empty and ToModifiedDate is the one element
  // written.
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
  // An empty name ends the call before the errors are cleared, so those of an earlier call remain.
  if (sFullName.empty()) return nullptr;
  // With lookupsLoadAll the list is loaded once and then searched in memory. A collection that
  // already has members is not loaded again, so a name not among them gives null without a
  // request.
  if (profile_->lookupsLoadAll) {
    if (members_.Count() == 0) GetAll(0, {});
    return members_.Exists(sFullName) ? members_.Item(sFullName) : nullptr;
  }
  auto& b = Builder();
  b.Clear();
  errors_->Clear();
  // A member already held is returned as it is, without asking QuickBooks again. The errors were
  // cleared just before, so a hit leaves none from an earlier call.
  if (members_.Exists(sFullName)) return members_.Item(sFullName);
  bool dataExt = profile_->dataExtensions && includeDataExtensions_;
  XmlDocumentPtr doc;
  // The profile picks how the request is made: through QuerySingleExecute, or element by element
  // with the builder's NewClear and NewSendRequest. Both ask by FullName and share the same data
  // extension flag.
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
  // The requested name goes along only if the profile has fullNameNamesMember; otherwise
  // SingleQueryOutcome gets a null pointer. The pointer refers to the caller's string and is valid
  // only during the call.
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
    // The collection's own search goes by full name, so an ID has to be found by walking the
    // members; the first match is returned.
    for (const auto& m : members_)
      if (m->ListID() == sListID) return m;
    return nullptr;
  }
  auto& b = Builder();
  b.Clear();
  errors_->Clear();
  // The same walk as above, here to spare a request when the record is already held.
  for (const auto& m : members_)
    if (m->ListID() == sListID) return m;
  // This flag depends on ownerIdsOnEveryQuery, while the lookup by full name goes by
  // dataExtensions.
  bool dataExt = profile_->ownerIdsOnEveryQuery && AsksDataExtensions();
  auto doc = b.QuerySingleExecute(target.request, sListID, "ListID", 0, target.objectType, {}, dataExt);
  return SingleQueryOutcome(*doc, sMDBPath, target);
}

// Asks for several records in one request, with one element named by tag for each ID, in the order
// given.
std::int32_t ListCollection::QueryByIds(const char* tag, const std::vector<std::string>& ids,
                                        const std::string& sMDBPath, const schema::QueryTarget& target,
                                        std::string* xmlRet, bool withFields) {
  // An empty list raises an error instead of being sent: without an ID in it, the request would
  // ask for the whole list.
  if (ids.empty()) platform::Raise(err::kEmptyArray, className_, msg::kEmptyArray);
  // The number of IDs must fit a 16-bit integer: 32767 pass, 32768 raise an overflow error. Both
  // checks come before the errors are cleared and the builder is touched.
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
  // A caller that passes xmlRet gets the raw answer, and QueryOutcome is not run. The number
  // returned is then the collection's own count, not the number of records in the answer.
  if (xmlRet) {
    *xmlRet = platform::xml::OuterXml(*doc);
    return Count();
  }
  return QueryOutcome(*doc, sMDBPath, target);
}

// ---------------------------------------------------------------- field selection and iterator

std::string ListCollection::FieldElementName(std::int32_t code) {
  // Each case gives the qbXML element that holds the field. The result is written into
  // IncludeRetElement as it stands, so the spelling must match the schema exactly.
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
    // Type, terms and sales rep are references to other lists, so the names asked for are those of
    // the Ref elements.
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
  // Custom fields come back as data extensions, so all seven codes share one element name and a
  // single field can't be picked out this way. Any other unlisted code gives an empty name.
  if (code >= voFldCustom1 && code <= voFldCustom7) return "DataExtRet";
  return {};
}


void ListCollection::SetFields(const std::vector<std::int32_t>& codes) {
  fieldsSet_ = true;
  // The check comes before the codes are stored, so if it raises an error the earlier selection
  // stays in fields_.
  modQBObjLib::RequireQBXMLVersion(4);
  // Element 0 is kept but later passed over: codes {0, voFldName, voFldIsActive} ask for Name and
  // IsActive.
  fields_ = codes;
}

void ListCollection::WriteIncludeRetElements(xmlBldr& b) const {
  // With no selection nothing is written, and QuickBooks answers with full records.
  if (!fieldsSet_ || fields_.empty()) return;
  // A session below qbXML 4 drops the selection without an error, so the query still runs and
  // returns full records.
  if (SessionState::Current().SessionQBXMLVersionNumber < QbVersion(4)) return;
  // These two are asked for with any selection, because a record works out its full name and its
  // parent from them.
  b.CreateElement("IncludeRetElement", "FullName");
  b.CreateElement("IncludeRetElement", "ParentRef");
  // The first element stands at index 0 of an array indexed from 1.
  for (std::size_t i = 1; i < fields_.size(); ++i) b.CreateElement("IncludeRetElement", FieldElementName(fields_[i]));
}

// Sends one step of an iterator. "Start" opens it and keeps the ID QuickBooks gives; "Continue"
// sends that ID back to get the next block.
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
  // The ID is stored before QueryOutcome runs, so it is kept whatever the outcome does. An answer
  // without the attribute leaves it empty.
  if (std::string_view(iterator) == "Start") iteratorId_ = rs.attribute("iteratorID").value();
  return QueryOutcome(*doc, sMDBPath, target);
}

std::int32_t ListCollection::GetCount() {
  modQBObjLib::RequireQBXMLVersion(5);
  // Even a count empties the collection when wholeListFirst is set.
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  const schema::QueryTarget target = DefaultTarget();
  auto& b = Builder();
  b.NewClear();
  // MetaDataOnly returns the count without the records. The limit is the largest 32-bit value, so
  // one block spans the list. This iterator's ID is not stored, so one begun by GetFirst keeps its
  // own.
  b.OpenAggregateOnly(target.request, "MetaDataOnly", "Start");
  b.CreateElement("MaxReturned", "2147483647");
  b.EndAggregate(target.request);
  auto doc = b.NewSendRequest();
  // A refused count is no count: its status is recorded and the count is 0.
  if (b.ErrNumber() != 0) {
    AddBuilderError(b);
    return 0;
  }
  // A retCount that is missing or no number counts as 0.
  auto n = platform::ParseInt(FirstResponseElement(*doc).attribute("retCount").value());
  return n ? std::int32_t(*n) : 0;
}

std::int32_t ListCollection::GetFirst(std::int32_t MaxReturned, const std::string& sMDBPath) {
  modQBObjLib::RequireQBXMLVersion(5);
  // The block size is kept for GetNext, which takes none of its own: after GetFirst(50) each
  // GetNext asks for 50 more.
  iteratorMaxReturned_ = MaxReturned;
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  return IteratorQuery("MetaDataAndResponseData", "Start", iteratorMaxReturned_, sMDBPath);
}

// Needs an earlier GetFirst, which supplies both the iterator ID and the block size. With
// wholeListFirst each block replaces the one before it; a caller must finish with a block before
// asking for the next.
std::int32_t ListCollection::GetNext(const std::string& sMDBPath) {
  modQBObjLib::RequireQBXMLVersion(5);
  if (emptying_->wholeListFirst) members_.Clear();
  errors_->Clear();
  return IteratorQuery("MetaDataAndResponseData", "Continue", iteratorMaxReturned_, sMDBPath);
}

std::vector<std::string> ListCollection::CustomFieldNames() {
  if (!customFieldNamesKnown_) {
    // The flag is set before the search, so the result is kept even when it is empty, as it is
    // with no company, and later calls don't search again.
    customFieldNamesKnown_ = true;
    if (auto company = SessionState::Current().Company)
      for (const auto& d : *company->CustomFields()) {
        // One definition may be assigned to several object types. The loop stops at the first
        // match, so a definition adds its name at most once.
        for (auto code : d->AssignedTos()->Codes())
          if (code == std::int32_t(objectType_)) {
            customFieldNames_.push_back(d->Name());
            break;
          }
      }
  }
  return customFieldNames_;
}

}  // namespace Pavimo60
