#include "Pavimo60/sales/CreditMemo.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS CreditMemo
PV_RECORD_FIELD_TABLE(PV_CREDITMEMO_FIELDS)
PV_AGGREGATE_GETTER(CreditMemo, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(CreditMemo, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using M = CreditMemo;
namespace sb = salesbodies;
constexpr const char* kClassName = "CreditMemo";

// Only a line with an item (or one that fails) is kept: a description alone
// is no credit.
bool KeepLine(const txnItemLine& l) { return !l.Item().empty(); }
}  // namespace

void CreditMemo::AfterRead(Record& r) {
  SalesDocument::AfterReadHeader(r);
  // A memo without a key of its own goes by its TxnID; a temporary key
  // given by Add stays once QuickBooks' TxnID replaced the temporary one.
  auto& m = static_cast<M&>(r);
  if (m.CollectionKey().empty()) m.SetCollectionKey(m.TxnId());
}

// The Mod sends an empty template (clearing it). The Add and Mod carry no
// links: a credit memo is linked by the transactions that use it, never by
// its own request.
const RecordSchema CreditMemo::kSchema = SalesSchema<CreditMemo>(
    kClassName, voObjectTypeCreditMemo,
    {.modClearsTemplate = true, .taxItemWhen = &sb::USCompanyTaxItem, .echoesLinks = true}, [](RecordSchema& s) {
      s.afterRead = &CreditMemo::AfterRead;
      s.partsState = PartsState::Own;
    });

std::shared_ptr<CreditMemo> CreditMemo::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CreditMemo>();
}

CreditMemo::CreditMemo()
    : SalesDocument(kSchema, FieldsOf<CreditMemo>(),
                    {.rule = Setter::AboveV2, .collection = CollectionSlot::CreditMemos,
                     .keepsLine = &KeepLine}) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

// ---------------------------------------------------------------- CreditMemos

constinit const TxnProfile CreditMemos::kProfile = SalesProfile<CreditMemo>(kClassName, [](TxnProfile& p) {
  p.getMultiple = p.entityOnDateQueries = false;
  p.pendingKeys = p.commitKeepsKeys = true;
  p.cleanSends = CleanSends::ModWhenLinesChanged;
  p.reReadLinks = false;  // the re-read of a memo's lines keeps the links it holds
});

PV_SALES_ADD_DEFINITION(CreditMemos, CreditMemo, PV_SALES_RECEIVABLE_ADD)

PV_COMPANY_COLLECTION(CreditMemos)

}  // namespace Pavimo60
