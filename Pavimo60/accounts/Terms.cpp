#include "Pavimo60/accounts/Terms.h"

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::OleDate;
using platform::Variant;

#define PV_CLASS StandardTerm
PV_RECORD_FIELD_TABLE(PV_STANDARDTERM_FIELDS)
#undef PV_CLASS
#define PV_CLASS DateDrivenTerm
PV_RECORD_FIELD_TABLE(PV_DATEDRIVENTERM_FIELDS)
#undef PV_CLASS

namespace {

using S = StandardTerm;
using D = DateDrivenTerm;

// Days and percentages go out only when they say something.
template <class T, std::size_t I>
bool Positive(const Record& r) {
  return T::kFields[I].get(r).ToDouble() > 0;
}

const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
};

const Field* const kStandardRead[] = {
    &S::kFields[S::F_DiscountPct],  &ListObject::kEditSequence, &S::kFields[S::F_IsActive],
    &ListObject::kListID,           &ListObject::kName,         &S::kFields[S::F_DiscountDays],
    &S::kFields[S::F_DueDays],      &ListObject::kTimeCreated,  &ListObject::kTimeModified,
    &ListObject::kUserData,
};

const Element kStandardAdd[] = {
    {&ListObject::kName},
    {&S::kFields[S::F_IsActive]},
    {.field = &S::kFields[S::F_DueDays], .when = When::Hook, .whenHook = &Positive<S, S::F_DueDays>},
    {.field = &S::kFields[S::F_DiscountDays], .when = When::Hook,
     .whenHook = &Positive<S, S::F_DiscountDays>},
    {.field = &S::kFields[S::F_DiscountPct], .when = When::Hook,
     .whenHook = &Positive<S, S::F_DiscountPct>},
};

const Element kStandardRet[] = {
    {&ListObject::kListID},
    {.field = &ListObject::kTimeCreated, .dateOnly = true},
    {.field = &ListObject::kTimeModified, .dateOnly = true},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&S::kFields[S::F_IsActive]},
    {&S::kFields[S::F_DueDays]},
    {&S::kFields[S::F_DiscountDays]},
    {&S::kFields[S::F_DiscountPct]},
    {&ListObject::kUserData},
};

const Field* const kDateDrivenRead[] = {
    &D::kFields[D::F_DayOfMonthDue],    &D::kFields[D::F_DiscountDayOfMonth],
    &D::kFields[D::F_DiscountPct],      &D::kFields[D::F_DueNextMonthDays],
    &ListObject::kEditSequence,         &D::kFields[D::F_IsActive],
    &ListObject::kListID,               &ListObject::kName,
    &ListObject::kTimeCreated,          &ListObject::kTimeModified,
    &ListObject::kUserData,
};

const Element kDateDrivenAdd[] = {
    {&ListObject::kName},
    {&D::kFields[D::F_IsActive]},
    {.field = &D::kFields[D::F_DayOfMonthDue], .when = When::Hook,
     .whenHook = &Positive<D, D::F_DayOfMonthDue>},
    {.field = &D::kFields[D::F_DueNextMonthDays], .when = When::Hook,
     .whenHook = &Positive<D, D::F_DueNextMonthDays>},
    {.field = &D::kFields[D::F_DiscountDayOfMonth], .when = When::Hook,
     .whenHook = &Positive<D, D::F_DiscountDayOfMonth>},
    {.field = &D::kFields[D::F_DiscountPct], .when = When::Hook,
     .whenHook = &Positive<D, D::F_DiscountPct>},
};

const Element kDateDrivenRet[] = {
    {&ListObject::kListID},
    {.field = &ListObject::kTimeCreated, .dateOnly = true},
    {.field = &ListObject::kTimeModified, .dateOnly = true},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&D::kFields[D::F_IsActive]},
    {&D::kFields[D::F_DayOfMonthDue]},
    {&D::kFields[D::F_DueNextMonthDays]},
    {&D::kFields[D::F_DiscountDayOfMonth]},
    {&D::kFields[D::F_DiscountPct]},
    {&ListObject::kUserData},
};

// Day `day` of a month: the first of the month plus day - 1 days, so a day
// past the month's end runs on into the next month and day 0 is the last day
// of the month before.
OleDate DayOfMonth(int year, int month, int day) {
  return OleDate::FromParts(year, month, 1).AddDays(day - 1);
}

long DaysBetween(OleDate from, OleDate to) {
  return long(to.DatePart().Value() - from.DatePart().Value());
}

void NextMonth(int& year, int& month) {
  if (++month == 13) {
    month = 1;
    ++year;
  }
}

}  // namespace

// ---------------------------------------------------------------- StandardTerm

const RecordSchema StandardTerm::kSchema{
    .className = "StandardTerms",
    .objectType = voObjectTypeStandardTerms,
    .listType = voListTerms,
    .hierarchical = false,
    .nameSetter = Setter::None,
    .read = kStandardRead,
    .add = {kStandardAdd, BoolText::Word},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kStandardRet},
    .rules = kRules,
};

std::shared_ptr<StandardTerm> StandardTerm::Create() { return std::make_shared<StandardTerm>(); }
StandardTerm::StandardTerm() : ListObject(kSchema) { m_IsActive = true; }

void StandardTerm::SetDiscountPercent(const Variant& v) {
  CheckModify(true);
  m_DiscountPct = v.ToCurrency();
}

OleDate StandardTerm::CalculateDueDate(OleDate PostDate) const { return PostDate.AddDays(m_DueDays); }

OleDate StandardTerm::CalculateDiscountDate(OleDate PostDate) const {
  if (m_DiscountDays == 0) return OleDate();
  return PostDate.AddDays(m_DiscountDays);
}

// ---------------------------------------------------------------- DateDrivenTerm

const RecordSchema DateDrivenTerm::kSchema{
    .className = "DateDrivenTerms",
    .objectType = voObjectTypeDateDrivenTerms,
    .listType = voListTerms,
    .hierarchical = false,
    .nameSetter = Setter::None,
    .read = kDateDrivenRead,
    .add = {kDateDrivenAdd, BoolText::Digit},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kDateDrivenRet},
    .rules = kRules,
};

std::shared_ptr<DateDrivenTerm> DateDrivenTerm::Create() {
  return std::make_shared<DateDrivenTerm>();
}
DateDrivenTerm::DateDrivenTerm() : ListObject(kSchema) { m_IsActive = true; }

void DateDrivenTerm::SetDiscountPercent(const Variant& v) {
  CheckModify(true);
  m_DiscountPct = v.ToCurrency();
}

OleDate DateDrivenTerm::CalculateDueDate(OleDate PostDate) const {
  auto p = PostDate.Parts();
  int year = p.year, month = p.month;
  for (int pass = 0; pass < 2; ++pass)
    if (DaysBetween(PostDate, DayOfMonth(year, month, m_DayOfMonthDue)) < m_DueNextMonthDays)
      NextMonth(year, month);
  return DayOfMonth(year, month, m_DayOfMonthDue);
}

OleDate DateDrivenTerm::CalculateDiscountDate(OleDate PostDate) const {
  auto p = PostDate.Parts();
  int year = p.year, month = p.month;
  OleDate d = DayOfMonth(year, month, m_DiscountDayOfMonth);
  // A day of 0 or less lies before its month: a few months cover any day.
  for (int guard = 0; guard < 12 && DaysBetween(PostDate, d) < 0; ++guard) {
    NextMonth(year, month);
    d = DayOfMonth(year, month, m_DiscountDayOfMonth);
  }
  return d;
}

// ---------------------------------------------------------------- Terms

const CollectionProfile Terms::kProfile{
    .className = "Terms",
    .queryRequest = "TermsQueryRq",
    .tableName = "Terms",
    .listType = voListTerms,
    .objectType = voObjectTypeStandardTerms,
    .record = &StandardTerm::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(StandardTerm::Create()); },
};

std::shared_ptr<Terms> Terms::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Terms>();
}

Terms::Terms() : ListCollection(kProfile) {}

std::shared_ptr<StandardTerm> Terms::AddStandard(const std::string& Name, bool IsActive,
                                                 std::int16_t DueDays, std::int16_t DiscountDays,
                                                 platform::Currency DiscountPercent) {
  Errors()->Clear();
  RequireMaster();
  auto t = StandardTerm::Create();
  t->SetName(Name);
  t->SetIsActive(IsActive);
  t->SetDiscountDays(Variant(DiscountDays));
  t->SetDueDays(Variant(DueDays));
  t->SetDiscountPercent(Variant(DiscountPercent));
  AddNew(t);
  return t;
}

std::shared_ptr<DateDrivenTerm> Terms::AddDateDriven(const std::string& Name,
                                                     std::int16_t DayOfMonthDue, bool IsActive,
                                                     std::int16_t DiscountDayOfMonth,
                                                     platform::Currency DiscountPercent,
                                                     std::int16_t DueNextMonthDays) {
  Errors()->Clear();
  RequireMaster();
  auto t = DateDrivenTerm::Create();
  t->SetName(Name);
  t->SetIsActive(IsActive);
  t->SetDayOfMonthDue(Variant(DayOfMonthDue));
  t->SetDiscountDayOfMonth(Variant(DiscountDayOfMonth));
  t->SetDiscountPercent(Variant(DiscountPercent));
  t->SetDueNextMonthDays(Variant(DueNextMonthDays));
  AddNew(t);
  return t;
}

std::shared_ptr<ListObject> Terms::CastObject(const std::shared_ptr<platform::Object>& Term) {
  auto term = std::dynamic_pointer_cast<pvTerm>(Term);
  auto object = std::dynamic_pointer_cast<ListObject>(Term);
  if (!term || !object) platform::Raise(err::kNotATerm, src::kTermsCast, msg::kNotATerm);
  return object;
}

std::shared_ptr<ListObject> Terms::NewMemberFromNode(pugi::xml_node node, bool asNew) {
  std::string_view name = node.name();
  if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
  std::shared_ptr<ListObject> m;
  if (name == "StandardTermsRet") m = StandardTerm::Create();
  else if (name == "DateDrivenTermsRet") m = DateDrivenTerm::Create();
  else modQBObjLib::RaiseObjectError("Terms", msg::kUnknownTerm);
  m->LoadFromDom(node);
  if (asNew) m->SetObjectState(voObjectStateNew);
  return m;
}

void Terms::LoadFromDom(pugi::xml_node queryRs) {
  Clear();
  for (auto child : platform::xml::ChildElements(queryRs)) AddMember(NewMemberFromNode(child, false));
}

void Terms::LoadNewFromNodes(const std::vector<pugi::xml_node>& nodes) {
  Clear();
  for (auto node : nodes)
    for (auto c : platform::xml::ChildElements(node)) {
      AddMember(NewMemberFromNode(c, true));
      break;
    }
}

namespace {

struct Target {
  const char* request;
  const char* table;
};

Target ByType(qbEnumTermsType type) {
  switch (type) {
    case qbTerms: return {"TermsQueryRq", "Terms"};
    case qbStandardTerms: return {"StandardTermsQueryRq", "StandardTerms"};
    case qbDateDrivenTerms: return {"DateDrivenTermsQueryRq", "DateDrivenTerms"};
  }
  modQBObjLib::RaiseObjectError("Terms", msg::kBadTypeInGetByType);
}

}  // namespace

std::int32_t Terms::Outcome(const pugi::xml_document& doc, const char* table,
                            const std::string& sMDBPath) {
  auto& b = Builder();
  if (b.ErrNumber() != 0) {
    Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
  } else if (!sMDBPath.empty()) {
    OleDate lastUpdate;
    RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(doc), sMDBPath, table,
                                           lastUpdate);
  } else {
    LoadFromDom(RequireFirstResponseElement(doc));
  }
  return Count();
}

std::int32_t Terms::ByActiveStatus(qbEnumActiveStatus status, qbEnumTermsType type,
                                   std::int32_t MaxReturned, const std::string& sMDBPath) {
  Clear();
  Errors()->Clear();
  auto& b = Builder();
  b.Clear();
  Target t = ByType(type);
  auto doc = b.QuerySingleExecute(t.request, modQBObjLib::EnumToText(status, voeActiveStatus),
                                  "ActiveStatus", std::max<std::int32_t>(MaxReturned, 0),
                                  voObjectTypeStandardTerms, {}, false);
  return Outcome(*doc, t.table, sMDBPath);
}

std::int32_t Terms::GetAll(qbEnumTermsType type, std::int32_t MaxReturned, const std::string& path) {
  return ByActiveStatus(qbStatusAny, type, MaxReturned, path);
}
std::int32_t Terms::GetActive(qbEnumTermsType type, std::int32_t MaxReturned,
                              const std::string& path) {
  return ByActiveStatus(qbStatusActive, type, MaxReturned, path);
}
std::int32_t Terms::GetAll(std::int32_t MaxReturned, const std::string& path) {
  return GetAll(qbTerms, MaxReturned, path);
}
std::int32_t Terms::GetActive(std::int32_t MaxReturned, const std::string& path) {
  return GetActive(qbTerms, MaxReturned, path);
}

std::int32_t Terms::Filtered(const char* request, const char* table,
                             void (*filter)(xmlBldr&, const void*), const void* arg,
                             std::int32_t MaxReturned, const std::string& sMDBPath) {
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly(request);
  if (MaxReturned > 0) b.CreateElement("MaxReturned", platform::IntToText(MaxReturned));
  // Without a status QuickBooks answers active terms only, and a refresh
  // would never see a term made inactive.
  b.CreateElement("ActiveStatus", modQBObjLib::EnumToText(qbStatusAny, voeActiveStatus));
  filter(b, arg);
  b.EndAggregate(request);
  auto doc = b.NewSendRequest();
  return Outcome(*doc, table, sMDBPath);
}

std::int32_t Terms::GetByNameRange(const std::string& FromName, const std::string& ToName,
                                   qbEnumTermsType type, std::int32_t MaxReturned,
                                   const std::string& sMDBPath) {
  Errors()->Clear();
  Builder().Clear();
  Target t = ByType(type);
  const std::string* names[2] = {&FromName, &ToName};
  return Filtered(
      t.request, t.table,
      [](xmlBldr& b, const void* p) {
        auto n = static_cast<const std::string* const*>(p);
        b.OpenAggregateOnly("NameRangeFilter");
        b.CreateElement("FromName", *n[0]);
        b.CreateElement("ToName", *n[1]);
        b.EndAggregate("NameRangeFilter");
      },
      names, MaxReturned, sMDBPath);
}

std::int32_t Terms::GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                   qbEnumTermsType type, std::int32_t MaxReturned,
                                   const std::string& sMDBPath) {
  Errors()->Clear();
  Builder().Clear();
  Target t = ByType(type);
  std::string criterion = modQBObjLib::EnumToXMLTag(MatchType, voeMatchType);
  const std::string* texts[2] = {&criterion, &MatchString};
  return Filtered(
      t.request, t.table,
      [](xmlBldr& b, const void* p) {
        auto s = static_cast<const std::string* const*>(p);
        b.OpenAggregateOnly("NameFilter");
        b.CreateElement("MatchCriterion", *s[0]);
        b.CreateElement("Name", *s[1]);
        b.EndAggregate("NameFilter");
      },
      texts, MaxReturned, sMDBPath);
}

std::int32_t Terms::GetByDateSpan(OleDate FromDate, OleDate ToDate, std::int32_t MaxReturned,
                                  const std::string& sMDBPath) {
  Errors()->Clear();
  // A bound left out is no bound.
  std::string texts[2] = {
      FromDate.IsNone() ? std::string() : ModConvertDtypes::DateToQBDateTime(FromDate),
      ToDate.IsNone() ? std::string() : ModConvertDtypes::DateToQBDateTime(ToDate)};
  return Filtered(
      "TermsQueryRq", "Terms",
      [](xmlBldr& b, const void* p) {
        auto t = static_cast<const std::string*>(p);
        if (!t[0].empty()) b.CreateElement("FromModifiedDate", t[0]);
        if (!t[1].empty()) b.CreateElement("ToModifiedDate", t[1]);
      },
      texts, MaxReturned, sMDBPath);
}

std::shared_ptr<pvListObject> Terms::SingleOutcome(const pugi::xml_document& doc,
                                                   const std::string& sMDBPath) {
  auto& b = Builder();
  if (b.ErrNumber() != 0) {
    Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
    return nullptr;
  }
  auto rs = RequireFirstResponseElement(doc);
  if (!sMDBPath.empty()) {
    OleDate lastUpdate;
    RequireDatabaseWriter()->GenMakeDBRecs(rs, sMDBPath, "Terms", lastUpdate);
    return nullptr;
  }
  for (auto c : platform::xml::ChildElements(rs)) {
    auto m = NewMemberFromNode(c, false);
    // A term already held under that name stays the one held.
    if (ItemExists(Variant(m->CollectionKey()))) return Member(Variant(m->CollectionKey()));
    AddMember(m);
    return m;
  }
  return nullptr;
}

std::shared_ptr<pvListObject> Terms::GetByFullName(const std::string& sFullName,
                                                   const std::string& sMDBPath) {
  if (sFullName.empty()) return nullptr;
  auto& b = Builder();
  b.Clear();
  Errors()->Clear();
  if (sMDBPath.empty() && ItemExists(Variant(sFullName))) return Member(Variant(sFullName));
  auto doc = b.QuerySingleExecute("TermsQueryRq", sFullName, "FullName", 0,
                                  voObjectTypeStandardTerms, {}, false);
  return SingleOutcome(*doc, sMDBPath);
}

std::shared_ptr<pvListObject> Terms::GetByListID(const std::string& sListID,
                                                 const std::string& sMDBPath) {
  if (sListID.empty()) return nullptr;
  auto& b = Builder();
  b.Clear();
  Errors()->Clear();
  if (sMDBPath.empty())
    for (const auto& m : *this)
      if (m->ListID() == sListID) return m;
  auto doc = b.QuerySingleExecute("TermsQueryRq", sListID, "ListID", 0, voObjectTypeStandardTerms,
                                  {}, false);
  return SingleOutcome(*doc, sMDBPath);
}

std::int32_t Terms::Delete(const std::string& ListID, qbEnumTermsType TermType, bool bRemove) {
  voEnumListObjectType objectType;
  if (TermType == qbDateDrivenTerms) objectType = voObjectTypeDateDrivenTerms;
  else if (TermType == qbStandardTerms) objectType = voObjectTypeStandardTerms;
  else platform::Raise(err::kInvalidTermsType, src::kTerms, msg::kInvalidTermsType);
  std::string key;
  bool held = false;
  if (auto found = GetByListID(ListID, {})) {
    key = found->FullName();
    held = ItemExists(Variant(key));
  }
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("ListDelRq", "requestID", "1");
  b->CreateElement("ListDelType", modQBObjLib::EnumToText(objectType, voeObjectType));
  b->CreateElement("ListID", ListID);
  b->EndAggregate("ListDelRq");
  b->NewSendRequest();
  if (b->ErrNumber() != 0) platform::Raise(err::kDeleteRefused, src::kTerms, b->ErrMsg());
  if (bRemove && held) Remove(Variant(key));
  return 0;
}

Variant Terms::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace accountsargs;
  auto type = [&](std::size_t pos) { return qbEnumTermsType(Long(a, pos, "TermsType")); };
  if (platform::IEquals(member, "GetAll"))
    return Variant(GetAll(type(0), Long(a, 1, "MaxReturned"), Text(a, 2, "sMDBPath")));
  if (platform::IEquals(member, "GetActive"))
    return Variant(GetActive(type(0), Long(a, 1, "MaxReturned"), Text(a, 2, "sMDBPath")));
  if (platform::IEquals(member, "GetByNameRange"))
    return Variant(GetByNameRange(Text(a, 0, "FromName"), Text(a, 1, "ToName"), type(2),
                                  Long(a, 3, "MaxReturned"), Text(a, 4, "sMDBPath")));
  if (platform::IEquals(member, "GetByNameMatch"))
    return Variant(GetByNameMatch(Text(a, 0, "MatchString"),
                                  qbEnumMatchType(Long(a, 1, "MatchType")), type(2),
                                  Long(a, 3, "MaxReturned"), Text(a, 4, "sMDBPath")));
  if (platform::IEquals(member, "GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"),
                                 Long(a, 2, "MaxReturned"), Text(a, 3, "sMDBPath")));
  if (platform::IEquals(member, "GetByFullName"))
    return ObjectOrNothing(GetByFullName(Text(a, 0, "sFullName"), Text(a, 1, "sMDBPath")));
  if (platform::IEquals(member, "GetByListID"))
    return ObjectOrNothing(GetByListID(Text(a, 0, "sListID"), Text(a, 1, "sMDBPath")));
  if (platform::IEquals(member, "Delete"))
    return Variant(Delete(Text(a, 0, "ListID"), qbEnumTermsType(Long(a, 1, "TermType")),
                          Bool(a, 2, "bRemove", true)));
  return ListCollection::Invoke(member, a);
}

}  // namespace Pavimo60
