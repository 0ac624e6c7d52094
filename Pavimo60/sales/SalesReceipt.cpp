#include "Pavimo60/sales/SalesReceipt.h"

#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS SalesReceipt
PV_RECORD_FIELD_TABLE(PV_SALESRECEIPT_FIELDS)
PV_AGGREGATE_GETTER(SalesReceipt, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(SalesReceipt, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using R = SalesReceipt;
namespace sb = salesbodies;
const Field& F(R::FieldIndex i) { return R::kFields[i]; }
constexpr const char* kClassName = "SalesReceipt";

}  // namespace

bool SalesReceipt::ReadHook(Record&, pugi::xml_node child) {
  std::string_view name = child.name();
  return name == "ShipAddressBlock" || name == "BillAddressBlock";
}

void SalesReceipt::AfterRead(Record& r) {
  auto& s = static_cast<R&>(r);
  s.BillTo().SetObjectState(voObjectStateClean);
  s.ShipTo().SetObjectState(voObjectStateClean);
}

// A New or Dirty receipt needs a line; there is no customer, account or
// currency check, and no link excuses a receipt without lines.
void SalesReceipt::CheckLines(Record& r) {
  auto& s = static_cast<R&>(r);
  if (s.OwnState() == voObjectStateClean) return;
  auto errors = s.Errors();
  std::size_t walked = sb::CheckItemLines(s.Lines(), *errors, &sb::KeepsItemOrDescription);
  if (s.Lines().Count() == 0)
    errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

const Rule SalesReceipt::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesReceipt::CheckLines},
};

const RecordSchema SalesReceipt::kSchema =
    SalesSchema<SalesReceipt>(kClassName, voObjectTypeSalesReceipt,
                              {.txnDateAlways = true, .fobAfterShipping = true, .taxItemWhen = &sb::CompanyTaxItem},
                              [](RecordSchema& s) {
      // No Mod body: a Dirty receipt is refused.
      s.mod = {.elements = {}, .refusal = msg::kModRqNotSupported};
      s.rules = kRules, s.readHook = &SalesReceipt::ReadHook, s.afterRead = &SalesReceipt::AfterRead;
      s.partsState = PartsState::Own;
    });

std::shared_ptr<SalesReceipt> SalesReceipt::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesReceipt>();
}

SalesReceipt::SalesReceipt()
    : SalesDocument(kSchema, FieldsOf<SalesReceipt>(), Setter::InsertOnly, CollectionSlot::SalesReceipts) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

SalesReceipt::~SalesReceipt() = default;

std::int32_t SalesReceipt::SaveDataExtensions(const std::string& ListOrTxnId) {
  return AppFieldValues()->Commit(ListOrTxnId);
}

void SalesReceipt::SetDepositToAccount(const std::string& name) { DepositToAccountRef().SetFullName(name); }

// ---------------------------------------------------------------- lets

// The customer brings its US tax code and tax item on every edition, and
// its addresses; no terms.
void SalesReceipt::SetCustomer(const std::string& name) {
  auto c = LetCustomer(F(F_Customer), name, Setter::InsertOnly);
  if (!c) return;
  TakeFromCustomer(*c, false, BillTo(), ShipTo());
}

// ---------------------------------------------------------------- SalesReceipts

constinit const TxnProfile SalesReceipts::kProfile = SalesProfile<SalesReceipt>(kClassName, [](TxnProfile& p) {
  p.linkedTxns = p.reReadLinks = false;
  p.paidStatus = PaidStatusPlace::RefRangeAfterLineItems;
});

PV_SALES_ADD_DEFINITION(SalesReceipts, SalesReceipt, PV_SALESRECEIPT_ADD)

}  // namespace Pavimo60
