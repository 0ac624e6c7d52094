#include "Pavimo60/purchases/ItemReceipt.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/purchases/txnPurchaseBodies.h"
#include "Pavimo60/sales/txnLinkedTransactions.h"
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
namespace pb = purchasebodies;
const Field& F(R::FieldIndex i) { return R::kFields[i]; }
const SessionState& S() { return SessionState::Current(); }
constexpr const char* kClassName = "ItemReceipt";
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list in
// modify mode, without links. No element depends on the edition.
#define PV_ITEMRECEIPT_BODY(LINKS)                                                                   \
  {&F(R::F_Vendor), When::NotEmpty},                                                                 \
      {.field = &F(R::F_PayablesAccount), .when = When::NotEmpty, .minVersion = platform::Currency::FromInt(2)}, \
      {&TxnRecord::kTxnDate}, {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {&F(R::F_Memo)}, \
      {.when = When::Hook, .write = &sb::WriteExchangeRate<R>, .whenHook = &sb::Exchanged<R>},        \
      {.write = &LINKS}, {.field = &TxnRecord::kLines2}, {                                          \
    .field = &TxnRecord::kLines1                                                                     \
  }

const Element ItemReceipt::kAdd[] = {PV_ITEMRECEIPT_BODY(TxnRecord::WriteLinkToTxn)};
const Element ItemReceipt::kMod[] = {{&TxnRecord::kTxnID}, {&TxnRecord::kEditSequence},
                                     PV_ITEMRECEIPT_BODY(pb::WriteNoLinks)};
#undef PV_ITEMRECEIPT_BODY

const Field* const ItemReceipt::kReadFields[] = {
    &TxnRecord::kTxnID,     &TxnRecord::kTimeCreated, &TxnRecord::kTimeModified, &TxnRecord::kEditSequence,
    &TxnRecord::kTxnNumber, &TxnRecord::kTxnDate,     &TxnRecord::kRefNumber,    &TxnRecord::kUserData,
    &TxnRecord::kLines1,    &TxnRecord::kLines2,
};

// The totals QuickBooks reports are accepted; the receipt keeps none.
bool ItemReceipt::ReadHook(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  if (name == "LinkedTxn") {
    static_cast<R&>(r).LinkedTxns().AddFromDom(child);
    return true;
  }
  return name == "TotalAmount" || name == "TotalAmountInHomeCurrency";
}

void ItemReceipt::CheckReceipt(Record& r) {
  auto& i = static_cast<R&>(r);
  pb::CheckVendorDocument(i, i.Vendor(), *i.items_, *i.expenses_);
}

const Rule ItemReceipt::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &ItemReceipt::CheckReceipt},
};

const RecordSchema ItemReceipt::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeItemReceipt,
    .listType = voEnumListType(0),
    .hierarchical = false,
    .nameSetter = Setter::None,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {},  // the echo is empty
    .rules = kRules,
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
    : TxnRecord(kSchema, std::make_shared<txnItemLines>(voObjectTypeItemReceipt),
                std::make_shared<txnExpenseLines>(voObjectTypeItemReceipt)) {
  items_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
  expenses_ = std::static_pointer_cast<txnExpenseLines>(LinesShared(1));
  DetachLineSinks();
}

ItemReceipt::~ItemReceipt() = default;

namespace {
void LoadLines(ItemReceipt& r) {
  if (!r.LinesNotLoaded() || r.TxnId().empty()) return;
  if (auto company = S().Company)
    if (auto master = std::dynamic_pointer_cast<ItemReceipts>(company->Collection(CollectionSlot::ItemReceipts)))
      master->GetMe(r);
}
}  // namespace

txnItemLines& ItemReceipt::ItemLines() {
  LoadLines(*this);
  return *items_;
}

txnExpenseLines& ItemReceipt::ExpenseLines() {
  LoadLines(*this);
  return *expenses_;
}

std::int32_t ItemReceipt::SaveDataExtensions(const std::string& ListOrTxnId) {
  return AppFieldValues()->Commit(ListOrTxnId);
}

void ItemReceipt::SetTxnDate(platform::OleDate d) {
  CheckSetter(Setter::InsertOnly);
  SetTxnDateValue(d);
  MarkSet(kTxnDate);
}

void ItemReceipt::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

void ItemReceipt::SetVendor(const std::string& name) { pb::LetVendor(*this, F(F_Vendor), name, Setter::Modify); }

void ItemReceipt::SetAPAccount(const std::string& name) {
  pb::LetPayablesAccount(*this, F(F_PayablesAccount), name, Setter::Modify);
}

std::string ItemReceipt::APAccount() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return PayablesAccount();
}

std::shared_ptr<::Pavimo60::Vendor> ItemReceipt::VendorObject() const {
  return std::dynamic_pointer_cast<::Pavimo60::Vendor>(Lookup(voListVendors, Vendor()));
}

// ---------------------------------------------------------------- ItemReceipts

const TxnProfile ItemReceipts::kProfile{
    .className = kClassName,
    .queryRequest = "ItemReceiptQueryRq",
    .tableName = "ItemReceipt",
    .objectType = voObjectTypeItemReceipt,
    .newMember = [] { return std::shared_ptr<TxnRecord>(ItemReceipt::Create()); },
    .linkedTxns = true,
    .getMultiple = false,
    .entityOnDateQueries = false,
    .paidStatus = PaidStatusPlace::BeforeLineItems,
    .cleanSends = CleanSends::ModWhenLinesChanged,
    .commit2 = false,
};

std::shared_ptr<ItemReceipts> ItemReceipts::Create() {
  EnsureLibraryStarted();
  return std::make_shared<ItemReceipts>();
}

ItemReceipts::ItemReceipts() : TxnCollection(kProfile) {}

std::shared_ptr<ItemReceipt> ItemReceipts::Item(const Variant& key) const {
  return std::static_pointer_cast<ItemReceipt>(Member(key));
}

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
