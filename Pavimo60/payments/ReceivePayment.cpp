/*
 * Describes a customer payment to the record engine as tables of what is read, sent, echoed and
 * checked, with hooks where a table is not enough. ReceivePayments makes a payment through Add,
 * called directly or by name through Invoke, and fills it by the payment's own lets. A changed
 * line amount comes back through OnLineEvent, which refreshes both unused amounts from the applied
 * lines. The rules and the Add body look at the same lines and the same m_IsAutoApply, so a change
 * to one usually needs the other changed too.
 */
#include "Pavimo60/payments/ReceivePayment.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS ReceivePayment
PV_RECORD_FIELD_TABLE(PV_RECEIVEPAYMENT_FIELDS)
#undef PV_CLASS

namespace {
using P = ReceivePayment;
constexpr const char* kClassName = "ReceivePayment";

}  // namespace

// An automatic application sends IsAutoApply "true" and no lines; otherwise
// the lines, or IsAutoApply "false" when there are none.
bool ReceivePayment::AppliedLinesGo(const Record& r) { return !static_cast<const P&>(r).m_IsAutoApply; }
// Overlaps with AppliedLinesGo at zero lines, where both answer true and the flag still goes out.
// Automatic gives true here and false there; not automatic with 2 lines gives false here and true
// there.
bool ReceivePayment::AutoApplyGoes(const Record& r) {
  const auto& p = static_cast<const P&>(r);
  return p.m_IsAutoApply || p.AppliedToTxns().Count() == 0;
}
void ReceivePayment::WriteAutoApply(const Record& r, xmlBldr& b) {
  b.CreateElement("IsAutoApply", static_cast<const P&>(r).m_IsAutoApply ? "true" : "false");
}

// qbXML takes the elements of a request in a fixed order, so the entries follow that order and not
// the one of the field list. References left unnamed are omitted instead of being sent empty.
const Element ReceivePayment::kAdd[] = {
    {&F(P::F_Customer), When::NotEmpty},
    {&F(P::F_ARAccount), When::NotEmpty},
    {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber},
    {&F(P::F_Total)},
    PV_PAYMENT_RATE(P),
    {&F(P::F_PaymentMethod), When::NotEmpty},
    {&F(P::F_Memo)},
    {&F(P::F_DepositToAccount), When::NotEmpty},
    {.field = &TxnRecord::kLines1, .when = When::Hook, .whenHook = &ReceivePayment::AppliedLinesGo},
    {.when = When::Hook, .write = &ReceivePayment::WriteAutoApply, .whenHook = &ReceivePayment::AutoApplyGoes},
};

// The echo, read back by the reader as written (no currency, rate or home
// amount, no custom fields).
const Element ReceivePayment::kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&F(P::F_Customer), When::NotEmpty},
    {&F(P::F_ARAccount), When::NotEmpty},
    {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber},
    {&F(P::F_Total)},
    {&F(P::F_PaymentMethod), When::NotEmpty},
    {&F(P::F_Memo)},
    {&F(P::F_DepositToAccount), When::NotEmpty},
    {&F(P::F_UnusedPayment)},
    {&F(P::F_UnusedCredit)},
    {.field = &TxnRecord::kLines1},
    {.write = &salesbodies::WriteUserDataText},
};

// IsAutoApply is QuickBooks' to apply, never read back; the card data
// (CreditCardTxnInfo) is no field and is passed over unread.
const Field* const ReceivePayment::kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,
    &F(P::F_Customer),         &F(P::F_ARAccount),         &F(P::F_Total),
    &F(P::F_PaymentMethod),    &F(P::F_Memo),              &F(P::F_DepositToAccount),
    &F(P::F_UnusedPayment),    &F(P::F_UnusedCredit),      &F(P::F_ExchangeRate),
    &F(P::F_CurrencyRef),      &F(P::F_TotalAmountInHomeCurrency),
};

// Add skips its Customer let when no name is given, so a payment can exist without a customer
// until this rule reports it.
void ReceivePayment::CheckCustomer(Record& r) {
  auto& p = static_cast<P&>(r);
  if (p.Customer().empty()) p.Errors()->Add(err::kCustomerRequired, "Customer", msg::kCustomerRequired);
}

// A receivables name that resolves to no account cannot be a receivables
// account either: it fails as one of another type would.
void ReceivePayment::CheckARAccount(Record& r) {
  auto& p = static_cast<P&>(r);
  // No account named is allowed: kAdd then leaves the reference out.
  if (p.ARAccount().empty()) return;
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, p.ARAccount()));
  if (!account || account->AccountType() != qbAccountsReceivable)
    p.Errors()->Add(err::kNeedARAccount, "ARAccount", msg::kNeedARAccount);
}

// Automatic application names no line; otherwise no TxnID twice running
// and every line sound.
void ReceivePayment::CheckApplied(Record& r) {
  // Errors are collected, not raised, so one pass can report several lines, each under its 1-based
  // position as the field name.
  auto& p = static_cast<P&>(r);
  auto& errors = *p.Errors();
  if (p.m_IsAutoApply) {
    if (p.AppliedToTxns().Count() != 0)
      errors.Add(err::kAutoApplyWithAppliedTo, "IsAutoApply", msg::kAutoApplyWithAppliedTo);
    return;
  }
  std::string previous;
  std::int64_t i = 0;
  for (const auto& l : p.AppliedToTxns()) {
    ++i;
    auto& line = static_cast<txnAppliedTo&>(*l);
    if (!previous.empty() && previous == line.TxnId())
      errors.Add(err::kPaymentAppliedTwice, platform::IntToText(i), msg::kPaymentAppliedTwice);
    if (!line.ValidateLine()) errors.Add(err::kValidateFailed, platform::IntToText(i), msg::kValidateFailed);
    previous = line.TxnId();
  }
}

const Rule ReceivePayment::kRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &ReceivePayment::CheckCustomer},
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &ReceivePayment::CheckARAccount},
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &ReceivePayment::CheckApplied},
};

const RecordSchema ReceivePayment::kSchema =
    PaymentSchema<ReceivePayment>(kClassName, voObjectTypeReceivePayment, [](RecordSchema& s) {
      s.read = kReadFields;
      s.add = {kAdd};
      s.ret = {kRet};
      s.rules = kRules;
    });

// Callers go through here and not through the constructor, which does not start the library
// itself.
std::shared_ptr<ReceivePayment> ReceivePayment::Create() {
  EnsureLibraryStarted();
  return std::make_shared<ReceivePayment>();
}

ReceivePayment::ReceivePayment() : AppliedPayment(kSchema, Setter::InsertOnly) {}

ReceivePayment::~ReceivePayment() = default;

// A payment read from QuickBooks keeps the account it was read with; one
// made by Add starts on the company's receivables account (none without a
// session's company).
void ReceivePayment::ApplyAddDefaults() {
  // The base defaults go first, so the company's account is set on top of them.
  TxnRecord::ApplyAddDefaults();
  // Written straight into the reference, without the lookup and the state test that SetARAccount
  // makes.
  if (auto company = SessionState::Current().Company) ARAccountRef().SetFullName(company->DefaultARAccount());
}

// ---------------------------------------------------------------- unused amounts

void ReceivePayment::OnLineEvent(voEnumEventTypes id, std::string&) {
  // SetTotal does not come through here, so a new Total shows in the unused amounts only after the
  // next change of a line amount.
  if (id == voEventAmountChange) RecalcTotals();
}

void ReceivePayment::RecalcTotals() {
  const Currency credits = AppliedToTxns().TotalCredits();
  const Currency discounts = AppliedToTxns().TotalDiscounts();
  const Currency applied = AppliedToTxns().Total();
  // Tested before anything is stored, so a refusal leaves both unused amounts at their former
  // values. Applied amounts equal to Total pass.
  if (applied > m_Total) RaiseError(err::kAppliedExceedsTotal, msg::kAppliedExceedsTotal);
  // With Total 100, applied 60, discounts 5 and credits 10, 25 stays unused.
  m_UnusedPayment = m_Total - (applied + discounts + credits);
  RecalcUnusedCredit(credits);
}

// What the credit memos used still hold: their totals less the credits
// taken from them here. Each credit's memo is fetched anew through the
// payment's own collection (one query each); a credit that names no memo
// adds nothing.
void ReceivePayment::RecalcUnusedCredit(Currency totalCredits) {
  // RecalcTotals passes in the credits it has already summed, so this walk over the lines only has
  // to add up the memos' totals. Every change of a line amount repeats the queries.
  Currency memos;
  for (const auto& l : AppliedToTxns()) {
    auto& line = static_cast<txnAppliedTo&>(*l);
    if (!line.HasCredits()) continue;
    for (const auto& credit : line.Credits()) {
      // Made on first need, so a payment without credits never creates a memo collection;
      // afterwards the same one serves every fetch.
      if (!creditMemos_) creditMemos_ = CreditMemos::Create();
      // Emptied before each fetch, so memos from earlier credits do not pile up in it.
      creditMemos_->Clear();
      if (auto memo = std::dynamic_pointer_cast<CreditMemo>(creditMemos_->GetByTxnID(credit->CreditTxnID(), true, {})))
        memos = memos + memo->Total();
    }
  }
  // Memos of 80 and 50 with credits of 100 taken leave 30.
  m_UnusedCredit = memos - totalCredits;
}

// ---------------------------------------------------------------- lets

void ReceivePayment::SetCustomer(const std::string& name) {
  LetLookedUp(F(F_Customer), name, err::kInvalidCustomer, msg::kInvalidCustomer);
}
// No account type is asked for here; that the account is a receivables one is tested by
// CheckARAccount.
void ReceivePayment::SetARAccount(const std::string& name) {
  LetLookedUp(F(F_ARAccount), name, err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
}
void ReceivePayment::SetDepositToAccount(const std::string& name) {
  LetLookedUp(F(F_DepositToAccount), name, err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
}
void ReceivePayment::SetPaymentMethod(const std::string& name) {
  LetLookedUp(F(F_PaymentMethod), name, err::kInvalidPaymentMethod, msg::kInvalidPaymentMethod);
}

// ---------------------------------------------------------------- ReceivePayments

const TxnProfile ReceivePayments::kProfile =
    PaymentProfile<ReceivePayment>(kClassName, kClassName, [](TxnProfile& p) {
      p.paidStatus = PaidStatusPlace::BeforeLineItems;
      p.multipleOwnerIds = false;
    });

void ReceivePayments::SetExcludeCCRetFields(bool v) {
  excludeCCRetFields_ = v;
  // An empty list takes the selection away, so later queries ask for whole payments again.
  if (!v) {
    SetRetElements({});
    return;
  }
  // The list must keep step with kReadFields: a field read there but not named here stays unfilled
  // while the selection is on. CurrencyRef, ExchangeRate and TotalAmountInHomeCurrency are such
  // fields.
  SetRetElements({"TxnID", "TimeCreated", "TimeModified", "EditSequence", "CustomerRef", "ARAccountRef", "TxnDate",
                  "RefNumber", "TotalAmount", "PaymentMethodRef", "Memo", "DepositToAccountRef", "UnusedPayment",
                  "UnusedCredits", "AppliedToTxnRet"});
}

std::shared_ptr<ReceivePayment> ReceivePayments::Add(const std::string& Customer, const std::string& RefNumber,
                                                     platform::OleDate TxnDate, const std::string& DepositToAccount,
                                                     const std::string& PaymentMethod, const std::string& Memo,
                                                     Currency Total, bool IsAutoApply) {
  // The payment is worked on between BeginAdd and EndAdd; a let that raises leaves before EndAdd,
  // which is what keeps a half-filled payment out of the collection.
  auto p = std::static_pointer_cast<ReceivePayment>(BeginAdd());
  if (!Customer.empty()) p->SetCustomer(Customer);
  // Needs no test for an empty name, as the let ignores one; the same holds for the payment
  // method.
  p->SetDepositToAccount(DepositToAccount);
  p->SetPaymentMethod(PaymentMethod);
  p->SetRefNumber(RefNumber);
  if (!TxnDate.IsNone()) p->SetTxnDate(TxnDate);
  p->SetMemo(Variant(Memo));
  // Set before the caller can apply anything: against a Total still at 0, the first positive
  // applied amount would raise in RecalcTotals.
  p->SetTotal(Total);
  p->SetIsAutoApply(IsAutoApply);
  EndAdd(p);
  return p;
}

// Entry for calls by member name, compared without regard to case. The argument positions repeat
// the parameter order of Add and must change with it; names not handled here go on to the base.
Variant ReceivePayments::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "Add")) {
    auto p = Add(Text(a, 0, "Customer"), Text(a, 1, "RefNumber"), Date(a, 2, "TxnDate"),
                 Text(a, 3, "DepositToAccount"), Text(a, 4, "PaymentMethod"), Text(a, 5, "Memo"),
                 Amount(a, 6, "Total"), Bool(a, 7, "IsAutoApply", false));
    return Variant(std::shared_ptr<platform::Object>(p));
  }
  if (platform::IEquals(member, "ExcludeCCRetFields")) {
    Variant v = a.Get(0, "ExcludeCCRetFields");
    // One name serves for reading and setting: without an argument it returns the flag, with one
    // it sets it and returns an empty Variant.
    if (Omitted(v)) return Variant(ExcludeCCRetFields());
    SetExcludeCCRetFields(v.ToBool());
    return Variant();
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(ReceivePayments)

}  // namespace Pavimo60
