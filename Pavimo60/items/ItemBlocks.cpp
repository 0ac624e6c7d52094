/*
 * Holds an item's descriptions, prices and accounts in one of two shapes: a single side with one
 * amount, or a sales side and a purchase side kept apart. Each shape is a schema of element lists
 * and rules, plus an Answers table that says which of its fields serve the item interface. The
 * single side reads and writes its amount through hooks, because the element's name carries part
 * of the value.
 */
#include "Pavimo60/items/ItemBlocks.h"

#include "Pavimo60/session/pvListObjectRef.h"

#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

ItemBlock::~ItemBlock() = default;

std::shared_ptr<pvErrors> ItemBlock::Errors() {
  // Created on the first request and shared afterwards, so errors added by one caller are there
  // for the next.
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// ---------------------------------------------------------------- sales or purchase

#define PV_CLASS itemSalesOrPurchase
PV_RECORD_FIELD_TABLE(PV_ITEMSALESORPURCHASE_FIELDS)
#undef PV_CLASS

namespace {
using SOP = itemSalesOrPurchase;
}  // namespace

// A price or a percentage: which element carries the amount says which.
bool itemSalesOrPurchase::ReadAmount(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  if (name != "Price" && name != "PricePercent") return false;
  auto& b = static_cast<SOP&>(r);
  b.m_Amount = ModConvertDtypes::TextToDouble(platform::xml::Text(child));
  // Set with each amount read, so the two stay in step: PricePercent with the text 12.5 gives 12.5
  // and True, and a later Price element turns the flag back to False.
  b.m_AmountIsPercent = name == "PricePercent";
  return true;
}

// The inverse of ReadAmount: the flag picks the element name and the number is formatted the same
// way for both. Nothing here tests for zero, so an amount of 0 is written too.
void itemSalesOrPurchase::WriteAmount(const Record& r, xmlBldr& b) {
  auto& s = static_cast<const SOP&>(r);
  b.CreateElement(s.m_AmountIsPercent ? "PricePercent" : "Price", ModConvertDtypes::DoubleToFixed5(s.m_Amount));
}

// The amount is not listed because ReadAmount takes it, under either of its two names.
const Field* const itemSalesOrPurchase::kRead[] = {&F(SOP::F_Description), &F(SOP::F_Account)};

const Element itemSalesOrPurchase::kAdd[] = {
    {&F(SOP::F_Description), When::NotEmpty},
    {.write = &SOP::WriteAmount},
    {.field = &F(SOP::F_Account), .when = When::NotEmpty, .listIdFirst = true},
};
// The account cannot change once QuickBooks holds the item.
const Element itemSalesOrPurchase::kMod[] = {
    {&F(SOP::F_Description), When::NotEmpty},
    {.write = &SOP::WriteAmount},
};

const Rule itemSalesOrPurchase::kRules[] = {
    {Check::Resolves, &F(SOP::F_Account), 0, err::kBadAccount, "Account", msg::kBadAccount},
};

// The echo reuses the Add list, so it carries the account that the Mod leaves out.
const RecordSchema itemSalesOrPurchase::kSchema = {
    .className = "itemSalesOrPurchase",
    .objectType = voEnumListObjectType(0),
    .read = kRead,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kAdd},
    .rules = kRules,
    .readHook = &SOP::ReadAmount,
    .fields = kFields,
    .readOwnFields = false,
};

itemSalesOrPurchase::itemSalesOrPurchase() : ItemBlock(kSchema) {}

const ItemAnswers& itemSalesOrPurchase::Answers() const {
  // One description and one amount serve both sides, so SalesCost and PurchaseCost give the same
  // number. The table is static because callers may keep its address after the call.
  static const ItemAnswers answers = {
      .salesDescription = &F(F_Description),
      .purchaseDescription = &F(F_Description),
      .salesCost = &F(F_Amount),
      .purchaseCost = &F(F_Amount),
      .salesCostIsPercent = &F(F_AmountIsPercent),
      .purchaseCostIsPercent = &F(F_AmountIsPercent),
  };
  return answers;
}

// ---------------------------------------------------------------- sales and purchase

#define PV_CLASS itemSalesAndPurchase
PV_RECORD_FIELD_TABLE(PV_ITEMSALESANDPURCHASE_FIELDS)
#undef PV_CLASS

namespace {
using SAP = itemSalesAndPurchase;
}  // namespace

// qbXML expects elements in a fixed sequence, so the order of this list matters. The two prices
// carry no NotEmpty condition, unlike the descriptions and references around them.
const Element itemSalesAndPurchase::kAdd[] = {
    {&F(SAP::F_SalesDescription), When::NotEmpty},
    {&F(SAP::F_SalesPrice)},
    {.field = &F(SAP::F_IncomeAccount), .when = When::NotEmpty, .listIdFirst = true},
    {&F(SAP::F_PurchaseDescription), When::NotEmpty},
    {&F(SAP::F_PurchaseCost)},
    {.field = &F(SAP::F_ExpenseAccount), .when = When::NotEmpty, .listIdFirst = true},
    {.field = &F(SAP::F_Vendor), .when = When::NotEmpty, .listIdFirst = true},
};
// Both accounts are insert-only; the purchase description goes out even
// when empty.
const Element itemSalesAndPurchase::kMod[] = {
    {&F(SAP::F_SalesDescription), When::NotEmpty},
    {&F(SAP::F_SalesPrice)},
    {&F(SAP::F_PurchaseDescription)},
    {&F(SAP::F_PurchaseCost)},
    {.field = &F(SAP::F_Vendor), .when = When::NotEmpty, .listIdFirst = true},
};

const Rule itemSalesAndPurchase::kRules[] = {
    {Check::Resolves, &F(SAP::F_IncomeAccount), 0, err::kBadAccount, "IncomeAccount", msg::kBadAccount},
    {Check::Resolves, &F(SAP::F_ExpenseAccount), 0, err::kBadAccount, "ExpenseAccount", msg::kBadAccount},
    {Check::ValidRef, &F(SAP::F_Vendor), 0, err::kBadVendor, "Vendor", msg::kBadVendor},
};

// No read hook is needed here: the sales price and the purchase cost are separate fields, and no
// flag has to be drawn from an element's name.
const RecordSchema itemSalesAndPurchase::kSchema = {
    .className = "itemSalesAndPurchase",
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kAdd},
    .rules = kRules,
    .fields = kFields,
};

itemSalesAndPurchase::itemSalesAndPurchase() : ItemBlock(kSchema) {}

const ItemAnswers& itemSalesAndPurchase::Answers() const {
  // The percent slots stay null, so both costs are reported as plain amounts and never as
  // percentages.
  static const ItemAnswers answers = {
      .salesDescription = &F(F_SalesDescription),
      .purchaseDescription = &F(F_PurchaseDescription),
      .salesCost = &F(F_SalesPrice),
      .purchaseCost = &F(F_PurchaseCost),
  };
  return answers;
}

}  // namespace Pavimo60
