/*
 * Holds the fixed tables of record types, collections and line-detail tables, and answers lookups
 * on them by number, name, slot, object type or table name. The rows come from one include file
 * that is expanded several times, each time with macros that pick out other parts of it. Lookups
 * by number and name go through an index built on first use, while most others scan the rows in
 * order, so the first matching row wins. Results point into the constant tables and are never
 * owned by the caller, and two static assertions guard the order that the slot lookups and the
 * Lists order rely on.
 */
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {

using S = CollectionSlot;
using K = RecordKind;
using L = LoaderKind;

// A qbXML version as the catalogue keeps it (times 10,000).
constexpr std::int32_t V(double v) { return std::int32_t(v * 10000 + (v < 0 ? -0.5 : 0.5)); }

constexpr std::int16_t kAllTransactions = -1;  // the deleted-items query's "every transaction type"

constexpr const char* kTxnLines = "Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail";
constexpr const char* kLinkedAndTxnLines =
    "Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail";
constexpr const char* kItemLines = "Sales or Purchase Detail; Sales and Purchase Detail";
// What QuickBooks keeps on an inventory part and assembly as stock comes,
// goes and is ordered, without modifying the item.
constexpr const char* kStockKept = "QuantityOnHand; AverageCost; QuantityOnOrder; QuantityOnSalesOrder";

// Flag sets many rows share.
// Queries ask for custom fields, the collection reads them, full loads go in blocks.
constexpr std::uint32_t kFieldsInBlocks = kQueryCustomFields | kCollectionCustomFields | kLoadInBlocks;
// A transaction table of the library's own: transaction requests with line items.
constexpr std::uint32_t kTxnTable = kTxnRequests | kLineItems | kFieldsInBlocks | kLibraryTxnType;
// Deleted with every sweep, and a table of the loader's own names.
constexpr std::uint32_t kSweptAndNamed = kDeletedWithEvery | kLoaderNamed;

// The object-type codes by member, for the rows that share one.
enum class ObjectTypeCode : std::int16_t {
// In this pass a record row shrinks to its object part, so the include file yields nothing but
// "member = code," entries for the enum.
#define PV_RECORD(table, object, ...) object
#define PV_OBJECT(member, code, ...) member = code,
// Empty on purpose: the member is already defined by the row that owns the code, and a second
// enumerator of that name would not compile.
#define PV_SHARED_OBJECT(member)
#define PV_NO_OBJECT
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

// The custom-field owner kinds (object types).
constexpr auto kCustomers = std::int16_t(ObjectTypeCode::Customer), kVendors = std::int16_t(ObjectTypeCode::Vendor),
               kEmployees = std::int16_t(ObjectTypeCode::Employee), kItems = std::int16_t(ObjectTypeCode::Item);

// The same rows again, now as full initializers. The table part stands before the object part
// because designated initializers must follow the order in which the fields are declared. A row
// that shares an object type takes its code from the enum above, so each shared code is written
// down once. The order of rows matters: the index and the scans below prefer the earlier one.
constexpr RecordType kRows[] = {
#define PV_RECORD(table, object, ...) RecordType{table object __VA_ARGS__},
#define PV_TABLE(member, code, ...) .number = code,
#define PV_OBJECT(member, code, ...) .objectType = code,
#define PV_SHARED_OBJECT(member) .objectType = std::int16_t(ObjectTypeCode::member),
#define PV_NO_OBJECT
#define PV_DETAIL_ROW(...) RecordType{__VA_ARGS__},
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

using E = Emptying;

// The slot's name serves twice, as the enumerator and, turned into text, as the property name, so
// renaming a slot renames its property too. The company and kept variants only add their flags and
// pass on to PV_SLOT.
constexpr CollectionRow kCollections[] = {
#define PV_SLOT(slotName, list, ...) CollectionRow{.slot = S::slotName, list .property = #slotName, __VA_ARGS__},
#define PV_COMPANY_SLOT(property, list, ...) PV_SLOT(property, list, __VA_ARGS__, .global = false)
#define PV_KEPT_SLOT(property, list, ...) PV_SLOT(property, list, __VA_ARGS__, .global = false, .kept = true)
#define PV_LIST(member, code, text) .listType = code, .listText = text,
#define PV_LIST_NO_ROW(member, code) .listType = code,
#define PV_NO_LIST
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

// RowOf and ListsKey use the slot's value as an array index without looking at the row, so row i
// must hold slot i.
constexpr bool InSlotOrder() {
  for (std::size_t i = 0; i < std::size(kCollections); ++i)
    if (std::size_t(kCollections[i].slot) != i) return false;
  // The loop alone would accept a table whose last rows are missing; comparing the size with
  // Count_ catches that.
  return std::size(kCollections) == std::size_t(S::Count_);
}
static_assert(InSlotOrder(), "the collections are looked up by their slot");

// The places in Lists run 1, 2, ... with none twice.
constexpr bool ListsPlacesRunOn() {
  // Counts the rows that have a place, then asks for exactly one holder of each number up to that
  // count. Places 1, 2, 4 give a count of 3 and fail at 3, which nobody holds; 1, 2, 2 fail at 2,
  // which has two holders.
  std::size_t places = 0;
  for (const auto& c : kCollections) places += c.listsPlace > 0;
  for (std::size_t place = 1; place <= places; ++place) {
    std::size_t holders = 0;
    for (const auto& c : kCollections) holders += std::size_t(c.listsPlace) == place;
    if (holders != 1) return false;
  }
  return true;
}
static_assert(ListsPlacesRunOn(), "each place in Lists is held by one collection");

// The fourth column goes through V, so V(5) is stored as 50000 and V(-1) as -10000. The flags in
// the fifth are what WrittenTableHas answers from when no row of kRows carries the table name.
constexpr DetailTable kDetails[] = {
    {"Credit Memo", "Credit Memo Line Detail", "creditmemolinedetail", V(0), kTxnRequests, "Credit Memo"},
    {"Credit Memo", "Credit Memo Line Group Detail", "creditmemolinegroupdetail", V(0), kTxnRequests, "Credit Memo"},
    {"Deposit", "Deposit Line Detail", "depositlinedetail", V(0), kTxnRequests, ""},
    {"Deposit", "Cash Back Info Detail", "cashbackinfodetail", V(0), kTxnRequests, ""},
    {"Employee", "Employee Payroll Info Detail", "employeepayrollinfodetail", V(0), 0, ""},
    {"Employee", "Earnings Detail", "earningsdetail", V(0), 0, ""},
    {"Employee", "Vacation Hours Detail", "vacationhoursdetail", V(0), 0, ""},
    {"Employee", "Sick Hours Detail", "sickhoursdetail", V(0), 0, ""},
    {"Estimate", "Estimate Line Detail", "estimatelinedetail", V(-1), kTxnRequests, "Estimate"},
    {"Estimate", "Estimate Line Group Detail", "estimatelinegroupdetail", V(-1), kTxnRequests, "Estimate"},
    {"Inventory Adjustment", "Inventory Adjustment Line Detail", "inventoryadjustmentlinedetail", V(-1), kTxnRequests, ""},
    {"Invoice", "Invoice Line Detail", "invoicelinedetail", V(-1), kTxnRequests, "Invoice"},
    {"Invoice", "Invoice Line Group Detail", "invoicelinegroupdetail", V(-1), kTxnRequests, "Invoice"},
    {"Item Group", "Item Group Line Detail", "itemgrouplinedetail", V(0), 0, ""},
    {"Item Inventory Assembly", "Item Inventory Assembly Line Detail", "iteminventoryassemblylinedetail", V(0), kQueryCustomFields, "Item Inventory Assembly"},
    {"Item Sales Tax Group", "Item Sales Tax Group Line Detail", "itemsalestaxgrouplinedetail", V(0), kQueryCustomFields, "Item Sales Tax Group"},
    {"Journal Entry", "Journal Credit Line Detail", "journalcreditlinedetail", V(0), kLinkedTxns, ""},
    {"Journal Entry", "Journal Debit Line Detail", "journaldebitlinedetail", V(0), kLinkedTxns, ""},
    {"Purchase Order", "Purchase Order Line Detail", "purchaseorderlinedetail", V(0), kTxnRequests | kNamesNotFollowed, "Purchase Order"},
    {"Purchase Order", "Purchase Order Line Group Detail", "purchaseorderlinegroupdetail", V(0), kTxnRequests, "Purchase Order"},
    {"Sales Order", "Sales Order Line Detail", "salesorderlinedetail", V(0), kTxnRequests, "Sales Order"},
    {"Sales Order", "Sales Order Line Group Detail", "salesorderlinegroupdetail", V(0), kTxnRequests, "Sales Order"},
    {"Sales Receipt", "Sales Receipt Line Detail", "salesreceiptlinedetail", V(0), kTxnRequests, "Sales Receipt"},
    {"Sales Receipt", "Sales Receipt Line Group Detail", "salesreceiptlinegroupdetail", V(0), kTxnRequests, "Sales Receipt"},
    {"Sales Tax Payment Check", "Sales Tax Payment Check Line Detail", "salestaxpaymentchecklinedetail", V(0), kLinkedTxns, ""},
    {"Build Assembly", "ComponentItemLine", "componentitemlinedetail", V(5), kTxnRequests, ""},
    {"Price Level", "Price Level Per Item", "pricelevelperitemdetail", V(64), 0, ""},
    {"Unit Of Measure Set", "Related Unit Detail", "relatedunitdetail", V(7), 0, ""},
    {"Unit Of Measure Set", "Default Unit Detail", "defaultunitdetail", V(7), 0, ""},
    {"Billing Rate", "Billing Rate Per Item Detail", "billingrateperitemdetail", V(6), 0, ""},
    {"Transfer Inventory", "Transfer Inventory Line Detail", "transferinventorylinedetail", V(10), 0, ""},
};

constexpr std::size_t kRowCount = std::size(kRows);

// Drops blanks only and keeps the case: "Item Sales Tax Group" becomes "ItemSalesTaxGroup".
std::string WithoutSpaces(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += c;
  return out;
}

// The lookups, built once: keys without spaces, and every name in lower case.
struct Index {
  // Entry i belongs to kRows[i]. Key hands out views into these strings, which stay valid because
  // the index is never changed once built.
  std::array<std::string, kRowCount> keys;
  // Starts out all null, so a number that no row uses is found as null.
  std::array<const RecordType*, 128> byNumber{};
  std::unordered_map<std::string, const RecordType*> byName;

  Index() {
    for (std::size_t i = 0; i < kRowCount; ++i) {
      const RecordType& r = kRows[i];
      keys[i] = WithoutSpaces(r.name);
      // Numbers outside 1 to 127 are left out, and where two rows share a number the earlier one
      // keeps it.
      if (r.number > 0 && std::size_t(r.number) < byNumber.size() && !byNumber[std::size_t(r.number)])
        byNumber[std::size_t(r.number)] = &r;
      // emplace never replaces an entry, so the first row to claim a name keeps it. Since each row
      // enters its key, table name and spellings before the next row's turn, an early row's
      // spelling also beats a later row's own key.
      byName.emplace(platform::ToLower(keys[i]), &r);
      byName.emplace(platform::ToLower(r.tableName), &r);
      for (const auto& s : platform::Split(r.spellings, "; "))
        if (!s.empty()) byName.emplace(platform::ToLower(s), &r);
    }
  }
};

// Built by the first caller; the language makes other threads wait until it is complete.
const Index& TheIndex() {
  static const Index index;
  return index;
}

}  // namespace

std::string_view RecordType::Key() const {
  const auto* first = std::begin(kRows);
  // The position in kRows is what leads to the key. A copy of a row has no such position and gets
  // its plain name back, blanks included.
  if (this < first || this >= std::end(kRows)) return name;
  return TheIndex().keys[std::size_t(this - first)];
}

std::string_view RecordType::RequestTable() const {
  std::string_view r = request;
  constexpr std::string_view kQuery = "QueryRq";
  // "CustomerQueryRq" gives "Customer"; a request with another ending is returned whole.
  if (r.ends_with(kQuery)) r.remove_suffix(kQuery.size());
  return r;
}

std::string_view CollectionRow::ListsKey() const {
  if (listsPlace <= 0) return {};
  // A key given in the row wins over the one derived from the list text.
  if (*listsKey) return listsKey;
  // The derived keys are kept in a static array so that the returned view outlives the call.
  static const auto keys = [] {
    std::array<std::string, std::size(kCollections)> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = WithoutSpaces(kCollections[i].listText);
    return out;
  }();
  return keys[std::size_t(slot)];
}

std::span<const CollectionRow> CollectionRows() { return kCollections; }

const CollectionRow* RowOf(CollectionSlot slot) {
  // These two values have no row, and Count_ would index one past the end.
  if (slot == S::None || slot == S::Count_) return nullptr;
  return &kCollections[std::size_t(slot)];
}

std::vector<const CollectionRow*> ListsOrder() {
  std::vector<const CollectionRow*> out;
  for (const auto& c : kCollections)
    if (c.listsPlace > 0) out.push_back(&c);
  // No two places are equal, as asserted above, so the sort has just one possible outcome.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->listsPlace < b->listsPlace; });
  return out;
}

std::span<const RecordType> RecordTypes() { return kRows; }
std::span<const DetailTable> DetailTables() { return kDetails; }

const RecordType* FindRecordType(std::int32_t number) {
  const auto& byNumber = TheIndex().byNumber;
  // The sign is tested before the cast, which would turn a negative number into a huge index.
  if (number <= 0 || std::size_t(number) >= byNumber.size()) return nullptr;
  return byNumber[std::size_t(number)];
}

// Case does not matter but blanks do: names are matched as the index holds them, which is why
// ParentOf and ChildrenOf strip blanks first.
const RecordType* FindRecordType(std::string_view name) {
  const auto& byName = TheIndex().byName;
  auto it = byName.find(platform::ToLower(name));
  return it == byName.end() ? nullptr : it->second;
}

const RecordType* ParentOf(const RecordType& type) {
  // A detail row gets null even when it names a parent.
  if (!*type.parentName || type.kind == RecordKind::Detail) return nullptr;
  return FindRecordType(std::string_view(WithoutSpaces(type.parentName)));
}

std::vector<const RecordType*> ChildrenOf(const RecordType& type) {
  std::vector<const RecordType*> out;
  // Keeps the order of the row's list. A name the index does not know is dropped without notice,
  // so the result can be shorter than the list.
  for (const auto& child : platform::Split(type.children, "; "))
    if (const RecordType* r = child.empty() ? nullptr : FindRecordType(std::string_view(WithoutSpaces(child))))
      out.push_back(r);
  return out;
}

std::vector<const RecordType*> LoadedThrough(const RecordType& group) {
  std::vector<const RecordType*> out;
  for (const auto& r : kRows)
    if (r.Has(kLoadThroughGroup) && ParentOf(r) == &group) out.push_back(&r);
  return out;
}

const char* RequestOf(std::string_view name) {
  const RecordType* r = FindRecordType(name);
  // An unknown name gives an empty text and not null, so the result can be used as a string
  // without a test.
  return r ? r->request : "";
}

const RecordType* MemberRow(CollectionSlot collection, std::int32_t memberType) {
  for (const auto& r : kRows)
    if (r.collection == collection && r.memberType == memberType && (memberType != 0 || r.Has(kIndexTable)))
      return &r;
  return nullptr;
}

namespace {
// Whether a row of that object type answers `test`; false for 0 and below.
template <class Test>
bool AnyRowOfObjectType(std::int32_t objectType, Test test) {
  if (objectType <= 0) return false;
  for (const auto& r : kRows)
    if (r.objectType == objectType && test(r)) return true;
  return false;
}
}  // namespace

bool ObjectTypeHas(std::int32_t objectType, std::uint64_t flag) {
  // Several rows can share an object type, and one of them having the flag is enough.
  return AnyRowOfObjectType(objectType, [flag](const RecordType& r) { return r.Has(flag); });
}

bool WrittenTableHas(std::string_view owner, std::uint64_t flag) {
  // Detail rows are compared with the owner's name plus "detail", other rows with the owner's name
  // itself. An owner "invoiceline" is thus sought among the detail tables as "invoicelinedetail".
  const std::string detail = std::string(owner) + "detail";
  for (const auto& r : kRows)
    if (platform::IEquals(r.tableName, r.kind == RecordKind::Detail ? std::string_view(detail) : owner))
      return r.Has(flag);
  for (const auto& d : kDetails)
    if (platform::IEquals(d.tableName, detail)) return (d.flags & flag) != 0;
  return false;
}

bool IsListObjectType(std::int32_t objectType) {
  return AnyRowOfObjectType(objectType, [](const RecordType& r) { return r.kind == RecordKind::List; });
}

bool IsItemKindObjectType(std::int32_t objectType) {
  return AnyRowOfObjectType(objectType, [](const RecordType& r) {
    // The member type must not be 0, so a row that stands for the Items collection without a
    // member type does not count as an item kind.
    return r.collection == CollectionSlot::Items && r.memberType != 0;
  });
}

bool IsListDeletedType(std::int32_t objectType) {
  if (objectType <= 0) return false;
  for (const auto& r : kRows)
    if (r.kind == RecordKind::List && r.deletedType == objectType) return true;
  return false;
}

}  // namespace Pavimo60
