/*
 * Holds the built-in sales-form fields as tables of data and turns them into the descriptors of
 * the thread's field dictionary. BuildFieldDictionary walks the tables in a fixed order and hands
 * each row to PropertyDescriptors::Add, which keys the new descriptor by name and numbers it by
 * its place. LoadCustomFieldCaptions overwrites only the captions of the customer custom fields
 * and finds them by the names the build gave them, so the dictionary has to be filled before
 * captions are loaded.
 */
#include "fennick6/PropertyDescriptor.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinition.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "fennick6/Keyed.h"
#include "fennick6/uxGlobals.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

namespace {

using namespace Tamsin6;

// One built-in descriptor. ModifyVersion in whole versions (-1, 0, 1, 3, 99).
struct Row {
  // The rows below fill these members by position, so a new member or a changed order means
  // editing every table and AddRow together.
  std::int32_t appliesTo;
  const char* name;
  const char* shortName;
  const char* longName;
  voEnumDataType type;
  // Display width first, then maximum length. Both have the same type, so a swapped pair in a row
  // compiles without complaint.
  std::int16_t width, length;
  bool readOnly;
  // Zero means never modifiable, because CanModify tests for it first; other values are compared
  // with the library's minimum modify version.
  int modifyVersion;
  voEnumRefType refType;
  // A list number is given just where refType is vortList. The data type alone does not tell: REP
  // is vodtReference and yet has vortNone.
  std::int32_t listRef, enumRef;
  // Ten transaction rows name a field of the object library; Rate maps to voFldTxnCost. The rest,
  // such as Other1, carry voFldTxnNone.
  voEnumFldTxn field;
};

// All transaction rows are filed under the bill's object type, so AppliesTo returns that value for
// each of them.
constexpr std::int32_t kTxn = Pavimo60::voObjectTypeBill;
constexpr std::int32_t kCust = Pavimo60::voObjectTypeCustomer;
constexpr std::int32_t kItem = Pavimo60::voObjectTypeItem;

// The transaction fields, then the fixed customer and item fields; the
// numbered custom fields follow each group (BuildFieldDictionary).
const Row kTxnRows[] = {
    {kTxn, "Item", "Item", "Item", vodtReference, 12, 129, false, 3, vortList, 4, 0, voFldTxnItem},
    {kTxn, "Quantity", "Qty.", "Quantity", vodtQuantity, 7, 7, false, 3, vortNone, 0, 0, voFldTxnQuantity},
    {kTxn, "Description", "Desc.", "Description", vodtString, 12, 256, false, 3, vortNone, 0, 0, voFldTxnDescription},
    {kTxn, "Rate", "Rate", "Rate", vodtCurrency, 9, 12, false, 3, vortNone, 0, 7, voFldTxnCost},
    {kTxn, "ServiceDate", "Serviced", "Serviced Date", vodtDate, 10, 10, false, 3, vortNone, 0, 0, voFldTxnServiceDate},
    {kTxn, "Class", "Class", "Class", vodtReference, 11, 129, false, 3, vortList, 10, 0, voFldTxnClass},
    {kTxn, "Other1", "Other1", "Other1", vodtString, 7, 256, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "Other2", "Other2", "Other2", vodtString, 7, 256, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "Amount", "Amt.", "Amount", vodtCurrency, 9, 12, false, 3, vortNone, 0, 0, voFldTxnAmount},
    {kTxn, "TaxCode", "Tax", "Tax Code", vodtReference, 11, 129, false, 3, vortList, 2, 0, voFldTxnTax},
    // The short caption is spelled so in every saved template.
    {kTxn, "Customer", "Cutomer:Job", "Customer:Job", vodtReference, 12, 129, false, 3, vortList, 5, 0, voFldTxnCustomer},
    {kTxn, "Markup", "Markup", "Markup", vodtCurrency, 9, 9, false, 3, vortNone, 0, 0, voFldTxnMarkup},
    {kTxn, "Title", "", "", vodtString, 0, 25, true, 99, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "TxnDate", "Date", "", vodtDate, 10, 0, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "RefNumber", "", "", vodtString, 13, 13, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "BillTo", "", "", vodtAddress, 0, 0, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "ShipTo", "", "", vodtAddress, 0, 0, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "PONumber", "", "", vodtString, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "SONumber", "", "", vodtString, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "Terms", "", "", vodtReference, 10, 10, false, 3, vortList, 15, 0, voFldTxnNone},
    {kTxn, "DueDate", "", "", vodtDate, 10, 0, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "REP", "", "", vodtReference, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "AccountNumber", "", "", vodtString, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "ShipDate", "", "", vodtDate, 10, 0, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "ShipVia", "", "", vodtReference, 10, 10, false, 3, vortList, 9, 0, voFldTxnNone},
    {kTxn, "FOB", "", "", vodtString, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
    {kTxn, "Other", "", "", vodtString, 10, 10, false, 3, vortNone, 0, 0, voFldTxnNone},
};

// Fills the last four members of a row that refers to no list or enumeration and has no
// transaction field. It is undefined again after the item table.
#define PV_PLAIN vortNone, 0, 0, voFldTxnNone
// Names carry the prefix Cust because the dictionary has one key space for all groups. Captions
// may repeat: "Full Name" is also the short caption of an item field.
const Row kCustRows[] = {
    {kCust, "CustFullName", "Full Name", "FullName", vodtString, 0, 209, true, 0, PV_PLAIN},
    {kCust, "CustName", "Name", "Name", vodtString, 18, 41, true, 0, PV_PLAIN},
    {kCust, "CustEmail", "Email", "Email Address", vodtString, 18, 99, false, -1, PV_PLAIN},
    {kCust, "CustContact", "Contact", "Contact", vodtString, 18, 41, false, -1, PV_PLAIN},
    {kCust, "CustCustomerType", "Type", "Customer Type", vodtString, 10, 31, false, 0, PV_PLAIN},
    {kCust, "CustBalance", "Balance", "Balance", vodtCurrency, 10, 14, true, 0, PV_PLAIN},
    {kCust, "CustJobStatus", "Status", "Job Status", vodtEnum, 10, 11, false, 0, PV_PLAIN},
    {kCust, "CustSalesRep", "Rep", "Sales Rep", vodtString, 6, 5, false, 0, PV_PLAIN},
    {kCust, "CustAltContact", "Alt. Contact", "Alternate Contact", vodtString, 18, 41, false, -1, PV_PLAIN},
    {kCust, "CustJobType", "Job Type", "Job Type", vodtString, 10, 31, false, 0, PV_PLAIN},
    {kCust, "CustTotalBalance", "Total", "Total Balance", vodtCurrency, 10, 14, true, 0, PV_PLAIN},
    {kCust, "CustPhone", "Phone", "Phone", vodtString, 13, 21, false, -1, PV_PLAIN},
    {kCust, "CustAltPhone", "Alt Phone", "Alternate Phone", vodtString, 13, 21, false, -1, PV_PLAIN},
    {kCust, "CustFirstName", "First", "First Name", vodtString, 15, 25, false, -1, PV_PLAIN},
    {kCust, "CustMiddleName", "M.I.", "Middle Initial", vodtString, 3, 5, false, -1, PV_PLAIN},
    {kCust, "CustLastName", "Last", "Last Name", vodtString, 15, 25, false, -1, PV_PLAIN},
    {kCust, "CustBAddrLine1", "Address Line 1", "Billing Address Line 1", vodtString, 15, 25, false, 1, PV_PLAIN},
    {kCust, "CustBAddrLine2", "Address Line 2", "Billing Address Line 2", vodtString, 15, 25, false, 1, PV_PLAIN},
    {kCust, "CustBAddrLine3", "Address Line 3", "Billing Address Line 3", vodtString, 15, 25, false, 1, PV_PLAIN},
    {kCust, "CustBAddrCity", "City", "Billing Address City", vodtString, 15, 25, false, 1, PV_PLAIN},
    {kCust, "CustBAddrState", "State", "Billing Address State", vodtString, 5, 25, false, 1, PV_PLAIN},
    {kCust, "CustBAddrZip", "Zip", "Billing Address Zip Code", vodtString, 7, 25, false, 1, PV_PLAIN},
    {kCust, "CustCompName", "Company", "Company Name", vodtString, 18, 25, false, 1, PV_PLAIN},
    {kCust, "CustAccount", "Account", "Account Number", vodtString, 13, 25, false, 1, PV_PLAIN},
};

// Every item field is read-only, but CanModify does not look at that flag: ItemName with version 3
// can still answer true. A caller that cares about both has to ask both.
const Row kItemRows[] = {
    {kItem, "ItemFullName", "Full Name", "Full Name", vodtString, 0, 209, true, 99, PV_PLAIN},
    {kItem, "ItemName", "Name", "Name", vodtString, 15, 41, true, 3, PV_PLAIN},
    {kItem, "ItemSalesDescription", "Sales Desc", "Sales Description", vodtString, 20, 65, true, 3, PV_PLAIN},
    {kItem, "ItemPurchDescription", "Purch Desc", "Purch Description", vodtString, 20, 65, true, 3, PV_PLAIN},
    {kItem, "ItemType", "Type", "Item Type", vodtString, 15, 65, true, 3, PV_PLAIN},
    {kItem, "ItemOnHand", "On Hand", "Quantity On Hand", vodtQuantity, 9, 7, true, 0, PV_PLAIN},
    {kItem, "ItemOnSalesOrder", "On Sales Orders", "Quantity On Sales Orders", vodtQuantity, 9, 7, true, 0, PV_PLAIN},
    {kItem, "ItemOnOrder", "On Order", "Quantity On Order", vodtQuantity, 9, 7, true, 0, PV_PLAIN},
    {kItem, "ItemPrice", "Price", "Unit Price", vodtCurrency, 9, 9, true, 0, PV_PLAIN},
    {kItem, "ItemCost", "Cost", "Unit Cost", vodtCurrency, 9, 9, true, 0, PV_PLAIN},
    // "Prefered" as every saved template spells it.
    {kItem, "ItemVendor", "Vendor", "Prefered Vendor", vodtString, 15, 41, true, 3, PV_PLAIN},
};
#undef PV_PLAIN

// Used for items only. The customer count stands in the header; LoadCustomFieldCaptions uses it
// too, while the item fields keep their numbered captions.
constexpr int kItemCustomFieldCount = 15;

// The one place where a Row's members meet the parameters of Add; the whole version number becomes
// a Currency here.
void AddRow(PropertyDescriptors& d, const Row& r) {
  d.Add(r.appliesTo, r.name, r.shortName, r.longName, r.type, r.width, r.length, r.readOnly,
        platform::Currency::FromInt(r.modifyVersion), r.refType, r.listRef, r.enumRef, r.field);
}

// The numbered custom fields of a group: "CustCustom1" with "Custom1" and
// "Custom Field 1", and so on.
void AddCustomRows(PropertyDescriptors& d, std::int32_t appliesTo, const char* prefix, int count) {
  // Counts from 1, since the number is part of the key: with the prefix "ItemCustom" and a count
  // of 15 the keys run from ItemCustom1 to ItemCustom15.
  for (int n = 1; n <= count; ++n) {
    std::string num = platform::IntToText(n);
    // The field id is left to its default, voFldTxnNone. Version 1 makes these fields modifiable
    // when the library's minimum is 1 or lower.
    d.Add(appliesTo, prefix + num, "Custom" + num, "Custom Field " + num, vodtString, 15, 25, false,
          platform::Currency::FromInt(1), vortNone, 0, 0);
  }
}

}  // namespace

// The zero test is needed apart from the comparison: with a minimum of 0 or below, an unset
// version would otherwise pass. A version of -1 counts as set and passes only when the minimum is
// -1 or lower.
bool PropertyDescriptor::CanModify() const {
  return modifyVersion_ != platform::Currency() && modifyVersion_ >= Globals().gMinModifyVersion;
}

std::shared_ptr<PropertyDescriptor> PropertyDescriptors::Item(const platform::Variant& vntIndexKey) const {
  return ItemByIndexKey(items_, vntIndexKey);
}

void PropertyDescriptors::Add(std::int32_t AppliesTo, const std::string& Name, const std::string& ShortName,
                              const std::string& LongName, voEnumDataType DataType, std::int16_t DisplayWidth,
                              std::int16_t Length, bool ReadOnly, platform::Currency ModifyVersion,
                              voEnumRefType RefType, std::int32_t ListRef, std::int32_t EnumRef,
                              voEnumFldTxn uxFieldId) {
  auto d = std::make_shared<PropertyDescriptor>();
  d->SetAppliesTo(AppliesTo);
  d->SetDataType(DataType);
  d->SetShortName(ShortName);
  d->SetLongName(LongName);
  d->SetDisplayWidth(DisplayWidth);
  d->SetLength(Length);
  d->SetName(Name);
  d->SetReadOnly(ReadOnly);
  d->SetModifyVersion(ModifyVersion);
  d->SetRefType(RefType);
  d->SetListRef(ListRef);
  d->SetEnumRef(EnumRef);
  d->PavimoFieldId = uxFieldId;
  // A name already held raises here, before an Id is given; the half-made descriptor is then
  // dropped and the count stays as it was.
  items_.Add(d, Name);
  // Taken after the insertion, so the first descriptor gets 1. The collection offers no removal,
  // so Ids run on without gaps. The cast limits the numbering to the range of a 16-bit integer.
  d->SetId(std::int16_t(items_.Count()));
}

// Expects a dictionary without these names; a second run on a filled one raises 457 at the first
// row, "Item". The order of the five steps fixes the Ids: starting empty, transaction fields get 1
// to 27, customer fields 28 to 51, their custom fields 52 to 63, item fields 64 to 74 and item
// custom fields 75 to 89. A row put in the middle shifts all Ids after it, and kBuiltInFieldCount
// has to follow.
void BuildFieldDictionary() {
  auto& g = Globals();
  if (!g.gFieldDictionary) g.gFieldDictionary = PropertyDescriptors::Create();
  auto& d = *g.gFieldDictionary;
  for (const auto& r : kTxnRows) AddRow(d, r);
  for (const auto& r : kCustRows) AddRow(d, r);
  AddCustomRows(d, kCust, "CustCustom", kCustomerCustomFieldCount);
  for (const auto& r : kItemRows) AddRow(d, r);
  AddCustomRows(d, kItem, "ItemCustom", kItemCustomFieldCount);
}

void LoadCustomFieldCaptions() {
  auto company = Pavimo60::PavimoGlobals::Company();
  // Without a company the captions stay as they are; they are not reset.
  if (!company) return;
  auto defs = company->CustomFields();
  const auto& dict = gFieldDictionary();
  // Counts customer assignments over all definitions, not definitions. If the first definition is
  // for items only and the second for customers, the second becomes CustCustom1.
  int n = 0;
  auto name = [](int i) { return "CustCustom" + platform::IntToText(i); };
  // When the company gives no definitions the loop is skipped and n stays 0, so the last loop
  // restores all twelve captions.
  for (std::int32_t i = 1; defs && i <= defs->Count(); ++i) {
    auto def = defs->Item(platform::Variant(i));
    auto assigned = def->AssignedTos();
    for (std::int32_t a = 1; a <= assigned->Count(); ++a) {
      if (assigned->Item(a) != Pavimo60::voObjectTypeCustomer) continue;
      // The dictionary has twelve customer custom fields; a company's
      // thirteenth and later have no place on a sales form.
      if (++n > kCustomerCustomFieldCount) continue;
      // Looked up by Name, which this function never changes; only the two captions move, so the
      // same lookup works again at the next connect.
      auto d = dict->Item(platform::Variant(name(n)));
      d->SetShortName(def->Name());
      d->SetLongName(def->Name());
    }
  }
  // A company with fewer fields than the last one leaves no caption of the
  // last company behind.
  for (int i = n + 1; i <= kCustomerCustomFieldCount; ++i) {
    // Has to produce the same captions as AddCustomRows. With two customer fields in use, n is 2
    // and descriptors 3 to 12 are restored; when n is 12 or more nothing is.
    std::string num = platform::IntToText(i);
    auto d = dict->Item(platform::Variant(name(i)));
    d->SetShortName("Custom" + num);
    d->SetLongName("Custom Field " + num);
  }
}

}  // namespace Fennick6
