#include "Pavimo60/purchases/ItemReceipt.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS ItemReceipt
PV_RECORD_FIELD_TABLE(PV_ITEMRECEIPT_FIELDS)
#undef PV_CLASS

namespace {
using R = ItemReceipt;
namespace sb = salesbodies;
const Field& F(R::FieldIndex i) { return R::kFields[i]; }
constexpr const char* kClassName = "ItemReceipt";
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list in
// modify mode; both carry the links the caller added. No element depends on
// the edition.
#define PV_ITEMRECEIPT_BODY                                                                   \
  {&F(R::F_Vendor), When::NotEmpty},                                                                 \
      {.field = &F(R::F_PayablesAccount), .when = When::NotEmpty, .minVersion = platform::Currency::FromInt(2)}, \
      {&TxnRecord::kTxnDate}, {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {&F(R::F_Memo)}, \
      {.when = When::Hook, .write = &sb::WriteExchangeRate<R>, .whenHook = &sb::Exchanged<R>},        \
      {.write = &TxnRecord::WriteLinkToTxn}, {.field = &TxnRecord::kLines2}, {                                          \
    .field = &TxnRecord::kLines1                                                                     \
  }

const Element ItemReceipt::kAdd[] = {PV_ITEMRECEIPT_BODY};
const Element ItemReceipt::kMod[] = {PV_TXN_MOD_IDENTITY, PV_ITEMRECEIPT_BODY};
#undef PV_ITEMRECEIPT_BODY

// The totals QuickBooks reports are accepted; the receipt keeps none.
bool ItemReceipt::ReadHook(Record& r, pugi::xml_node child) {
  if (ReadLinkedTxn(r, child)) return true;
  std::string_view name = child.name();
  return name == "TotalAmount" || name == "TotalAmountInHomeCurrency";
}


const RecordSchema ItemReceipt::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeItemReceipt,
    .read = VendorDocument::kRead,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {},  // the echo is empty
    .rules = VendorDocument::kRules,
    .readHook = &ItemReceipt::ReadHook,
    .fields = ItemReceipt::kFields,
    .partsState = PartsState::Own,
    .make = [] { return std::shared_ptr<Record>(ItemReceipt::Create()); },
};

std::shared_ptr<ItemReceipt> ItemReceipt::Create() {
  EnsureLibraryStarted();
  return std::make_shared<ItemReceipt>();
}

ItemReceipt::ItemReceipt()
    : VendorDocument(kSchema, FieldsOf<ItemReceipt>(), {Setter::InsertOnly, Setter::Modify},
                     CollectionSlot::ItemReceipts) {
  DetachLineSinks();
}

ItemReceipt::~ItemReceipt() = default;

// ---------------------------------------------------------------- ItemReceipts

const TxnProfile ItemReceipts::kProfile{
    .className = kClassName,
    .row = "ItemReceipt",
    .newMember = [] { return std::shared_ptr<TxnRecord>(ItemReceipt::Create()); },
    .linkedTxns = true,
    .getMultiple = false,
    .entityOnDateQueries = false,
    .paidStatus = PaidStatusPlace::BeforeLineItems,
    .cleanSends = CleanSends::ModWhenLinesChanged,
    .reReadLinksAsQueries = true,
    .maxOnNameQueries = false,
    .commit2 = false,
};

std::shared_ptr<ItemReceipt> ItemReceipts::Add(const std::string& Vendor, platform::OleDate TxnDate,
                                               const std::string& RefNumber, const std::string& Memo) {
  modQBObjLib::RequireQBXMLVersion(4);
  auto r = std::static_pointer_cast<ItemReceipt>(BeginAdd());
  r->SetMemo(Variant(Memo));
  if (!RefNumber.empty()) r->SetRefNumber(RefNumber);
  r->SetTxnDate(TxnDate.IsNone() ? r->TxnDate() : TxnDate);
  if (!Vendor.empty()) r->SetVendor(Vendor);
  EndAdd(r);
  return r;
}

}  // namespace Pavimo60
