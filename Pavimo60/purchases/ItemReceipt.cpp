#include "Pavimo60/purchases/ItemReceipt.h"

#include "Pavimo60/company/CollectionMaker.h"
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
constexpr const char* kClassName = "ItemReceipt";
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list in
// modify mode; both carry the links the caller added. No element depends on
// the edition.
#define PV_ITEMRECEIPT_BODY \
  PV_VENDOR_LEAD(R), PV_VENDOR_REF_NUMBER, PV_VENDOR_MEMO_AND_RATE(R), {.write = &TxnRecord::WriteLinkToTxn}, PV_VENDOR_LINES

const Element ItemReceipt::kAdd[] = {PV_ITEMRECEIPT_BODY};
const Element ItemReceipt::kMod[] = {PV_TXN_MOD_IDENTITY, PV_ITEMRECEIPT_BODY};
#undef PV_ITEMRECEIPT_BODY

// The totals QuickBooks reports are accepted; the receipt keeps none.
bool ItemReceipt::ReadHook(Record& r, pugi::xml_node child) {
  if (ReadLinkedTxn(r, child)) return true;
  std::string_view name = child.name();
  return name == "TotalAmount" || name == "TotalAmountInHomeCurrency";
}

// The echo is empty.
const RecordSchema ItemReceipt::kSchema =
    VendorSchema<ItemReceipt>(kClassName, voObjectTypeItemReceipt, [](RecordSchema& s) {
      s.add = {kAdd};
      s.mod = {kMod};
      s.readHook = &ItemReceipt::ReadHook;
    });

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

const TxnProfile ItemReceipts::kProfile = VendorProfile<ItemReceipt>(kClassName, [](TxnProfile& p) {
  p.getMultiple = false;
  p.commit2 = false;
  // A member that fails validation is named as the checks name it.
  p.validateField = schema::ValidateField::CollectionKey;
  p.invalidMemberFieldZero = true;
});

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

PV_COMPANY_COLLECTION(ItemReceipts)

}  // namespace Pavimo60
