#include "Pavimo60/checks/CreditCardCharge.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/purchases/txnPurchaseLines.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS CardTransaction
PV_RECORD_FIELD_TABLE(PV_CARD_FIELDS)
PV_AGGREGATE_GETTER(CardTransaction, Address, Pavimo60::Address)
#undef PV_CLASS
#define PV_CLASS CreditCardCharge
PV_RECORD_FIELD_TABLE(PV_CHARGE_FIELDS)
#undef PV_CLASS

namespace {
using T = CardTransaction;
using Ch = CreditCardCharge;
namespace sb = salesbodies;

bool Exchanged(const Record& r) {
  return TxnRecord::MultiCurrency(r) && static_cast<const T&>(r).ExchangeRate() != 0;
}
void WriteExchangeRate(const Record& r, xmlBldr& b) {
  b.CreateElement("ExchangeRate", ModConvertDtypes::SingleToFixed6(static_cast<const T&>(r).ExchangeRate()));
}
bool InPlaceTaxIncluded(const Record& r) { return sb::TaxIncludedInPlace(r); }

// UK and Australian sessions carry one tax-inclusion element: the charge's
// at the end of its Add and Mod (AmountIncludesVAT once assigned, else its
// IsTaxIncluded where that exists), the credit's at the end of its echo.
void WriteChargeTaxAtEnd(const Record& r, xmlBldr& b) {
  const auto& c = static_cast<const Ch&>(r);
  const bool vat = r.IsSet(F(T::F_AmountIncludesVAT)) || !TxnRecord::CountryNotUSAbove5(r);
  modQBObjLib::WriteTaxIncluded(b, vat ? c.AmountIncludesVAT() : c.IsTaxIncluded());
}
void WriteVATFlag(const Record& r, xmlBldr& b) {
  modQBObjLib::WriteTaxIncluded(b, static_cast<const T&>(r).AmountIncludesVAT());
}
}  // namespace

// ---------------------------------------------------------------- the bodies

// The Add body; the Mod body is TxnID, EditSequence and the same list (the
// lines in their modify form). TxnDate before RefNumber, which goes only
// once assigned; no address, no printing flag; Amount is QuickBooks' sum.
// The charge's tax-included flag and code stand after the rate.
#define PV_CARD_HEAD                                                                                   \
  {&F(T::F_Account), When::NotEmpty}, {&F(T::F_PayeeEntity), When::NotEmpty}, {&TxnRecord::kTxnDate}, \
      {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {&F(T::F_Memo)},                      \
      {.field = &F(T::F_ExchangeRate), .when = When::Hook, .write = &WriteExchangeRate, .whenHook = &Exchanged}
#define PV_CARD_TAIL                                                                                    \
  {.field = &TxnRecord::kLines2}, {.field = &TxnRecord::kLines1},                                      \
      PV_TXN_TAX_TOTAL_ELEMENTS(T)
#define PV_CHARGE_BODY                                                                                    \
  PV_CARD_HEAD, {.field = &F(Ch::F_IsTaxIncluded), .when = When::Hook, .whenHook = &InPlaceTaxIncluded},  \
      {.field = &F(Ch::F_SalesTaxCode), .when = When::Hook, .whenHook = &TxnRecord::CountryNotUSAbove5}, \
      PV_CARD_TAIL,                                                                                       \
  {                                                                                                       \
    .field = &F(T::F_AmountIncludesVAT), .when = When::Hook, .write = &WriteChargeTaxAtEnd,              \
    .whenHook = &TxnRecord::IsUKOrAustralian                                                             \
  }
#define PV_CARD_RET                                                                                \
  PV_TXN_RET_IDENTITY, {&F(T::F_Account), When::NotEmpty},                                        \
      {&F(T::F_PayeeEntity), When::NotEmpty}, {&TxnRecord::kTxnDate}, {&F(T::F_Amount)},          \
      {&TxnRecord::kRefNumber}, {&F(T::F_Memo)}, {.field = &TxnRecord::kLines2},                  \
      {.field = &TxnRecord::kLines1}, {.write = &sb::WriteUserDataText }

const Element CreditCardCharge::kAdd[] = {PV_CHARGE_BODY};
const Element CreditCardCharge::kMod[] = {PV_TXN_MOD_IDENTITY, PV_CHARGE_BODY};
const Element CreditCardCharge::kRet[] = {PV_CARD_RET};
const Element CreditCardCredit::kAdd[] = {PV_CARD_HEAD, PV_CARD_TAIL};
const Element CreditCardCredit::kMod[] = {PV_TXN_MOD_IDENTITY, PV_CARD_HEAD,
                                          PV_CARD_TAIL};
const Element CreditCardCredit::kRet[] = {
    PV_CARD_RET, {.when = When::Hook, .write = &WriteVATFlag, .whenHook = &TxnRecord::IsUKOrAustralian}};
#undef PV_CARD_HEAD
#undef PV_CARD_TAIL
#undef PV_CHARGE_BODY
#undef PV_CARD_RET

// Unlike the check, QuickBooks' tax totals are read (the let's flag stays
// down, so a Mod sends them only once assigned); the exchange rate is read
// through the hook. The charge reads its code and flag besides.
const Field* const CardTransaction::kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,
    &TxnRecord::kLines2,         &F(T::F_Account),               &F(T::F_PayeeEntity),
    &F(T::F_Amount),             &F(T::F_Memo),                  &F(T::F_Address),
    &F(T::F_Tax1TotalTotal),     &F(T::F_Tax2TotalTotal),        &F(T::F_CurrencyRef),
    &F(T::F_AmountInHomeCurrency),
};

// The rate through Currency, as QuickBooks' four decimals.
bool CardTransaction::ReadHook(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "ExchangeRate") return false;
  static_cast<T&>(r).m_ExchangeRate = ModConvertDtypes::TextToSingleViaCurrency(child.text().get());
  return true;
}

// A transaction read from QuickBooks holds what QuickBooks holds: nothing was
// given since, so a later Mod sends neither the number nor a tax total it
// was added with.
void CardTransaction::AfterRead(Record& r) {
  AfterReadAddress(r);
  r.ClearSetFlags();
}

// Every charge and credit, loaded ones too: a credit-card account. One
// that does not resolve, or none at all, fails the same way.
void CardTransaction::CheckAccount(Record& r) {
  auto& c = static_cast<T&>(r);
  auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(Lookup(voListAccounts, c.Account()));
  if (!account || account->AccountType() != qbCreditCard)
    c.Errors()->Add(err::kNeedCreditCardAccount, c.Schema().className, msg::kNeedCreditCardAccount);
}

// The lines of a New or Dirty transaction, and of a loaded one whose lines
// changed (they go out in its Mod). A transaction read without its lines has
// none to check: reading them here would run inside a commit.
void CardTransaction::CheckLines(Record& r) {
  auto& c = static_cast<T&>(r);
  if (c.LinesNotLoaded()) return;
  if (c.OwnState() == voObjectStateClean && !c.items_->Changed() && !c.expenses_->Changed()) return;
  purchaselines::CheckLines(*c.items_, *c.expenses_, *c.Errors());
}

namespace {
const Rule kCardRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &CardTransaction::CheckAccount},
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &CardTransaction::CheckLines},
};

// The charge and the credit read, check and finish a record alike; each has
// its own class, bodies and Create, and the charge fields of its own.
template <class Card>
constexpr RecordSchema CardSchema(const char* className, voEnumListObjectType objectType, ElementList add,
                                  ElementList mod, ElementList ret, std::span<const Field* const> unsent,
                                  std::span<const Field> fields = {}) {
  return {
      .className = className,
      .objectType = objectType,
      .read = CardTransaction::kReadFields,
      .add = add,
      .mod = mod,
      .ret = ret,
      .rules = kCardRules,
      .readHook = &CardTransaction::ReadHook,
      .afterRead = &CardTransaction::AfterRead,
      .fields = fields,
      .validatesClean = true,
      .make = [] { return std::shared_ptr<Record>(Card::Create()); },
      .unsent = unsent,
  };
}

// The amount is QuickBooks' sum of the lines; the credit's tax-included
// flag goes in its echo only.
const Field* const kChargeUnsent[] = {&F(T::F_Amount)};
const Field* const kCreditUnsent[] = {&F(T::F_Amount), &F(T::F_AmountIncludesVAT)};

}  // namespace

const RecordSchema CreditCardCharge::kSchema = CardSchema<CreditCardCharge>(
    "CreditCardCharge", voObjectTypeCreditCardCharge, {kAdd}, {kMod}, {kRet}, kChargeUnsent, CreditCardCharge::kFields);
const RecordSchema CreditCardCredit::kSchema = CardSchema<CreditCardCredit>(
    "CreditCardCredit", voObjectTypeCreditCardCredit, {kAdd}, {kMod}, {kRet}, kCreditUnsent);

// ---------------------------------------------------------------- the transaction

CardTransaction::CardTransaction(const RecordSchema& schema)
    : AccountTxn(schema, FieldsOf<CardTransaction>(), Setter::InsertOnly,
                 schema.objectType == voObjectTypeCreditCardCharge ? CollectionSlot::CreditCardCharges
                                                                   : CollectionSlot::CreditCardCredits) {
  Address().SetIsListAddress(false);
}

CardTransaction::~CardTransaction() = default;

std::shared_ptr<CreditCardCharge> CreditCardCharge::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CreditCardCharge>();
}

CreditCardCharge::CreditCardCharge() : CardTransaction(kSchema) {
  SalesTaxCodeRef();  // made now: the item lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

void CreditCardCharge::SetSalesTaxCode(const std::string& name) { LetSalesTaxCode(F(F_SalesTaxCode), name); }

std::shared_ptr<CreditCardCredit> CreditCardCredit::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CreditCardCredit>();
}

CreditCardCredit::CreditCardCredit() : CardTransaction(kSchema) {}

// ---------------------------------------------------------------- the collections

// A Clean member goes out as a Mod only when its lines changed (its own
// state counts the three header lets): rewriting every loaded charge at each
// commit would fail on one changed in QuickBooks since it was read.
#define PV_CARD_PROFILE(Name, Make)                                                 \
  {.className = Name, .row = Name, .newMember = Make, .linkedTxns = false, .getMultiple = false,                    \
   .entityOnDateQueries = false, .paidStatus = PaidStatusPlace::BeforeLineItems,    \
   .cleanSends = schema::CleanSends::ModWhenLinesChanged, .reReadLinks = false,     \
   .maxOnNameQueries = false, .validateField = schema::ValidateField::CollectionKey,     \
   .invalidMemberFieldZero = true}

const TxnProfile CreditCardCharges::kProfile PV_CARD_PROFILE(
    "CreditCardCharge", [] { return std::shared_ptr<TxnRecord>(CreditCardCharge::Create()); });
const TxnProfile CreditCardCredits::kProfile PV_CARD_PROFILE(
    "CreditCardCredit", [] { return std::shared_ptr<TxnRecord>(CreditCardCredit::Create()); });
#undef PV_CARD_PROFILE

std::shared_ptr<CardTransaction> CardTransactions::AddCard(const std::string& Account,
                                                           const std::string& PayeeEntity,
                                                           platform::OleDate TxnDate, const std::string& RefNumber,
                                                           const std::string& Memo) {
  auto c = std::static_pointer_cast<CardTransaction>(BeginAdd());
  c->SetAccount(Variant(Account));
  if (!RefNumber.empty()) c->SetRefNumber(RefNumber);
  c->SetMemo(Variant(Memo));
  c->SetPayeeEntity(Variant(PayeeEntity));
  if (!TxnDate.IsNone()) c->SetTxnDate(TxnDate);
  EndAdd(c);
  return c;
}

Variant CardTransactions::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "Add")) {
    auto c = AddCard(Text(a, 0, "Account"), Text(a, 1, "PayeeEntity"), Date(a, 2, "TxnDate"),
                     Text(a, 3, "RefNumber"), Text(a, 4, "Memo"));
    return Variant(std::shared_ptr<platform::Object>(c));
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(CreditCardCharges)
PV_COMPANY_COLLECTION(CreditCardCredits)

}  // namespace Pavimo60
