/*
 * Maps QuickBooks accounts between their XML form and objects, and loads, finds and adds them as a
 * collection. Static tables list what is read, written and checked; they meet in one schema that
 * the base classes work from, with hooks where an element needs more than a plain copy. After a
 * load, LinkAccounts completes the parents' full names and links the children, which the numbered
 * full names and the balance roll-up then follow. Keys of the form "number · name" are recognised
 * before the ordinary lookup, and the filtered queries share one writer for their account types.
 */
#include "Pavimo60/accounts/Account.h"

#include <map>
#include <vector>

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS Account
PV_RECORD_FIELD_TABLE(PV_ACCOUNT_FIELDS)
#undef PV_CLASS

namespace {


// Returns true for the elements it has dealt with itself and false for the rest, including an
// AccountType with an ordinary value.
bool ReadAccountHook(Record& r, pugi::xml_node child) {
  auto& a = static_cast<Account&>(r);
  std::string_view name = child.name();
  if (name == "AccountType" && platform::xml::Text(child) == "???") {
    // QuickBooks' placeholder for a type it cannot name; such accounts are banks.
    F(Account::F_AccountType).set(a, Variant(std::int32_t(qbBank)));
    return true;
  }
  // The tax line's two values are taken by position, not by element name: the first child is the
  // id, the second the name, and later children are ignored.
  if (name == "TaxLineInfoRet") {
    std::string id, text;
    int i = 0;
    for (auto c : platform::xml::ChildElements(child)) {
      if (i == 0) id = platform::xml::Text(c);
      else if (i == 1) text = platform::xml::Text(c);
      ++i;
    }
    F(Account::F_TaxLineId).set(a, Variant(Variant(id).ToInt()));
    F(Account::F_TaxLineName).set(a, Variant(text));
    return true;
  }
  return false;
}

// Compares with zero instead of testing for a positive amount, so -50.00 counts as an opening
// balance. The add list uses it for both the balance and its date, so the two are sent or left out
// together.
bool HasOpeningBalance(const Record& r) {
  return static_cast<const Account&>(r).OpeningBalance() != platform::Currency{};
}

// The add body dates an opening balance given without a date today, and the
// account keeps that date: what QuickBooks books is what the account shows.
void WriteAddOpenBalanceDate(const Record& r, xmlBldr& b) {
  // The hook is handed a const record, but the default date has to be stored in the account, hence
  // the cast.
  auto& a = const_cast<Account&>(static_cast<const Account&>(r));
  if (a.OpeningBalanceDate().IsNone())
    F(Account::F_OpeningBalanceDate).set(a, Variant(platform::Clock::NowDate().DatePart()));
  b.CreateElement("OpenBalanceDate", ModConvertDtypes::DateToQBDate(a.OpeningBalanceDate()));
}

// The key of the type in the account-type table; a code the table does not
// hold (0 when never set) is refused by the table itself: 0x800403EB,
// "Unknown Code".
void WriteAccountType(const Record& r, xmlBldr& b) {
  const auto code = static_cast<const Account&>(r).AccountType();
  b.CreateElement("AccountType", modQBObjLib::EnumTable(voeAccountType)->ItemByCode(std::int16_t(code))->CollectionKey());
}

// An echo describes the account; it never changes it.
void WriteRetOpenBalanceDate(const Record& r, xmlBldr& b) {
  auto& a = static_cast<const Account&>(r);
  platform::OleDate d = a.OpeningBalanceDate();
  if (d.IsNone()) d = platform::Clock::NowDate().DatePart();
  b.CreateElement("OpenBalanceDate", ModConvertDtypes::DateToQBDate(d));
}

// A parent that cannot be resolved, or is not an account, passes here. A mismatch, such as an
// expense account under a bank account, is added to the account's errors and not raised.
void CheckParentType(Record& r) {
  auto& a = static_cast<Account&>(r);
  auto parent = std::dynamic_pointer_cast<Account>(modQBObjLib::ResolveParent(a, voListAccounts));
  if (parent && parent->AccountType() != a.AccountType())
    a.Errors()->Add(err::kParentAccountType, "Parent", msg::kParentAccountType);
}

// The tax line fields are not listed, because ReadAccountHook fills them from their nested
// element.
const Field* const kRead[] = {
    &F(Account::F_Number),        &F(Account::F_AccountType),
    &F(Account::F_Balance),       &F(Account::F_BankNumber),
    &F(Account::F_Description),   &F(Account::F_DetailAccountType),
    &ListObject::kEditSequence,   &ListObject::kFullName,
    &F(Account::F_IsActive),      &F(Account::F_LastCheckNumber),
    &ListObject::kListID,         &ListObject::kParentRef,
    &ListObject::kName,           &F(Account::F_OpeningBalance),
    &F(Account::F_OpeningBalanceDate), &ListObject::kSublevel,
    &ListObject::kTimeCreated,    &ListObject::kTimeModified,
    &F(Account::F_TotalBalance),  &ListObject::kUserData,
    &F(Account::F_TaxCode),       &F(Account::F_CurrencyType),
    &F(Account::F_CashFlowClassification), &F(Account::F_SpecialAccountType),
};

// qbXML expects elements in a fixed order, so a new entry has to go in at its schema position, not
// simply at the end.
const Element kAdd[] = {
    {&ListObject::kName},
    {&F(Account::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
    {.field = &F(Account::F_AccountType), .write = &WriteAccountType},
    {&F(Account::F_Number)},
    {&F(Account::F_BankNumber)},
    {&F(Account::F_Description)},
    // A credit opening balance (an overdrawn bank, a liability) is as real as
    // a debit one: every balance but zero is sent.
    {.field = &F(Account::F_OpeningBalance), .when = When::Hook, .whenHook = &HasOpeningBalance},
    {.field = &F(Account::F_OpeningBalanceDate), .when = When::Hook, .write = &WriteAddOpenBalanceDate,
     .whenHook = &HasOpeningBalance},
};

// Unlike the add list, this one has no condition on the opening balance or its date, and it also
// carries the level and the balances.
const Element kRet[] = {
    {&ListObject::kName},
    {&F(Account::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
    {.field = &F(Account::F_AccountType), .write = &WriteAccountType},
    {&F(Account::F_Number)},
    {&F(Account::F_BankNumber)},
    {&F(Account::F_Description)},
    {&F(Account::F_OpeningBalance)},
    {.field = &F(Account::F_OpeningBalanceDate), .write = &WriteRetOpenBalanceDate},
    {&ListObject::kSublevel},
    {&F(Account::F_LastCheckNumber)},
    {&F(Account::F_Balance)},
    {&F(Account::F_TotalBalance)},
    {&ListObject::kUserData},
};

// Each length rule carries its own limit, error number and text. The parent check has to look at a
// second account, so it runs as a hook.
const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &CheckParentType},
    {Check::MaxLength, &F(Account::F_Number), 7, err::kAccountNumberLength, "Number",
     msg::kAccountNumberLength},
    {Check::MaxLength, &F(Account::F_BankNumber), 25, err::kBankNumberLength, "BankNumber",
     msg::kBankNumberLength},
    {Check::MaxLength, &F(Account::F_Description), 29, err::kAccountDescLength, "Description",
     msg::kAccountDescLength},
};

// After a load. QuickBooks names each parent by its full name; a parent
// named by its ListID alone is looked up among the accounts of the same
// answer, up to an ancestor whose full name is known or to the top, so the
// account is keyed by its full name from the top all the same. A parent the
// answer does not hold leaves the account under the name it has.
void LinkAccounts(ListCollection& c) {
  // These shared pointers keep the members alive while the collection is cleared and refilled
  // below.
  std::vector<std::shared_ptr<ListObject>> all;
  for (const auto& m : c) all.push_back(m);
  std::map<std::string, ListObject*> byId;
  // Accounts without a ListID stay out of the map, so a reference with an empty ListID finds no
  // parent. If an id occurs twice, the first account keeps it.
  for (const auto& m : all)
    if (!m->ListID().empty()) byId.emplace(m->ListID(), m.get());
  bool rekey = false;
  for (const auto& m : all) {
    // Top-level accounts have no parent to name, and a colon in the full name shows that the path
    // is already known.
    if (m->Sublevel() == 0 || m->FullName().find(':') != std::string::npos) continue;
    std::string path;
    const pvListObjectRef* ref = &m->ParentRef();
    // The step count ends the climb even when parents refer to one another in a circle.
    for (std::size_t steps = 0; steps <= all.size(); ++steps) {
      auto it = byId.find(ref->ListID());
      // A parent missing from the answer, or a chain that leads back to the account itself,
      // discards the path, and the account is left as it was.
      if (it == byId.end() || it->second == m.get()) {
        path.clear();
        break;
      }
      const ListObject& p = *it->second;
      // The climb goes upwards, so each ancestor is put in front: for Fuel under Car under Travel,
      // the path is first "Car", then "Travel:Car".
      path = path.empty() ? p.Name() : p.Name() + ":" + path;
      if (p.Sublevel() == 0) break;
      // An ancestor that already knows its parent's full name ends the climb early. With the path
      // at "Car" and that parent named "Costs:Travel", the result is "Costs:Travel:Car". Accounts
      // completed earlier in this loop serve later ones the same way.
      if (!p.ParentRef().FullName().empty()) {
        path = p.ParentRef().FullName() + ":" + path;
        break;
      }
      ref = &p.ParentRef();
    }
    if (path.empty()) continue;
    m->ParentRef().SetFullName(path);
    rekey = true;
  }
  if (rekey) {
    // Members are held under keys taken from their full names, so changed names take effect only
    // when the members are added again. The children are linked after that, on the final keys.
    c.Clear();
    for (const auto& m : all) c.AddMember(m);
  }
  modQBObjLib::LinkChildren(c);
}

}  // namespace

namespace {
// QuickBooks keeps the last check number itself: it is read, never sent.
const Field* const kUnsent[] = {&F(Account::F_LastCheckNumber)};
}  // namespace

// The entry for modifying has no elements, only the message that it is not supported. The tables
// are referred to by address and must live as long as the schema, which is why they are static.
const RecordSchema Account::kSchema{
    .className = "Account",
    .objectType = voObjectTypeAccount,
    .listType = voListAccounts,
    .hierarchical = true,
    .fullNameBuilt = true,
    .nameSetter = Setter::InsertOnly,
    .read = kRead,
    .add = {kAdd},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kRet},
    .rules = kRules,
    .readHook = &ReadAccountHook,
    .unsent = kUnsent,
};

std::shared_ptr<Account> Account::Create() { return std::make_shared<Account>(); }

Account::Account() : ListObject(kSchema) { m_IsActive = true; }

// Gives "1000 · Checking" for number 1000, or the bare name without a number. NumberOfKey takes
// this form apart again, so the blanks around the dot must stay the same in both.
std::string Account::NameWithNumber() const {
  if (m_Number.empty()) return Name();
  return m_Number + " " + kAccountNumberDot + " " + Name();
}

// Without a company, or with account numbers switched off in its preferences, this is the plain
// full name. Otherwise every level gets its number: Car under Travel becomes "6000 · Travel:6100 ·
// Car".
std::string Account::FullNameWithNumber() const {
  auto company = SessionState::Current().Company;
  if (!company || !company->Preferences()->IsUsingAccountNumbers()) return FullName();
  std::string parent = Parent();
  if (parent.empty()) return NameWithNumber();
  auto master = company->Accounts();
  std::string out, path;
  for (const auto& part : platform::Split(parent, ":")) {
    // Ancestors are looked up by their path from the top, "Travel" and then "Travel:Car", since a
    // short name alone may occur under several parents. One that is not found contributes its
    // plain name.
    path = path.empty() ? part : path + ":" + part;
    auto ancestor = master->AccountAt(Variant(path));
    if (!out.empty()) out += ":";
    out += ancestor ? ancestor->NameWithNumber() : part;
  }
  return out + ":" + NameWithNumber();
}

// Adds the account's own balance to those of all levels below it: 100 with children at 50 and -20
// gives 130. The total is worked out on each call and not stored.
platform::Currency Account::RollUpBalances() const {
  platform::Currency total = m_Balance;
  auto children = const_cast<Account*>(this)->Children();
  if (!children) return total;
  for (const auto& ref : *children) {
    auto child = std::dynamic_pointer_cast<Account>(ref->Object());
    // References that do not lead to an account are skipped, and an account listed among its own
    // children is not counted again, which would otherwise recurse without end.
    if (child && child.get() != this) total = total + child->RollUpBalances();
  }
  return total;
}

// ---------------------------------------------------------------- Accounts

const CollectionProfile Accounts::kProfile{
    .className = "Account",
    .row = "Account",
    .listType = voListAccounts,
    .objectType = voObjectTypeAccount,
    .record = &Account::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Account::Create()); },
    .refusedField = msg::kQuickBooksResponseField,
    .dataExtensions = true,
    .fullNameRequestId = false,
    .fullNameKeepsHeld = true,
    .addSkipsHeldKey = true,
    .afterLoad = &LinkAccounts,
};

std::shared_ptr<Accounts> Accounts::Create() {
  // Library startup has to come before the collection is constructed.
  EnsureLibraryStarted();
  return std::make_shared<Accounts>();
}

Accounts::Accounts() : ListCollection(kProfile) {}

namespace {

// The number of a "number · name" key; none for any other key.
std::optional<std::string> NumberOfKey(const Variant& key) {
  if (!key.IsString()) return std::nullopt;
  std::string text = key.ToString();
  // In "1000 · Checking" the dot is found at position 5, and the first four characters are the
  // number. A key that begins with the dot yields an empty number, which callers treat differently
  // from no number at all.
  auto at = text.find(std::string(kAccountNumberDot) + " ");
  if (at == std::string::npos) return std::nullopt;
  // The blank between the number and the dot is not part of the number.
  std::string number = at == 0 ? std::string() : text.substr(0, at - 1);
  return number;
}

}  // namespace

// Only the number decides; the name after the dot is not compared, so a key with an outdated name
// still finds its account. The first match wins, an unknown number returns null, and an empty one
// raises an error.
std::shared_ptr<pvListObject> Accounts::Item(const Variant& key) {
  if (auto number = NumberOfKey(key)) {
    if (number->empty()) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
    for (const auto& m : *this)
      if (static_cast<const Account&>(*m).Number() == *number) return m;
    return nullptr;
  }
  return ListCollection::Item(key);
}

// Follows the same key rules as Item, except that an empty number answers false instead of
// raising.
bool Accounts::ItemExists(const Variant& key) {
  if (auto number = NumberOfKey(key)) {
    if (number->empty()) return false;
    for (const auto& m : *this)
      if (static_cast<const Account&>(*m).Number() == *number) return true;
    return false;
  }
  return ListCollection::ItemExists(key);
}

// Null when nothing is found; a key with an empty number raises, as in Item.
std::shared_ptr<Account> Accounts::AccountAt(const Variant& key) {
  return std::dynamic_pointer_cast<Account>(Item(key));
}

std::shared_ptr<Account> Accounts::Add(qbEnumAccountType AccountType, const std::string& Name,
                                       const std::string& Parent, const std::string& BankNumber,
                                       const std::string& Description, bool IsActive,
                                       const std::string& Number,
                                       platform::Currency OpeningBalance,
                                       platform::OleDate OpeningBalanceDate) {
  // Errors of an earlier call are cleared first, so what the collection holds afterwards belongs
  // to this one.
  Errors()->Clear();
  RequireMaster();
  auto a = Account::Create();
  a->SetName(Name);
  a->SetAccountType(Variant(std::int32_t(AccountType)));
  a->SetBankNumber(Variant(BankNumber));
  a->SetDescription(Variant(Description));
  a->SetIsActive(IsActive);
  a->SetNumber(Variant(Number));
  a->SetOpeningBalance(Variant(OpeningBalance));
  a->SetOpeningBalanceDate(Variant(OpeningBalanceDate));
  // The account is placed under its parent before AddNew, so it is handed over with its name and
  // position complete.
  a->PlaceUnder(Parent);
  AddNew(a);
  return a;
}

namespace {

// Tests a range, so it relies on these two constants being the lowest and highest type codes; a
// type added outside them would be refused until the bounds are moved.
void RequireAccountType(std::int32_t code) {
  if (code < qbAccountsPayable || code > qbNonPosting)
    platform::Raise(err::kInvalidEnumValue, src::kPavimo, msg::kInvalidEnumValue);
}

// Borrows the codes without copying them, so the array has to outlive the query that uses it.
struct TypeList {
  const std::int32_t* codes;
  std::size_t count;
};

// Writes one AccountType element per code, in list order. The untyped pointer must point to a
// TypeList, as it does in both queries below.
void WriteAccountTypes(xmlBldr& b, const void* p) {
  auto t = static_cast<const TypeList*>(p);
  for (std::size_t i = 0; i < t->count; ++i)
    b.CreateElement("AccountType", modQBObjLib::EnumToXMLTag(t->codes[i], voeAccountType));
}

}  // namespace

std::int32_t Accounts::GetByAccountType(qbEnumAccountType AccountType, std::int32_t MaxReturned,
                                        const std::string& sMDBPath) {
  // The local copy gives the one-element list an address to point to, and it stays valid until the
  // query returns. The code is checked before anything is sent.
  std::int32_t code = AccountType;
  RequireAccountType(code);
  TypeList t{&code, 1};
  return FilteredQuery(&WriteAccountTypes, &t, MaxReturned, sMDBPath, DefaultTarget(), std::nullopt);
}

std::int32_t Accounts::GetProfitAndLossAccounts(std::int32_t MaxReturned,
                                                const std::string& sMDBPath) {
  // Five income and cost types make up the profit and loss accounts; they are fixed here, so no
  // range check is needed.
  static const std::int32_t kCodes[] = {qbIncome, qbCostOfGoodsSold, qbExpense, qbOtherIncome,
                                        qbOtherExpense};
  TypeList t{kCodes, std::size(kCodes)};
  return FilteredQuery(&WriteAccountTypes, &t, MaxReturned, sMDBPath, DefaultTarget(), std::nullopt);
}

Variant Accounts::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace accountsargs;
  // Member names match in any case. The number is cast to the enum unchecked at this point, and
  // GetByAccountType refuses one out of range. Members not named here go to the base collection.
  if (platform::IEquals(member, "GetByAccountType"))
    return Variant(GetByAccountType(qbEnumAccountType(Long(a, 0, "AccountType")),
                                    Long(a, 1, "MaxReturned"), Text(a, 2, "sMDBPath")));
  if (platform::IEquals(member, "GetProfitAndLossAccounts"))
    return Variant(GetProfitAndLossAccounts(Long(a, 0, "MaxReturned"), Text(a, 1, "sMDBPath")));
  return ListCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Accounts)

}  // namespace Pavimo60
