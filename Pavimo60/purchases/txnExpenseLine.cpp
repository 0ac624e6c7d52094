/*
 * Holds one expense line of a purchase document and the collection of such lines. The tables near
 * the top tell the shared line engine which elements to write and read and under which element
 * name, while the lets guard and change the fields behind them. A let runs its checks, calls
 * CheckModify and then stores; a change of the amount is also told to the event sink. The
 * collection's Add fills a new line through those same lets with the sink detached, so the owner
 * sees a finished line or none.
 */
#include "Pavimo60/purchases/txnExpenseLine.h"

#include <optional>
#include <string_view>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;

#define PV_CLASS txnExpenseLine
PV_RECORD_FIELD_TABLE(PV_TXNEXPENSELINE_FIELDS)
#undef PV_CLASS

namespace {

using L = txnExpenseLine;
constexpr const char* kLineName = "txnExpenseLine";

const SessionState& S() { return SessionState::Current(); }
bool CountryNotUSAbove5() {
  // The comparison is strict: a UK session at 5.0 fails and one at 6.0 passes. The writer and
  // SetSalesTaxCode share this test, so the let accepts a code under the same session condition
  // that writes it.
  return S().Country != "US" && S().SessionQBXMLVersionNumber > Currency::FromInt(5);
}

// A number in the regional symbols: an optional sign, digits with grouping
// symbols, an optional decimal part. Nothing for any other text.
std::optional<Currency> ReadRegionalNumber(std::string_view text) {
  // With "," for grouping and "." for the decimal, "-1,234.50" becomes "-1234.50" for
  // Currency::Parse. Group sizes are not checked, so "1,2,3" reads as 123.
  const auto regional = platform::Regional();
  std::string plain;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
  bool digits = false, decimal = false;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    char c = text[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
      ++i;
    } else if (!decimal && !regional.decimalSymbol.empty() && rest.starts_with(regional.decimalSymbol)) {
      // The decimal symbol is tried before the grouping symbol, so if both were the same text its
      // first occurrence would count as the decimal. After it, a second decimal or a grouping
      // symbol ends in nullopt.
      plain += '.';
      decimal = true;
      i += regional.decimalSymbol.size();
    } else if (!decimal && digits && !regional.groupingSymbol.empty() && rest.starts_with(regional.groupingSymbol)) {
      i += regional.groupingSymbol.size();
    } else {
      return std::nullopt;
    }
  }
  // A sign or a decimal symbol alone gets this far without a digit and is no number.
  if (!digits) return std::nullopt;
  return Currency::Parse(plain);
}

// The elements of a line, the same in every body (the Mod's TxnLineID comes
// from the line writer).
const Element kBody[] = {
    {.field = &F(L::F_Account), .when = When::NotEmpty},
    {.field = &F(L::F_Amount), .when = When::NotEmpty},
    {.field = &F(L::F_Memo)},
    {.field = &F(L::F_Customer), .when = When::NotEmpty},
    {.field = &F(L::F_Class), .when = When::NotEmpty},
    {.field = &F(L::F_SalesTaxCode), .when = When::Hook, .whenHook = +[](const Record&) {
       return CountryNotUSAbove5();
     }},
    // The tax code before the billable status: the order of the line in
    // the non-US editions' records.
    {.field = &F(L::F_TaxCode), .when = When::Hook, .whenHook = +[](const Record&) {
       // Decided by the edition flag alone, with no version test, unlike the sales tax code above.
       return S().IsNonUSEdition;
     }},
    {.field = &F(L::F_BillableStatus), .when = When::NotEmpty},
};

// QuickBooks' TaxCodeRef of a line is not read: the tax code is one the
// client sets for the request.
const Field* const kReadFields[] = {&LineRecord::kTxnLineID, &F(L::F_Account), &F(L::F_Amount),
                                    &F(L::F_Memo),           &F(L::F_Customer), &F(L::F_Class),
                                    &F(L::F_SalesTaxCode),   &F(L::F_BillableStatus)};

// Keyed by the owner type given to the collection. SetSalesTaxCode accepts the same types except
// 59, so a type added here needs a decision there too.
constexpr LineNames kLineNames[] = {
    {23, "ExpenseLine", nullptr}, {27, "ExpenseLine", nullptr}, {32, "ExpenseLine", nullptr},
    {33, "ExpenseLine", nullptr}, {34, "ExpenseLine", nullptr}, {59, "ExpenseLine", nullptr},
};

}  // namespace

const RecordSchema txnExpenseLine::kSchema = LineSchema(
    kLineName, kBody, txnExpenseLine::kFields, [] { return std::shared_ptr<Record>(txnExpenseLine::Create()); },
    nullptr, kReadFields);

// Keeps the address of kSchema, so both must stay static objects.
const LinesSpec txnExpenseLine::kLinesSpec{&txnExpenseLine::kSchema, nullptr, kLineNames};

std::shared_ptr<txnExpenseLine> txnExpenseLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnExpenseLine>();
}

txnExpenseLine::txnExpenseLine() : TxnLine(kSchema) {}
txnExpenseLine::~txnExpenseLine() = default;

void txnExpenseLine::RaiseError(ErrNum number, const char* message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + kLineName, message);
}

void txnExpenseLine::SetAccount(const std::string& name) {
  CheckModify(false);
  m_Account = PostingAccountRef(name);
}

void txnExpenseLine::SetCustomer(const std::string& name) {
  CheckModify(false);
  if (name.empty()) {
    // Both parts are cleared, because a ListID left behind would still point to the former
    // customer. No lookup is made for the empty name.
    CustomerRef().SetFullName("");
    CustomerRef().SetListID("");
    return;
  }
  // The name is resolved on a separate reference, so a failed lookup leaves m_Customer as it was.
  auto ref = schema::NewRef(voListCustomers);
  ref->SetFullName(name);
  if (!ref->Object()) RaiseError(err::kCustomerMissing, msg::kCustomerMissing);
  m_Customer = ref;
}

void txnExpenseLine::SetClass(const std::string& name) {
  CheckModify(false);
  // Unlike the customer, the class is not looked up here, so this let does not raise
  // kCustomerMissing's counterpart for an unknown name.
  ClassRef().SetFullName(name);
}

void txnExpenseLine::SetMemo(const std::string& v) {
  CheckModify(false);
  m_Memo = v;
}

void txnExpenseLine::SetAmount(Currency v) {
  if (v == m_Amount) return;
  CheckModify(false);
  m_Amount = v;
  // Told after the store, so a listener that reads the amount back gets the new value.
  Tell(voEventAmountChange);
}

std::string txnExpenseLine::AmountAsString() const {
  // Zero and the empty text stand for each other in both directions, so this text can be handed
  // back to SetAmountAsString.
  return m_Amount == Currency{} ? std::string() : ModConvertDtypes::CurrencyToGrouped(m_Amount);
}

void txnExpenseLine::SetAmountAsString(const std::string& text) {
  if (text.empty()) {
    m_Amount = Currency{};
    return;
  }
  auto v = ReadRegionalNumber(text);
  // RaiseError does not return, so the optional is read below only when it holds a value.
  if (!v) RaiseError(err::kInvalidCharacter, msg::kInvalidCharacter);
  m_Amount = *v;
}

void txnExpenseLine::SetBillableStatus(std::int32_t v) {
  modQBObjLib::RequireQBXMLVersion(2);
  CheckModify(false);
  m_BillableStatus = v;
}

void txnExpenseLine::SetTaxCode(const std::string& name) {
  modQBObjLib::RequireNonUSVersion(true);
  CheckModify(false);
  TaxCodeRef().SetFullName(name);
}

void txnExpenseLine::SetSalesTaxCode(const std::string& name) {
  // A line without an owner type gets its own error first; otherwise it would be reported as
  // belonging to the wrong kind of transaction.
  if (OwnerType() == 0) modQBObjLib::RaiseObjectError(kLineName, msg::kUnknownOwnerTxnType);
  const bool owner = OwnerType() == 23 || OwnerType() == 27 || OwnerType() == 32 || OwnerType() == 33 ||
                     OwnerType() == 34;
  if (!owner || !CountryNotUSAbove5()) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  CheckModify(false);
  auto ref = schema::NewRef(voListSalesTaxCodes);
  ref->SetFullName(name);
  // An empty name passes without a match and replaces the old reference with an empty one.
  if (!name.empty() && !ref->Object()) RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  m_SalesTaxCode = ref;
}

bool txnExpenseLine::ValidateLine() {
  auto errors = Errors();
  errors->Clear();
  return errors->Count() == 0;
}

// ---------------------------------------------------------------- the collection

txnExpenseLines::txnExpenseLines(std::int32_t ownerType) : TxnLines(txnExpenseLine::kLinesSpec, ownerType) {}

std::shared_ptr<txnExpenseLine> txnExpenseLines::Item(std::size_t position) const {
  // The cast holds because the factory in kSchema makes txnExpenseLine objects.
  return std::static_pointer_cast<txnExpenseLine>(LineAt(position));
}

std::shared_ptr<txnExpenseLine> txnExpenseLines::Add(const std::string& Account, Currency Amount,
                                                     const std::string& Memo, const std::string& Class,
                                                     const std::string& Customer, std::size_t Before) {
  // Unlike item lines, adding to loaded expense lines is refused on qbXML
  // 2.0 and older.
  CheckChange();
  // Opens the add that either EndAdd or AbandonAdd must close; CheckChange stands before it, so a
  // refusal leaves nothing to undo.
  BeginAdd();
  auto line = std::static_pointer_cast<txnExpenseLine>(RecordLines::Add(false, Before));
  // The line's own lets tell nothing while it is filled.
  auto sink = line->SinkPtr();
  // Without this, SetAmount would send voEventAmountChange for a half-filled line that may still
  // be abandoned.
  line->SetEventSink(nullptr);
  try {
    line->SetAccount(Account);
    line->SetAmount(Amount);
    line->SetClass(Class);
    line->SetCustomer(Customer);
    line->SetMemo(Memo);
  } catch (...) {
    // A let that raises leaves the line out.
    AbandonAdd(line);
    throw;
  }
  // Restored before EndAdd, so later changes of the amount reach the owner again.
  line->SetEventSink(std::move(sink));
  EndAdd();
  return line;
}

Currency txnExpenseLines::Total() const {
  // Starts from zero, so an empty collection totals 0; lines of 10 and 4 give 14.
  Currency t;
  for (const auto& l : *this) t = t + static_cast<const txnExpenseLine&>(*l).Amount();
  return t;
}

}  // namespace Pavimo60
