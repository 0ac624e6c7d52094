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
const Currency kV3 = Currency::FromInt(3);
const Currency kV7 = Currency::FromInt(7);
constexpr const char* kClassName = "Estimate";

}  // namespace

// The Add body; the Mod body is the identity and the same list, with the
// template always sent (an empty one clears it). Addresses go without Addr5;
// the lines come last but for the non-US tax totals.
#define PV_ESTIMATE_BODY(TEMPLATE_WHEN)                                                                   \
  PV_SALES_LEAD(E), {.field = &F(E::F_Template), .when = TEMPLATE_WHEN, .minVersion = kV3},                \
      {.field = &TxnRecord::kTxnDate, .when = When::Hook, .whenHook = &sb::DatedTxn},                          \
      {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {.write = &sb::WriteBillAddress<E, false>}, \
      {.minVersion = kV7, .write = &sb::WriteShipAddress<E, false>}, {.field = &F(E::F_IsActive), .minVersion = kV3},     \
      {&F(E::F_PONumber)}, {&F(E::F_Terms), When::NotEmpty},                                              \
      {.field = &F(E::F_DueDate), .when = When::Hook, .whenHook = &sb::DatedDue<E>},                             \
      {&F(E::F_SalesRep), When::NotEmpty}, {&F(E::F_FOB)}, {&F(E::F_SalesTaxItem), When::NotEmpty},        \
      PV_SALES_MESSAGE(E),                                                                                \
      PV_SALES_TAX_SETTINGS(E, {.field = &F(E::F_IsTaxIncluded), .when = When::Hook,                      \
                                .whenHook = &TxnRecord::CountryNotUSAbove5}),                             \
      PV_SALES_OTHER_AND_RATE(E), PV_SALES_LINES_AND_TAX_TOTALS(E)

const Element Estimate::kAdd[] = {PV_ESTIMATE_BODY(When::NotEmpty)};
const Element Estimate::kMod[] = {PV_TXN_MOD_IDENTITY, PV_ESTIMATE_BODY(When::Always)};
#undef PV_ESTIMATE_BODY

// The echo of a query response.
const Element Estimate::kRet[] = {
    PV_SALES_RET_LEAD(E), {&TxnRecord::kTxnDate}, {&TxnRecord::kRefNumber},
    {.write = &sb::WriteBillAddress<E, true>}, {&F(E::F_PONumber)}, {&F(E::F_Terms), When::NotEmpty},
    {&F(E::F_DueDate)}, {&F(E::F_SalesRep), When::NotEmpty}, {&F(E::F_FOB)}, PV_SALES_RET_TAX(E),
    {&F(E::F_Total)}, PV_SALES_RET_MESSAGE(E), PV_SALES_RET_END,
};

// A New or Dirty estimate needs a customer and a line; no link excuses an
// estimate without lines.
const Rule Estimate::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader<&sb::KeepsItemOrDescription>},
};

const RecordSchema Estimate::kSchema = SalesSchema<Estimate>(kClassName, voObjectTypeEstimate, [](RecordSchema& s) {
  s.add = {kAdd}, s.mod = {kMod}, s.ret = {kRet}, s.rules = kRules;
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

std::shared_ptr<Estimate> Estimates::Add(const std::string& Customer, const std::string& RefNumber,
                                         platform::OleDate TxnDate, const std::string& BillAddressLine1,
                                         const std::string& BillAddressLine2, const std::string& BillAddressLine3,
                                         const std::string& BillAddressCity, const std::string& BillAddressState,
                                         const std::string& BillAddressPostalCode,
                                         const std::string& BillAddressCountry, const std::string& Class,
                                         const std::string& CustomerMessage, platform::OleDate DueDate,
                                         const std::string& FOB, bool IsToBePrinted, const std::string& Memo,
                                         const std::string& PONumber, const std::string& SalesRep) {
  auto e = std::static_pointer_cast<Estimate>(BeginAdd());
  e->SetGiven({{F(E::F_Customer), Customer}, {TxnRecord::kRefNumber, RefNumber}, {TxnRecord::kTxnDate, TxnDate}});
  sb::FillGivenAddress(e->BillTo(), BillAddressLine1, BillAddressLine2, BillAddressLine3, BillAddressCity,
                       BillAddressState, BillAddressPostalCode, BillAddressCountry);
  e->SetGiven({{F(E::F_Class), Class}, {F(E::F_CustomerMessage), CustomerMessage}, {F(E::F_DueDate), DueDate},
               {F(E::F_FOB), FOB}, {F(E::F_IsToBePrinted), IsToBePrinted}, {F(E::F_Memo), Memo},
               {F(E::F_PONumber), PONumber}, {F(E::F_SalesRep), SalesRep}});
  EndAdd(e);
  return e;
}

}  // namespace Pavimo60
