/*
 * Implements a bill payment that goes out either as a check or as a credit card payment, and the
 * collection that queries and adds both kinds. One member, the payment method, decides the choice:
 * the kind name and the hooks that pick elements of the add body all test it. The lets fill the
 * record, a rule then checks the method against the accounts, and the add body is written from the
 * same fields. On a query the collection makes one pass per kind and stamps the method on what it
 * loads.
 */
#include "Pavimo60/payments/BillPayment.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS BillPayment
PV_RECORD_FIELD_TABLE(PV_BILLPAYMENT_FIELDS)
PV_AGGREGATE_GETTER(BillPayment, Address, Pavimo60::Address)
#undef PV_CLASS

namespace {
using P = BillPayment;
constexpr const char* kClassName = "BillPayment";
constexpr const char* kCheckKind = "BillPaymentCheck";
constexpr const char* kCardKind = "BillPaymentCreditCard";
}  // namespace

// Whatever is not a check counts as a card payment, so a method still at 0 gives
// BillPaymentCreditCard. ByCheck and ByCard split the same way, which keeps the kind and the body
// in step.
const char* BillPayment::Kind() const { return paymentMethod_ == qbBillPaymentMethodCheck ? kCheckKind : kCardKind; }

bool BillPayment::ByCheck(const Record& r) { return static_cast<const P&>(r).paymentMethod_ == qbBillPaymentMethodCheck; }
bool BillPayment::ByCard(const Record& r) { return !ByCheck(r); }
// PrintedCheck and NumberedCheck divide the checks between them: with m_IsToBePrinted true the
// body gets the print flag and no number, with it false the number and no flag. A card payment
// fails both and takes its number from the ByCard entry, so RefNumber, though listed twice in the
// body, is written at most once.
bool BillPayment::PrintedCheck(const Record& r) { return ByCheck(r) && static_cast<const P&>(r).m_IsToBePrinted; }
// A check to be printed gets its number when printed: no RefNumber then.
bool BillPayment::NumberedCheck(const Record& r) { return ByCheck(r) && !static_cast<const P&>(r).m_IsToBePrinted; }
// The comparison is strict: a session whose version has the raw value 21000 still sends no memo,
// and the memo is then left out without an error.
bool BillPayment::MemoGoes(const Record&) {
  return SessionState::Current().SessionQBXMLVersionNumber > Currency::FromRaw(21000);
}
// The value is fixed because PrintedCheck guards this writer; a check not to be printed leaves the
// element out instead of sending 0.
void BillPayment::WritePrinted(const Record&, xmlBldr& b) { b.CreateElement("IsToBePrinted", "1"); }

// The add body of either kind, the references ListID first. Amount is
// QuickBooks' sum of the lines: read, never sent.
const Element BillPayment::kAdd[] = {
    {.field = &F(P::F_Payee), .when = When::NotEmpty, .listIdFirst = true},
    {.field = &F(P::F_APAccount), .when = When::NotEmpty, .listIdFirst = true},
    {&TxnRecord::kTxnDate},
    {.field = &F(P::F_BankAccount), .when = When::Hook, .whenHook = &BillPayment::ByCheck, .listIdFirst = true},
    {.when = When::Hook, .write = &BillPayment::WritePrinted, .whenHook = &BillPayment::PrintedCheck},
    {.field = &TxnRecord::kRefNumber, .when = When::Hook, .whenHook = &BillPayment::NumberedCheck},
    {.field = &F(P::F_CreditCardAccount), .when = When::Hook, .whenHook = &BillPayment::ByCard, .listIdFirst = true},
    {.field = &TxnRecord::kRefNumber, .when = When::Hook, .whenHook = &BillPayment::ByCard},
    {.field = &F(P::F_Memo), .when = When::Hook, .whenHook = &BillPayment::MemoGoes},
    PV_PAYMENT_RATE(P),
    {&TxnRecord::kLines1},
};

// A method never set goes in the card form: with a bank account and no card
// account that would send a check as a card payment without a card.
void BillPayment::CheckMethod(Record& r) {
  auto& p = static_cast<P&>(r);
  // All three conditions must hold. With method 0 and a card account the payment passes as a card
  // payment, even if a bank account is set too, and the ByCard hooks then leave the bank account
  // out. The error is added to the record's list, not raised here.
  if (p.paymentMethod_ == 0 && !p.BankAccount().empty() && p.CreditCardAccount().empty())
    p.Errors()->Add(err::kInvalidBillPaymentMethod, "PaymentMethod", msg::kInvalidBillPaymentMethod);
}

// Takes the place of the family's afterRead hook, so it has to key the record by TxnID itself.
// Marking the address clean keeps values that came from a read from counting as changes.
void BillPayment::AfterRead(Record& r) {
  KeyByTxnId(r);
  static_cast<P&>(r).Address().SetObjectState(voObjectStateClean);
}

const Rule BillPayment::kRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &BillPayment::CheckMethod},
};

// No echo: a bill payment writes nothing in a query response.
const RecordSchema BillPayment::kSchema =
    PaymentSchema<BillPayment>(kClassName, voObjectTypeBillPayment, [](RecordSchema& s) {
      // Every field of its own is read.
      s.read = kTxnReadWithLines;
      // These settings run after the defaults of PaymentSchema, so this true replaces its false,
      // and the afterRead below replaces its KeyByTxnId.
      s.readOwnFields = true;
      s.add = {kAdd};
      s.rules = kRules;
      s.afterRead = &BillPayment::AfterRead;
    });

std::shared_ptr<BillPayment> BillPayment::Create() {
  EnsureLibraryStarted();
  return std::make_shared<BillPayment>();
}

// Setter::Modify becomes the rule for the date, the number and the looked-up names.
BillPayment::BillPayment() : AppliedPayment(kSchema, Setter::Modify) { Address().SetIsListAddress(false); }

BillPayment::~BillPayment() = default;

// Without a bank account reference the result is an empty string, so callers need no null check.
std::string BillPayment::BankAccountListID() const {
  return m_BankAccount ? m_BankAccount->ListID() : std::string();
}

// ---------------------------------------------------------------- lets

void BillPayment::SetPaymentMethod(std::int32_t v) {
  // The check comes before the assignment, so a refused value leaves the earlier method in place.
  // The assignment is direct and does not pass through the change rule, unlike the lets below.
  if (v != qbBillPaymentMethodCheck && v != qbBillPaymentMethodCreditCard)
    RaiseError(err::kInvalidBillPaymentMethod, msg::kInvalidBillPaymentMethod);
  paymentMethod_ = v;
}

// Any account is taken for each of the three.
void BillPayment::SetAPAccount(const std::string& name) {
  LetLookedUp(F(F_APAccount), name, err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
}
void BillPayment::SetBankAccount(const std::string& name) {
  LetLookedUp(F(F_BankAccount), name, err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
}
void BillPayment::SetCreditCardAccount(const std::string& name) {
  LetLookedUp(F(F_CreditCardAccount), name, err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
}
// Same path as the accounts, but a payee that is not found raises the missing entity error instead
// of the account one.
void BillPayment::SetPayee(const std::string& name) {
  LetLookedUp(F(F_Payee), name, err::kEntityMissing, msg::kEntityMissing);
}

// ---------------------------------------------------------------- BillPayments

namespace {
// Each row ties the kind to query to the method its payments receive. Swapping the methods would
// make loaded checks report themselves as card payments.
constexpr schema::QueryPass kPasses[] = {
    {kCheckKind, qbBillPaymentMethodCheck},
    {kCardKind, qbBillPaymentMethodCreditCard},
};
}  // namespace

const TxnProfile BillPayments::kProfile =
    PaymentProfile<BillPayment>(kClassName, "BillPaymentCheck", [](TxnProfile& p) {
      // Agrees with Invoke, which refuses GetMultiple by name.
      p.getMultiple = false;
      p.paidStatus = PaidStatusPlace::FilteredRefRangeAfterLineItems;
      p.passes = kPasses;
      // Carries the pass's method onto the member. A check left at 0 would otherwise answer with
      // the card kind.
      p.passMember = [](TxnRecord& m, std::int32_t method) { static_cast<BillPayment&>(m).SetPaymentMethod(method); };
      // The row name above fits checks only, so the kind is asked of each member.
      p.memberKind = [](const TxnRecord& m) { return static_cast<const BillPayment&>(m).Kind(); };
      p.badListsRaise = true;
      p.dataExtensions = false;
      // A changed payment stops the whole commit, in the collection's words.
      p.refusedMod = schema::RefusedMod::Raises;
      p.refusedModText = msg::kModifyNotSupported;
    });

std::shared_ptr<BillPayment> BillPayments::GetPayment(const std::string& TxnId, bool IncludeLineItems,
                                                      const std::string& sMDBPath) {
  // The cast keeps a null result null.
  return std::static_pointer_cast<BillPayment>(GetByTxnID(TxnId, IncludeLineItems, sMDBPath));
}

// The lets run between BeginAdd and EndAdd, so a name that does not resolve raises before EndAdd
// is reached. The amount is kept on the record although the add body has no element for it.
std::shared_ptr<BillPayment> BillPayments::Add(const std::string& Payee, Currency Amount, platform::OleDate TxnDate,
                                               const std::string& APAccount, const std::string& BankAccount,
                                               const std::string& CreditCardAccount, bool IsToBePrinted,
                                               const std::string& Memo, std::int32_t PaymentMethod,
                                               const std::string& RefNumber) {
  auto p = std::static_pointer_cast<BillPayment>(BeginAdd());
  p->SetPayee(Payee);
  p->SetAmount(Amount);
  // An absent date leaves whatever date the new record already has.
  if (!TxnDate.IsNone()) p->SetTxnDate(TxnDate);
  p->SetAPAccount(APAccount);
  p->SetBankAccount(BankAccount);
  p->SetCreditCardAccount(CreditCardAccount);
  p->SetIsToBePrinted(IsToBePrinted);
  p->SetMemo(Variant(Memo));
  // SetPaymentMethod refuses 0, so an omitted method is skipped here and left to CheckMethod. For
  // example, a bank account with no card account and no method passes these lets but gets the
  // invalid method error from that rule.
  if (PaymentMethod != 0) p->SetPaymentMethod(PaymentMethod);
  // Stored for a check to be printed as well; NumberedCheck keeps it out of the body.
  p->SetRefNumber(RefNumber);
  EndAdd(p);
  return p;
}

Variant BillPayments::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  // Member names match in any letter case, and each argument is given a position and a name. The
  // members handled here have their own argument lists or are refused; the rest go to the base.
  if (platform::IEquals(member, "Add")) {
    auto p = Add(Text(a, 0, "Payee"), Amount(a, 1, "Amount"), Date(a, 2, "TxnDate"), Text(a, 3, "APAccount"),
                 Text(a, 4, "BankAccount"), Text(a, 5, "CreditCardAccount"), Bool(a, 6, "IsToBePrinted", false),
                 Text(a, 7, "Memo"), Long(a, 8, "PaymentMethod"), Text(a, 9, "RefNumber"));
    return Variant(std::shared_ptr<platform::Object>(p));
  }
  // No paid status in these two: the database path stands in its place.
  if (platform::IEquals(member, "GetAll"))
    return Variant(GetAll(Bool(a, 0, "IncludeLineItems", true), Long(a, 1, "MaxReturned"), 1, Text(a, 2, "sMDBPath")));
  // With no paid status argument the path is at position 3, and the literal 1 fills that parameter
  // of the call.
  if (platform::IEquals(member, "GetByDateMacro"))
    return Variant(GetByDateMacro(Long(a, 0, "DateMacro"), Bool(a, 1, "IncludeLineItems", true),
                                  Long(a, 2, "MaxReturned"), 1, Text(a, 3, "sMDBPath")));
  // Has to stand before the fallback, or the base would be asked to handle both names.
  if (platform::IEquals(member, "Void") || platform::IEquals(member, "GetMultiple"))
    platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(BillPayments)

}  // namespace Pavimo60
