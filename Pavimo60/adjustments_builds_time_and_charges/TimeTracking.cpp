/*
 * Keeps time entries and converts them to and from qbXML. Hours and minutes are two fields in
 * memory but one Duration text in a message, and above qbXML 5.0 the billable and billed flags
 * travel as one status; write hooks join each pair and ReadHook splits it again. Most names pass
 * through LetReference, which looks them up before storing them. TimeTrackings fills a new entry
 * through the setters between BeginAdd and EndAdd, and Invoke maps calls by member name to the
 * typed methods.
 */
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"

#include "Pavimo60/adjustments_builds_time_and_charges/AdjustmentProfile.h"

#include <cmath>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS TimeTracking
PV_RECORD_FIELD_TABLE(PV_TIMETRACKING_FIELDS)
#undef PV_CLASS

namespace {
using T = TimeTracking;
const T& Entry(const Record& r) { return static_cast<const T&>(r); }
constexpr const char* kClassName = "TimeTracking";

// Version 5.0 itself still counts as the older form. AboveV5 is the exact negation, so one of the
// two billing elements is sent and never both: IsBillable at 5.0, BillableStatus at 6.0.
bool UpToV5(const Record&) { return SessionState::Current().SessionQBXMLVersionNumber <= Currency::FromInt(5); }
bool AboveV5(const Record& r) { return !UpToV5(r); }

void WriteDuration(const Record& r, xmlBldr& b) { b.CreateElement("Duration", Entry(r).Duration()); }

// Above qbXML 5.0 the two flags go as one status; a billed entry that is not
// billable is sent as not billable.
void WriteBillableStatus(const Record& r, xmlBldr& b) {
  const T& t = Entry(r);
  b.CreateElement("BillableStatus", !t.IsBillable() ? "NotBillable" : t.IsBilled() ? "HasBeenBilled" : "Billable");
}

// This test and the next are handed to LetReference as its isKind argument, to refuse an entry
// that was found but is of another type.
bool IsCustomer(const platform::Object& o) { return dynamic_cast<const Customer*>(&o) != nullptr; }
bool IsServiceItem(const platform::Object& o) { return dynamic_cast<const ItemService*>(&o) != nullptr; }
}  // namespace

// Hours and Minutes go out together as one Duration.
#define PV_TIMETRACKING_DURATION \
  {.field = &F(T::F_Hours), .write = &WriteDuration, .alsoSends = &F(T::F_Minutes)}

// The Add body; the Mod body is TxnID, EditSequence and the same list.
// References go ListID first; Notes always, an empty one too.
#define PV_TIMETRACKING_BODY                                                                          \
  {&TxnRecord::kTxnDate}, {.field = &F(T::F_Entity), .listIdFirst = true},                            \
      {.field = &F(T::F_Customer), .listIdFirst = true},                                              \
      {.field = &F(T::F_ItemService), .listIdFirst = true}, PV_TIMETRACKING_DURATION,                 \
      {.field = &F(T::F_Class), .listIdFirst = true},                                                 \
      {.field = &F(T::F_PayrollItemWage), .listIdFirst = true}, {&F(T::F_Notes)},                     \
      {.field = &F(T::F_IsBillable), .when = When::Hook, .whenHook = &UpToV5},                        \
  {                                                                                                   \
    .when = When::Hook, .write = &WriteBillableStatus, .whenHook = &AboveV5                           \
  }

// Add and Mod share one body, so an entry added to the macro goes into both. The billed flag has
// no element of its own here; it leaves only inside BillableStatus.
const Element TimeTracking::kAdd[] = {PV_TIMETRACKING_BODY};
const Element TimeTracking::kMod[] = {PV_TXN_MOD_IDENTITY, PV_TIMETRACKING_BODY};
#undef PV_TIMETRACKING_BODY

// The echo: both flags whatever the version, dates without their time.
const Element TimeTracking::kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&TxnRecord::kTxnDate},
    {.field = &F(T::F_Entity), .listIdFirst = true},
    {.field = &F(T::F_Customer), .listIdFirst = true},
    {.field = &F(T::F_ItemService), .listIdFirst = true},
    PV_TIMETRACKING_DURATION,
    {.field = &F(T::F_Class), .listIdFirst = true},
    {.field = &F(T::F_PayrollItemWage), .listIdFirst = true},
    {&F(T::F_Notes)},
    {&F(T::F_IsBillable)},
    {&F(T::F_IsBilled)},
    {&TxnRecord::kUserData},
};
#undef PV_TIMETRACKING_DURATION

// Hours and Minutes have no element of their own: the duration holds them.
const Field* const TimeTracking::kReadFields[] = {
    &TxnRecord::kTxnID,        &TxnRecord::kTimeCreated,  &TxnRecord::kTimeModified, &TxnRecord::kEditSequence,
    &TxnRecord::kTxnNumber,    &TxnRecord::kTxnDate,      &TxnRecord::kUserData,     &F(T::F_Entity),
    &F(T::F_Customer),         &F(T::F_ItemService),      &F(T::F_Class),            &F(T::F_PayrollItemWage),
    &F(T::F_Rate),             &F(T::F_Notes),            &F(T::F_IsBillable),       &F(T::F_IsBilled),
};

// Handles the elements that do not map to one field. It writes the members directly, since loading
// must neither meet the setters' gate nor mark fields as set by the caller.
bool TimeTracking::ReadHook(Record& r, pugi::xml_node child) {
  auto& t = static_cast<T&>(r);
  std::string_view name = child.name();
  if (name == "Duration") {
    // Parsing goes into locals first, so a malformed text raises before either field has changed.
    // "PT8H30M" ends as 8 and 30.
    std::int16_t h = 0, m = 0;
    ErrNum error = 0;
    if (!ParseDuration(child.text().get(), h, m, error)) platform::vb::RaiseVb(error);
    t.m_Hours = h;
    t.m_Minutes = m;
    return true;
  }
  // A status other than the three words is still claimed, but leaves both flags as they were.
  if (name == "BillableStatus") {
    std::string_view s = child.text().get();
    if (s == "Billable") {
      t.m_IsBillable = true;
      t.m_IsBilled = false;
    } else if (s == "NotBillable") {
      t.m_IsBillable = t.m_IsBilled = false;
    } else if (s == "HasBeenBilled") {
      // Both flags are needed: WriteBillableStatus tests IsBillable first and would write a billed
      // entry without it as NotBillable.
      t.m_IsBillable = t.m_IsBilled = true;
    }
    return true;
  }
  // An entry keeps no custom fields.
  return name == "DataExtRet";
}

// A loaded entry whose entity no longer resolves is not tested: a Clean
// record passes untested, so it never holds back the commit of new ones.
const Rule TimeTracking::kRules[] = {
    {schema::Check::Resolves, &F(T::F_Entity), 0, err::kEntityMissing, "Entity", msg::kEntityMissing},
};

namespace {
// The rate is read and kept, never sent: QuickBooks takes it from the
// service item or the payroll item.
const Field* const kUnsent[] = {&F(TimeTracking::F_Rate)};
}  // namespace

// The read list has no entry for hours or minutes, so a loaded entry gets its duration only
// through readHook.
const RecordSchema TimeTracking::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeTimeTracking,
    .read = kReadFields,
    .add = {.elements = kAdd, .boolText = schema::BoolText::Word},
    .mod = {.elements = kMod, .boolText = schema::BoolText::Word},
    .ret = {.elements = kRet, .boolText = schema::BoolText::Word},
    .rules = kRules,
    .readHook = &TimeTracking::ReadHook,
    .fields = TimeTracking::kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(TimeTracking::Create()); },
    .unsent = kUnsent,
};

// Starts the library before constructing; the schema's make lambda comes through here for the same
// reason.
std::shared_ptr<TimeTracking> TimeTracking::Create() {
  EnsureLibraryStarted();
  return std::make_shared<TimeTracking>();
}

TimeTracking::TimeTracking() : TxnRecord(kSchema, nullptr) {
  // Made now: an entry always has its five references.
  EntityRef();
  CustomerRef();
  ItemServiceRef();
  ClassRef();
  PayrollItemWageRef();
}

TimeTracking::~TimeTracking() = default;

// ---------------------------------------------------------------- duration

std::string TimeTracking::Duration() const {
  // Zeros are written and minutes are not carried into hours: 1 hour and 90 minutes give
  // "PT1H90M", which ParseDuration reads back as the same pair.
  return "PT" + platform::IntToText(m_Hours) + "H" + platform::IntToText(m_Minutes) + "M";
}

// Reads "PT" followed by numbers, each with its unit H, M or S. The outputs are written only on
// success, so after a false result the caller's values are unchanged and error tells the reason.
bool TimeTracking::ParseDuration(std::string_view text, std::int16_t& hours, std::int16_t& minutes, ErrNum& error) {
  // Set in advance so that each early return for bad syntax reports a type mismatch; only the
  // range test and success replace it.
  error = platform::vb::kTypeMismatch;
  if (text.substr(0, 2) != "PT" || text.size() == 2) return false;
  std::string_view rest = text.substr(2);
  // The index gives the required order. The search for a unit starts at next, one past the last
  // unit found, so "PT30M8H" and "PT1H1H" both fail while "PT30M" may skip the hours.
  constexpr char kUnits[] = {'H', 'M', 'S'};
  double parts[3] = {0, 0, 0};
  std::size_t next = 0, i = 0;
  while (i < rest.size()) {
    // A number (sign, digits, one point) and then a unit later than the last.
    std::string digits;
    if (rest[i] == '-' || rest[i] == '+') digits += rest[i++];
    // At least one digit is required, so "PT.H" fails but "PT.5H" passes. A second point ends the
    // number and is then refused because it is no unit.
    bool any = false, point = false;
    for (; i < rest.size(); ++i) {
      if (platform::IsAsciiDigit(rest[i])) {
        digits += rest[i];
        any = true;
      } else if (rest[i] == '.' && !point) {
        digits += '.';
        point = true;
      } else {
        break;
      }
    }
    // Reaching the end here means a number without a unit, as in "PT8". The test also protects the
    // read of rest[i] below.
    if (!any || i == rest.size()) return false;
    std::size_t unit = next;
    while (unit < 3 && kUnits[unit] != rest[i]) ++unit;
    if (unit == 3) return false;
    // Seconds are stored in the third slot but do not reach the result: "PT1H0M30S" gives 1 hour
    // and 0 minutes.
    parts[unit] = platform::ParseDouble(digits).value_or(0);
    next = unit + 1;
    ++i;
  }
  // Whole parts as the interval reads them: a half to the even number.
  const double h = std::nearbyint(parts[0]), m = std::nearbyint(parts[1]);
  // The range is tested on the rounded doubles because converting a double that does not fit into
  // int16 is undefined. 32767.4 hours round to 32767 and pass; 32768 reports an overflow.
  if (h < -32768 || h > 32767 || m < -32768 || m > 32767) {
    error = platform::vb::kOverflow;
    return false;
  }
  hours = std::int16_t(h);
  minutes = std::int16_t(m);
  error = 0;
  return true;
}

// Parsing and the gate both come before the first store, so neither failure leaves hours and
// minutes from different durations. Both fields are marked because one text sets both.
void TimeTracking::SetDuration(const std::string& text) {
  std::int16_t h = 0, m = 0;
  ErrNum error = 0;
  if (!ParseDuration(text, h, m, error)) platform::vb::RaiseVb(error);
  CheckSetter(Setter::Modify);
  m_Hours = h;
  m_Minutes = m;
  MarkSet(F(F_Hours));
  MarkSet(F(F_Minutes));
}

// ---------------------------------------------------------------- lets

void TimeTracking::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), Setter::Modify); }

// Needs the newer version because the Add and Mod bodies carry this flag only through
// BillableStatus.
void TimeTracking::SetIsBilled(bool v) {
  CheckSetter(Setter::Modify);
  modQBObjLib::RequireQBXMLVersion(6);
  m_IsBilled = v;
  MarkSet(F(F_IsBilled));
}

// Shared path of the entity, customer, class and service item setters. Lookup, kind test and gate
// all come before the store, so a raise leaves the old reference in place.
void TimeTracking::LetReference(const Field& field, const std::string& name, ErrNum missing, const char* message,
                                bool (*isKind)(const platform::Object&), ErrNum wrongKind,
                                const char* wrongMessage) {
  // An empty name changes nothing, so these setters cannot clear a reference. It also lets Add
  // pass on arguments that were left out.
  if (name.empty()) return;
  // The field's own table entry supplies the list to search, so the caller names no list.
  auto entry = Lookup(field.arg, name);
  if (!entry) RaiseError(missing, message);
  // A null isKind skips this test, as for entity and class, and the error code and message that
  // follow it are then unused.
  if (isKind && !isKind(*entry)) RaiseError(wrongKind, wrongMessage);
  CheckSetter(Setter::Modify);
  // Only the name: a renamed reference forgets the ListID it was read with.
  field.ref(*this)->SetFullName(name);
  MarkSet(field);
}

void TimeTracking::SetEntity(const std::string& name) {
  LetReference(F(F_Entity), name, err::kEntityMissing, msg::kEntityMissing, nullptr, 0, nullptr);
}

// A name that is missing and one that is not a customer raise the same error, so a caller cannot
// tell them apart.
void TimeTracking::SetCustomer(const std::string& name) {
  LetReference(F(F_Customer), name, err::kInvalidCustomer, msg::kInvalidCustomer, &IsCustomer, err::kInvalidCustomer,
               msg::kInvalidCustomer);
}

void TimeTracking::SetClass(const std::string& name) {
  LetReference(F(F_Class), name, err::kClassMissing, msg::kClassMissing, nullptr, 0, nullptr);
}

// Here the two failures differ: kItemMissing when nothing is found, kUnsupportedItemType when the
// item is not a service item.
void TimeTracking::SetItemService(const std::string& name) {
  LetReference(F(F_ItemService), name, err::kItemMissing, msg::kItemMissing, &IsServiceItem,
               err::kUnsupportedItemType, msg::kUnsupportedItemType);
}

// Does not use LetReference because an empty name has to pass: it skips the lookup, then sets the
// reference to an empty name and marks the field.
void TimeTracking::SetPayrollItemWage(const std::string& name) {
  if (!name.empty() && !Lookup(voListPayrollItemWages, name)) RaiseError(err::kItemMissing, msg::kItemMissing);
  CheckSetter(Setter::Modify);
  PayrollItemWageRef().SetFullName(name);
  MarkSet(F(F_PayrollItemWage));
}

// ---------------------------------------------------------------- TimeTrackings

const TxnProfile TimeTrackings::kProfile =
    SingleRecordProfile<TimeTracking>(kClassName, "TimeTracking", [](TxnProfile& p) {
      p.maxOnNameQueries = false;
      // qbXML has its own name for the entity filter of a time tracking query, so it is given
      // here.
      p.entityFilter = "TimeTrackingEntityFilter";
    });

std::shared_ptr<TimeTracking> TimeTrackings::Add(std::int16_t DurationHours, std::int16_t DurationMinutes,
                                                 const std::string& Entity, platform::OleDate* TxnDate,
                                                 const std::string& Customer, const std::string& ServiceItem,
                                                 Currency Rate, const std::string& Class,
                                                 const std::string& PayrollItemWage, const std::string& Notes,
                                                 bool IsBillable) {
  // The date is both input and output. A null pointer or an empty date takes the new entry's own
  // date, and a caller who passed a pointer gets back the date used. That happens before the
  // setters run, so it holds even if one of them raises.
  auto t = std::static_pointer_cast<TimeTracking>(BeginAdd());
  platform::OleDate date = TxnDate ? *TxnDate : platform::OleDate();
  if (date.IsNone()) date = t->TxnDate();
  if (TxnDate) *TxnDate = date;
  t->SetHours(Variant(DurationHours));
  t->SetMinutes(Variant(DurationMinutes));
  // An empty entity raises nothing here; the rule in kRules is what requires the entity to
  // resolve.
  t->SetEntity(Entity);
  t->SetTxnDate(date);
  t->SetCustomer(Customer);
  t->SetItemService(ServiceItem);
  t->SetRate(Variant(Rate));
  t->SetClass(Class);
  t->SetPayrollItemWage(PayrollItemWage);
  t->SetNotes(Variant(Notes));
  t->SetIsBillable(Variant(IsBillable));
  EndAdd(t);
  return t;
}

// Only the two codes for refused arguments are passed on. Every other result of the base query
// becomes 0, so 0 does not tell how many entries were found.
std::int32_t TimeTrackings::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                        const std::string& sMDBPath) {
  const std::int32_t r = TxnCollection::GetByEntity(EntityList, WithChildren, false, 0, 1, sMDBPath);
  return r == err::kEmptyArray || r == err::kWithChildrenOneName ? r : 0;
}

Variant TimeTrackings::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  using platform::IEquals;
  if (IEquals(member, "Add")) {
    // Add may replace this local date, so it is written back to the caller's argument after the
    // call; for a late-bound caller this does the work of the pointer parameter.
    platform::OleDate date = Date(a, 3, "TxnDate");
    auto t = Add(std::int16_t(Long(a, 0, "DurationHours")), std::int16_t(Long(a, 1, "DurationMinutes")),
                 Text(a, 2, "Entity"), &date, Text(a, 4, "Customer"), Text(a, 5, "ServiceItem"),
                 Amount(a, 6, "Rate"), Text(a, 7, "Class"), Text(a, 8, "PayrollItemWage"), Text(a, 9, "Notes"),
                 Bool(a, 10, "IsBillable", false));
    a.SetByRef(3, "TxnDate", Variant(date));
    return Variant(std::shared_ptr<platform::Object>(t));
  }
  // Caught before the shared dispatcher so that this class's own GetByEntity, with its three
  // arguments and narrowed result, is the one that runs.
  if (IEquals(member, "GetByEntity"))
    return Variant(GetByEntity(Texts(a, 0, "EntityList"), Bool(a, 1, "WithChildren", false), Text(a, 2, "sMDBPath")));
  return InvokeWithoutLines(member, a, {"GetByAccount", "GetBySingleAccount", "GetByRefNumber", "GetByRefNumberMatch"});
}

PV_COMPANY_COLLECTION(TimeTrackings)

}  // namespace Pavimo60
