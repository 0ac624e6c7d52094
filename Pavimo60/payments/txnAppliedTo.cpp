/*
 * Holds the lines that say what a payment pays, and turns them into request and echo XML. A new
 * line enters through the collection's Add, which keeps the owner's sink away until the values are
 * in and checked, then reports once. The element tables fix what is written and in which order,
 * calling back into the line where a plain field is not enough, as for its credits. The totals are
 * summed anew on each call, so an owner that hears of a change can ask for them at once.
 */
#include "Pavimo60/payments/txnAppliedTo.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

// ---------------------------------------------------------------- credits

std::shared_ptr<txnDetailLine> txnDetailLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnDetailLine>();
}

// Made on first use and kept, so a caller's pointer goes on showing the results of later checks.
std::shared_ptr<pvErrors> txnDetailLine::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

bool txnDetailLine::ValidateLine() {
  Errors()->Clear();
  return true;
}

// qbXML expects child elements in a fixed order, so the ID has to stay ahead of the amount.
void txnDetailLine::BuildSetCreditXml(xmlBldr& b) const {
  b.OpenAggregateOnly("SetCredit");
  b.CreateElement("CreditTxnID", creditTxnId_);
  b.CreateElement("AppliedAmount", ModConvertDtypes::AmountToQBText(amount_));
  b.EndAggregate("SetCredit");
}

std::shared_ptr<pvErrors> txnDetailLines::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<txnDetailLine> txnDetailLines::AddCredit(const std::string& CreditTxnID, Currency AppliedAmount) {
  Errors()->Clear();
  auto credit = txnDetailLine::Create();
  credit->SetAsCredit(true);
  credit->SetCreditTxnID(CreditTxnID);
  credit->SetAmount(AppliedAmount);
  credit->ValidateLine();
  // The key is fixed here. A later SetCreditTxnID changes the ID that is written but not the key
  // the credit is found under. If the key is already held this raises, and the new credit is
  // dropped.
  credits_.Add(credit, CreditTxnID);
  return credit;
}

bool txnDetailLines::ItemExists(const Variant& key) const {
  return platform::HasItemAt(credits_, key);
}

std::shared_ptr<txnDetailLine> txnDetailLines::Item(const Variant& key) const {
  return platform::ItemAt(credits_, key);
}

void txnDetailLines::Remove(const Variant& key) {
  platform::RemoveItemAt(credits_, key);
}

// The sum starts at zero, so no credits give 0; credits of 10.00 and 2.50 give 12.50.
Currency txnDetailLines::Total() const {
  Currency t;
  for (const auto& c : credits_) t = t + c->Amount();
  return t;
}

void txnDetailLines::BuildLinesXml(xmlBldr& b) const {
  for (const auto& c : credits_) c->BuildSetCreditXml(b);
}

// ---------------------------------------------------------------- one applied-to line

#define PV_CLASS txnAppliedTo
PV_RECORD_FIELD_TABLE(PV_TXNAPPLIEDTO_FIELDS)
#undef PV_CLASS

namespace {
using L = txnAppliedTo;
constexpr const char* kLineName = "txnAppliedTo";

// Both kinds of owner use the same element name for their lines.
constexpr LineNames kLineNames[] = {{41, "AppliedToTxn", nullptr}, {42, "AppliedToTxn", nullptr}};
}  // namespace

// The record carries the type as text while the field holds a number, so it is translated here.
// The result false means the child was not a TxnType and was left alone.
bool txnAppliedTo::ReadTxnType(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "TxnType") return false;
  auto& line = static_cast<L&>(r);
  try {
    line.m_TxnType = modQBObjLib::TextToEnum(platform::xml::Text(child), voeObjectType);
  } catch (const platform::ComponentError& e) {
    // Only an unknown type name is absorbed; any other error still ends the read.
    if (e.Number != err::kInvalidEnumString) throw;
    line.m_TxnType = 0;
  }
  return true;
}

// The field is called Amount in the table, but the Add request needs it as PaymentAmount, so it
// cannot be written as a plain field.
void txnAppliedTo::WritePaymentAmount(const Record& r, xmlBldr& b) {
  b.CreateElement("PaymentAmount", ModConvertDtypes::AmountToQBText(static_cast<const L&>(r).m_Amount));
}

void txnAppliedTo::WriteCredits(const Record& r, xmlBldr& b) {
  const auto& line = static_cast<const L&>(r);
  // A line whose Credits was never called has no collection, and then no SetCredit is written.
  if (line.credits_) line.credits_->BuildLinesXml(b);
}

// A type read as 0 has no text to echo.
void txnAppliedTo::WriteRetTxnType(const Record& r, xmlBldr& b) {
  const auto type = static_cast<const L&>(r).m_TxnType;
  if (type != 0) b.CreateElement("TxnType", modQBObjLib::EnumToText(type, voeObjectType));
}

// Any amount other than zero counts, a negative one included.
bool txnAppliedTo::HasDiscount(const Record& r) { return static_cast<const L&>(r).m_DiscountAmount != Currency{}; }

// The discount goes only with an amount: QuickBooks refuses a discount
// account with no discount.
const Element txnAppliedTo::kAdd[] = {
    {&F(L::F_TxnId)},
    {.write = &txnAppliedTo::WritePaymentAmount},
    {.write = &txnAppliedTo::WriteCredits},
    {.field = &F(L::F_DiscountAmount), .when = When::Hook, .whenHook = &txnAppliedTo::HasDiscount},
    {.field = &F(L::F_DiscountAccount), .when = When::Hook, .whenHook = &txnAppliedTo::HasDiscount},
};

// Here the amount goes out under its own name, Amount, and the type, date, number and balance join
// it, which an Add request does not send. The credits are not echoed.
const Element txnAppliedTo::kRet[] = {
    {&F(L::F_TxnId)},
    {.write = &txnAppliedTo::WriteRetTxnType},
    {&F(L::F_TxnDate)},
    {&F(L::F_RefNumber)},
    {&F(L::F_BalanceRemaining)},
    {&F(L::F_Amount)},
    {&F(L::F_DiscountAmount)},
    {&F(L::F_DiscountAccount), When::NotEmpty},
};

const RecordSchema txnAppliedTo::kSchema{
    .className = kLineName,
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {kAdd},
    .mod = TxnRecord::kNoMod,
    .ret = {kRet},
    .rules = {},
    .readHook = &txnAppliedTo::ReadTxnType,
    .fields = txnAppliedTo::kFields,
    .make = [] { return std::shared_ptr<Record>(txnAppliedTo::Create()); },
};

const LinesSpec txnAppliedTo::kLinesSpec{&txnAppliedTo::kSchema, nullptr, kLineNames};

std::shared_ptr<txnAppliedTo> txnAppliedTo::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnAppliedTo>();
}

txnAppliedTo::txnAppliedTo() : TxnLine(kSchema) {}
txnAppliedTo::~txnAppliedTo() = default;

void txnAppliedTo::SetAmount(Currency v) {
  // Setting 50.00 over 50.00 stops here, so the line keeps its state and the owner hears nothing.
  if (v == m_Amount) return;
  CheckModify(false);
  m_Amount = v;
  // The owner is told after the value is stored, so a total it asks for in response already
  // includes the new amount.
  Tell(voEventAmountChange);
}

// The account is looked up and its type checked before anything is stored, so a refused name
// leaves the earlier discount account in place. The owner is not told of this change.
void txnAppliedTo::SetDiscountAccount(const std::string& name) {
  const std::string source = std::string(src::kClassSetterPrefix) + kLineName;
  auto account = std::dynamic_pointer_cast<Account>(TxnRecord::Lookup(voListAccounts, name));
  if (!account) {
    // An empty name that finds no account returns here, so it cannot be used to clear an account
    // set before.
    if (name.empty()) return;
    platform::Raise(err::kInvalidTxnAccount, source, msg::kInvalidTxnAccount);
  }
  switch (account->AccountType()) {
    case qbIncome:
    case qbExpense:
    case qbOtherExpense:
    case qbOtherIncome: break;
    default: platform::Raise(err::kInvalidDiscountAccount, source, msg::kInvalidDiscountAccount);
  }
  CheckModify(false);
  // The name is stored as the caller gave it, together with the ListID of the account it was
  // resolved to.
  DiscountAccountRef().SetFullName(name);
  DiscountAccountRef().SetListID(account->ListID());
}

txnDetailLines& txnAppliedTo::Credits() {
  if (!credits_) credits_ = std::make_unique<txnDetailLines>();
  return *credits_;
}

// Only a Clean line with credits is looked at; a New one passes. IDs A, A, B give an error under
// position 2, while A, B, A give none, as each is compared with its neighbour only. Equal IDs can
// arise through SetCreditTxnID, which does not pass through the keys.
bool txnAppliedTo::ValidateLine() {
  auto errors = Errors();
  errors->Clear();
  if (ObjectState() == voObjectStateClean && credits_) {
    std::string previous;
    std::int64_t i = 0;
    for (const auto& c : *credits_) {
      ++i;
      if (c->CreditTxnID() == previous)
        errors->Add(err::kCreditAppliedTwice, platform::IntToText(i), "");
      if (!c->ValidateLine()) errors->Add(err::kValidateFailed, platform::IntToText(i), msg::kValidateFailed);
      previous = c->CreditTxnID();
    }
  }
  return errors->Count() == 0;
}

void txnAppliedTo::FromDom(pugi::xml_node node) { ReadRecord(*this, node); }

// ---------------------------------------------------------------- the collection

txnAppliedTos::txnAppliedTos(std::int32_t ownerType) : TxnLines(txnAppliedTo::kLinesSpec, ownerType) {}

// Called before anything is changed, so a refused Add or removal leaves the lines as they were.
void txnAppliedTos::CheckNotRead() const {
  if (TxnLines::ObjectState() != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, "txnAppliedTos", msg::kFieldCannotBeModified);
}

std::shared_ptr<txnAppliedTo> txnAppliedTos::Add(const std::string& TxnId, Currency PaymentAmount,
                                                 Currency DiscountAmount, const std::string& DiscountAccount) {
  CheckNotRead();
  BeginAdd();
  auto line = std::static_pointer_cast<txnAppliedTo>(RecordLines::Add(false));
  // The values go in before the line can tell anything.
  auto sink = line->SinkPtr();
  // With the sink in place, SetAmount would tell the owner before the discount is set.
  line->SetEventSink(nullptr);
  try {
    line->SetTxnId(TxnId);
    line->SetAmount(PaymentAmount);
    line->SetDiscountAmount(DiscountAmount);
    line->SetDiscountAccount(DiscountAccount);
  } catch (...) {
    // A discount account that is refused ends up here: the half-filled line is taken back before
    // the error goes on to the caller.
    AbandonAdd(line);
    throw;
  }
  if (!line->ValidateLine()) {
    AbandonAdd(line);
    return nullptr;
  }
  // The sink is returned before EndAdd, so the line reports later amount changes even if the owner
  // raises there.
  line->SetEventSink(std::move(sink));
  // The owner may refuse the new sums by raising; the line stays.
  EndAdd();
  return line;
}

void txnAppliedTos::Remove(std::size_t position) {
  CheckNotRead();
  RecordLines::Remove(position);
  // Told after the removal, so the owner's sums no longer contain the line.
  Tell();
}

void txnAppliedTos::RemoveItem(const Variant& key) {
  CheckNotRead();
  // The result is not used. The lookup runs first so that a key it refuses ends the call before
  // anything is removed.
  RecordLines::Item(key);
  RecordLines::Remove(Find(key));
  Tell();
}

// A text such as "1" is refused too, although it looks like a position.
std::shared_ptr<txnAppliedTo> txnAppliedTos::Item(const Variant& key) const {
  // The lines have no keys: a text names none.
  if (key.IsString() || !key.IsNumeric()) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
  return std::static_pointer_cast<txnAppliedTo>(RecordLines::Item(key));
}

Currency txnAppliedTos::Total() const {
  Currency t;
  for (const auto& l : *this) t = t + static_cast<const txnAppliedTo&>(*l).Amount();
  return t;
}

Currency txnAppliedTos::TotalDiscounts() const {
  Currency t;
  for (const auto& l : *this) t = t + static_cast<const txnAppliedTo&>(*l).DiscountAmount();
  return t;
}

Currency txnAppliedTos::TotalCredits() const {
  Currency t;
  for (const auto& l : *this) {
    auto& line = const_cast<txnAppliedTo&>(static_cast<const txnAppliedTo&>(*l));
    // HasCredits is asked first because Credits would create an empty collection on a line that
    // has none. The cast above is needed since Credits is not const.
    if (line.HasCredits()) t = t + line.Credits().Total();
  }
  return t;
}

}  // namespace Pavimo60
