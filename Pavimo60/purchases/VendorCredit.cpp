#include "Pavimo60/purchases/VendorCredit.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::OleDate;
using platform::Variant;

#define PV_CLASS VendorCredit
PV_RECORD_FIELD_TABLE(PV_VENDORCREDIT_FIELDS)
#undef PV_CLASS

namespace {
using V = VendorCredit;
namespace sb = salesbodies;
const Field& F(V::FieldIndex i) { return V::kFields[i]; }
const Currency kV2 = Currency::FromInt(2);
constexpr const char* kClassName = "VendorCredit";

// UK and Australian editions: the VAT flag under its name by version.
void WriteVATFlag(const Record& r, xmlBldr& b) {
  modQBObjLib::WriteTaxIncluded(b, static_cast<const V&>(r).AmountIncludesVAT());
}
bool KeepItemLine(const txnItemLine& l) { return !l.Item().empty(); }
}  // namespace

// The Add body; there is no Mod body (QuickBooks is never sent a change of a
// loaded vendor credit). Expense lines go before item lines.
const Element VendorCredit::kAdd[] = {
    {&F(V::F_Vendor), When::NotEmpty},
    {.field = &F(V::F_APAccount), .when = When::NotEmpty, .minVersion = kV2},
    {&TxnRecord::kTxnDate},
    {.field = &TxnRecord::kRefNumber, .when = When::Changed},
    {&F(V::F_Memo)},
    {.when = When::Hook, .write = &sb::WriteExchangeRate<V>, .whenHook = &sb::Exchanged<V>},
    {.field = &TxnRecord::kLines2},
    {.field = &TxnRecord::kLines1},
    PV_TXN_TAX_TOTAL_ELEMENTS(V),
    {.when = When::Hook, .write = &WriteVATFlag, .whenHook = &TxnRecord::IsUKOrAustralian},
};

// The echo of a query response.
const Element VendorCredit::kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&F(V::F_Vendor), When::NotEmpty},
    {&TxnRecord::kTxnDate},
    {&F(V::F_Amount)},
    {&TxnRecord::kRefNumber},
    {&F(V::F_Memo)},
    {.field = &TxnRecord::kLines2},
    {.field = &TxnRecord::kLines1},
    {&F(V::F_OpenAmount)},
    {.write = &sb::WriteUserDataText},
};

const Field* const VendorCredit::kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,    &TxnRecord::kLines2,
};

namespace {
bool ReadLinks(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "LinkedTxn") return false;
  static_cast<V&>(r).LinkedTxns().AddFromDom(child);
  return true;
}
}  // namespace

// A New or Dirty vendor credit needs a vendor and a line: an item line with
// an item or an expense line with an account. No account is required.
void VendorCredit::CheckCredit(Record& r) {
  auto& v = static_cast<V&>(r);
  if (v.OwnState() == voObjectStateClean) return;
  auto errors = v.Errors();
  if (v.Vendor().empty()) errors->Add(err::kVendorRequired, "Vendor", msg::kVendorRequired);
  sb::CheckItemLines(*v.items_, *errors, &KeepItemLine);
  std::size_t walked = 0, lastUsed = 0;
  for (const auto& l : *v.expenses_) {
    ++walked;
    auto& line = static_cast<txnExpenseLine&>(*l);
    bool failed = !line.ValidateLine();
    if (failed) errors->Add(err::kValidateFailed, platform::IntToText(std::int64_t(walked)), msg::kValidateFailed);
    if (failed || !line.Account().empty()) lastUsed = walked;
  }
  while (v.expenses_->Count() > lastUsed) v.expenses_->RecordLines::Remove(v.expenses_->Count());
  if (v.items_->Count() == 0 && v.expenses_->Count() == 0)
    errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

const Rule VendorCredit::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &VendorCredit::CheckCredit},
};

const RecordSchema VendorCredit::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeVendorCredit,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {.elements = {}, .refusal = msg::kModRqNotSupported},
    .ret = {kRet},
    .rules = kRules,
    .readHook = &ReadLinks,
    .fields = VendorCredit::kFields,
    .partsState = PartsState::Own,
    .make = [] { return std::shared_ptr<Record>(VendorCredit::Create()); },
};

std::shared_ptr<VendorCredit> VendorCredit::Create() {
  EnsureLibraryStarted();
  return std::make_shared<VendorCredit>();
}

VendorCredit::VendorCredit()
    : TxnRecord(kSchema, std::make_shared<txnItemLines>(voObjectTypeVendorCredit),
                std::make_shared<txnExpenseLines>(voObjectTypeVendorCredit)) {
  items_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
  expenses_ = std::static_pointer_cast<txnExpenseLines>(LinesShared(1));
}

VendorCredit::~VendorCredit() = default;

txnItemLines& VendorCredit::ItemLines() {
  ReadLinesOnFirstUse(CollectionSlot::VendorCredits);
  return *items_;
}

txnExpenseLines& VendorCredit::ExpenseLines() {
  ReadLinesOnFirstUse(CollectionSlot::VendorCredits);
  return *expenses_;
}

std::int32_t VendorCredit::SaveDataExtensions(const std::string& ListOrTxnId) {
  return AppFieldValues()->Commit(ListOrTxnId);
}

// ---------------------------------------------------------------- lets

void VendorCredit::SetTxnDate(OleDate d) {
  LetChecked(kTxnDate, Variant(d), Setter::Modify);
}

void VendorCredit::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

void VendorCredit::SetVendor(const std::string& name) {
  if (name.empty()) RaiseError(err::kVendorMissing, msg::kVendorMissing);
  std::shared_ptr<platform::Object> entry;
  LetResolved(F(F_Vendor), name, Resolve::LookupFirst, Setter::Modify, err::kVendorMissing, msg::kVendorMissing,
              entry);
}

void VendorCredit::SetAPAccount(const std::string& name) {
  modQBObjLib::RequireQBXMLVersion(2);
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, name));
  if (!account) RaiseError(err::kBadAccount, msg::kBadAccount);
  if (account->AccountType() != qbAccountsPayable) RaiseError(err::kNeedAPAccount, msg::kNeedAPAccount);
  CheckSetter(Setter::Modify);
  APAccountRef().SetFullName(name);
  APAccountRef().SetListID(account->ListID());
  MarkSet(F(F_APAccount));
}

// ---------------------------------------------------------------- amount

void VendorCredit::RecalcAmount() { m_Amount = items_->Total() + expenses_->Total(); }

void VendorCredit::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) RecalcAmount();
}

// ---------------------------------------------------------------- VendorCredits

const TxnProfile VendorCredits::kProfile{
    .className = kClassName,
    .row = "VendorCredit",
    .newMember = [] { return std::shared_ptr<TxnRecord>(VendorCredit::Create()); },
    .linkedTxns = true,
    .getMultiple = false,
    .entityOnDateQueries = false,
    .paidStatus = PaidStatusPlace::BeforeLineItems,
    .cleanSends = CleanSends::Nothing,
    .maxOnNameQueries = false,
    .linkedTxnsLetFrom = 2,
    .validateField = ValidateField::None,
};

std::shared_ptr<VendorCredit> VendorCredits::Add(const std::string& Vendor, OleDate* TxnDate,
                                                 const std::string& RefNumber, const std::string& Memo) {
  auto v = std::static_pointer_cast<VendorCredit>(BeginAdd());
  v->SetMemo(Variant(Memo));
  if (!RefNumber.empty()) v->SetRefNumber(RefNumber);
  if (!Vendor.empty()) v->SetVendor(Vendor);
  OleDate today;
  OleDate& date = TxnDate ? *TxnDate : today;
  if (date.IsNone()) date = v->TxnDate();
  v->SetTxnDate(date);
  EndAdd(v);
  return v;
}

}  // namespace Pavimo60
