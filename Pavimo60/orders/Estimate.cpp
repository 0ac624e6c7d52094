#include "Pavimo60/orders/Estimate.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS Estimate
PV_RECORD_FIELD_TABLE(PV_ESTIMATE_FIELDS)
PV_AGGREGATE_GETTER(Estimate, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(Estimate, ShipAddress, Pavimo60::Address)
#undef PV_CLASS

namespace {
using E = Estimate;
namespace sb = salesbodies;
const Field& F(E::FieldIndex i) { return E::kFields[i]; }
const Currency kV7 = Currency::FromInt(7);
constexpr const char* kClassName = "Estimate";

}  // namespace

// A New or Dirty estimate needs a customer and a line; no link excuses an
// estimate without lines.
const Rule Estimate::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader<&sb::KeepsItemOrDescription>},
};

// Addresses go without Addr5, the ship-to address from qbXML 7.0 and not in
// the echo; the Mod sends an empty template (clearing it); no printing flag.
const RecordSchema Estimate::kSchema = SalesSchema<Estimate>(
    kClassName, voObjectTypeEstimate,
    {.addr5InAdd = false, .shipAddressFrom = kV7, .shipAddressInRet = false, .modClearsTemplate = true,
     .sendsPrinted = false},
    [](RecordSchema& s) {
  s.rules = kRules;
  s.partsState = PartsState::AnyPart;
});

std::shared_ptr<Estimate> Estimate::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Estimate>();
}

Estimate::Estimate() : SalesDocument(kSchema, FieldsOf<Estimate>(), Setter::FromV3, CollectionSlot::Estimates) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
  // Active unless the caller says otherwise: QuickBooks would otherwise
  // file every estimate added without this let as inactive.
  m_IsActive = true;
}

Estimate::~Estimate() = default;

Address& Estimate::ShipTo() const {
  modQBObjLib::RequireQBXMLVersion(7);
  return ShipAddress();
}

// ---------------------------------------------------------------- lets

void Estimate::SetTemplate(const std::string& name) { TemplateRef().SetFullName(name); }

void Estimate::SetTerms(const std::string& name) { LetTermsAndDueDate(F(F_Terms), name, F(F_DueDate)); }

void Estimate::SetCustomer(const std::string& name) {
  auto c = LetCustomer(F(F_Customer), name, Rule());
  if (!c) return;
  // Each through its own let: an error there leaves the customer and what
  // was set before it.
  SetTerms(c->Terms());
  TakeFromCustomer(*c, true, BillTo(), ShipAddress());
}

// ---------------------------------------------------------------- totals and events

void Estimate::RecalcTotals() {
  SalesDocument::RecalcTotals();
  m_Total = m_Subtotal + m_SalesTaxTotal;
}

void Estimate::OnLineEvent(voEnumEventTypes id, std::string& param) {
  if (id == voEventWarning) RaiseLineWarning(param);
  else SalesDocument::OnLineEvent(id, param);
}

// ---------------------------------------------------------------- Estimates

constinit const TxnProfile Estimates::kProfile = SalesProfile<Estimate>(kClassName, [](TxnProfile& p) {
  p.getMultiple = p.voidable = p.entityOnDateQueries = false;
  p.linkedTxnsFrom = 3;
  p.reReadLinksAsQueries = true;
});

PV_SALES_ADD_DEFINITION(Estimates, Estimate, PV_ESTIMATE_ADD)

}  // namespace Pavimo60
