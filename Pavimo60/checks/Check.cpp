#include "Pavimo60/checks/Check.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/checks/AmountToWords.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/purchases/txnPurchaseLines.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

// Not the whole schema namespace: its Check (the kind of a rule) would clash
// with the class.
using schema::Element;
using schema::Field;
using schema::PaidStatusPlace;
using schema::PartsState;
using schema::RecordSchema;
using schema::Rule;
using schema::Setter;
using schema::TxnProfile;
using schema::When;
using platform::Currency;
using platform::Variant;

#define PV_CLASS Check
PV_RECORD_FIELD_TABLE(PV_CHECK_FIELDS)
PV_AGGREGATE_GETTER(Check, Address, Pavimo60::Address)
#undef PV_CLASS

namespace {
using C = Check;
namespace sb = salesbodies;
const Currency kV6 = Currency::FromInt(6);
constexpr const char* kClassName = "Check";

// The printed address: with Addr5 in an Add and the echo, without in a Mod.
template <bool Add>
void WriteAddress(const Record& r, xmlBldr& b) {
  b.OpenAggregateOnly("Address");
  static_cast<const C&>(r).Address().WriteXml(b, Add);
  b.EndAggregate("Address");
}
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list
// (the address without Addr5, the lines in their modify form). Amount is
// QuickBooks' to compute: it is read and echoed, never sent. On UK and
// Australian sessions the tax-included flag goes once, at the end.
#define PV_CHECK_BODY(ADDRESS)                                                                          \
  {&F(C::F_Account), When::NotEmpty}, {&F(C::F_PayeeEntity), When::NotEmpty},                           \
      {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {&TxnRecord::kTxnDate}, {&F(C::F_Memo)}, \
      {.write = &ADDRESS}, {&F(C::F_IsToBePrinted)},                                                    \
      {.field = &F(C::F_ExchangeRate), .when = When::Hook, .write = &sb::WriteExchangeRate<C>,          \
       .whenHook = &sb::Exchanged<C>},                                                                  \
      {.field = &F(C::F_IsTaxIncluded), .when = When::Hook, .whenHook = &sb::TaxIncludedInPlace},       \
      {.field = &F(C::F_SalesTaxCode), .when = When::Hook, .whenHook = &TxnRecord::CountryNotUSAbove5}, \
      {.field = &TxnRecord::kLines2}, {.field = &TxnRecord::kLines1},                                  \
      PV_TXN_TAX_TOTAL_ELEMENTS(C),                     \
  {                                                                                                     \
    .field = &F(C::F_AmountIncludesVAT), .when = When::Hook, .write = &sb::WriteTaxIncludedAtEnd<C>,     \
    .whenHook = &TxnRecord::IsUKOrAustralian                                                            \
  }

const Element Check::kAdd[] = {PV_CHECK_BODY(WriteAddress<true>)};
const Element Check::kMod[] = {PV_TXN_MOD_IDENTITY, PV_CHECK_BODY(WriteAddress<false>)};
#undef PV_CHECK_BODY

// The echo: the header as held, expense lines before item lines; no tax,
// rate or currency fields.
const Element Check::kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&F(C::F_Account), When::NotEmpty},
    {&F(C::F_PayeeEntity), When::NotEmpty},
    {&TxnRecord::kRefNumber},
    {&TxnRecord::kTxnDate},
    {&F(C::F_Amount)},
    {&F(C::F_Memo)},
    {.write = &WriteAddress<true>},
    {&F(C::F_IsToBePrinted)},
    {.field = &TxnRecord::kLines2},
    {.field = &TxnRecord::kLines1},
    {.write = &sb::WriteUserDataText},
};

// QuickBooks' tax totals and VAT flag are not read: the check sends them
// only once a client assigned them.
const Field* const Check::kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,
    &TxnRecord::kLines2,         &F(C::F_Account),            &F(C::F_PayeeEntity),
    &F(C::F_Amount),             &F(C::F_Memo),               &F(C::F_Address),
    &F(C::F_IsToBePrinted),      &F(C::F_SalesTaxCode),       &F(C::F_IsTaxIncluded),
    &F(C::F_ExchangeRate),       &F(C::F_CurrencyRef),        &F(C::F_AmountInHomeCurrency),
};


// The account and the printing rule hold for every check, loaded ones too.
void Check::CheckAccount(Record& r) {
  auto& c = static_cast<C&>(r);
  auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(Lookup(voListAccounts, c.Account()));
  if (!account) c.Errors()->Add(err::kBadAccount, kClassName, msg::kBadAccount);
  else if (account->AccountType() != qbBank)
    c.Errors()->Add(err::kCheckNeedsBankAccount, kClassName, msg::kCheckNeedsBankAccount);
}

void Check::CheckNumber(Record& r) {
  auto& c = static_cast<C&>(r);
  if (!c.RefNumber().empty() && c.IsToBePrinted())
    c.Errors()->Add(err::kCheckNumberToPrint, kClassName, msg::kCheckNumberToPrint);
}

// The lines of a New or Dirty check. A check read without its lines has
// none to check or trim: QuickBooks keeps them, and reading them here
// would run inside a commit.
void Check::CheckLines(Record& r) {
  auto& c = static_cast<C&>(r);
  if (c.OwnState() == voObjectStateClean || c.LinesNotLoaded()) return;
  purchaselines::CheckLines(*c.items_, *c.expenses_, *c.Errors());
}

const Rule Check::kRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Check::CheckAccount},
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Check::CheckNumber},
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Check::CheckLines},
};

namespace {
// The amount is QuickBooks' sum of the lines: read, never sent.
const Field* const kUnsent[] = {&F(Check::F_Amount)};
}  // namespace

const RecordSchema Check::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeCheck,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {.elements = kMod, .refusal = msg::kModRqNotSupported, .refusedBelow = kV6},
    .ret = {kRet},
    .rules = kRules,
    .afterRead = &AccountTxn::AfterReadAddress,
    .fields = Check::kFields,
    .readOwnFields = false,
    // A loaded check whose lines or printed address changed reports Dirty
    // and goes out as a Mod: an edit made there is never dropped.
    .partsState = PartsState::AnyPart,
    .validatesClean = true,
    .make = [] { return std::shared_ptr<Record>(Check::Create()); },
    .unsent = kUnsent,
};

std::shared_ptr<Check> Check::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Check>();
}

Check::Check() : AccountTxn(kSchema, FieldsOf<Check>(), Setter::Modify, CollectionSlot::Checks) {
  Address().SetIsListAddress(false);
  SalesTaxCodeRef();  // made now: the item lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

Check::~Check() = default;

std::string Check::AmountAsString() const { return AmountToWords(m_Amount); }

void Check::SetAccount(const std::string& name) {
  auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(Lookup(voListAccounts, name));
  if (!account || account->AccountType() != qbBank) RaiseError(err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
  AccountRef().SetFullName(name);
  AccountRef().SetListID(account->ListID());
  CheckSetter(Setter::Modify);
  MarkSet(F(F_Account));
}

void Check::SetSalesTaxCode(const std::string& name) { LetSalesTaxCode(F(F_SalesTaxCode), name); }

// ---------------------------------------------------------------- Checks

const TxnProfile Checks::kProfile{
    .className = kClassName,
    .row = "Check",
    .newMember = [] { return std::shared_ptr<TxnRecord>(Check::Create()); },
    .linkedTxns = false,
    .getMultiple = false,
    .entityOnDateQueries = false,
    .paidStatus = PaidStatusPlace::FilteredOnly,
    .reReadLinks = false,
    .maxOnNameQueries = false,
    .validateField = schema::ValidateField::CollectionKey,
    .invalidMemberFieldZero = true,
    // A changed check below qbXML 6.0 stops the whole commit.
    .refusedMod = schema::RefusedMod::Raises,
};

std::shared_ptr<Check> Checks::Add(const std::string& Account, const std::string& PayeeEntity,
                                   platform::OleDate TxnDate, const std::string& RefNumber, bool IsToBePrinted,
                                   const std::string& Memo, const std::string& AddressLine1,
                                   const std::string& AddressLine2, const std::string& AddressLine3,
                                   const std::string& AddressCity, const std::string& AddressState,
                                   const std::string& AddressPostalCode, const std::string& AddressCountry) {
  auto c = std::static_pointer_cast<Check>(BeginAdd());
  if (!Account.empty()) c->SetAccount(Account);
  if (!RefNumber.empty()) c->SetRefNumber(RefNumber);
  c->SetIsToBePrinted(Variant(IsToBePrinted));
  c->SetMemo(Variant(Memo));
  c->SetPayeeEntity(Variant(PayeeEntity));
  if (!TxnDate.IsNone()) c->SetTxnDate(TxnDate);
  namearg::FillAddress(c->Address(), AddressLine1, AddressLine2, AddressLine3, AddressCity, AddressState,
                       AddressPostalCode, AddressCountry);
  EndAdd(c);
  return c;
}

Variant Checks::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "Add")) {
    auto c = Add(Text(a, 0, "Account"), Text(a, 1, "PayeeEntity"), Date(a, 2, "TxnDate"), Text(a, 3, "RefNumber"),
                 Bool(a, 4, "IsToBePrinted", true), Text(a, 5, "Memo"), Text(a, 6, "AddressLine1"),
                 Text(a, 7, "AddressLine2"), Text(a, 8, "AddressLine3"), Text(a, 9, "AddressCity"),
                 Text(a, 10, "AddressState"), Text(a, 11, "AddressPostalCode"), Text(a, 12, "AddressCountry"));
    return Variant(std::shared_ptr<platform::Object>(c));
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Checks)

}  // namespace Pavimo60
