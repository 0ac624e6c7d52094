/*
 * Describes the two payroll item lists to the record engine as static tables: the fields read, the
 * elements sent in an add and the elements written back out. A wage item starts in
 * PayrollItemWages::Add, which fills a record through its setters and hands it to AddNew; the add
 * table then turns it into XML, with writers of its own for the type and the account. Non-wage
 * items have an empty add table and a query-only profile. Neither kind has modify elements, only a
 * message for the attempt.
 */
#include "Pavimo60/accounts/PayrollItem.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// The table macro names its class through PV_CLASS, so the name is defined right before each
// expansion and undefined after it, ready for the next class.
#define PV_CLASS PayrollItemWage
PV_RECORD_FIELD_TABLE(PV_PAYROLLITEMWAGE_FIELDS)
#undef PV_CLASS
#define PV_CLASS PayrollItemNonWage
PV_RECORD_FIELD_TABLE(PV_PAYROLLITEMNONWAGE_FIELDS)
#undef PV_CLASS

namespace {

using W = PayrollItemWage;
using N = PayrollItemNonWage;

// Early versions of QuickBooks name two kinds by their first word only; the
// words mean the regular kinds whatever the session's version, so a company
// file that still holds them loads.
bool ReadWageHook(Record& r, pugi::xml_node child) {
  // Only WageType is claimed here; for other elements the hook returns false before it touches the
  // record.
  if (std::string_view(child.name()) != "WageType") return false;
  std::string text = platform::xml::Text(child);
  // "Salary" becomes "Salary Regular" and then converts like the full name; a text that matches
  // neither short form goes to ConvertText unchanged.
  if (text == "Salary") text = "Salary Regular";
  else if (text == "Hourly") text = "Hourly Regular";
  // The value goes in through the field's own set function, not through SetWageType, which is the
  // path Add takes.
  const Field& f = F(W::F_WageType);
  f.set(r, ConvertText(f, text));
  return true;
}

// The range test relies on the wage types being numbered without gaps from qbWageTypeHourlyRegular
// to qbWageTypeHourlyOverTime. A type added outside those two ends would be refused here, before
// its element is written.
void WriteWageType(const Record& r, xmlBldr& b) {
  auto code = static_cast<const W&>(r).WageType();
  if (code < qbWageTypeHourlyRegular || code > qbWageTypeHourlyOverTime)
    platform::Raise(err::kInvalidEnumValue, src::kPavimo, msg::kInvalidEnumValue);
  b.CreateElement("WageType", modQBObjLib::EnumToXMLTag(code, voeWageType));
}

// The ListID of an account read from QuickBooks, else the full name given.
void WriteExpenseAccount(const Record& r, xmlBldr& b) {
  // With neither ListID nor FullName the function returns before the aggregate is opened, so no
  // empty ExpenseAccountRef is sent. The cast holds because this writer stands only in the add
  // table of PayrollItemWage.
  auto& ref = static_cast<const W&>(r).ExpenseAccountRef();
  if (ref.ListID().empty() && ref.FullName().empty()) return;
  b.OpenAggregateOnly("ExpenseAccountRef");
  if (!ref.ListID().empty()) b.CreateElement("ListID", ref.ListID());
  else b.CreateElement("FullName", ref.FullName());
  b.EndAggregate("ExpenseAccountRef");
}

// The expense account is read here and sent in an add, but kRetW does not list it.
const Field* const kReadW[] = {
    &ListObject::kEditSequence, &F(W::F_IsActive),   &ListObject::kListID,
    &ListObject::kName,         &ListObject::kTimeCreated,    &ListObject::kTimeModified,
    &F(W::F_WageType), &F(W::F_ExpenseAccount), &ListObject::kUserData,
};
// qbXML expects elements in a fixed order, so the order of these rows matters. The last row names
// no field, since WriteExpenseAccount fetches the reference itself and decides whether anything is
// written.
const Element kAddW[] = {
    {&ListObject::kName},
    {&F(W::F_IsActive)},
    {.field = &F(W::F_WageType), .write = &WriteWageType},
    {.write = &WriteExpenseAccount},
};
const Element kRetW[] = {
    PV_LIST_RET_HEAD,
    {&F(W::F_IsActive)},
    {&F(W::F_WageType)},
    {&ListObject::kUserData},
};

// Two accounts are read for a non-wage item, expense and liability, where a wage item has the
// expense account alone.
const Field* const kReadN[] = {
    &ListObject::kEditSequence,          &F(N::F_IsActive),
    &ListObject::kListID,                &ListObject::kName,
    &ListObject::kTimeCreated,           &ListObject::kTimeModified,
    &F(N::F_NonWageType),       &F(N::F_ExpenseAccount),
    &F(N::F_LiabilityAccount),  &ListObject::kUserData,
};
const Element kRetN[] = {
    PV_LIST_RET_HEAD,
    {&F(N::F_IsActive)},
    {&F(N::F_NonWageType)},
    {&ListObject::kUserData},
};

}  // namespace

// ---------------------------------------------------------------- wage items

// No rules: a wage item's errors are those of its last commit, and each
// validation starts from none, so a member refused once can be sent again.
const RecordSchema PayrollItemWage::kSchema{
    .className = "PayrollItemWage",
    .objectType = voObjectTypePayrollItemWage,
    .listType = voListPayrollItemWages,
    .read = kReadW,
    .add = {kAddW, BoolText::Word},
    .mod = {{}, BoolText::Word, msg::kXMLModifyNotAllowed},
    .ret = {kRetW, BoolText::Word},
    .rules = {},
    .readHook = &ReadWageHook,
};

std::shared_ptr<PayrollItemWage> PayrollItemWage::Create() {
  return std::make_shared<PayrollItemWage>();
}
// An item counts as active until something else is read into it; the flag is set on the member
// directly, not through a setter.
PayrollItemWage::PayrollItemWage() : ListObject(kSchema) { m_IsActive = true; }

void PayrollItemWage::SetExpenseAccount(const std::string& fullName) {
  // The insert-only check comes before the lookup, so a refused call starts no search.
  CheckModify(true);
  // An empty name skips the search and leaves the pointer null, so it raises the same error as an
  // unknown account. This also applies to Add when its ExpenseAccount is left at the default.
  std::shared_ptr<pvListObject> account;
  if (!fullName.empty()) account = modQBObjLib::FindListObject(fullName, voListAccounts);
  if (!account)
    platform::Raise(err::kInvalidTxnAccount, std::string(src::kClassSetterPrefix) + "PayrollItemWage",
                    msg::kInvalidTxnAccount);
  // The account found serves only as proof that the name exists. The new reference is given the
  // full name and no ListID, so WriteExpenseAccount takes its FullName branch for it.
  auto ref = NewRef(voListAccounts);
  ref->SetFullName(fullName);
  m_ExpenseAccount = ref;
}

const CollectionProfile PayrollItemWages::kProfile{
    .className = "PayrollItemWage",
    .row = "PayrollItemWage",
    .listType = voListPayrollItemWages,
    .objectType = voObjectTypePayrollItemWage,
    .record = &PayrollItemWage::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(PayrollItemWage::Create()); },
};

// Create starts the library before the collection is constructed; calling the constructor directly
// would skip that step.
std::shared_ptr<PayrollItemWages> PayrollItemWages::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PayrollItemWages>();
}
PayrollItemWages::PayrollItemWages() : ListCollection(kProfile) {}

std::shared_ptr<PayrollItemWage> PayrollItemWages::Add(const std::string& Name,
                                                       const std::string& ExpenseAccount,
                                                       qbEnumWageType WageType) {
  auto w = PayrollItemWage::Create();
  // The setter that depends on a lookup runs first and AddNew runs last, so an error raised by a
  // setter drops the new record and leaves the collection as it was.
  w->SetExpenseAccount(ExpenseAccount);
  w->SetName(Name);
  w->SetWageType(Variant(std::int32_t(WageType)));
  AddNew(w);
  return w;
}

std::shared_ptr<PayrollItemWage> PayrollItemWages::PayrollItemWageAt(const Variant& key) const {
  // The cast is unchecked and relies on the members being PayrollItemWage objects, as the
  // profile's newMember and Add make them. A null member stays null.
  return std::static_pointer_cast<PayrollItemWage>(Member(key));
}

// ---------------------------------------------------------------- non-wage items

const RecordSchema PayrollItemNonWage::kSchema{
    .className = "PayrollItemNonWage",
    .objectType = voObjectTypePayrollItemNonWage,
    .listType = voListPayrollItemNonWage,
    .read = kReadN,
    .add = {},
    .mod = {{}, BoolText::Word, msg::kXMLModifyNotAllowed},
    .ret = {kRetN, BoolText::Word},
    .rules = {},
};

std::shared_ptr<PayrollItemNonWage> PayrollItemNonWage::Create() {
  return std::make_shared<PayrollItemNonWage>();
}
PayrollItemNonWage::PayrollItemNonWage() : ListObject(kSchema) { m_IsActive = true; }

const CollectionProfile PayrollItemNonWages::kProfile{
    .className = "PayrollItemNonWage",
    .row = "PayrollItemNonWage",
    .listType = voListPayrollItemNonWage,
    .objectType = voObjectTypePayrollItemNonWage,
    .record = &PayrollItemNonWage::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(PayrollItemNonWage::Create()); },
    .queryOnly = true,
};

std::shared_ptr<PayrollItemNonWages> PayrollItemNonWages::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PayrollItemNonWages>();
}
PayrollItemNonWages::PayrollItemNonWages() : ListCollection(kProfile) {}

std::shared_ptr<PayrollItemNonWage> PayrollItemNonWages::PayrollItemNonWageAt(
    const Variant& key) const {
  // Unchecked as in PayrollItemWageAt; here newMember in the profile is what supplies the right
  // type.
  return std::static_pointer_cast<PayrollItemNonWage>(Member(key));
}

PV_COMPANY_COLLECTION(PayrollItemWages)
PV_COMPANY_COLLECTION(PayrollItemNonWages)

}  // namespace Pavimo60
