#include "Pavimo60/purchases/VendorCredit.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {

using namespace schema;
using platform::OleDate;
using platform::Variant;

#define PV_CLASS VendorCredit
PV_RECORD_FIELD_TABLE(PV_VENDORCREDIT_FIELDS)
#undef PV_CLASS

namespace {
using V = VendorCredit;
constexpr const char* kClassName = "VendorCredit";

// UK and Australian editions: the VAT flag under its name by version.
void WriteVATFlag(const Record& r, xmlBldr& b) {
  modQBObjLib::WriteTaxIncluded(b, static_cast<const V&>(r).AmountIncludesVAT());
}
bool KeepItemLine(const txnItemLine& l) { return !l.Item().empty(); }
}  // namespace

// The Add body; there is no Mod body (QuickBooks is never sent a change of a
// loaded vendor credit).
const Element VendorCredit::kAdd[] = {
    PV_VENDOR_LEAD(V),
    PV_VENDOR_REF_NUMBER,
    PV_VENDOR_MEMO_AND_RATE(V),
    PV_VENDOR_LINES,
    PV_TXN_TAX_TOTAL_ELEMENTS(V),
    {.field = &F(V::F_AmountIncludesVAT), .when = When::Hook, .write = &WriteVATFlag,
     .whenHook = &TxnRecord::IsUKOrAustralian},
};

// The echo of a query response.
const Element VendorCredit::kRet[] = {
    PV_VENDOR_RET_LEAD(V), {&F(V::F_Amount)}, {&TxnRecord::kRefNumber}, {&F(V::F_Memo)}, PV_VENDOR_RET_END(V),
};

// A New or Dirty vendor credit needs a vendor and a line: an item line with
// an item or an expense line with an account. No account is required.
const RecordSchema VendorCredit::kSchema =
    VendorSchema<VendorCredit>(kClassName, voObjectTypeVendorCredit, [](RecordSchema& s) {
      static const Rule rules[] = {
          {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &VendorDocument::CheckWithoutLinks<&KeepItemLine>},
      };
      s.add = {kAdd};
      s.mod = kNoMod;
      s.ret = {kRet};
      s.rules = rules;
    });

std::shared_ptr<VendorCredit> VendorCredit::Create() {
  EnsureLibraryStarted();
  return std::make_shared<VendorCredit>();
}

VendorCredit::VendorCredit()
    : VendorDocument(kSchema, FieldsOf<VendorCredit>(), {Setter::Modify, Setter::Modify},
                     CollectionSlot::VendorCredits) {}

VendorCredit::~VendorCredit() = default;

// ---------------------------------------------------------------- amount

void VendorCredit::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) m_Amount = Items().Total() + Expenses().Total();
}

// ---------------------------------------------------------------- VendorCredits

const TxnProfile VendorCredits::kProfile = VendorProfile<VendorCredit>(kClassName, [](TxnProfile& p) {
  p.getMultiple = false;
  p.cleanSends = CleanSends::Nothing;
  p.reReadLinksAsQueries = false;
  p.validateField = ValidateField::None;
});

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

PV_COMPANY_COLLECTION(VendorCredits)

}  // namespace Pavimo60
