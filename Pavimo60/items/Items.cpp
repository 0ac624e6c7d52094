/*
 * Keeps a company's items of different types in one collection, and makes, finds, renames and
 * deletes them. An Add method runs StartAdd, makes the object, fills it through its setters and
 * ends in FinishAdd, which puts it in the collection as New. A read goes the other way: the
 * profile names NewItemFromRet, which picks the class from the answer's element. Queries and
 * deletes first turn the item type into a catalogue row, and Invoke offers the queries to callers
 * that know them by name. New items are made on the master collection, while AddExisting serves
 * the others.
 */
#include "Pavimo60/items/Items.h"

#include <iterator>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemFixedAsset.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemNonInventory.h"
#include "Pavimo60/items/ItemOtherCharge.h"
#include "Pavimo60/items/ItemPayment.h"
#include "Pavimo60/items/ItemSalesTax.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// Names the source of errors raised where there is no collection object to ask for its ClassName,
// as in the static and free functions here.
constexpr const char* kItemsObject = "Items";

// The classes a Ret element names, compared exactly. A new item type joins
// with its row.
struct ItemRow {
  const char* ret;
  std::shared_ptr<ListObject> (*make)();
};
// Wraps Create so that the classes share one function type: Create returns a pointer to the
// concrete class, and a plain function pointer to it would not fit the make column.
template <class T>
std::shared_ptr<ListObject> MakeItem() {
  return T::Create();
}
// Searched from the top by NewItemFromRet. An item class without a row here can still be added by
// code, but reading it back ends in the Unknown Item error.
constexpr ItemRow kItemClasses[] = {
    {"ItemServiceRet", &MakeItem<ItemService>},       {"ItemNonInventoryRet", &MakeItem<ItemNonInventory>},
    {"ItemOtherChargeRet", &MakeItem<ItemOtherCharge>}, {"ItemInventoryRet", &MakeItem<ItemInventory>},
    {"ItemSubtotalRet", &MakeItem<ItemSubtotal>},     {"ItemDiscountRet", &MakeItem<ItemDiscount>},
    {"ItemPaymentRet", &MakeItem<ItemPayment>},
    {"ItemGroupRet", &MakeItem<ItemGroup>},           {"ItemSalesTaxRet", &MakeItem<ItemSalesTax>},
    {"ItemSalesTaxGroupRet", &MakeItem<ItemSalesTaxGroup>},
    {"ItemInventoryAssemblyRet", &MakeItem<ItemAssembly>}, {"ItemFixedAssetRet", &MakeItem<ItemFixedAsset>},
};

// The catalogue's row of an item type: the group's for 0 (every type), else
// the item table of that member type.
const RecordType& RowOf(std::int32_t itemType) {
  if (const RecordType* r = MemberRow(CollectionSlot::Items, itemType)) return *r;
  // Reached for a number that has no row in the catalogue. The error leaves the function, so no
  // row has to be returned.
  modQBObjLib::RaiseObjectError(kItemsObject, "Bad type in GetByType");
}

// Name queries write into the type's table; the others into "Items".
schema::QueryTarget Target(std::int32_t itemType, bool typeTable) {
  const RecordType& r = RowOf(itemType);
  // The request comes from the type's own row in both cases; typeTable changes the table and
  // nothing else.
  return {r.request, typeTable ? r.Key().data() : RowOf(0).tableName, voObjectTypeItem};
}

}  // namespace

// ItemService stands in for items in general, as record and newMember need one concrete class. It
// decides nothing about what is read: memberFor picks the class for each element of an answer.
const schema::CollectionProfile Items::kProfile = {
    .className = src::kItem,
    .row = "Items",
    // The answers of the whole list go to the items' index table.
    .tableName = "Items",
    .listType = voListItems,
    .objectType = voObjectTypeItem,
    .record = &ItemService::kSchema,
    .newMember = &MakeItem<ItemService>,
    .memberFor = &Items::NewItemFromRet,
    .refusedField = msg::kQuickBooksResponseField,
    .nameInUseMessage = msg::kItemNameInUse,
    .dataExtensions = true,
    .fullNameRequestId = false,
    .ownerIdsOnEveryQuery = true,
    .invalidMemberByPosition = true,
};

std::shared_ptr<Items> Items::Create() { return std::make_shared<Items>(); }
Items::Items() : ListCollection(kProfile) {}

// An unknown element raises an error instead of being skipped, so a read cannot silently lose
// items. An empty node has an empty name in pugixml and ends in the same error.
std::shared_ptr<ListObject> Items::NewItemFromRet(pugi::xml_node ret) {
  std::string_view name = ret.name();
  for (const auto& row : kItemClasses)
    if (name == row.ret) return row.make();
  modQBObjLib::RaiseObjectError(kItemsObject, "Unknown Item");
}

// Gives null when the key finds nothing, and also when the member found is no pvItem.
std::shared_ptr<pvItem> Items::ItemAt(const Variant& key) const {
  return std::dynamic_pointer_cast<pvItem>(Member(key));
}

// ---------------------------------------------------------------- adding

void Items::StartAdd() {
  // The master test stands before the clear, so a call refused here leaves the errors of the call
  // before it readable.
  RequireMaster();
  Errors()->Clear();
}

template <class T>
std::shared_ptr<T> Items::FinishAdd(std::shared_ptr<T> item) {
  // Runs after the setters, so the item enters the collection complete. If a setter raises an
  // error, the half-filled object is dropped and the collection stays as it was.
  AddNew(item);
  // Set last, so the caller gets the item as New whatever state the setters or AddNew left it in.
  item->SetObjectState(voObjectStateNew);
  return item;
}

std::shared_ptr<ItemDiscount> Items::AddDiscount(const std::string& Name, const std::string& Parent,
                                                 const std::string& Account, const std::string& Description,
                                                 platform::Currency Amount, bool AmountIsPercent,
                                                 const std::string& SalesTaxCode, bool IsActive) {
  StartAdd();
  auto d = ItemDiscount::Create();
  d->SetName(Name);
  d->PlaceUnder(Parent);
  d->SetIsActive(IsActive);
  d->SetDescription(Description);
  d->SetAccount(Account);
  d->SetAmount(Amount);
  d->SetAmountIsPercent(AmountIsPercent);
  d->SetSalesTaxCode(SalesTaxCode);
  return FinishAdd(d);
}

std::shared_ptr<ItemInventory> Items::AddInventory(const std::string& Name, const std::string& IncomeAccount,
                                                   const std::string& COGSAccount, const std::string& AssetAccount,
                                                   const std::string& Parent, double PurchaseCost,
                                                   const std::string& PurchaseDescription, double SalesPrice,
                                                   const std::string& SalesDescription, float ReOrderPoint,
                                                   const std::string& SalesTaxCode, const std::string& Vendor,
                                                   const std::string& ManufacturersPartNumber, bool IsActive) {
  StartAdd();
  auto i = ItemInventory::Create();
  i->SetAssetAccount(AssetAccount);
  i->SetCOGSAccount(COGSAccount);
  i->SetIncomeAccount(IncomeAccount);
  i->SetIsActive(IsActive);
  i->SetName(Name);
  i->PlaceUnder(Parent);
  i->SetPurchaseCost(PurchaseCost);
  i->SetPurchaseDescription(PurchaseDescription);
  // Zero counts as not given, because a reorder point goes into the Add as soon as it was set. A
  // caller who wants a real 0 has to set it on the returned item.
  if (ReOrderPoint != 0) i->SetReOrderPoint(ReOrderPoint);
  i->SetSalesDescription(SalesDescription);
  i->SetSalesPrice(SalesPrice);
  i->SetSalesTaxCode(SalesTaxCode);
  i->SetVendor(Vendor);
  i->SetManufacturerPartNumber(ManufacturersPartNumber);
  return FinishAdd(i);
}

// Does the part both price kinds share and returns an item that is not yet in the collection. The
// caller has to fill the price block and then call FinishAdd.
std::shared_ptr<PricedItem> Items::AddPriced(std::int32_t ItemType, bool salesAndPurchase, const std::string& Name,
                                             const std::string& Parent, const std::string& SalesTaxCode,
                                             bool IsActive) {
  StartAdd();
  std::shared_ptr<PricedItem> item;
  // Whatever is neither service nor non-inventory becomes an other charge, with no error for a
  // wrong number. The callers in this file pass one of the three types.
  if (ItemType == qbItemService) item = ItemService::Create();
  else if (ItemType == qbItemNonInventory) item = ItemNonInventory::Create();
  else item = ItemOtherCharge::Create();
  // Must come before the caller touches a price, as it settles which of the two blocks the item
  // holds.
  item->SwitchBlock(salesAndPurchase);
  item->SetIsActive(IsActive);
  item->SetName(Name);
  item->PlaceUnder(Parent);
  item->SetSalesTaxCode(SalesTaxCode);
  return item;
}

std::shared_ptr<PricedItem> Items::AddWithSalesOrPurchase(std::int32_t ItemType, const std::string& Name,
                                                          const std::string& Description, const std::string& Parent,
                                                          const std::string& SalesTaxCode, bool AmountIsPercent,
                                                          const std::string& Account, double Amount, bool IsActive) {
  auto item = AddPriced(ItemType, false, Name, Parent, SalesTaxCode, IsActive);
  // Safe to dereference because AddPriced was told false, which selects this kind of block. The
  // reference is good while the item lives and its block is not switched again.
  auto& block = *item->SalesOrPurchase();
  block.SetAccount(Account);
  block.SetDescription(Description);
  block.SetAmount(Amount);
  block.SetAmountIsPercent(AmountIsPercent);
  return FinishAdd(item);
}

std::shared_ptr<PricedItem> Items::AddWithSalesAndPurchase(
    std::int32_t ItemType, const std::string& Name, const std::string& Parent, const std::string& SalesTaxCode,
    const std::string& SalesDescription, double SalesPrice, const std::string& IncomeAccount,
    const std::string& PurchaseDescription, double PurchaseCost, const std::string& ExpenseAccount,
    const std::string& Vendor, bool IsActive) {
  auto item = AddPriced(ItemType, true, Name, Parent, SalesTaxCode, IsActive);
  // The counterpart of the true passed to AddPriced; with false the item would hold the other kind
  // of block.
  auto& block = *item->SalesAndPurchase();
  block.SetExpenseAccount(ExpenseAccount);
  block.SetIncomeAccount(IncomeAccount);
  block.SetPurchaseCost(PurchaseCost);
  block.SetPurchaseDescription(PurchaseDescription);
  block.SetSalesDescription(SalesDescription);
  block.SetSalesPrice(SalesPrice);
  block.SetVendor(Vendor);
  return FinishAdd(item);
}

// The public methods and AddWithSalesAndPurchase take their arguments in different orders: cost
// before price here, price before cost there, and the two accounts swapped as well. The types are
// the same, so the compiler does not notice a mix-up; match the names one by one when changing
// either list.
#define PV_ITEMS_SALES_AND_PURCHASE(Member, Class, Type)                                                         \
  std::shared_ptr<Class> Items::Member(const std::string& Name, const std::string& Parent,                      \
                                       const std::string& SalesTaxCode, const std::string& ExpenseAccount,      \
                                       const std::string& IncomeAccount, double PurchaseCost,                   \
                                       const std::string& PurchaseDescription, double SalesPrice,               \
                                       const std::string& SalesDescription, const std::string& Vendor,          \
                                       bool IsActive) {                                                          \
    return std::static_pointer_cast<Class>(AddWithSalesAndPurchase(Type, Name, Parent, SalesTaxCode,             \
                                                                   SalesDescription, SalesPrice, IncomeAccount,  \
                                                                   PurchaseDescription, PurchaseCost,            \
                                                                   ExpenseAccount, Vendor, IsActive));           \
  }
// The class and the type in a row must belong together: the cast inside is unchecked and relies on
// AddPriced having made that class. A further priced type needs its own branch in AddPriced first,
// or its object would be an ItemOtherCharge under another type.
PV_ITEMS_SALES_AND_PURCHASE(AddNonInventoryWithSalesAndPurchase, ItemNonInventory, qbItemNonInventory)
PV_ITEMS_SALES_AND_PURCHASE(AddOtherChargeWithSalesAndPurchase, ItemOtherCharge, qbItemOtherCharge)
PV_ITEMS_SALES_AND_PURCHASE(AddServiceWithSalesAndPurchase, ItemService, qbItemService)
#undef PV_ITEMS_SALES_AND_PURCHASE

std::shared_ptr<ItemNonInventory> Items::AddNonInventoryWithSalesOrPurchase(
    const std::string& Name, const std::string& Parent, const std::string& Description, double Price,
    const std::string& Account, const std::string& SalesTaxCode, bool IsActive) {
  // The price is passed as the block's amount, and the fixed false marks it as money and not a
  // percentage.
  return std::static_pointer_cast<ItemNonInventory>(AddWithSalesOrPurchase(
      qbItemNonInventory, Name, Description, Parent, SalesTaxCode, false, Account, Price, IsActive));
}

// A percentage price is the other charge's alone.
std::shared_ptr<ItemOtherCharge> Items::AddOtherChargeWithSalesOrPurchase(
    const std::string& Name, const std::string& Parent, const std::string& Description, double Amount,
    bool AmountIsPercent, const std::string& Account, const std::string& SalesTaxCode, bool IsActive) {
  return std::static_pointer_cast<ItemOtherCharge>(AddWithSalesOrPurchase(
      qbItemOtherCharge, Name, Description, Parent, SalesTaxCode, AmountIsPercent, Account, Amount, IsActive));
}

std::shared_ptr<ItemService> Items::AddServiceWithSalesOrPurchase(const std::string& Name, const std::string& Parent,
                                                                  const std::string& Description, double Amount,
                                                                  const std::string& Account,
                                                                  const std::string& SalesTaxCode, bool IsActive) {
  // As for the non-inventory part, the fixed false keeps the amount from being taken as a
  // percentage.
  return std::static_pointer_cast<ItemService>(AddWithSalesOrPurchase(qbItemService, Name, Description, Parent,
                                                                      SalesTaxCode, false, Account, Amount, IsActive));
}

std::shared_ptr<ItemPayment> Items::AddPayment(const std::string& Name, const std::string& Description,
                                               const std::string& PaymentMethod, const std::string& DepositToAccount,
                                               bool IsActive) {
  StartAdd();
  auto p = ItemPayment::Create();
  // This reference and the payment method are insert-only, so they have to be given while the item
  // is new; they cannot be corrected once QuickBooks holds it.
  p->SetDepositToAccount(DepositToAccount);
  p->SetDescription(Description);
  p->SetIsActive(IsActive);
  p->SetName(Name);
  p->SetPaymentMethod(PaymentMethod);
  return FinishAdd(p);
}

std::shared_ptr<ItemSubtotal> Items::AddSubTotal(const std::string& Name, const std::string& Description,
                                                 bool IsActive) {
  StartAdd();
  auto s = ItemSubtotal::Create();
  s->SetDescription(Description);
  s->SetIsActive(IsActive);
  s->SetName(Name);
  return FinishAdd(s);
}

// Takes no members; the caller adds them to the group that is returned, which is the same object
// the collection holds.
std::shared_ptr<ItemGroup> Items::AddGroup(const std::string& Name, const std::string& Description,
                                           bool PrintItemsInGroup, bool IsActive) {
  StartAdd();
  auto g = ItemGroup::Create();
  g->SetName(Name);
  g->SetDescription(Description);
  g->SetIsActive(IsActive);
  g->SetPrintItemsInGroup(PrintItemsInGroup);
  return FinishAdd(g);
}

std::shared_ptr<ItemAssembly> Items::AddAssembly(const std::string& Name, const std::string& IncomeAccount,
                                                 const std::string& COGSAccount, const std::string& AssetAccount,
                                                 const std::string& Parent, double PurchaseCost,
                                                 const std::string& PurchaseDescription, double SalesPrice,
                                                 const std::string& SalesDescription, float BuildPoint,
                                                 const std::string& SalesTaxCode, const std::string& Vendor,
                                                 bool IsActive) {
  StartAdd();
  auto a = ItemAssembly::Create();
  a->SetAssetAccount(AssetAccount);
  a->SetCOGSAccount(COGSAccount);
  a->SetIncomeAccount(IncomeAccount);
  a->SetIsActive(IsActive);
  a->SetName(Name);
  a->PlaceUnder(Parent);
  a->SetPurchaseCost(PurchaseCost);
  a->SetPurchaseDescription(PurchaseDescription);
  // The build point arrives as a float and is kept as Currency, with four decimals. Unlike the
  // reorder point in AddInventory it is passed on for 0 too.
  a->SetBuildPoint(platform::Currency::FromDouble(BuildPoint));
  a->SetSalesDescription(SalesDescription);
  a->SetSalesPrice(SalesPrice);
  a->SetSalesTaxCode(SalesTaxCode);
  a->SetVendor(Vendor);
  return FinishAdd(a);
}

std::shared_ptr<ItemSalesTax> Items::AddSalesTax(const std::string& Name, const std::string& Description,
                                                 platform::Currency TaxRate, const std::string& Vendor,
                                                 bool IsActive) {
  StartAdd();
  auto t = ItemSalesTax::Create();
  t->SetDescription(Description);
  t->SetIsActive(IsActive);
  t->SetName(Name);
  // The rate is in percent: 8.25 is passed for 8.25 %, not 0.0825.
  t->SetTaxRate(TaxRate);
  t->SetVendor(Vendor);
  return FinishAdd(t);
}

std::shared_ptr<ItemSalesTaxGroup> Items::AddSalesTaxGroup(const std::string& Name, const std::string& Description,
                                                           bool IsActive) {
  StartAdd();
  // The group starts without members. The caller adds them through GroupLines on the returned
  // object, by full name and with quantity 1, since validation reports other quantities.
  auto g = ItemSalesTaxGroup::Create();
  g->SetDescription(Description);
  g->SetIsActive(IsActive);
  g->SetName(Name);
  return FinishAdd(g);
}

// Has no parameter for a parent or for the active flag, so both stay as ItemFixedAsset sets them
// up. Several neighbouring parameters share a type, so a swapped pair in a call compiles; check
// the order against the names.
std::shared_ptr<ItemFixedAsset> Items::AddFixedAsset(
    const std::string& Name, bool AcquiredAsNew, const std::string& AssetAccount, const std::string& AssetDesc,
    const std::string& AssetNumber, double CostBasis, const std::string& Location, const std::string& Notes,
    const std::string& PONumber, double PurchaseCost, platform::OleDate PurchaseDate, const std::string& PurchaseDesc,
    platform::OleDate SalesDate, const std::string& SalesDesc, platform::Currency SalesExpense, double SalesPrice,
    const std::string& SerialNumber, const std::string& VendorOrPayeeName, platform::OleDate WarrantyExpDate,
    platform::Currency YearEndAccumulatedDepreciation, platform::Currency YearEndBookValue) {
  StartAdd();
  auto f = ItemFixedAsset::Create();
  f->SetName(Name);
  f->SetAcquiredAsNew(AcquiredAsNew);
  f->SetAssetAccount(AssetAccount);
  f->SetAssetDesc(AssetDesc);
  f->SetAssetNumber(AssetNumber);
  f->SetCostBasis(CostBasis);
  f->SetLocation(Location);
  f->SetNotes(Notes);
  f->SetPONumber(PONumber);
  f->SetPurchaseCost(PurchaseCost);
  f->SetPurchaseDate(PurchaseDate);
  f->SetPurchaseDesc(PurchaseDesc);
  f->SetSalesDate(SalesDate);
  f->SetSalesDesc(SalesDesc);
  f->SetSalesExpense(SalesExpense);
  f->SetSalesPrice(SalesPrice);
  f->SetSerialNumber(SerialNumber);
  f->SetVendorOrPayeeName(VendorOrPayeeName);
  f->SetWarrantyExpDate(WarrantyExpDate);
  f->SetYearEndAccumulatedDepreciation(YearEndAccumulatedDepreciation);
  f->SetYearEndBookValue(YearEndBookValue);
  return FinishAdd(f);
}

std::int32_t Items::AddExisting(const std::shared_ptr<ListObject>& oNew) {
  // The reverse of StartAdd: the master collection refuses here, and as there the test comes
  // before the clear. The object is taken as it is, without a change of its state.
  if (IsMaster()) platform::Raise(err::kNotOnMaster, ClassName(), msg::kNotOnMaster);
  Errors()->Clear();
  return AddMember(oNew);
}

// ---------------------------------------------------------------- rename, delete, casts

bool Items::Rename(const std::shared_ptr<ItemBase>& Item, const std::string& NewName) {
  // The name taken is the full name the item would have: a child is found
  // under its parent.
  std::string parent = Item ? Item->Parent() : std::string();
  // An item Design under Labor is looked up as Labor:Design, so a Design at the top level does not
  // stand in its way. The lookup also runs without an item, but the result is false either way.
  if (GetByFullName(parent.empty() ? NewName : parent + ":" + NewName, std::string())) return false;
  if (!Item) return false;
  // An item QuickBooks does not hold yet keeps its New state. Marking it Dirty would turn it into
  // a change of something that is not there.
  if (Item->OwnState() == voObjectStateNew) {
    Item->SetName(NewName);
    return true;
  }
  // The key has to be read and removed before the name changes, since the collection still files
  // the item under the old one. AddMember below then files it again.
  Remove(Variant(Item->CollectionKey()));
  Item->SetName(NewName);
  AddMember(Item);
  // Set after AddMember, so the item ends up Dirty whatever adding it does to the state, and the
  // new name is still to be sent.
  Item->SetObjectState(voObjectStateDirty);
  return true;
}

std::int32_t Items::Delete(const std::string& ListID, std::int32_t ItemType, bool bRemove) {
  // The range test cannot be left to RowOf, which accepts 0 as the row for every type, while a
  // delete needs one definite type. The upper end differs from that of CastObject, which runs to
  // qbItemFixedAsset.
  if (ItemType < qbItemService || ItemType > qbItemSalesTaxGroup)
    platform::Raise(err::kInvalidItemType, ClassName(), msg::kInvalidItemType);
  // The catalogue row supplies the object type for the delete, so the item type number itself is
  // not sent on.
  return DeleteAs(ListID, bRemove, voEnumListObjectType(RowOf(ItemType).deletedType));
}

// Gives null, not an error, for a null item and for a type outside the known range. The result
// shares ownership with the argument; it is the same object seen through another base, which is
// why the cast is dynamic.
std::shared_ptr<platform::Object> Items::CastObject(const std::shared_ptr<pvItem>& Item) {
  if (!Item) return nullptr;
  auto type = Item->ItemType();
  if (type < qbItemService || type > qbItemFixedAsset) return nullptr;
  return std::dynamic_pointer_cast<platform::Object>(Item);
}

// A value that is no object gives null. An object of another kind becomes a null pvItem, which
// CastObject answers with null as well.
std::shared_ptr<platform::Object> Items::ScriptCastObject(const Variant& Item) {
  if (!Item.IsObject()) return nullptr;
  return CastObject(std::dynamic_pointer_cast<pvItem>(Item.ToObject()));
}

// ---------------------------------------------------------------- queries

std::int32_t Items::GetAll(std::int32_t ItemType, std::int32_t MaxReturned, const std::string& sMDBPath) {
  // Target is worked out as an argument, so a bad item type raises its error before a query
  // starts. Type 0 asks for every type.
  return QueryByActiveStatus(qbStatusAny, MaxReturned, sMDBPath, Target(ItemType, false));
}

std::int32_t Items::GetActive(std::int32_t ItemType, std::int32_t MaxReturned, const std::string& sMDBPath) {
  // Differs from GetAll in the status alone, so both fill the same table.
  return QueryByActiveStatus(qbStatusActive, MaxReturned, sMDBPath, Target(ItemType, false));
}

std::int32_t Items::GetByNameRange(const std::string& FromName, const std::string& ToName,
                                   std::int32_t MaxReturned, const std::string& sMDBPath, std::int32_t ItemType) {
  return QueryByNameRange(FromName, ToName, MaxReturned, sMDBPath, Target(ItemType, true));
}

std::int32_t Items::GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                   std::int32_t MaxReturned, const std::string& sMDBPath, std::int32_t ItemType) {
  return QueryByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath, Target(ItemType, true));
}

std::int32_t Items::GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, std::int32_t MaxReturned,
                                  const std::string& sMDBPath, std::int32_t ItemType) {
  return QueryByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath, Target(ItemType, false));
}

std::int32_t Items::GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath) {
  // ListIDs are given without an item type, so the collection's default target is used and no
  // catalogue row is looked up.
  return QueryByIds("ListID", sListID, sMDBPath, DefaultTarget());
}

// Maps a call made by name to the typed query. An argument is fetched by position together with
// its name, so both must follow the method's own parameter list: ItemType is argument 0 in GetAll
// but 4 in GetByNameRange.
Variant Items::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  // Letter case does not count, so getall and GetAll reach the same method.
  auto is = [&](const char* m) { return platform::IEquals(member, m); };
  if (is("GetAll"))
    return Variant(GetAll(Long(a, 0, "ItemType"), Long(a, 1, "MaxReturned"), Text(a, 2, "sMDBPath")));
  if (is("GetActive"))
    return Variant(GetActive(Long(a, 0, "ItemType"), Long(a, 1, "MaxReturned"), Text(a, 2, "sMDBPath")));
  if (is("GetByNameRange"))
    return Variant(GetByNameRange(Text(a, 0, "FromName"), Text(a, 1, "ToName"), Long(a, 2, "MaxReturned"),
                                  Text(a, 3, "sMDBPath"), Long(a, 4, "ItemType")));
  if (is("GetByNameMatch"))
    return Variant(GetByNameMatch(Text(a, 0, "MatchString"), qbEnumMatchType(Long(a, 1, "MatchType")),
                                  Long(a, 2, "MaxReturned"), Text(a, 3, "sMDBPath"), Long(a, 4, "ItemType")));
  if (is("GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Long(a, 2, "MaxReturned"),
                                 Text(a, 3, "sMDBPath"), Long(a, 4, "ItemType")));
  if (is("GetByListIDs")) return Variant(GetByListIDs(Texts(a, 0, "sListID"), Text(a, 1, "sMDBPath")));
  // Names not matched above go to the base class, so a query added to this class needs its own
  // branch before this line to be reachable by name.
  return ListCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Items)

}  // namespace Pavimo60
