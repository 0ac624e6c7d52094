/*
 * Maps a fixed asset to and from qbXML. Add and Mod share one body macro, whose argument decides
 * whether empty details are dropped or sent, so a new element is placed once for both. The sale
 * fields are plain members of the record but travel inside their own aggregate: ReadHook unpacks
 * it and kSaleInfo packs it again when HasSale allows. The echo reuses the Add table.
 */
#include "Pavimo60/items/ItemFixedAsset.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemFixedAsset
PV_RECORD_FIELD_TABLE(PV_ITEMFIXEDASSET_FIELDS)
#undef PV_CLASS

namespace {
using FA = ItemFixedAsset;
// A reference, so &kIsActive is the address of the base class's own Field and can stand in the
// tables like any &F(...).
const Field& kIsActive = F(ItemBase::F_IsActive);
const platform::Currency kV3 = platform::Currency::FromInt(3);
const FA& Asset(const Record& r) { return static_cast<const FA&>(r); }
}  // namespace

// "AcquiredAs" is "New" (exactly) or anything else; the sale is an aggregate
// of the record's own fields.
bool ItemFixedAsset::ReadHook(Record& r, pugi::xml_node child) {
  std::string_view n = child.name();
  if (n == "AcquiredAs") {
    static_cast<FA&>(r).m_AcquiredAsNew = platform::xml::Text(child) == "New";
    return true;
  }
  // False hands every other element back to the engine's field table.
  if (n != "FixedAssetSalesInfo") return false;
  // Each child goes through ReadChild as if it stood at the top level, so SalesDesc inside the
  // aggregate fills the record's own SalesDesc. An unknown child is reported by itself and the
  // rest are still read.
  for (auto c : platform::xml::ChildElements(child))
    if (!ReadChild(r, c))
      modQBObjLib::ReportUnknownField(r.Schema().className, std::string(msg::kUnknownFieldPrefix) + c.name());
  return true;
}

// Only two words are written: an asset read with any text other than "New" goes back out as "Old".
void ItemFixedAsset::WriteAcquiredAs(const Record& r, xmlBldr& b) {
  b.CreateElement("AcquiredAs", Asset(r).m_AcquiredAsNew ? "New" : "Old");
}

// Price and expense do not count: a SalesPrice of 500 with neither description nor date sends no
// sale. With a date alone, the aggregate goes out with date, price and expense.
bool ItemFixedAsset::HasSale(const Record& r) {
  return !Asset(r).m_SalesDesc.empty() || !Asset(r).m_SalesDate.IsNone();
}

const Element ItemFixedAsset::kSale[] = {
    {&F(FA::F_SalesDesc), When::NotEmpty},
    {&F(FA::F_SalesDate), When::NotEmpty},
    {&F(FA::F_SalesPrice)},
    {&F(FA::F_SalesExpense)},
};

// The sale is a qbXML 3.0 aggregate: below 3.0 it would go out empty.
const ElementGroup ItemFixedAsset::kSaleInfo{"FixedAssetSalesInfo", {kSale}};

// The details, left out while empty (Add) or always written (Mod).
#define PV_FA_DETAIL(Field, When_) {.field = &F(FA::F_##Field), .when = When::When_, .minVersion = kV3}
// WarrantyExpDate ignores the argument and stays NotEmpty, so even a Mod leaves out an empty date
// instead of sending a blank one. PurchaseDate in the body below is treated the same way.
#define PV_FA_DETAILS(When_)                                                                              \
  PV_FA_DETAIL(AssetDesc, When_), PV_FA_DETAIL(Location, When_), PV_FA_DETAIL(PONumber, When_),           \
      PV_FA_DETAIL(SerialNumber, When_), PV_FA_DETAIL(WarrantyExpDate, NotEmpty), PV_FA_DETAIL(Notes, When_), \
      PV_FA_DETAIL(AssetNumber, When_), PV_FA_DETAIL(CostBasis, When_),                                   \
      PV_FA_DETAIL(YearEndAccumulatedDepreciation, When_), PV_FA_DETAIL(YearEndBookValue, When_)
// The entries stand in the order they are written, which qbXML fixes, so a new one must go in its
// proper place and not simply at the end.
#define PV_FA_BODY(When_)                                                                                    \
  {&ListObject::kName}, {&kIsActive},                                                                      \
      {.field = &F(FA::F_AcquiredAsNew), .write = &ItemFixedAsset::WriteAcquiredAs}, {&F(FA::F_PurchaseDesc)}, \
      PV_FA_DETAIL(PurchaseDate, NotEmpty), {&F(FA::F_Cost)}, PV_FA_DETAIL(VendorOrPayeeName, When_), \
      {&F(FA::F_AssetAccount), When::NotEmpty},                                                              \
      {.when = When::Hook, .minVersion = kV3, .whenHook = &ItemFixedAsset::HasSale,                          \
       .group = &ItemFixedAsset::kSaleInfo},                                                                 \
      PV_FA_DETAILS(When_)

const Element ItemFixedAsset::kAdd[] = {PV_FA_BODY(NotEmpty)};
// ListID names the asset to change and EditSequence the revision the change was based on;
// QuickBooks refuses a Mod whose sequence is out of date.
const Element ItemFixedAsset::kMod[] = {{&ListObject::kListID}, {&ListObject::kEditSequence}, PV_FA_BODY(Always)};
#undef PV_FA_BODY
#undef PV_FA_DETAILS
#undef PV_FA_DETAIL

// The error code for a missing purchase date is also the one ItemGroup uses for a quantity on a
// discount line; the source name and the message tell them apart.
const Rule ItemFixedAsset::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::Resolves, &F(FA::F_AssetAccount), 0, err::kBadAccount, "AssetAccount", msg::kBadAccount},
    {Check::Required, &F(FA::F_PurchaseDate), 0, err::kItemQuantityOrFixedAssetDate, "PurchaseDate",
     msg::kFixedAssetDate},
    {Check::Required, &F(FA::F_PurchaseDesc), 0, err::kFixedAssetDescription, "PurchaseDesc",
     msg::kFixedAssetDescription},
};

// Since .ret is kAdd, the echo carries no ListID, times or EditSequence, and it leaves out empty
// details as an Add does.
const RecordSchema ItemFixedAsset::kSchema = {
    .className = "ItemFixedAsset",
    .objectType = voObjectTypeItemFixedAssset,
    .listType = voListItems,
    .read = ItemBase::kFlatRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {kMod, BoolText::Digit},
    .ret = {kAdd, BoolText::Digit},
    .rules = kRules,
    .readHook = &ItemFixedAsset::ReadHook,
    .fields = kFields,
    .make = [] { return std::shared_ptr<Record>(ItemFixedAsset::Create()); },
};

const ItemFacts ItemFixedAsset::kFacts = {
    .itemType = qbItemFixedAsset,
    .answers = {.salesDescription = &F(FA::F_SalesDesc),
                .purchaseDescription = &F(FA::F_PurchaseDesc),
                .salesCost = &F(FA::F_SalesPrice),
                .purchaseCost = &F(FA::F_Cost)},
    .hasSalesAndPurchase = true,
    .isActiveRule = Setter::MarkFromV2,
};

std::shared_ptr<ItemFixedAsset> ItemFixedAsset::Create() { return std::make_shared<ItemFixedAsset>(); }
ItemFixedAsset::ItemFixedAsset() : ItemBase(kSchema, kFacts) {}

}  // namespace Pavimo60
