/*
 * Two kinds of payment term are described here by tables that the shared list engine reads, and
 * their due and discount dates are worked out by calendar arithmetic. The element tables say what
 * an add sends and what an answer fills in, and each schema ties them to the shared rules. Queries
 * turn a kind into a request and table through ByType and pass both to the engine; TermFor picks
 * the class of a term from its element name. Calls by name enter at Invoke, which converts the
 * arguments and runs the same methods as direct callers.
 */
#include "Pavimo60/accounts/Terms.h"

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::OleDate;
using platform::Variant;

// The table macro gets no class argument and relies on PV_CLASS, so the name is defined just
// before each use and dropped after it, ready for the next class.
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
  // The getter's value is read as a double, so one test serves both the 16-bit days and the
  // currency percentage. Zero and negative values both fail: DueDays 0 is left out of the add, 30
  // is sent.
  return T::kFields[I].get(r).ToDouble() > 0;
}

// Both kinds share these rules. The name must be present and at most 31 long, so a name of 32
// fails.
const Rule kRules[] = {
    PV_LIST_NAME_REQUIRED,
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
};


// Name and active flag carry no condition; the rest depend on Positive. A term with DueDays 30 and
// no discount sends the name, the flag and the due days. qbXML expects elements in a set order, so
// keep the order of the rows.
const Element kStandardAdd[] = {
    {&ListObject::kName},
    {&F(S::F_IsActive)},
    {.field = &F(S::F_DueDays), .when = When::Hook, .whenHook = &Positive<S, S::F_DueDays>},
    {.field = &F(S::F_DiscountDays), .when = When::Hook,
     .whenHook = &Positive<S, S::F_DiscountDays>},
    {.field = &F(S::F_DiscountPct), .when = When::Hook,
     .whenHook = &Positive<S, S::F_DiscountPct>},
};

// No row of its own has a condition here, unlike the add table: a zero that the answer carries is
// a value to read.
const Element kStandardRet[] = {
    PV_LIST_RET_HEAD,
    {&F(S::F_IsActive)},
    {&F(S::F_DueDays)},
    {&F(S::F_DiscountDays)},
    {&F(S::F_DiscountPct)},
    {&ListObject::kUserData},
};


// With DayOfMonthDue 10 and the other numbers at 0, the add holds the name, the flag and the day
// due.
const Element kDateDrivenAdd[] = {
    {&ListObject::kName},
    {&F(D::F_IsActive)},
    {.field = &F(D::F_DayOfMonthDue), .when = When::Hook,
     .whenHook = &Positive<D, D::F_DayOfMonthDue>},
    {.field = &F(D::F_DueNextMonthDays), .when = When::Hook,
     .whenHook = &Positive<D, D::F_DueNextMonthDays>},
    {.field = &F(D::F_DiscountDayOfMonth), .when = When::Hook,
     .whenHook = &Positive<D, D::F_DiscountDayOfMonth>},
    {.field = &F(D::F_DiscountPct), .when = When::Hook,
     .whenHook = &Positive<D, D::F_DiscountPct>},
};

const Element kDateDrivenRet[] = {
    PV_LIST_RET_HEAD,
    {&F(D::F_IsActive)},
    {&F(D::F_DayOfMonthDue)},
    {&F(D::F_DueNextMonthDays)},
    {&F(D::F_DiscountDayOfMonth)},
    {&F(D::F_DiscountPct)},
    {&ListObject::kUserData},
};

// Day `day` of a month: the first of the month plus day - 1 days, so a day
// past the month's end runs on into the next month and day 0 is the last day
// of the month before.
OleDate DayOfMonth(int year, int month, int day) {
  // Starting from day 1, which exists in every month, avoids building an invalid date. Day 31 of
  // April 2024 is 1 April plus 30 days, 1 May; day 0 is 31 March.
  return OleDate::FromParts(year, month, 1).AddDays(day - 1);
}

long DaysBetween(OleDate from, OleDate to) {
  // Times of day are dropped first, so the count is in calendar days: from the 10th at 18:00 to
  // the 15th at midnight is 5, not 4.25 cut to 4. The result is negative when `to` is the earlier
  // day.
  return long(to.DatePart().Value() - from.DatePart().Value());
}

// Both arguments change in place, and December carries into the year: 2024, 12 becomes 2025, 1.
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
    .read = ListObject::kNamedRead,
    .add = {kStandardAdd, BoolText::Word},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kStandardRet},
    .rules = kRules,
    .fields = StandardTerm::kFields,
};

std::shared_ptr<StandardTerm> StandardTerm::Create() { return std::make_shared<StandardTerm>(); }
// A fresh term counts as active until SetIsActive or a read sets the flag otherwise.
StandardTerm::StandardTerm() : ListObject(kSchema) { m_IsActive = true; }

void StandardTerm::SetDiscountPercent(const Variant& v) {
  // The check comes before the store, so if it raises, the old percentage stays. The same holds
  // when the value cannot be converted.
  CheckModify(true);
  m_DiscountPct = v.ToCurrency();
}

// Plain calendar days, whatever the month's length: 20 January 2024 with DueDays 30 gives 19
// February.
OleDate StandardTerm::CalculateDueDate(OleDate PostDate) const { return PostDate.AddDays(m_DueDays); }

OleDate StandardTerm::CalculateDiscountDate(OleDate PostDate) const {
  // Zero days means no discount, so the caller gets an empty date and not the post date itself.
  // With 10 days, 20 January gives 30 January.
  if (m_DiscountDays == 0) return OleDate();
  return PostDate.AddDays(m_DiscountDays);
}

// ---------------------------------------------------------------- DateDrivenTerm

const RecordSchema DateDrivenTerm::kSchema{
    .className = "DateDrivenTerms",
    .objectType = voObjectTypeDateDrivenTerms,
    .listType = voListTerms,
    .read = ListObject::kNamedRead,
    .add = {kDateDrivenAdd, BoolText::Digit},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kDateDrivenRet},
    .rules = kRules,
    .fields = DateDrivenTerm::kFields,
};

std::shared_ptr<DateDrivenTerm> DateDrivenTerm::Create() {
  return std::make_shared<DateDrivenTerm>();
}
DateDrivenTerm::DateDrivenTerm() : ListObject(kSchema) { m_IsActive = true; }

void DateDrivenTerm::SetDiscountPercent(const Variant& v) {
  CheckModify(true);
  m_DiscountPct = v.ToCurrency();
}

OleDate DateDrivenTerm::CalculateDueDate(OleDate PostDate) const { return DueDateTested(PostDate, 2); }

// Worked case: posted 28 January 2024, day due 10, DueNextMonthDays 15. 10 January is 18 days
// back, so the first pass moves to 10 February; that is 13 days off, still under 15, so the second
// moves to 10 March. With one test the answer is 10 February.
OleDate DateDrivenTerm::DueDateTested(OleDate PostDate, int tests) const {
  auto p = PostDate.Parts();
  int year = p.year, month = p.month;
  // Each pass moves on by at most one month. Once a month passes the test, later passes leave it
  // alone, so no early exit is needed.
  for (int pass = 0; pass < tests; ++pass)
    if (DaysBetween(PostDate, DayOfMonth(year, month, m_DayOfMonthDue)) < m_DueNextMonthDays)
      NextMonth(year, month);
  return DayOfMonth(year, month, m_DayOfMonthDue);
}

OleDate DateDrivenTerm::CalculateDiscountDate(OleDate PostDate) const {
  auto p = PostDate.Parts();
  int year = p.year, month = p.month;
  // Posted 20 March with day 10, the first try is 10 days back and the loop moves to 10 April. A
  // discount day equal to the post date gives 0 days and is kept.
  OleDate d = DayOfMonth(year, month, m_DiscountDayOfMonth);
  // A day of 0 or less lies before its month: a few months cover any day.
  for (int guard = 0; guard < 12 && DaysBetween(PostDate, d) < 0; ++guard) {
    NextMonth(year, month);
    // The date is rebuilt from year and month, not moved on from d, so a day that ran over into
    // the next month does not shift the later tries.
    d = DayOfMonth(year, month, m_DiscountDayOfMonth);
  }
  return d;
}

// ---------------------------------------------------------------- Terms

namespace {

// The member for a Ret element of either kind, not yet read.
std::shared_ptr<ListObject> TermFor(pugi::xml_node node) {
  std::string_view name = node.name();
  // A namespace prefix is cut off, so "x:StandardTermsRet" is matched as "StandardTermsRet".
  if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
  if (name == "StandardTermsRet") return StandardTerm::Create();
  if (name == "DateDrivenTermsRet") return DateDrivenTerm::Create();
  // An empty node has an empty name and ends here too. The call has to throw, as no return follows
  // it.
  modQBObjLib::RaiseObjectError("Terms", msg::kUnknownTerm);
}

// The request and table of a query by kind: the catalogue's row of the
// terms type (the group's for every kind, whose custom-field tag is the
// standard terms').
QueryTarget ByType(qbEnumTermsType type) {
  const RecordType* r = MemberRow(CollectionSlot::Terms, type);
  // The query methods call this while building their arguments, so an unknown kind raises before
  // the list engine is entered.
  if (!r) modQBObjLib::RaiseObjectError("Terms", msg::kBadTypeInGetByType);
  return {r->request, r->Key().data(),
          type == qbTerms ? voObjectTypeStandardTerms : voEnumListObjectType(r->objectType)};
}

}  // namespace

// The profile has room for one schema and one default maker, and both are the standard term's.
// memberFor chooses by element instead, which is what lets one answer hold both kinds.
const CollectionProfile Terms::kProfile{
    .className = "Terms",
    .row = "Terms",
    .record = &StandardTerm::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(StandardTerm::Create()); },
    .memberFor = &TermFor,
    .refusedField = msg::kQuickBooksField,
    // A term read by a lookup whose name is held stays the one held.
    .fullNameKeepsHeld = true,
    .nameFiltersAll = false,
    .dateSpanAll = false,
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
  // Adding comes last, so the term enters the collection with its fields filled in, and a setter
  // that raises leaves the collection as it was.
  AddNew(t);
  return t;
}

// The day due comes before IsActive here, while AddStandard takes IsActive second. Bool and 16-bit
// numbers convert to each other silently, so a call with the two swapped still compiles.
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
  // Both casts must succeed: the first proves the object is a term, the second gives the pointer
  // returned. A null Term fails both and raises as well.
  if (!term || !object) platform::Raise(err::kNotATerm, src::kTermsCast, msg::kNotATerm);
  return object;
}

std::shared_ptr<ListObject> Terms::NewMemberFromNode(pugi::xml_node node, bool asNew) {
  auto m = TermFor(node);
  m->LoadFromDom(node);
  // The New state is set after the read, so it overrides whatever state the read leaves.
  if (asNew) m->SetObjectState(voObjectStateNew);
  return m;
}

std::int32_t Terms::GetAll(qbEnumTermsType type, std::int32_t MaxReturned, const std::string& path) {
  return QueryByActiveStatus(qbStatusAny, MaxReturned, path, ByType(type));
}
std::int32_t Terms::GetActive(qbEnumTermsType type, std::int32_t MaxReturned,
                              const std::string& path) {
  return QueryByActiveStatus(qbStatusActive, MaxReturned, path, ByType(type));
}
// A plain integer picks this overload, since it does not convert to the enum: GetAll(1) asks for
// at most one term of either kind, GetAll(qbStandardTerms) for the standard ones.
std::int32_t Terms::GetAll(std::int32_t MaxReturned, const std::string& path) {
  return GetAll(qbTerms, MaxReturned, path);
}
std::int32_t Terms::GetActive(std::int32_t MaxReturned, const std::string& path) {
  return GetActive(qbTerms, MaxReturned, path);
}

std::int32_t Terms::GetByNameRange(const std::string& FromName, const std::string& ToName,
                                   qbEnumTermsType type, std::int32_t MaxReturned,
                                   const std::string& sMDBPath) {
  return QueryByNameRange(FromName, ToName, MaxReturned, sMDBPath, ByType(type));
}

std::int32_t Terms::GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                   qbEnumTermsType type, std::int32_t MaxReturned,
                                   const std::string& sMDBPath) {
  return QueryByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath, ByType(type));
}

// A delete needs one definite kind, so qbTerms, which stands for both, is refused like an unknown
// number.
std::int32_t Terms::Delete(const std::string& ListID, qbEnumTermsType TermType, bool bRemove) {
  if (TermType == qbDateDrivenTerms) return DeleteAs(ListID, bRemove, voObjectTypeDateDrivenTerms);
  if (TermType == qbStandardTerms) return DeleteAs(ListID, bRemove, voObjectTypeStandardTerms);
  platform::Raise(err::kInvalidTermsType, src::kTerms, msg::kInvalidTermsType);
}

Variant Terms::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace accountsargs;
  // The number is cast unchecked. A kind such as 3 is refused later, by ByType in a query and by
  // the last line of Delete.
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
  // This must stay last: it takes the names not matched above.
  return ListCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Terms)

}  // namespace Pavimo60
