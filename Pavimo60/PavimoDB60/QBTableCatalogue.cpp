/*
 * Holds the list of QuickBooks tables as constant data and turns it into a linked QBTables
 * catalogue. LoadTableCatalogue first adds every main row, then reads each row's children text and
 * fills that row's ChildTables, either with a main row that already exists or with a new row made
 * from kChildRows. Last come the edition limits, set by name on rows that are already in place.
 * The names tie the arrays together, so a name changed in one place must be changed in the others
 * too.
 */
#include <array>
#include <string_view>

#include "Pavimo60/PavimoDB60/QBTable.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {
namespace {

using platform::Currency;

// One line of kRows. The rows are written as positional braces, so the order of the fields here
// fixes the meaning of every value there, and two swapped booleans would still compile.
struct MainRow {
  // Serves as display name and, through RemoveSeparators, as lookup key. The same spelling is
  // needed in the children texts, in ChildRow::parent, in kUSOnly and in kOnline20.
  const char* name;
  const char* tableName;  // empty: made from the name
  // The number PopulateTable looks a row up by. The detail rows at the top share 0; the other rows
  // use 1 to 72 once each, in no particular order, so a new table needs a number that is not
  // taken.
  int enumValue;
  // A separate numbering from enumValue, and the two must not be mixed: 58 is the enumValue of
  // "Bill Payment Check" but the objectType of "Terms". It may also repeat: "Bill Payment" and its
  // check and credit card rows all carry 42.
  int objectType;
  // Kept as text and parsed by Version when the catalogue is built. Detail rows carry "-1" here.
  const char* version;
  // Passed to Add in this order. For example, "Account" sets only the fifth, hasDataExts, while
  // "Invoice" sets the second to the fifth. The last one is true only for the group rows "Bill
  // Payment", "Terms", "Entity" and "Items".
  bool isAggregate, isTxn, hasLineItems, hasLinkedTxns, hasDataExts, canSelectChildren;
  // Steers the full load as well: PopulateAll takes only rows whose parent is empty or "Entity".
  // So "Customer" is loaded on its own, while "Item Service" under "Items" is passed over, as are
  // the "Multiple" detail rows.
  const char* parentName;
  // Independent of parentName: neither is derived from the other, so a row that should be linked
  // both ways needs both entries. A name found neither among the main rows nor in kChildRows under
  // this parent is dropped without an error.
  const char* children;  // "; "-separated names, in order
};

// The catalogue's rows in catalogue order.
constexpr MainRow kRows[] = {
    {"Applied To Txn Detail", "", 0, 0, "-1", false, false, false, false, false, false, "Multiple", ""},
    {"Linked Txn Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Txn Item Line Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Txn Item Group Line Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Txn Expense Line Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Sales or Purchase Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Sales and Purchase Detail", "", 0, 0, "-1", false, true, false, false, false, false, "Multiple", ""},
    {"Account", "", 1, 1, "1.0", false, false, false, false, true, false, "", ""},
    {"Bill", "", 23, 23, "1.0", false, true, true, true, true, false, "", "Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Bill Payment", "", 42, 42, "2.0", true, true, true, false, true, true, "", ""},
    {"Bill Payment Check", "", 58, 42, "2.0", false, true, true, false, true, false, "Bill Payment", "Applied To Txn Detail"},
    {"Bill Payment Credit Card", "", 59, 42, "2.0", false, true, true, false, true, false, "Bill Payment", "Applied To Txn Detail"},
    {"Charge", "charge", 47, 48, "2.0", false, true, false, true, true, false, "", ""},
    {"Check", "check", 27, 27, "1.0", false, true, true, false, true, false, "", "Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Class", "", 13, 13, "1.0", false, false, false, false, false, false, "", ""},
    {"Credit Card Charge", "", 33, 33, "1.0", false, true, true, false, true, false, "", "Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Credit Card Credit", "", 34, 34, "1.0", false, true, true, false, true, false, "", "Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Credit Memo", "", 39, 39, "1.0", false, true, true, true, true, false, "", "Credit Memo Line Detail; Credit Memo Line Group Detail; Linked Txn Detail"},
    {"Customer Message", "customermsg", 30, 30, "1.0", false, false, false, false, false, false, "", ""},
    {"Customer Type", "", 16, 16, "1.0", false, false, false, false, false, false, "", ""},
    {"Terms", "", 46, 58, "1.0", true, false, false, false, false, true, "", "Date Driven Terms; Standard Terms"},
    {"Date Driven Terms", "", 25, 25, "1.0", true, false, false, false, false, false, "Terms", ""},
    {"Standard Terms", "", 24, 24, "1.0", true, false, false, false, false, false, "Terms", ""},
    {"Deposit", "", 43, 44, "2.0", false, true, true, false, true, false, "", "Deposit Line Detail; Cash Back Info Detail"},
    {"Entity", "", 45, 57, "1.0", true, false, false, false, false, true, "", "Customer; Employee; Other Name; Vendor"},
    {"Employee", "", 26, 26, "1.0", true, false, false, false, true, false, "Entity", "Employee Payroll Info Detail; Earnings Detail; Vacation Hours Detail; Sick Hours Detail"},
    {"Customer", "", 14, 14, "1.0", true, false, false, false, true, false, "Entity", ""},
    {"Other Name", "", 21, 21, "1.0", true, false, false, false, true, false, "Entity", ""},
    {"Vendor", "", 20, 20, "1.0", true, false, false, false, true, false, "Entity", ""},
    {"Estimate", "", 40, 40, "1.0", false, true, true, true, true, false, "", "Estimate Line Detail; Estimate Line Group Detail; Linked Txn Detail"},
    {"Inventory Adjustment", "", 49, 50, "2.0", false, true, true, false, true, false, "", "Inventory Adjustment Line Detail"},
    {"Invoice", "", 36, 36, "1.0", false, true, true, true, true, false, "", "Invoice Line Detail; Invoice Line Group Detail; Linked Txn Detail"},
    {"Items", "Items", 44, 45, "1.0", true, false, false, false, true, true, "", "Item Discount; Item Fixed Asset; Item Group; Item Inventory; Item Inventory Assembly; Item Non Inventory; Item Other Charge; Item Payment; Item Sales Tax; Item Sales Tax Group; Item Service; Item Subtotal"},
    {"Item Discount", "", 9, 9, "1.0", false, false, false, false, true, false, "Items", ""},
    {"Item Fixed Asset", "", 54, 61, "3.0", false, false, false, false, true, false, "Items", ""},
    {"Item Group", "", 8, 8, "1.0", false, false, false, false, true, false, "Items", "Item Group Line Detail"},
    {"Item Inventory", "", 4, 4, "1.0", false, false, false, false, true, false, "Items", ""},
    {"Item Inventory Assembly", "", 48, 49, "2.0", false, false, false, false, true, false, "Items", "Item Inventory Assembly Line Detail"},
    {"Item Non Inventory", "", 5, 5, "1.0", false, false, false, false, true, false, "Items", "Sales or Purchase Detail; Sales and Purchase Detail"},
    {"Item Other Charge", "", 6, 6, "1.0", false, false, false, false, true, false, "Items", "Sales or Purchase Detail; Sales and Purchase Detail"},
    {"Item Payment", "", 10, 10, "1.0", false, false, false, false, true, false, "Items", ""},
    {"Item Sales Tax", "", 11, 11, "1.0", false, false, false, false, true, false, "Items", ""},
    {"Item Sales Tax Group", "", 12, 12, "1.0", false, false, false, false, true, false, "Items", "Item Sales Tax Group Line Detail"},
    {"Item Service", "", 3, 3, "1.0", false, false, false, false, true, false, "Items", "Sales or Purchase Detail; Sales and Purchase Detail"},
    {"Item Subtotal", "", 7, 7, "1.0", false, false, false, false, true, false, "Items", ""},
    {"Item Receipt", "", 55, 59, "3.0", false, true, true, true, true, false, "", "Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Job Type", "", 17, 17, "1.0", false, false, false, false, false, false, "", ""},
    {"Journal Entry", "", 22, 22, "1.0", false, true, true, false, true, false, "", "Journal Credit Line Detail; Journal Debit Line Detail"},
    {"Payment Method", "", 15, 15, "1.0", false, false, false, false, false, false, "", ""},
    {"Payroll Item Wage", "", 37, 37, "1.0", false, false, false, false, false, false, "", ""},
    {"Payroll Item Non Wage", "", 53, 60, "3.0", false, false, false, false, false, false, "", ""},
    {"Purchase Order", "", 29, 29, "1.0", false, true, true, true, true, false, "", "Purchase Order Line Detail; Purchase Order Line Group Detail; Linked Txn Detail"},
    {"Receive Payment", "", 41, 41, "2.0", false, true, true, false, true, false, "", "Applied To Txn Detail"},
    {"Receive Payment to Deposit", "", 50, 43, "2.0", false, false, false, false, false, false, "", ""},
    {"Sales Order", "", 52, 52, "2.1", false, true, true, true, true, false, "", "Sales Order Line Detail; Sales Order Line Group Detail; Linked Txn Detail"},
    {"Sales Receipt", "", 38, 38, "1.0", false, true, true, false, true, false, "", "Sales Receipt Line Detail; Sales Receipt Line Group Detail"},
    {"Sales Rep", "", 28, 28, "1.0", false, false, false, false, false, false, "", ""},
    {"Sales Tax Code", "", 2, 2, "1.0", false, false, false, false, false, false, "", ""},
    {"Sales Tax Payment Check", "", 51, 51, "3.0", false, true, true, false, true, false, "", "Sales Tax Payment Check Line Detail"},
    {"Ship Method", "", 19, 19, "1.0", false, false, false, false, false, false, "", ""},
    {"Template", "", 56, 55, "3.0", false, false, false, false, false, false, "", ""},
    {"Time Tracking", "", 35, 35, "1.0", false, true, false, false, false, false, "", ""},
    {"To Do", "", 31, 31, "1.0", false, false, false, false, false, false, "", ""},
    {"Vendor Credit", "", 32, 32, "1.0", false, true, true, true, false, false, "", "Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail"},
    {"Vendor Type", "", 18, 18, "1.0", false, false, false, false, false, false, "", ""},
    {"AR Refund Credit Card", "arrefundcreditcard", 60, 66, "5.0", false, true, true, false, true, false, "", ""},
    {"Build Assembly", "buildassembly", 61, 69, "5.0", false, true, false, false, true, false, "", "ComponentItemLine"},
    {"Price Level", "pricelevel", 57, 64, "4.0", false, false, false, false, false, false, "", "Price Level Per Item"},
    {"Vehicle", "vehicle", 62, 67, "6.0", false, false, false, false, false, false, "", ""},
    {"Vehicle Mileage", "vehiclemileage", 63, 68, "6.0", false, true, false, false, false, false, "", ""},
    {"Custom Field Definitions", "dataextdef", 64, 0, "2.0", false, false, false, false, true, false, "", ""},
    {"Currency", "currency", 65, 53, "8.0", false, false, false, false, false, false, "", ""},
    {"Company", "company", 67, 56, "1.0", false, false, false, false, false, false, "", ""},
    {"Transaction", "", 69, 0, "4.0", false, true, false, false, false, false, "", ""},
    {"Unit Of Measure Set", "unitofmeasureset", 66, 70, "7.0", false, false, false, false, false, false, "", "Related Unit Detail; Default Unit Detail"},
    {"Billing Rate", "billingrate", 68, 71, "6.0", false, false, true, false, false, false, "", "Billing Rate Per Item Detail"},
    {"Inventory Site", "inventorysite", 70, 0, "10.0", false, false, false, false, false, false, "", ""},
    {"Item Sites", "itemsites", 71, 0, "10.0", false, false, false, false, false, false, "", ""},
    {"Transfer Inventory", "transferinventory", 72, 0, "10.0", false, true, true, false, false, false, "", "Transfer Inventory Line Detail"},
};

// One line of kChildRows. It has fewer fields than MainRow because LoadTableCatalogue passes fixed
// values for the rest: both numbers are 0, and the aggregate, line item and select-children flags
// are false.
struct ChildRow {
  // Used only to find the owner while linking, and compared with the main row's name as written,
  // blanks included.
  const char* parent;
  // Must equal the name in the parent's children text letter for letter; "ComponentItemLine" is
  // written without blanks in both places.
  const char* name;
  const char* tableName;
  const char* version;
  bool isTxn, hasLinkedTxns, hasDataExts;
  // The parent name stored in the new row, which may differ from the parent used for linking:
  // "Deposit Line Detail" hangs under "Deposit" but stores an empty name.
  const char* parentName;
};

// Rows reached only through the ChildTables of their parent, in the order
// they are added.
constexpr ChildRow kChildRows[] = {
    {"Credit Memo", "Credit Memo Line Detail", "", "0.0", true, false, false, "Credit Memo"},
    {"Credit Memo", "Credit Memo Line Group Detail", "", "0.0", true, false, false, "Credit Memo"},
    {"Deposit", "Deposit Line Detail", "", "0.0", true, false, false, ""},
    {"Deposit", "Cash Back Info Detail", "", "0.0", true, false, false, ""},
    {"Employee", "Employee Payroll Info Detail", "", "0.0", false, false, false, ""},
    {"Employee", "Earnings Detail", "", "0.0", false, false, false, ""},
    {"Employee", "Vacation Hours Detail", "", "0.0", false, false, false, ""},
    {"Employee", "Sick Hours Detail", "", "0.0", false, false, false, ""},
    {"Estimate", "Estimate Line Detail", "", "-1", true, false, false, "Estimate"},
    {"Estimate", "Estimate Line Group Detail", "", "-1", true, false, false, "Estimate"},
    {"Inventory Adjustment", "Inventory Adjustment Line Detail", "", "-1", true, false, false, ""},
    {"Invoice", "Invoice Line Detail", "", "-1", true, false, false, "Invoice"},
    {"Invoice", "Invoice Line Group Detail", "", "-1", true, false, false, "Invoice"},
    {"Item Group", "Item Group Line Detail", "", "0.0", false, false, false, ""},
    {"Item Inventory Assembly", "Item Inventory Assembly Line Detail", "", "0.0", false, false, true, "Item Inventory Assembly"},
    {"Item Sales Tax Group", "Item Sales Tax Group Line Detail", "", "0.0", false, false, true, "Item Sales Tax Group"},
    {"Journal Entry", "Journal Credit Line Detail", "", "0.0", false, true, false, ""},
    {"Journal Entry", "Journal Debit Line Detail", "", "0.0", false, true, false, ""},
    {"Purchase Order", "Purchase Order Line Detail", "", "0.0", true, false, false, "Purchase Order"},
    {"Purchase Order", "Purchase Order Line Group Detail", "", "0.0", true, false, false, "Purchase Order"},
    {"Sales Order", "Sales Order Line Detail", "", "0.0", true, false, false, "Sales Order"},
    {"Sales Order", "Sales Order Line Group Detail", "", "0.0", true, false, false, "Sales Order"},
    {"Sales Receipt", "Sales Receipt Line Detail", "", "0.0", true, false, false, "Sales Receipt"},
    {"Sales Receipt", "Sales Receipt Line Group Detail", "", "0.0", true, false, false, "Sales Receipt"},
    {"Sales Tax Payment Check", "Sales Tax Payment Check Line Detail", "", "0.0", false, true, false, ""},
    {"Build Assembly", "ComponentItemLine", "componentitemlinedetail", "5.0", true, false, false, ""},
    {"Price Level", "Price Level Per Item", "pricelevelperitemdetail", "64.0", false, false, false, ""},
    {"Unit Of Measure Set", "Related Unit Detail", "", "7.0", false, false, false, ""},
    {"Unit Of Measure Set", "Default Unit Detail", "", "7.0", false, false, false, ""},
    {"Billing Rate", "Billing Rate Per Item Detail", "billingrateperitemdetail", "6.0", false, false, false, ""},
    {"Transfer Inventory", "Transfer Inventory Line Detail", "", "10.0", false, false, false, ""},
};

// Each name must belong to a main row, because the row looked up for it is used without a check.
constexpr std::string_view kUSOnly[] = {"Item Sales Tax", "Item Sales Tax Group", "Sales Tax Code",
                                        "Sales Tax Payment Check"};
// Matched against the rows' full names, so a name that fits no row has no effect and raises
// nothing. A group does not cover its members: "Items" and "Item Service" are both listed, and the
// other item tables are not.
constexpr std::string_view kOnline20[] = {
    "Account", "Bill", "Check", "Class", "Credit Card Charge", "Credit Card Credit", "Credit Memo",
    "Standard Terms", "Employee", "Customer", "Vendor", "Entity", "Invoice", "Items", "Item Service",
    "Journal Entry", "Payment Method", "Receive Payment", "Sales Receipt", "Time Tracking"};

// Text that does not parse gives a default Currency instead of an error, so a mistyped version in
// the arrays goes unnoticed here.
Currency Version(const char* text) { return Currency::Parse(text).value_or(Currency()); }

}  // namespace

// Works in three steps whose order matters: all main rows, then the links between parents and
// children, then the settings by name. The later steps find rows by key and rely on the earlier
// ones being complete.
std::shared_ptr<QBTables> LoadTableCatalogue() {
  auto cat = QBTables::Create();
  // Counts positions from 1, so that the leading detail rows can be told apart by place alone.
  int n = 0;
  for (const auto& r : kRows) {
    ++n;
    // The n <= 7 flag marks the seven shared detail rows, from "Applied To Txn Detail" to "Sales
    // and Purchase Detail". "Account" is the eighth and gets false. A row inserted or removed
    // among the first seven shifts this border, so the 7 must change with it.
    cat->Add(r.name, r.tableName, r.enumValue, r.objectType, Version(r.version), r.isAggregate, r.isTxn,
             r.hasLineItems, r.hasLinkedTxns, r.hasDataExts, r.canSelectChildren, r.parentName, n <= 7, false);
  }
  // A second pass is needed because a parent may stand before its children: "Terms" comes ahead of
  // "Date Driven Terms". Linked during the first pass, such a child would not be found yet, nor
  // would kChildRows have it, and it would be lost.
  for (const auto& r : kRows) {
    std::string_view children = r.children;
    if (children.empty()) continue;
    // The key is the name without its separators, the form in which "Sales Order" is looked up as
    // "SalesOrder" below.
    auto parent = cat->Item(std::string_view(RemoveSeparators(r.name)));
    auto kids = parent->ChildTables();
    // Takes one name off the front each time round. For "Date Driven Terms; Standard Terms" the
    // cut is at 17, so the first name is characters 0 to 16 and the rest starts at 19.
    while (!children.empty()) {
      auto cut = children.find("; ");
      std::string child(children.substr(0, cut));
      // The last name has no separator after it: substr has then taken the whole rest, and
      // emptying the view ends the loop. The separator is a semicolon with a blank; a semicolon
      // alone would leave two names joined as one.
      children = cut == std::string_view::npos ? std::string_view() : children.substr(cut + 2);
      std::string key = RemoveSeparators(child);
      // A main row takes precedence over kChildRows. Details such as "Linked Txn Detail" are
      // listed by many parents, and each of them is given the catalogue's own row instead of a
      // separate one.
      if (cat->ItemExists(platform::Variant(key))) {
        kids->AddItem(cat->Item(std::string_view(key)));
        continue;
      }
      // Parent and name must both match. The string_view makes this a comparison of the text; two
      // plain char pointers would be compared by address. The new row goes into the parent's
      // ChildTables, not into the catalogue itself.
      for (const auto& c : kChildRows)
        if (std::string_view(c.parent) == r.name && std::string_view(c.name) == child)
          kids->Add(c.name, c.tableName, 0, 0, Version(c.version), false, c.isTxn, false, c.hasLinkedTxns,
                    c.hasDataExts, false, c.parentName);
    }
  }
  for (auto name : kUSOnly) cat->Item(std::string_view(RemoveSeparators(name)))->SetInternationalSupport(qbNationalUSOnly);
  // The key is written here already without its blank, since it does not pass through
  // RemoveSeparators.
  cat->Item(std::string_view("SalesOrder"))->SetProductRequired(qbProductPremier);
  // Walks the catalogue's own rows, so the rows added from kChildRows are not touched. Rows that
  // are not listed keep the online version they were created with.
  for (const auto& row : *cat)
    for (auto name : kOnline20)
      if (row->Name() == name) row->SetQBOEVersion(Currency::FromInt(2));
  return cat;
}

}  // namespace PavimoDB60
