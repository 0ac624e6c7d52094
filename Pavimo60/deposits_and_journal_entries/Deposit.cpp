/*
 * Builds, reads and checks bank deposits and their lines, and describes them to the shared record
 * engine. Schema tables and small hooks tell that engine which elements to write and read, while
 * the setters resolve names against the company's lists before storing them. A line is one of two
 * kinds, a payment brought into the deposit or an amount posted to an account, and the kind
 * decides what is sent for it. Amount changes travel from a line or the line collection through an
 * event sink to the deposit, which sums its lines again. Deposits::Add creates a deposit between
 * BeginAdd and EndAdd, filling it in through the same setters callers use.
 */
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"

#include <string_view>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

// PV_CLASS names the class whose field table is expanded next, so it must be undefined before it
// can name the other one.
#define PV_CLASS DepositLine
PV_RECORD_FIELD_TABLE(PV_DEPOSITLINE_FIELDS)
#undef PV_CLASS
#define PV_CLASS Deposit
PV_RECORD_FIELD_TABLE(PV_DEPOSIT_FIELDS)
#undef PV_CLASS

namespace {

using L = DepositLine;
using D = Deposit;
constexpr const char* kLineName = "DepositLine";
constexpr const char* kLinesName = "DepositLines";
constexpr const char* kClassName = "Deposit";

// The cast is unchecked. The helpers built on it are wired only into the line's own element table,
// so the record they get must be a DepositLine.
const L& Line(const Record& r) { return static_cast<const L&>(r); }
bool IsPayment(const Record& r) { return Line(r).IsPaymentLine(); }
bool IsAccountLine(const Record& r) { return !Line(r).IsPaymentLine(); }
// An account line whose amount is zero is sent without its Amount element, and a payment line has
// its amount left out whatever it holds.
bool AccountLineAmount(const Record& r) { return !Line(r).IsPaymentLine() && Line(r).Amount() != Currency{}; }

// A payment line names the payment and nothing else.
void WritePayment(const Record& r, xmlBldr& b) {
  b.CreateElement("PaymentTxnID", Line(r).TxnId());
  // The line ID narrows the reference to one line of the payment, so it goes out only when one was
  // given.
  if (!Line(r).TxnLineId().empty()) b.CreateElement("PaymentTxnLineID", Line(r).TxnLineId());
}

// The hooks split this table into two exclusive shapes: a payment line writes the first entry
// alone, an account line uses the others. A new account-side entry needs IsAccountLine or a
// stricter hook, or it would also appear on payment lines. The schema uses the same table for both
// add and ret, so a change here reaches both.
const Element kLineAdd[] = {
    {.when = When::Hook, .write = &WritePayment, .whenHook = &IsPayment},
    {.field = &F(L::F_Entity), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_Account), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_Memo), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_CheckNumber), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_PaymentMethod), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_Class), .when = When::Hook, .whenHook = &IsAccountLine},
    {.field = &F(L::F_Amount), .when = When::Hook, .whenHook = &AccountLineAmount},
};

// "???" is QuickBooks' type of a line it cannot name: no type.
bool ReadLineHook(Record&, pugi::xml_node child) {
  return std::string_view(child.name()) == "TxnType" && platform::xml::Text(child) == "???";
}

const Field* const kLineRead[] = {&LineRecord::kTxnLineID};

constexpr LineNames kLineNames[] = {{0, "DepositLine", nullptr}};

const SessionState& S() { return SessionState::Current(); }

// Gives null both when the lookup finds nothing and when what it finds is not a list object, so
// callers have a single case to test.
std::shared_ptr<pvListObject> Resolve(std::int32_t listType, const std::string& name) {
  return std::dynamic_pointer_cast<pvListObject>(TxnRecord::Lookup(listType, name));
}

}  // namespace

const RecordSchema DepositLine::kSchema{
    .className = kLineName,
    .objectType = voEnumListObjectType(0),
    .read = kLineRead,
    .add = {kLineAdd},
    .mod = TxnRecord::kNoMod,
    .ret = {kLineAdd},
    .rules = {},
    .readHook = &ReadLineHook,
    .fields = DepositLine::kFields,
    .make = [] { return std::shared_ptr<Record>(DepositLine::Create()); },
};

const LinesSpec DepositLine::kLinesSpec{.line = &DepositLine::kSchema, .names = kLineNames};

std::shared_ptr<DepositLine> DepositLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DepositLine>();
}

DepositLine::DepositLine() : LineRecord(kSchema) {}
DepositLine::~DepositLine() = default;

// Callers count on this not returning: SetAmountAsString dereferences its parse result right after
// the check that leads here.
void DepositLine::RaiseError(ErrNum number, const char* message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + kLineName, message);
}

// Shared path of the four name setters. The field's arg says which list to search, and each caller
// supplies the error for a name not found there. Every check comes before the reference is
// touched, so a refused name leaves the old one in place. An empty name is no error: with nothing
// found it stores an empty name and ID, which clears the reference.
void DepositLine::SetResolved(const Field& field, const std::string& name, ErrNum error, const char* message) {
  CheckModify(true);
  auto found = Resolve(field.arg, name);
  if (!name.empty() && !found) RaiseError(error, message);
  // Only the account list needs this second check, since an account can exist and still be of the
  // non-posting type, which a deposit line cannot post to.
  if (field.arg == voListAccounts && found)
    if (auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(found);
        account && account->AccountType() == qbNonPosting)
      RaiseError(err::kNonPostingAccount, msg::kNonPostingAccount);
  auto& ref = *field.ref(*this);
  // The name is kept as the caller gave it, while the ID comes from the object found, so both must
  // be set together to stay a pair.
  ref.SetFullName(name);
  ref.SetListID(found ? found->ListID() : std::string());
}

void DepositLine::SetEntity(const std::string& name) {
  SetResolved(F(F_Entity), name, err::kEntityMissing, msg::kEntityMissing);
}
void DepositLine::SetAccount(const std::string& name) {
  SetResolved(F(F_Account), name, err::kBadAccount, msg::kBadAccount);
}
void DepositLine::SetPaymentMethod(const std::string& name) {
  SetResolved(F(F_PaymentMethod), name, err::kInvalidPaymentMethod, msg::kInvalidPaymentMethod);
}
void DepositLine::SetClass(const std::string& name) {
  SetResolved(F(F_Class), name, err::kClassMissing, msg::kClassMissing);
}

void DepositLine::SetMemo(const std::string& v) {
  CheckModify(true);
  m_Memo = v;
}

void DepositLine::SetCheckNumber(const std::string& v) {
  CheckModify(true);
  m_CheckNumber = v;
}

void DepositLine::SetAmount(Currency v) {
  // Setting the amount it already has does nothing at all: it raises no event, and no error even
  // on a line that may not be modified.
  if (v == m_Amount) return;
  CheckModify(true);
  m_Amount = v;
  // There is no sink while DepositLines::Add is still filling the line, so the event is skipped
  // then and the collection tells the deposit once at the end.
  if (sink_) sink_->Raise(voEventAmountChange, {});
}

std::string DepositLine::AmountAsString() const {
  // Zero shows as empty text, and SetAmountAsString turns empty text back into zero.
  return m_Amount == Currency{} ? std::string() : ModConvertDtypes::CurrencyToGrouped(m_Amount);
}

void DepositLine::SetAmountAsString(const std::string& text) {
  if (text.empty()) {
    m_Amount = Currency{};
    return;
  }
  // Text that does not parse raises before the assignment, so the amount keeps its former value.
  auto v = Currency::Parse(platform::Trim(text));
  if (!v) RaiseError(err::kInvalidCharacter, msg::kInvalidCharacter);
  m_Amount = *v;
}

// Clears the line's errors first, so validating twice does not report the same problem twice.
// Either a transaction ID or an account is enough to pass; the amount plays no part here.
bool DepositLine::ValidateLine() {
  auto& e = *Errors();
  e.Clear();
  if (m_TxnId.empty() && Account().empty())
    e.Add(err::kDepositLineNeedsTxnOrAccount, "", msg::kDepositLineNeedsTxnOrAccount);
  return e.Count() == 0;
}

// ---------------------------------------------------------------- lines

DepositLines::DepositLines(std::int32_t ownerType) : RecordLines(DepositLine::kLinesSpec, ownerType) {}

std::shared_ptr<pvErrors> DepositLines::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// The downcast holds because the line schema's make function creates DepositLine objects.
std::shared_ptr<DepositLine> DepositLines::Item(std::size_t position) const {
  return std::static_pointer_cast<DepositLine>(LineAt(position));
}

// Keys are positions counted from 1, and a string is refused even if it spells a number. With
// three lines, 1 and 3 exist, 0 and 4 do not.
bool DepositLines::ItemExists(const Variant& key) const {
  if (key.IsString() || !key.IsNumeric()) return false;
  double p = key.ToDouble();
  return p >= 1 && p <= double(Count());
}

// A line the reader makes turns the collection Clean; one added by hand
// gets the deposit's sink once it is filled.
void DepositLines::Prepare(LineRecord& line, bool) {
  auto& l = static_cast<DepositLine&>(line);
  l.SetOwnerType(OwnerType());
  // handAdd_ is set only around the insertion in Add, which is how a line made by the reader is
  // told from one added by a caller.
  if (!handAdd_) state_ = voObjectStateClean;
}

// Once Prepare has turned the collection Clean, Add and RemoveLine both raise here before changing
// anything.
void DepositLines::CheckModify() const {
  if (state_ != voObjectStateNew) platform::Raise(err::kFieldCannotBeModified, kLinesName, msg::kFieldCannotBeModified);
}

void DepositLines::Tell() const {
  if (sink_) sink_->Raise(voEventAmountChange, {});
}

std::shared_ptr<DepositLine> DepositLines::Add(const std::string& TxnId, const std::string& TxnLineId,
                                               const std::string& Account, Currency Amount,
                                               const std::string& CheckNumber, const std::string& Class,
                                               const std::string& Entity, const std::string& Memo,
                                               const std::string& PaymentMethod, std::size_t Before) {
  CheckModify();
  // Works out where the new line will land, for the undo below, and must run before the insertion
  // changes Count. With three lines, Before 2 gives 2, while Before 0 or 9 gives 4, the end.
  const std::size_t at = Before >= 1 && Before <= Count() ? Before : Count() + 1;
  handAdd_ = true;
  auto line = std::static_pointer_cast<DepositLine>(RecordLines::Add(false, Before));
  handAdd_ = false;
  try {
    line->SetTxnId(TxnId);
    line->SetTxnLineId(TxnLineId);
    line->SetAccount(Account);
    line->SetAmount(Amount);
    line->SetCheckNumber(CheckNumber);
    line->SetClass(Class);
    line->SetEntity(Entity);
    line->SetMemo(Memo);
    line->SetPaymentMethod(PaymentMethod);
  } catch (...) {
    // A setter that refuses its value must not leave a half-filled line behind. The base Remove is
    // called rather than RemoveLine because the deposit was never told of this line, so its total
    // needs no new sum.
    RecordLines::Remove(at);
    throw;
  }
  // Attached only after the setters have run, so filling the line causes one notice, from Tell,
  // instead of one of its own for the amount.
  line->SetEventSink(sink_);
  Tell();
  return line;
}

// The notice follows the removal, so that the new total is summed over the lines that remain.
void DepositLines::RemoveLine(std::size_t position) {
  CheckModify();
  RecordLines::Remove(position);
  Tell();
}

Currency DepositLines::Total() const {
  Currency sum;
  for (const auto& l : *this) sum += static_cast<const DepositLine&>(*l).Amount();
  return sum;
}

// ---------------------------------------------------------------- the deposit

struct DepositHooks {
  static Deposit& Dep(Record& r) { return static_cast<Deposit&>(r); }
  static const Deposit& Dep(const Record& r) { return static_cast<const Deposit&>(r); }

  // Cash back arrives as a nested block, so its children are unpacked here by name and others are
  // passed over. The memo and total go straight into the members, not through the setters, whose
  // CheckModify is meant for callers' edits. False leaves any other element to the ordinary
  // reading.
  static bool ReadHook(Record& r, pugi::xml_node child) {
    if (std::string_view(child.name()) != "CashBackInfoRet") return false;
    auto& d = Dep(r);
    for (auto c : platform::xml::ChildElements(child)) {
      std::string_view n = c.name();
      if (n == "AccountRef") d.CashBackAccountRef().FromDom(c);
      else if (n == "Memo") d.m_CashBackMemo = platform::xml::Text(c);
      else if (n == "Amount") d.m_CashBackTotal = ModConvertDtypes::TextToCurrency(platform::xml::Text(c));
    }
    return true;
  }

  // A deposit is keyed by its TxnID, the real one once committed.

  static bool CashBack(const Record& r) { return Dep(r).CashBackTotal() != Currency{}; }
  static void WriteCashBack(const Record& r, xmlBldr& b) {
    auto& d = Dep(r);
    b.OpenAggregateOnly("CashBackInfoAdd");
    modQBObjLib::WriteListRef(d.CashBackAccountRef(), b, "AccountRef", false, {});
    b.CreateElement("Memo", d.CashBackMemo());
    b.CreateElement("Amount", ModConvertDtypes::AmountToQBText(d.CashBackTotal()));
    b.EndAggregate("CashBackInfoAdd");
  }
  // Both conditions are needed: a currency set on the deposit is still held back when the gate is
  // closed at the time of sending.
  static bool CurrencyGoes(const Record& r) {
    return Deposit::MultiCurrencyGate() && !Dep(r).CurrencyType().empty();
  }
  // A rate of exactly zero stands for none given and is left out.
  static bool RateGoes(const Record& r) { return TxnRecord::MultiCurrency(r) && Dep(r).ExchangeRate() != 0.0f; }
  static void WriteRate(const Record& r, xmlBldr& b) {
    b.CreateElement("ExchangeRate", ModConvertDtypes::SingleToFixed6(Dep(r).ExchangeRate()));
  }

  // Each line is checked; trailing lines with nothing to deposit go. A
  // payment line carries no amount of its own and always counts as used.
  static void Validate(Record& r) {
    auto& d = Dep(r);
    auto& lines = *d.lines_;
    auto& errors = *d.Errors();
    std::size_t i = 0, last = 0;
    for (const auto& l : lines) {
      ++i;
      auto& line = static_cast<DepositLine&>(*l);
      if (!line.ValidateLine()) {
        errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(i)), msg::kValidateFailed);
        // A faulty line counts as used even without an amount, so the position just reported still
        // points at a line that exists.
        last = i;
      }
      if (line.Amount() != Currency{} || line.IsPaymentLine()) last = i;
    }
    while (lines.Count() > last) lines.RemoveLine(last + 1);
    // Checked after the cut, so a deposit whose lines were all valid but zero ends up here as
    // having no lines.
    if (lines.Count() == 0) errors.Add(err::kNoLines, kLinesName, msg::kNoLines);
  }
};

namespace {
// qbXML expects the elements of a request in a fixed order, so new entries must go in at their
// proper place rather than at the end.
const Element kAdd[] = {
    {&TxnRecord::kTxnDate},
    {&F(D::F_DepositToAccount), When::NotEmpty},
    {&F(D::F_Memo)},
    {.when = When::Hook, .write = &DepositHooks::WriteCashBack, .whenHook = &DepositHooks::CashBack},
    {.field = &F(D::F_CurrencyType), .when = When::Hook, .whenHook = &DepositHooks::CurrencyGoes, .forceRef = true},
    {.when = When::Hook, .write = &DepositHooks::WriteRate, .whenHook = &DepositHooks::RateGoes},
    {&TxnRecord::kLines1},
};

// The deposit's own fields are listed beside the common ones. The cash back fields are absent
// because ReadHook takes them from their nested block.
const Field* const kReadFields[] = {
    &TxnRecord::kTxnID,       &TxnRecord::kTimeCreated, &TxnRecord::kTimeModified,     &TxnRecord::kEditSequence,
    &TxnRecord::kTxnNumber,   &TxnRecord::kTxnDate,     &TxnRecord::kUserData,         &TxnRecord::kLines1,
    &F(D::F_DepositToAccount), &F(D::F_Memo),         &F(D::F_Total),               &F(D::F_CurrencyType),
    &F(D::F_ExchangeRate),
};

const Rule kRules[] = {{schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &DepositHooks::Validate}};
}  // namespace

// Added and read, never modified; a deposit read is known by its TxnID.
const RecordSchema Deposit::kSchema = TxnSchema<Deposit>(kClassName, voObjectTypeDeposit, [](RecordSchema& s) {
  s.read = kReadFields;
  s.add = {kAdd};
  s.mod = kNoMod;
  s.rules = kRules;
  s.readHook = &DepositHooks::ReadHook;
  s.afterRead = &KeyByTxnId;
  s.readOwnFields = false;
});

std::shared_ptr<Deposit> Deposit::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Deposit>();
}

Deposit::Deposit() : TxnRecord(kSchema, std::make_shared<DepositLines>()) {
  // The base class holds the same collection; this is a typed pointer to it, not a second set of
  // lines.
  lines_ = std::static_pointer_cast<DepositLines>(LinesShared(0));
  lines_->SetEventSink(EventSinkShared());
  // Dated today from the start: a deposit made by Add needs no date.
  ApplyAddDefaults();
}

Deposit::~Deposit() = default;

// Decides whether currency and exchange rate apply at all. A non-US edition passes at once;
// otherwise the session must speak qbXML 8 or later, a company must be open, and its
// multi-currency preference must be on. The company is tested before its preferences are asked
// for.
bool Deposit::MultiCurrencyGate() {
  if (S().IsNonUSEdition) return true;
  if (S().SessionQBXMLVersionNumber < Currency::FromInt(8) || !S().Company) return false;
  return S().Company->Preferences()->IsMultiCurrencyOn();
}

void Deposit::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) RecalcTotal();
}

// Sums all lines afresh instead of applying a difference, so an added, changed or removed line
// needs no separate handling. Cash back is not subtracted.
void Deposit::RecalcTotal() { m_Total = lines_->Total(); }

void Deposit::SetTxnDate(platform::OleDate d) {
  CheckModify(true);
  SetTxnDateValue(d);
}

void Deposit::SetMemo(const std::string& v) {
  CheckModify(true);
  m_Memo = v;
}

void Deposit::SetCashBackMemo(const std::string& v) {
  CheckModify(true);
  m_CashBackMemo = v;
}

// Unlike the line's setters, an empty name that finds nothing returns quietly and keeps the
// account already there, even on a deposit that may not be modified. Deposits::Add relies on this
// when it passes on an account it was not given.
void Deposit::SetAccountRef(const Field& field, const std::string& name) {
  auto found = std::dynamic_pointer_cast<::Pavimo60::Account>(Lookup(voListAccounts, name));
  if (!found) {
    if (!name.empty()) RaiseError(err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
    return;
  }
  CheckModify(true);
  field.ref(*this)->SetFullName(name);
  field.ref(*this)->SetListID(found->ListID());
}

void Deposit::SetDepositToAccount(const std::string& name) { SetAccountRef(F(F_DepositToAccount), name); }
void Deposit::SetCashBackAccount(const std::string& name) { SetAccountRef(F(F_CashBackAccount), name); }

void Deposit::SetCurrencyType(const std::string& name) {
  if (MultiCurrencyGate()) CurrencyTypeRef().SetFullName(name);
}

void Deposit::SetExchangeRate(float v) {
  // With the gate closed the rate is dropped without an error, before the check for modification.
  if (!MultiCurrencyGate()) return;
  CheckModify(true);
  m_ExchangeRate = v;
}

// ---------------------------------------------------------------- Deposits

const TxnProfile Deposits::kProfile{
    .className = kClassName,
    .row = "Deposit",
    .newMember = [] { return std::shared_ptr<TxnRecord>(Deposit::Create()); },
    .linkedTxns = false,
    .getMultiple = true,
    .voidable = true,
    .entityOnDateQueries = false,
    .paidStatus = schema::PaidStatusPlace::FilteredOnly,
    .loadKey = schema::MemberKey::TxnId,
    .pendingKeys = true,
    .cleanSends = schema::CleanSends::Nothing,
    .reReadLinks = false,
    .maxOnNameQueries = false,
    .validateField = schema::ValidateField::Position,
    .cutsErrorLead = false,
    .commitKeysPositions = false,
    .paidStatusArgs = schema::PaidStatusArgs::AllButGetAll,
};

std::shared_ptr<Deposit> Deposits::Add(const std::string& DepositToAccount, const std::string& Memo,
                                       platform::OleDate TxnDate, const std::string& CashBackAccount,
                                       const std::string& CashBackMemo, Currency CashBackTotal) {
  auto d = std::static_pointer_cast<Deposit>(BeginAdd());
  std::string account = DepositToAccount;
  // Without a given account the company's default bank account is used; with no company open the
  // name stays empty and the deposit's account is left unset.
  if (account.empty())
    if (auto company = S().Company) account = company->DefaultBankAccount();
  d->SetDepositToAccount(account);
  d->SetMemo(Memo);
  // A missing date keeps today's, which the constructor has already set.
  if (!TxnDate.IsNone()) d->SetTxnDate(TxnDate);
  d->SetCashBackAccount(CashBackAccount);
  d->SetCashBackMemo(CashBackMemo);
  d->SetCashBackTotal(CashBackTotal);
  EndAdd(d);
  return d;
}

Variant Deposits::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  // The positions and names here mirror the parameters of Add and must change with them. The
  // member name matches in any letter case, and other members go to the base collection.
  if (platform::IEquals(member, "Add")) {
    auto d = Add(Text(a, 0, "DepositToAccount"), Text(a, 1, "Memo"), Date(a, 2, "TxnDate"),
                 Text(a, 3, "CashBackAccount"), Text(a, 4, "CashBackMemo"), Amount(a, 5, "CashBackTotal"));
    return Variant(std::shared_ptr<platform::Object>(d));
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Deposits)

}  // namespace Pavimo60
