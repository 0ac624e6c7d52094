#include "Pavimo60/purchases/Bill.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/purchases/DueDate.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/pvTerm.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS Bill
PV_RECORD_FIELD_TABLE(PV_BILL_FIELDS)
#undef PV_CLASS

namespace {
using B = Bill;
namespace sb = salesbodies;
constexpr const char* kClassName = "Bill";

std::shared_ptr<pvTerm> TermOf(const std::string& name) { return purchasedates::TermsNamed(name); }
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list in
// modify mode; both carry the links the caller added. The due date always
// goes ("None" for none).
#define PV_BILL_BODY                                                                                     \
  PV_VENDOR_LEAD(B), {&F(B::F_DueDate)}, PV_VENDOR_REF_NUMBER, {&F(B::F_Terms), When::NotEmpty},         \
      PV_VENDOR_MEMO_AND_RATE(B),                                                                        \
      {.field = &F(B::F_IsTaxIncluded), .when = When::Hook, .whenHook = &sb::TaxIncludedInPlace},        \
      {.field = &F(B::F_SalesTaxCode), .when = When::Hook, .whenHook = &TxnRecord::CountryNotUSAbove5},  \
      {.write = &TxnRecord::WriteLinkToTxn}, PV_VENDOR_LINES, PV_TXN_TAX_TOTAL_ELEMENTS(B),              \
      {.field = &F(B::F_AmountIncludesVAT), .when = When::Hook, .write = &sb::WriteTaxIncludedAtEnd<B>,  \
       .whenHook = &TxnRecord::IsUKOrAustralian}

const Element Bill::kAdd[] = {PV_BILL_BODY};
const Element Bill::kMod[] = {PV_TXN_MOD_IDENTITY, PV_BILL_BODY};
#undef PV_BILL_BODY

// The echo of a query response: no payables account, paid flag or tax.
const Element Bill::kRet[] = {
    PV_VENDOR_RET_LEAD(B), {&F(B::F_DueDate)}, {&F(B::F_AmountDue)}, {&TxnRecord::kRefNumber},
    {&F(B::F_Terms), When::NotEmpty}, {&F(B::F_Memo)}, {.write = &TxnRecord::WriteLinkedTxns}, PV_VENDOR_RET_END(B),
};

const RecordSchema Bill::kSchema = VendorSchema<Bill>(kClassName, voObjectTypeBill, [](RecordSchema& s) {
  s.add = {kAdd};
  s.mod = {kMod};
  s.ret = {kRet};
});

std::shared_ptr<Bill> Bill::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Bill>();
}

Bill::Bill()
    : VendorDocument(kSchema, FieldsOf<Bill>(), {Setter::AboveV2, Setter::AboveV2}, CollectionSlot::Bills) {
  SalesTaxCodeRef();  // made now: the item lines share this reference object
  Items().TxnLines::SetHeaderTaxCode(m_SalesTaxCode);
}

Bill::~Bill() = default;

void Bill::ApplyAddDefaults() {
  TxnRecord::ApplyAddDefaults();
  ComputeDueDate();
}

// ---------------------------------------------------------------- lets

// A vendor without terms leaves the bill's.
void Bill::VendorChanged(::Pavimo60::Vendor& vendor) { SetTerms(vendor.Terms()); }

void Bill::SetTerms(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  if (!LetResolved(F(F_Terms), name, Resolve::LookupFirst, Setter::AboveV2, err::kTermMissing, msg::kTermMissing,
                   entry))
    return;
  ComputeDueDate();
}

bool Bill::IsPaid() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_Paid;
}

void Bill::SetSalesTaxCode(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  LetResolved(F(F_SalesTaxCode), name, Resolve::RuleFirst, Setter::AboveV2, err::kSalesTaxCodeMissing,
              msg::kSalesTaxCodeMissing, entry);
  Items().SetHeaderTaxCode(m_SalesTaxCode);
  RecalcAmountDue();
}

void Bill::SetIsToBePrinted(bool v) {
  CheckSetter(Setter::AboveV2);
  isToBePrinted_ = v;
}

// ---------------------------------------------------------------- dates and amounts

void Bill::ComputeDueDate() {
  m_DueDate = purchasedates::BillDueDate(TermOf(Terms()).get(), TxnDate());
}

platform::OleDate Bill::DiscountDate() const {
  auto term = TermOf(Terms());
  return term ? term->CalculateDiscountDate(TxnDate()) : platform::OleDate();
}

// The percentage of the amount due, half a tenth of a cent up, to the cent.
Currency Bill::DiscountAmount() const {
  auto term = TermOf(Terms());
  if (!term) return {};
  Currency share = Currency::FromDouble(term->DiscountPercent().ToDouble() * m_AmountDue.ToDouble() / 100.0);
  return (share + Currency::FromRaw(10)).Rounded(2);
}

void Bill::RecalcAmountDue() { m_AmountDue = Items().Total() + Expenses().Total(); }

// Only amount changes matter; a tax item is never refused, no warning raised.
void Bill::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) RecalcAmountDue();
}

// ---------------------------------------------------------------- Bills

const TxnProfile Bills::kProfile = VendorProfile<Bill>(kClassName, [](TxnProfile& p) {
  // A member that fails validation is named as the checks name it.
  p.validateField = schema::ValidateField::CollectionKey;
  p.invalidMemberFieldZero = true;
});

std::shared_ptr<Bill> Bills::Add(const std::string& Vendor, platform::OleDate TxnDate, platform::OleDate DueDate,
                                 const std::string& Terms, const std::string& RefNumber, const std::string& Memo) {
  auto b = std::static_pointer_cast<Bill>(BeginAdd());
  b->SetMemo(Variant(Memo));
  if (!RefNumber.empty()) b->SetRefNumber(RefNumber);
  b->SetTxnDate(TxnDate.IsNone() ? b->TxnDate() : TxnDate);
  if (!Terms.empty()) b->SetTerms(Terms);
  if (!Vendor.empty()) b->SetVendor(Vendor);
  // Given, the caller's due date stands over the one the terms computed.
  if (!DueDate.IsNone()) b->SetDueDate(Variant(DueDate));
  EndAdd(b);
  return b;
}

PV_COMPANY_COLLECTION(Bills)

}  // namespace Pavimo60
