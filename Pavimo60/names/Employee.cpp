/*
 * Reads an employee, its sick and vacation accruals and its earnings lines from qbXML, checks them
 * and writes them back, mostly through element tables that the schema objects tie together. On
 * reading, ReadHook takes the children that need special handling, and AfterRead then settles the
 * address and keys the earnings. On writing, the table order gives the element order, and
 * conditions on the session's version and edition and on a part's state decide what goes out. The
 * setters move that state, so they also influence what a later request carries. Employees fills a
 * new employee through those setters before filing it.
 */
#include "Pavimo60/names/Employee.h"

#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

namespace {
const platform::Currency kV2 = platform::Currency::FromInt(2);
const platform::Currency kV3 = platform::Currency::FromInt(3);
// Raw values carry four decimal places, so 21000 is version 2.1. It lies between kV2 and kV3: the
// mobile, pager and pager PIN elements gated by it are left out of a 2.0 session.
const platform::Currency kV21 = platform::Currency::FromRaw(21000);
// Zero hours, minutes and seconds in the ISO 8601 duration form; WriteDuration sends it in place
// of an empty text.
constexpr const char* kZeroDuration = "PT0H0M0S";
}  // namespace

// ---------------------------------------------------------------- empAccruedTime

#define PV_CLASS empAccruedTime
PV_RECORD_FIELD_TABLE(PV_EMPACCRUEDTIME_FIELDS)
#undef PV_CLASS

void empAccruedTime::WriteDuration(const Record&, xmlBldr& b, const char* element, const std::string& text) {
  // An empty duration still produces its element, with the zero duration as its value, so the
  // three hour totals are present in each accrual body that is written.
  b.CreateElement(element, text.empty() ? kZeroDuration : text);
}

using AT = empAccruedTime;
// One body serves add, modify and echo, so a change here alters all three. The hour totals use
// write hooks instead of field entries because an empty value must become a zero duration; the
// accrual period is simply left out when empty.
const Element empAccruedTime::kBody[] = {
    {.write = [](const Record& r, xmlBldr& b) {
       WriteDuration(r, b, "HoursAvailable", static_cast<const AT&>(r).TimeAvailable());
     }},
    {&F(AT::F_AccrualPeriod), When::NotEmpty},
    {.write = [](const Record& r, xmlBldr& b) {
       WriteDuration(r, b, "HoursAccrued", static_cast<const AT&>(r).TimeAccrued());
     }},
    {.write = [](const Record& r, xmlBldr& b) {
       WriteDuration(r, b, "MaximumHours", static_cast<const AT&>(r).MaximumTime());
     }},
    {&F(AT::F_ResetEachYear)},
};

// This record has no rules and no list type of its own. It travels inside an employee, whose
// SickChanged and VacationChanged decide whether its body is sent.
const RecordSchema empAccruedTime::kSchema{
    .className = "empAccruedTime",
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {kBody},
    .mod = {kBody},
    .ret = {kBody},
    .rules = {},
    .fields = empAccruedTime::kFields,
    .make = [] { return std::shared_ptr<Record>(std::make_shared<empAccruedTime>()); },
};

empAccruedTime::empAccruedTime() : Record(kSchema) {}

// Created on first request and kept, so later calls get the same error list.
std::shared_ptr<pvErrors> empAccruedTime::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// Accepted only while the accrual is New. The call leaves it Dirty, which is the state
// Employee::AccrualChanged looks for, so setting the period is what gets the accrual into the
// request; a second call finds Dirty and raises.
void empAccruedTime::SetAccraulPeriod(std::int32_t period) {
  if (state_ != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, "empAccruedTime", msg::kFieldCannotBeModified);
  m_AccrualPeriod = period;
  state_ = voObjectStateDirty;
}

// ---------------------------------------------------------------- empEarningsType

#define PV_CLASS empEarningsType
PV_RECORD_FIELD_TABLE(PV_EMPEARNINGSTYPE_FIELDS)
#undef PV_CLASS

bool empEarningsType::ReadRate(Record& r, pugi::xml_node child) {
  // Two element names share one amount, and the name itself sets the flag: a RatePercent of 5.5
  // gives a rate of 5.5 with RateIsPercent true, a Rate of 5.5 the same amount with the flag
  // false. False for other names tells the caller that the child was not taken here.
  auto& e = static_cast<empEarningsType&>(r);
  std::string_view n = child.name();
  if (n != "Rate" && n != "RatePercent") return false;
  e.m_RateIsPercent = n == "RatePercent";
  e.m_Rate = ModConvertDtypes::TextToCurrency(platform::xml::Text(child));
  return true;
}

void empEarningsType::WriteRate(const Record& r, xmlBldr& b) {
  // The inverse of ReadRate: the flag picks the element name and the amount goes out unscaled, so
  // a rate read and written again keeps its meaning.
  auto& e = static_cast<const empEarningsType&>(r);
  b.CreateElement(e.m_RateIsPercent ? "RatePercent" : "Rate", ModConvertDtypes::AmountToQBText(e.m_Rate));
}

// The wage item is left out when empty, while the rate has no condition and is written even when
// zero.
const Element empEarningsType::kBody[] = {
    {&F(empEarningsType::F_WageItem), When::NotEmpty},
    {.write = &empEarningsType::WriteRate},
};

// ReadRate has to be passed in here because neither Rate nor RatePercent alone could restore both
// the amount and the flag.
const RecordSchema empEarningsType::kSchema =
    LineSchema("empEarningsType", kBody, kFields,
               [] { return std::shared_ptr<Record>(std::make_shared<empEarningsType>()); }, &ReadRate);

empEarningsType::empEarningsType() : LineRecord(kSchema) {}

void empEarningsType::SetWageItem(const std::string& fullName) {
  // The new reference is resolved on its own and stored last, so a refused name leaves the earlier
  // wage item in place. The cast turns away a name that finds nothing as well as one that finds
  // another kind of payroll item. This test comes before the state test, so on a line that is no
  // longer New a bad name raises kInvalidPayrollWageItem, not kFieldCannotBeModified.
  auto ref = schema::NewRef(voListPayrollItemWages);
  ref->SetFullName(fullName);
  if (!std::dynamic_pointer_cast<PayrollItemWage>(ref->Object()))
    platform::Raise(err::kInvalidPayrollWageItem, "empEarningsType", msg::kInvalidPayrollWageItem);
  if (ObjectState() != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, "empEarningsType", msg::kFieldCannotBeModified);
  m_WageItem = ref;
}

void empEarningsType::SetRate(platform::Currency v) {
  // A New line stays New, since it still has to be sent as an addition; a line in another state
  // becomes Dirty. There is no comparison with the old rate, so setting the same value also marks
  // the line.
  if (ObjectState() != voObjectStateNew) SetObjectState(voObjectStateDirty);
  m_Rate = v;
}

void empEarningsType::SetRateIsPercent(bool v) {
  // Switching the flag does not convert the amount: a rate of 12 stays 12 and is merely written as
  // RatePercent instead of Rate. Set both when the meaning changes.
  if (ObjectState() != voObjectStateNew) SetObjectState(voObjectStateDirty);
  m_RateIsPercent = v;
}

// ---------------------------------------------------------------- empEarningsTypes

voEnumObjectState empEarningsTypes::ObjectState() const {
  // A change in the lines makes a Clean set report Dirty without touching state_. Code that reads
  // state_ directly, as RemoveItem does, sees the stored state and not this computed one.
  if (state_ == voObjectStateClean && Changed()) return voObjectStateDirty;
  return state_;
}

std::shared_ptr<empEarningsType> empEarningsTypes::Add(const std::string& WageItem, platform::Currency Rate,
                                                       bool RateIsPercent) {
  if (state_ != voObjectStateNew) state_ = voObjectStateDirty;
  // The wage item is tried on a throwaway line first. SetWageItem raises on a bad name, and doing
  // that after RecordLines::Add would leave a line without a wage item in the set.
  auto probe = std::make_shared<empEarningsType>();
  probe->SetWageItem(WageItem);
  // The cast holds because the set is built with kEarningsLines, whose line schema makes
  // empEarningsType objects.
  auto line = std::static_pointer_cast<empEarningsType>(RecordLines::Add());
  line->SetWageItem(WageItem);
  line->SetRate(Rate);
  line->SetRateIsPercent(RateIsPercent);
  return line;
}

std::shared_ptr<empEarningsType> empEarningsTypes::Item(const Variant& key) const {
  return std::static_pointer_cast<empEarningsType>(RecordLines::Item(key));
}

// Find answers 0 when no line matches, so a found position is nonzero.
bool empEarningsTypes::ItemExists(const Variant& key) const { return Find(key) != 0; }

void empEarningsTypes::RemoveItem(const Variant& key) {
  // Lines can be taken out only while the whole set is New. Once KeyRead has made it Clean this
  // raises, and it still raises after a further Add has turned it Dirty, even for the line just
  // added.
  if (state_ != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, "empEarningsTypes", msg::kFieldCannotBeModified);
  RecordLines::RemoveItem(key);
}

// Two lines of one wage item in one answer keep both; the second is reached
// by its position only.
void empEarningsTypes::KeyRead() {
  // Lines read from an answer have no key until this runs, so it must follow the reading of the
  // last Earnings element; Employee::AfterRead calls it there. The state is then set to Clean
  // because the set now mirrors what QuickBooks sent.
  KeyFirstOfEach([](const LineRecord& l) { return static_cast<const empEarningsType&>(l).WageItem(); });
  state_ = voObjectStateClean;
}

// ---------------------------------------------------------------- Employee

namespace {
const LineNames kEarningsNames[] = {{0, "Earnings", nullptr}};
}  // namespace

// Binds the Earnings element to the empEarningsType schema. EarningsLines() passes it to the set,
// so the reading, adding and writing of lines all depend on this one description.
const LinesSpec Employee::kEarningsLines{.line = &empEarningsType::kSchema, .names = kEarningsNames,
                                         .plainElements = true};

#define PV_CLASS Employee
PV_RECORD_FIELD_TABLE(PV_EMPLOYEE_FIELDS)
PV_AGGREGATE_GETTER(Employee, Address, Pavimo60::Address)
PV_AGGREGATE_GETTER(Employee, SickTime, Pavimo60::empAccruedTime)
PV_AGGREGATE_GETTER(Employee, VacationTime, Pavimo60::empAccruedTime)
#undef PV_CLASS

RecordLines& Employee::EarningsLines() const {
  // The set is made on first use, even from a const call, so callers always get a real set and
  // need no null test. An employee without payroll data simply ends up with an empty one.
  if (!m_EarningsLines) m_EarningsLines = std::make_shared<empEarningsTypes>(kEarningsLines, voObjectTypeEmployee);
  return *m_EarningsLines;
}

namespace {
using EF = Employee;
using NE = NameEntity;
// The schema hooks receive a plain Record. The unchecked cast is valid because these hooks are
// listed in Employee's own tables only; do not reuse them for another record class.
const Employee& Emp(const Record& r) { return static_cast<const Employee&>(r); }
}  // namespace

bool Employee::ReadHook(Record& r, pugi::xml_node child) {
  // SIN and NiNumber land in the same field, the counterpart of the choice WriteIdentity makes
  // when sending. The session's edition is not consulted here: the element name is enough.
  std::string_view n = child.name();
  auto& e = static_cast<Employee&>(r);
  if (n == "SIN" || n == "NiNumber") {
    e.m_IdentityNumber = platform::xml::Text(child);
    return true;
  }
  if (n != "EmployeePayrollInfo") return false;
  // A second payroll element replaces the earnings of the first.
  e.EarningsLines().ClearForRead();
  // The payroll wrapper is flattened: its children are read as if they stood directly under the
  // employee. One that ReadChild does not know is reported by name and the loop goes on, so a
  // single unknown element does not cost the rest of the payroll data.
  for (auto c : platform::xml::ChildElements(child))
    if (!ReadChild(r, c))
      modQBObjLib::ReportUnknownField("Employee", std::string(msg::kUnknownFieldPrefix) + c.name());
  return true;
}

void Employee::AfterRead(Record& r) {
  // Runs after the last child, when the address and earnings are complete. KeyRead is called even
  // if no payroll element came, which leaves an empty earnings set marked Clean.
  auto& e = static_cast<Employee&>(r);
  AddressRead(r, e.Address());
  e.EarningsTypes().KeyRead();
}

void Employee::WriteIdentity(const Record& r, xmlBldr& b) {
  // An empty number and an Australian session both write nothing. Otherwise the edition picks the
  // element name, and the order of the tests matters: the UK is asked about before the general
  // non-US case, which would otherwise give a UK session SIN instead of NiNumber.
  const std::string& id = Emp(r).IdentityNumber();
  if (id.empty()) return;
  auto& s = SessionState::Current();
  if (s.IsAustralianEdition) return;
  b.CreateElement(s.IsUKEdition ? "NiNumber" : s.IsNonUSEdition ? "SIN" : "SSN", id);
}

// From qbXML 3.0 the add leaves out the name itself and relies on the name parts that follow it in
// kAdd.
bool Employee::WritesName(const Record& r) { return BelowV3(r); }

// Only a Dirty part counts. An accrual that nobody touched is New or Clean and is left out, so a
// request does not overwrite the stored hours with the zero durations its empty fields would
// produce.
bool Employee::AccrualChanged(const Record&, const Record& part) { return part.ObjectState() == voObjectStateDirty; }
bool Employee::SickChanged(const Record& r) { return AccrualChanged(r, Emp(r).SickTime()); }
bool Employee::VacationChanged(const Record& r) { return AccrualChanged(r, Emp(r).VacationTime()); }

// Despite its name this also gates the notes. A modify carries these values on a US edition only,
// and only when they hold text, so emptying one of them sends no element for it.
bool Employee::UsPhoneSet(const Record& r, const std::string& v) { return IsUSEdition(r) && !v.empty(); }
bool Employee::MobileSentInMod(const Record& r) { return UsPhoneSet(r, Emp(r).Mobile()); }
bool Employee::PagerSentInMod(const Record& r) { return UsPhoneSet(r, Emp(r).Pager()); }
bool Employee::PagerPINSentInMod(const Record& r) { return UsPhoneSet(r, Emp(r).PagerPIN()); }
bool Employee::NotesSentInMod(const Record& r) { return UsPhoneSet(r, Emp(r).Notes()); }

void Employee::WriteTimeDataMod(const Record& r, xmlBldr& b) {
  // A modify spells out an empty choice as NotSet, whereas the add leaves the element out.
  const std::string& v = Emp(r).UseTimeDataToCreatePayChecks();
  b.CreateElement("UseTimeDataToCreatePaychecks", v.empty() ? "NotSet" : v);
}

const Element Employee::kPayrollAdd[] = {
    {&F(EF::F_PayFrequency), When::NotEmpty},
    {&F(EF::F_Class), When::NotEmpty},
    {&F(EF::F_EarningsLines)},
    {.field = &F(EF::F_UseTimeDataForPaychecks), .when = When::Hook, .whenHook = &NameEntity::BelowV3},
    {.field = &F(EF::F_UseTimeDataToCreatePayChecks), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(EF::F_SickTime), .when = When::Hook, .whenHook = &Employee::SickChanged},
    {.field = &F(EF::F_VacationTime), .when = When::Hook, .whenHook = &Employee::VacationChanged},
};

// Differs from the add table only in the time-data choice, which has no NotEmpty condition here
// because WriteTimeDataMod has a word for the empty value. Other changes usually belong in both
// tables.
const Element Employee::kPayrollMod[] = {
    {&F(EF::F_PayFrequency), When::NotEmpty},
    {&F(EF::F_Class), When::NotEmpty},
    {&F(EF::F_EarningsLines)},
    {.field = &F(EF::F_UseTimeDataForPaychecks), .when = When::Hook, .whenHook = &NameEntity::BelowV3},
    {.field = &F(EF::F_UseTimeDataToCreatePayChecks), .minVersion = kV3, .write = &Employee::WriteTimeDataMod},
    {.field = &F(EF::F_SickTime), .when = When::Hook, .whenHook = &Employee::SickChanged},
    {.field = &F(EF::F_VacationTime), .when = When::Hook, .whenHook = &Employee::VacationChanged},
};

// Add and modify wrap the same kind of data in differently named elements, hence two groups;
// ReadHook recognises the plain name used in answers.
const ElementGroup Employee::kPayrollInfoAdd{"EmployeePayrollInfo", {kPayrollAdd, BoolText::Word}};
const ElementGroup Employee::kPayrollInfoMod{"EmployeePayrollInfoMod", {kPayrollMod, BoolText::Word}};

// Below qbXML 2.0 the bodies end before the payroll data.
const Element Employee::kAdd[] = {
    {.field = &ListObject::kName, .when = When::Hook, .whenHook = &Employee::WritesName},
    {&F(NE::F_IsActive)},
    {&F(NE::F_Salutation), When::NotEmpty},
    {&F(NE::F_FirstName), When::NotEmpty},
    {&F(NE::F_MiddleName), When::NotEmpty},
    {&F(NE::F_LastName), When::NotEmpty},
    {&F(NE::F_Suffix), When::NotEmpty},
    {&F(EF::F_Address), When::NotEmpty},
    {&F(EF::F_PrintAs), When::NotEmpty},
    {.field = &F(NE::F_Phone), .when = When::NotEmpty, .minVersion = platform::Currency::FromInt(1)},
    {.field = &F(EF::F_Mobile), .when = When::NotEmpty, .minVersion = kV21},
    {.field = &F(EF::F_Pager), .when = When::NotEmpty, .minVersion = kV21},
    {.field = &F(EF::F_PagerPIN), .when = When::NotEmpty, .minVersion = kV21},
    {&F(NE::F_AltPhone), When::NotEmpty},
    {.write = &Employee::WriteIdentity},
    {&F(NE::F_Email), When::NotEmpty},
    {&F(EF::F_EmployeeType), When::NotEmpty},
    {&F(EF::F_Gender), When::NotEmpty},
    {&F(EF::F_HiredDate), When::NotEmpty},
    {&F(EF::F_ReleasedDate), When::NotEmpty},
    {.field = &F(EF::F_BirthDate), .when = When::NotEmpty, .minVersion = kV2},
    {&F(NE::F_AccountNumber), When::NotEmpty},
    {.field = &F(EF::F_Notes), .when = When::NotEmpty, .minVersion = kV3},
    {.minVersion = kV2, .group = &Employee::kPayrollInfoAdd},
};

// ListID and EditSequence come first because QuickBooks uses them to find the record and to detect
// that it changed meanwhile. The name, suffix, identity number, employee type, gender and the
// hired and released dates have no entry, so they travel with the add only. Many entries drop the
// NotEmpty condition they have in kAdd.
const Element Employee::kMod[] = {
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {.field = &F(NE::F_IsActive), .minVersion = kV3},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {.field = &F(NE::F_LastName), .when = When::Hook, .whenHook = &NameEntity::LastNameDiffers},
    {&F(EF::F_Address)},
    {&F(EF::F_PrintAs)},
    {&F(NE::F_Phone)},
    {.field = &F(EF::F_Mobile), .when = When::Hook, .minVersion = kV21, .whenHook = &Employee::MobileSentInMod},
    {.field = &F(EF::F_Pager), .when = When::Hook, .minVersion = kV21, .whenHook = &Employee::PagerSentInMod},
    {.field = &F(EF::F_PagerPIN), .when = When::Hook, .minVersion = kV21, .whenHook = &Employee::PagerPINSentInMod},
    {&F(NE::F_AltPhone)},
    {&F(NE::F_Email)},
    {.field = &F(EF::F_BirthDate), .when = When::NotEmpty, .minVersion = kV2},
    {&F(NE::F_AccountNumber), When::NotEmpty},
    {.field = &F(EF::F_Notes), .when = When::Hook, .minVersion = kV3, .whenHook = &Employee::NotesSentInMod},
    {.minVersion = kV2, .group = &Employee::kPayrollInfoMod},
};

// The identity number, birth date, notes and payroll data are not echoed.
const Element Employee::kRet[] = {
    PV_NAME_RET_HEAD,
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {&F(NE::F_Suffix)},
    {&F(EF::F_Address)},
    {&F(EF::F_PrintAs)},
    {&F(NE::F_Phone)},
    {&F(NE::F_AltPhone)},
    {&F(NE::F_Email)},
    {&F(EF::F_EmployeeType), When::NotEmpty},
    {&F(EF::F_Gender), When::NotEmpty},
    {&F(EF::F_HiredDate)},
    {&F(EF::F_ReleasedDate)},
    {&F(NE::F_AccountNumber)},
    {&ListObject::kUserData},
};

void Employee::CheckLastName(Record& r) {
  // Length is counted in characters, not bytes, so 25 accented letters pass and a 26th is an
  // error. The error is collected, not raised, and the comparison with the first name is skipped
  // for a name that is too long, so one last name does not yield both complaints.
  auto& e = static_cast<Employee&>(r);
  if (platform::Utf8Length(e.LastName()) > 25)
    e.Errors()->Add(err::kFirstLastNameLength, "Last Name", msg::kFirstLastNameLength);
  else
    CheckLastNameNotFirst(r);
}

void Employee::CheckAddress(Record& r) { CheckAddressOnce(r, static_cast<Employee&>(r).Address(), "Employee Address"); }

// The shared name rules are split into pieces so that CheckLastName can stand between the middle
// name and the address. The limit of 15 applies to the identity number in every edition, and its
// error is labelled SSN even when the field holds a SIN or NiNumber.
const Rule Employee::kRules[] = {
    PV_NAME_RULES_NAME,
    PV_NAME_RULES_SALUTATION_TO_MIDDLE,
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Employee::CheckLastName},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Employee::CheckAddress},
    {Check::MaxLength, &F(EF::F_PrintAs), 41, err::kPrintAsLength, "Print As", msg::kPrintAsLength},
    PV_NAME_RULES_PHONES,
    {Check::MaxLength, &F(EF::F_IdentityNumber), 15, err::kSSNLength, "SSN", msg::kSSNLength},
    PV_NAME_RULE_EMAIL,
    PV_NAME_RULE_ACCOUNTNUMBER,
};

namespace {
// An employee's fax number is read and echoed, never sent.
const Field* const kUnsent[] = {&F(Employee::F_Fax)};
}  // namespace

// The tables and hooks above take effect only through this object: a new table or read hook does
// nothing until it is entered here. New records are made through Create so that library startup is
// covered.
const RecordSchema Employee::kSchema{
    .className = "Employee",
    .objectType = voObjectTypeEmployee,
    .listType = voListEmployees,
    .read = NameEntity::kRead,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kRet},
    .rules = kRules,
    .readHook = &Employee::ReadHook,
    .afterRead = &Employee::AfterRead,
    .fields = Employee::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(Employee::Create()); },
    .unsent = kUnsent,
};

std::shared_ptr<Employee> Employee::Create() {
  // Startup must come before the constructor runs, so obtain employees from here and not from
  // make_shared directly.
  EnsureLibraryStarted();
  return std::make_shared<Employee>();
}

// FromV3 is the setter rule handed to the shared name fields. The address is given its owner type
// at once, before a read or a setter can reach it.
Employee::Employee() : NameEntity(kSchema, Setter::FromV3) { Address().SetOwnerType(voObjectTypeEmployee); }

std::string Employee::SSN() const {
  // The access requirement comes before the number is handed out, on each call.
  modQBObjLib::RequirePersonalDataAccess();
  return m_IdentityNumber;
}

void Employee::SetSSN(const std::string& v) {
  // A New employee's number can be set without personal data access, which is what lets
  // Employees::Add pass it on. For a stored employee, access is required first, then the modify
  // check, and only then does the field change.
  if (ObjectState() != voObjectStateNew) modQBObjLib::RequirePersonalDataAccess();
  CheckModify(true);
  m_IdentityNumber = v;
  MarkSet(F(F_IdentityNumber));
}

void Employee::SetClass(const std::string& fullName) {
  // The version rule is checked before the class is looked up. A name that finds no class raises
  // before m_Class is replaced, so the old reference survives; an empty name skips that test and
  // stores a reference with an empty name.
  CheckSetter(Setter::FromV2);
  auto ref = schema::NewRef(voListClasses);
  ref->SetFullName(fullName);
  if (!fullName.empty() && !ref->Object()) platform::Raise(err::kClassMissing, "Employee", msg::kClassMissing);
  m_Class = ref;
  MarkSet(F(F_Class));
}

void Employee::SetUseTimeDataToCreatePayChecks(const std::string& v) {
  CheckSetter(Setter::RequiresV3);
  // Only these two words, in this exact spelling, and the empty text are stored. Other text is
  // ignored without an error and the earlier value stays. An empty value later goes out as NotSet
  // in a modify.
  if (v.empty() || v == "UseTimeData" || v == "DoNotUseTimeData") m_UseTimeDataToCreatePayChecks = v;
}

// ---------------------------------------------------------------- Employees

const CollectionProfile Employees::kProfile{
    .row = "Employee",
    .record = &Employee::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Employee::Create()); },
    .dataExtensions = true,
    .fullNameRequestId = false,
    .ownerIdsOnEveryQuery = true,
    // The name range and match ask for active records only; the date span
    // asks for all.
    .nameFiltersAll = false,
};

std::shared_ptr<Employees> Employees::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Employees>();
}

Employees::Employees() : ListCollection(kProfile) {}

std::shared_ptr<Employee> Employees::EmployeeAt(const Variant& key) const {
  // The unchecked cast relies on the members being Employee objects, as newMember and Add make
  // them.
  return std::static_pointer_cast<Employee>(Member(key));
}

std::shared_ptr<Employee> Employees::Add(const std::string& Name, bool IsActive, const std::string& Salutation,
                                         const std::string& FirstName, const std::string& MiddleName,
                                         const std::string& LastName, const std::string& AddressLine1,
                                         const std::string& AddressLine2, const std::string& AddressLine3,
                                         const std::string& AddressCity, const std::string& AddressState,
                                         const std::string& AddressPostalCode, const std::string& AddressCountry,
                                         const std::string& PrintAs, const std::string& Phone,
                                         const std::string& AltPhone, const std::string& SSN,
                                         const std::string& Email, std::int32_t EmployeeType, std::int32_t Gender,
                                         platform::OleDate HiredDate, platform::OleDate ReleasedDate,
                                         const std::string& AccountNumber) {
  // Errors of earlier calls are dropped even when RequireMaster then refuses this one. That check
  // comes before an employee is made.
  Errors()->Clear();
  RequireMaster();
  auto e = Employee::Create();
  e->SetName(Name);
  e->SetIsActive(IsActive);
  e->SetSalutation(Variant(Salutation));
  e->SetFirstName(Variant(FirstName));
  e->SetMiddleName(Variant(MiddleName));
  e->SetLastName(Variant(LastName));
  namearg::FillAddress(e->Address(), AddressLine1, AddressLine2, AddressLine3, AddressCity, AddressState,
                       AddressPostalCode, AddressCountry);
  e->SetPrintAs(Variant(PrintAs));
  e->SetPhone(Variant(Phone));
  e->SetAltPhone(Variant(AltPhone));
  e->SetSSN(SSN);
  e->SetEmail(Variant(Email));
  e->SetEmployeeType(Variant(EmployeeType));
  e->SetGender(Variant(Gender));
  e->SetAccountNumber(Variant(AccountNumber));
  // A date that was not given is not passed to its setter, so the field stays unset and the add
  // request, which writes these dates only when not empty, leaves it out.
  if (!HiredDate.IsNone()) e->SetHiredDate(Variant(HiredDate));
  if (!ReleasedDate.IsNone()) e->SetReleasedDate(Variant(ReleasedDate));
  // Filing comes last: if one of the setters above raises, the half-filled employee is discarded
  // and the collection has not gained a member.
  AddNew(e);
  return e;
}

PV_COMPANY_COLLECTION(Employees)

}  // namespace Pavimo60
