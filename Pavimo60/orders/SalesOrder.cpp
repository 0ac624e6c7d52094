#include "Pavimo60/orders/SalesOrder.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/pvTerm.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS SalesOrder
PV_RECORD_FIELD_TABLE(PV_SALESORDER_FIELDS)
PV_AGGREGATE_GETTER(SalesOrder, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(SalesOrder, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using O = SalesOrder;
namespace sb = salesbodies;
const Field& F(O::FieldIndex i) { return O::kFields[i]; }
const O& Ord(const Record& r) { return static_cast<const O&>(r); }
const SessionState& S() { return SessionState::Current(); }
constexpr const char* kClassName = "SalesOrder";

// The one flag a sales order writes as a digit, once per body.
void WriteTaxIncluded(const Record& r, xmlBldr& b) {
  b.CreateElement("IsTaxIncluded", ModConvertDtypes::BoolToQBText(Ord(r).IsTaxIncluded()));
}
}  // namespace

// The address blocks are passed over as every element the order does not
// know.
bool SalesOrder::ReadHook(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "LinkedTxn") return false;
  static_cast<O&>(r).LinkedTxns().AddFromDom(child);
  return true;
}

// A New or Dirty order needs a customer and a line; no link excuses an order
// without lines.
const Rule SalesOrder::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader<&sb::KeepsItemOrDescription>},
};

// Addresses go without Addr5; TxnDate always (a zero one as "None").
const RecordSchema SalesOrder::kSchema = SalesSchema<SalesOrder>(
    kClassName, voObjectTypeSalesOrder,
    {.txnDateAlways = true, .addr5InAdd = false, .taxItemWhen = &sb::CompanyTaxItem,
     .taxIncludedWriter = &WriteTaxIncluded, .echoesLinks = true, .boolText = BoolText::Word},
    [](RecordSchema& s) {
  s.rules = kRules, s.readHook = &SalesOrder::ReadHook;
  s.partsState = PartsState::AnyPart;
});

std::shared_ptr<SalesOrder> SalesOrder::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesOrder>();
}

SalesOrder::SalesOrder()
    : SalesDocument(kSchema, FieldsOf<SalesOrder>(), Setter::FromV3, CollectionSlot::SalesOrders) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

SalesOrder::~SalesOrder() = default;

// ---------------------------------------------------------------- defaults

void SalesOrder::ApplyAddDefaults() {
  TxnRecord::ApplyAddDefaults();
  m_DueDate = TxnDate();
  m_ShipDate = TxnDate();
  auto company = S().Company;
  if (!company) return;
  auto prefs = company->Preferences();
  ApplyDefault(prefs->DefaultTaxableSalesTaxCode(), &SalesDocument::SetSalesTaxCode, "sales tax code");
  m_FOB = prefs->DefaultFOB();
  ApplyDefault(prefs->DefaultItemSalesTax(), &SalesDocument::SetSalesTaxItem, "sales tax item");
  ShipMethodRef().SetFullName(prefs->DefaultShipMethod());
  m_IsToBePrinted = prefs->IsMarkedToBePrinted();
}

// ---------------------------------------------------------------- lets

void SalesOrder::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

void SalesOrder::SetTerms(const std::string& name) { LetTermsAndDueDate(F(F_Terms), name, F(F_DueDate)); }

void SalesOrder::SetCustomer(const std::string& name) {
  auto c = LetCustomer(F(F_Customer), name, Rule());
  if (!c) return;
  // Each through its own let: an error there leaves the customer and what
  // was set before it.
  SetTerms(c->Terms());
  TakeFromCustomer(*c, true, BillTo(), ShipTo());
}

// ---------------------------------------------------------------- totals and events

void SalesOrder::RecalcTotals() {
  SalesDocument::RecalcTotals();
  m_TotalAmount = m_Subtotal + m_SalesTaxTotal;
}

void SalesOrder::OnLineEvent(voEnumEventTypes id, std::string& param) {
  if (id == voEventWarning) RaiseLineWarning(param);
  else SalesDocument::OnLineEvent(id, param);
}

// ---------------------------------------------------------------- SalesOrders

constinit const TxnProfile SalesOrders::kProfile = SalesProfile<SalesOrder>(kClassName, [](TxnProfile& p) {
  p.reReadLinks = false;  // the re-read of lines keeps the links the order was read with
});

PV_SALES_ADD_DEFINITION(SalesOrders, SalesOrder, PV_SALESORDER_ADD)

std::int32_t SalesOrders::GetByEntityV(const std::vector<Variant>& EntityList, bool WithChildren,
                                       bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                       const std::string& sMDBPath) {
  if (EntityList.empty()) {
    Errors()->Add(err::kEmptyArray, "GetByEntity", msg::kEmptyArray);
    return err::kEmptyArray;
  }
  std::vector<std::string> names;
  names.reserve(EntityList.size());
  for (const auto& v : EntityList) names.push_back(v.ToString());
  return GetByEntity(names, WithChildren, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
}

void SalesOrders::SetAutoGenerateSONumbers(bool v) { SetAutoNumbers(v); }

Variant SalesOrders::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "AutoGenerateSONumbers")) {
    Variant v = a.Get(0, "AutoGenerateSONumbers");
    if (Omitted(v)) return Variant(AutoGenerateSONumbers());
    SetAutoGenerateSONumbers(v.ToBool());
    return {};
  }
  if (platform::IEquals(member, "GetByEntityV")) {
    Variant list = a.Get(0, "EntityList");
    std::vector<Variant> names;
    if (list.Type() == platform::VarType::Array) names = list.ToArray();
    else if (!Omitted(list)) names.push_back(list);
    return Variant(GetByEntityV(names, Bool(a, 1, "WithChildren", false), Bool(a, 2, "IncludeLineItems", true),
                                Long(a, 3, "MaxReturned"), Long(a, 4, "PaidStatus", 1), Text(a, 5, "sMDBPath")));
  }
  return TxnCollection::Invoke(member, a);
}

}  // namespace Pavimo60
