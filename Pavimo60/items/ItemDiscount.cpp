/*
 * Tells the record engine how a discount item is read, added and echoed, through static tables
 * that kSchema gathers. On a read, ReadHook turns the amount element into two members, the amount
 * and its percent flag; on the way out WriteRate joins the pair into one element again. There is
 * no Mod table, just the message given in its place. kFacts names the fields that answer the
 * general questions asked of an item.
 */
#include "Pavimo60/items/ItemDiscount.h"

#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ItemDiscount
PV_RECORD_FIELD_TABLE(PV_ITEMDISCOUNT_FIELDS)
#undef PV_CLASS

namespace {
using ID = ItemDiscount;
}  // namespace

// Amount and AmountIsPercent are left out because ReadHook fills them; the item's other own fields
// have to be listed here, as kSchema sets readOwnFields to false.
const Field* const ItemDiscount::kRead[] = {
    &ListObject::kListID,   &ListObject::kTimeCreated, &ListObject::kTimeModified, &ListObject::kEditSequence,
    &ListObject::kName,     &ListObject::kFullName,    &ListObject::kParentRef,    &ListObject::kSublevel,
    &ListObject::kUserData, &F(ItemBase::F_IsActive), &F(ID::F_Description), &F(ID::F_SalesTaxCode),
    &F(ID::F_Account),      &F(ID::F_TaxCode),
};

// The element that carries the amount says whether it is a rate or a
// percentage; the tax code of the other editions only where the item holds one.
bool ItemDiscount::ReadHook(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  auto& d = static_cast<ID&>(r);
  if (name == "DiscountRate" || name == "DiscountRatePercent") {
    // A DiscountRatePercent of 10 stores amount 10 and flag true; a DiscountRate of 10 stores the
    // same amount with the flag false.
    d.m_Amount = ModConvertDtypes::TextToCurrency(platform::xml::Text(child));
    d.m_AmountIsPercent = name == "DiscountRatePercent";
    return true;
  }
  // TaxCode stands in kRead, so true is returned after the report to keep the element from being
  // read into that field.
  if (name == "TaxCodeRef" && !d.HasTaxCodes()) {
    modQBObjLib::ReportUnknownField(r.Schema().className, std::string(msg::kUnknownFieldPrefix) + child.name());
    return true;
  }
  return false;
}

void ItemDiscount::WriteRate(const Record& r, xmlBldr& b) {
  auto& d = static_cast<const ID&>(r);
  b.CreateElement(d.m_AmountIsPercent ? "DiscountRatePercent" : "DiscountRate",
                  ModConvertDtypes::CurrencyToFixed5(d.m_Amount));
}

// A zero amount counts as not given, so an Add leaves the rate out; kRet has no such test and
// echoes the zero.
bool ItemDiscount::HasAmount(const Record& r) { return static_cast<const ID&>(r).m_Amount != platform::Currency{}; }

const Element ItemDiscount::kAdd[] = {
    {&ListObject::kName},
    {&F(ItemBase::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
    {&F(ID::F_Description)},
    {&F(ID::F_SalesTaxCode), When::NotEmpty},
    {.when = When::Hook, .write = &ID::WriteRate, .whenHook = &ID::HasAmount},
    {&F(ID::F_Account), When::NotEmpty},
};

const Element ItemDiscount::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&F(ItemBase::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
    {&ListObject::kSublevel},
    {&F(ID::F_Description)},
    {&F(ID::F_SalesTaxCode), When::NotEmpty},
    {.write = &ID::WriteRate},
    {&F(ID::F_Account), When::NotEmpty},
    {&ListObject::kUserData},
};

const Rule ItemDiscount::kRules[] = {
    PV_ITEM_NAME_RULES,
    PV_ITEM_PARENT_RULES,
    {Check::ValidRef, &F(ID::F_SalesTaxCode), 0, err::kBadSalesTaxCode, "ItemDiscount.SalesTaxCode",
     msg::kBadSalesTaxCode},
    {Check::Resolves, &F(ID::F_Account), 0, err::kBadAccount, "Account", msg::kBadAccount},
};

const RecordSchema ItemDiscount::kSchema = {
    .className = "ItemDiscount",
    .objectType = voObjectTypeItemDiscount,
    .listType = voListItems,
    .hierarchical = true,
    .read = kRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {{}, BoolText::Word, msg::kModifyNotAllowed},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .readHook = &ID::ReadHook,
    .fields = kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(ItemDiscount::Create()); },
};

// The one description answers for both the sales and the purchase side, while the amount answers
// as a sales cost only.
const ItemFacts ItemDiscount::kFacts = {
    .itemType = qbItemDiscount,
    .answers = {.salesDescription = &F(ID::F_Description),
                .purchaseDescription = &F(ID::F_Description),
                .salesCost = &F(ID::F_Amount),
                .salesCostIsPercent = &F(ID::F_AmountIsPercent)},
    .salesTaxCode = &F(ID::F_SalesTaxCode),
};

std::shared_ptr<ItemDiscount> ItemDiscount::Create() { return std::make_shared<ItemDiscount>(); }
// Percent is the starting state: a caller who sets just an amount of 10 sends DiscountRatePercent,
// not DiscountRate.
ItemDiscount::ItemDiscount() : ItemBase(kSchema, kFacts) { m_AmountIsPercent = true; }

}  // namespace Pavimo60
