#include "Pavimo60/sales/CreditMemo.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS CreditMemo
PV_RECORD_FIELD_TABLE(PV_CREDITMEMO_FIELDS)
PV_AGGREGATE_GETTER(CreditMemo, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(CreditMemo, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using M = CreditMemo;
namespace sb = salesbodies;
const Field& F(M::FieldIndex i) { return M::kFields[i]; }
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

// A New or Dirty memo: the receivables account when one is named, a
// customer, and a line with an item; links do not stand for lines.
const Rule CreditMemo::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader<&KeepLine>},
};

// The Mod sends an empty template (clearing it). The Add and Mod carry no
// links: a credit memo is linked by the transactions that use it, never by
// its own request.
const RecordSchema CreditMemo::kSchema = SalesSchema<CreditMemo>(
    kClassName, voObjectTypeCreditMemo,
    {.modClearsTemplate = true, .taxItemWhen = &sb::USCompanyTaxItem, .echoesLinks = true}, [](RecordSchema& s) {
  s.rules = kRules;
  s.afterRead = &CreditMemo::AfterRead;
  s.partsState = PartsState::Own;
});

std::shared_ptr<CreditMemo> CreditMemo::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CreditMemo>();
}

CreditMemo::CreditMemo()
    : SalesDocument(kSchema, FieldsOf<CreditMemo>(), Setter::AboveV2, CollectionSlot::CreditMemos) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

CreditMemo::~CreditMemo() = default;

std::int32_t CreditMemo::SaveDataExtensions(const std::string& ListOrTxnId) {
  return AppFieldValues()->Commit(ListOrTxnId);
}

// ---------------------------------------------------------------- lets

void CreditMemo::SetTemplate(const std::string& name) { TemplateRef().SetFullName(name); }

void CreditMemo::SetTerms(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  LetResolved(F(F_Terms), name, Resolve::LookupFirst, Rule(), err::kTermMissing, msg::kTermMissing, entry);
}

void CreditMemo::SetARAccount(const std::string& name) { LetARAccount(F(F_ARAccount), name); }

void CreditMemo::SetCustomer(const std::string& name) {
  auto c = LetCustomer(F(F_Customer), name, Rule());
  if (!c) return;
  // Each through its own let: an error there leaves the customer and what
  // was set before it. The US tax settings on every edition.
  SetTerms(c->Terms());
  TakeFromCustomer(*c, false, BillTo(), ShipTo());
}

// ---------------------------------------------------------------- CreditMemos

constinit const TxnProfile CreditMemos::kProfile = SalesProfile<CreditMemo>(kClassName, [](TxnProfile& p) {
  p.getMultiple = p.entityOnDateQueries = false;
  p.pendingKeys = p.commitKeepsKeys = true;
  p.cleanSends = CleanSends::ModWhenLinesChanged;
  p.reReadLinks = false;  // the re-read of a memo's lines keeps the links it holds
});

PV_SALES_ADD_DEFINITION(CreditMemos, CreditMemo, PV_CREDITMEMO_ADD)

}  // namespace Pavimo60
