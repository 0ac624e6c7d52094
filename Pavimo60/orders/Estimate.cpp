#include "Pavimo60/orders/Estimate.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;

#define PV_CLASS Estimate
PV_RECORD_FIELD_TABLE(PV_ESTIMATE_FIELDS)
PV_AGGREGATE_GETTER(Estimate, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(Estimate, ShipAddress, Pavimo60::Address)
#undef PV_CLASS

namespace {
const Currency kV7 = Currency::FromInt(7);
constexpr const char* kClassName = "Estimate";
}  // namespace

// Addresses go without Addr5, the ship-to address from qbXML 7.0 and not in
// the echo; the Mod sends an empty template (clearing it); no printing flag.
const RecordSchema Estimate::kSchema = SalesSchema<Estimate>(
    kClassName, voObjectTypeEstimate,
    {.addr5InAdd = false, .shipAddressFrom = kV7, .shipAddressInRet = false, .modClearsTemplate = true,
     .sendsPrinted = false},
    [](RecordSchema& s) {
      // The printing flag goes in the echo only.
      static const Field* const kUnsent[] = {&F(Estimate::F_IsToBePrinted)};
      s.partsState = PartsState::AnyPart;
      s.unsent = kUnsent;
    });

std::shared_ptr<Estimate> Estimate::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Estimate>();
}

Estimate::Estimate()
    : SalesDocument(kSchema, FieldsOf<Estimate>(),
                    {.rule = Setter::FromV3, .collection = CollectionSlot::Estimates, .passesWarnings = true,
                     .taxCodeByEdition = true, .termsSetDueDate = true, .runningTotal = &F(F_Total)}) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
  // Active unless the caller says otherwise: QuickBooks would otherwise
  // file every estimate added without this let as inactive.
  m_IsActive = true;
}

Address& Estimate::ShipTo() const {
  modQBObjLib::RequireQBXMLVersion(7);
  return ShipAddress();
}

constinit const TxnProfile Estimates::kProfile = SalesProfile<Estimate>(kClassName, [](TxnProfile& p) {
  p.getMultiple = p.voidable = p.entityOnDateQueries = false;
  p.linkedTxnsFrom = 3;
  p.reReadLinksAsQueries = true;
});

PV_SALES_ADD_DEFINITION(Estimates, Estimate, PV_ESTIMATE_ADD)

PV_COMPANY_COLLECTION(Estimates)

}  // namespace Pavimo60
