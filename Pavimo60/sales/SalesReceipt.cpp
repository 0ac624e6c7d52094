/*
 * Builds the sales receipt on the shared sales-document layer, stating only where it differs. The
 * schema decides how a receipt is read and written, the constructor passes the run-time traits,
 * and the collection's Add fills a new receipt through SetGiven before EndAdd commits it.
 */
#include "Pavimo60/sales/SalesReceipt.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS SalesReceipt
PV_RECORD_FIELD_TABLE(PV_SALESRECEIPT_FIELDS)
PV_AGGREGATE_GETTER(SalesReceipt, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(SalesReceipt, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using R = SalesReceipt;
namespace sb = salesbodies;
constexpr const char* kClassName = "SalesReceipt";
}  // namespace

bool SalesReceipt::ReadHook(Record&, pugi::xml_node child) {
  std::string_view name = child.name();
  return name == "ShipAddressBlock" || name == "BillAddressBlock";
}

// Replaces the shared after-read hook, so it has to mark both addresses Clean itself.
void SalesReceipt::AfterRead(Record& r) {
  auto& s = static_cast<R&>(r);
  s.BillTo().SetObjectState(voObjectStateClean);
  s.ShipTo().SetObjectState(voObjectStateClean);
}

const RecordSchema SalesReceipt::kSchema =
    SalesSchema<SalesReceipt>(kClassName, voObjectTypeSalesReceipt,
                              {.txnDateAlways = true, .fobAfterShipping = true, .taxItemWhen = &sb::CompanyTaxItem},
                              [](RecordSchema& s) {
      // No Mod body: a Dirty receipt is refused.
      s.mod = {.elements = {}, .refusal = msg::kModRqNotSupported};
      // SalesSchema runs this lambda last, so these assignments override the hooks it has just
      // set.
      s.readHook = &SalesReceipt::ReadHook, s.afterRead = &SalesReceipt::AfterRead;
      s.partsState = PartsState::Own;
    });

std::shared_ptr<SalesReceipt> SalesReceipt::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesReceipt>();
}

SalesReceipt::SalesReceipt()
    : SalesDocument(kSchema, FieldsOf<SalesReceipt>(),
                    {.rule = Setter::InsertOnly, .collection = CollectionSlot::SalesReceipts,
                     .requiresCustomer = false}) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  // Must follow the accessor call above, which creates the reference m_SalesTaxCode holds.
  ShareHeaderTaxCode(m_SalesTaxCode);
}

// ---------------------------------------------------------------- SalesReceipts

constinit const TxnProfile SalesReceipts::kProfile = SalesProfile<SalesReceipt>(kClassName, [](TxnProfile& p) {
  // SalesProfile turns linkedTxns on before calling this, so it is switched off here.
  p.linkedTxns = p.reReadLinks = false;
  p.paidStatus = PaidStatusPlace::RefRangeAfterLineItems;
});

// Add("Abel") skips the empty texts and dates, yet still sets IsPending and IsToBePrinted to
// false, because flags always count as given.
PV_SALES_ADD_DEFINITION(SalesReceipts, SalesReceipt, PV_SALESRECEIPT_ADD)

PV_COMPANY_COLLECTION(SalesReceipts)

}  // namespace Pavimo60
