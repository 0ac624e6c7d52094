// The table dispatch: a table name to the Pavimo60 collection that queries it,
// the table's kind, and the query that fills it. Every collection query is a
// call by member name with named arguments that always carries the database
// target, so the response goes to the database writer, not into objects.
#include <array>
#include <string_view>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "halverd/ExecuteBkgrd.h"
#include "halverd/LoaderState.h"
#include "halverd/modProc.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"

namespace Halverd {

using platform::DispatchArgs;
using platform::NamedArg;
using platform::Variant;

namespace {

enum class Kind { Empty, Txn, Aggregate };

struct TableRow {
  int number;
  std::array<const char*, 3> names;  // upper case
  const char* collection;            // the global object's getter
  Kind kind;
  bool customFields;
};

// The catalogue's tables as the loader knows them, in the order names are
// matched.
constexpr TableRow kTables[] = {
    {1, {"ACCOUNT"}, "Accounts", Kind::Empty, true},
    {2, {"SALESTAXCODE"}, "SalesTaxCodes", Kind::Empty, false},
    {3, {"ITEMSERVICE"}, "Items", Kind::Aggregate, true},
    {4, {"ITEMINVENTORY"}, "Items", Kind::Aggregate, true},
    {5, {"ITEMNONINVENTORY"}, "Items", Kind::Aggregate, true},
    {6, {"ITEMOTHERCHARGE"}, "Items", Kind::Aggregate, true},
    {7, {"ITEMSUBTOTAL"}, "Items", Kind::Aggregate, true},
    {8, {"ITEMGROUP"}, "Items", Kind::Aggregate, true},
    {9, {"ITEMDISCOUNT"}, "Items", Kind::Aggregate, true},
    {10, {"ITEMPAYMENT"}, "Items", Kind::Aggregate, true},
    {11, {"ITEMSALESTAX"}, "Items", Kind::Aggregate, true},
    {12, {"ITEMSALESTAXGROUP"}, "Items", Kind::Aggregate, true},
    {13, {"CLASS"}, "Classes", Kind::Empty, false},
    {14, {"CUSTOMER"}, "Customers", Kind::Empty, true},
    {15, {"PAYMENTMETHOD"}, "PaymentMethods", Kind::Empty, false},
    {16, {"CUSTOMERTYPE"}, "CustomerTypes", Kind::Empty, false},
    {17, {"JOBTYPE"}, "JobTypes", Kind::Empty, false},
    {18, {"VENDORTYPE"}, "VendorTypes", Kind::Empty, false},
    {19, {"SHIPMETHOD"}, "ShipMethods", Kind::Empty, false},
    {20, {"VENDOR"}, "Vendors", Kind::Empty, true},
    {21, {"OTHERNAME"}, "OtherNames", Kind::Empty, true},
    {22, {"JOURNALENTRY"}, "JournalEntries", Kind::Txn, true},
    {23, {"BILL"}, "Bills", Kind::Txn, true},
    {24, {"STANDARDTERMS"}, "Terms", Kind::Aggregate, false},
    {25, {"DATEDRIVENTERMS"}, "Terms", Kind::Aggregate, false},
    {26, {"EMPLOYEE"}, "Employees", Kind::Empty, true},
    {27, {"CHECK"}, "Checks", Kind::Txn, true},
    {28, {"SALESREP"}, "SalesReps", Kind::Empty, false},
    {29, {"PURCHASEORDER"}, "PurchaseOrders", Kind::Txn, true},
    {30, {"CUSTOMERMESSAGE", "CUSTOMERMSG"}, "CustomerMessages", Kind::Empty, false},
    {31, {"TODO"}, "ToDoList", Kind::Empty, false},
    {32, {"VENDORCREDIT"}, "VendorCredits", Kind::Txn, true},
    {33, {"CREDITCARDCHARGE"}, "CreditCardCharges", Kind::Txn, true},
    {34, {"CREDITCARDCREDIT"}, "CreditCardCredits", Kind::Txn, true},
    {35, {"TIMETRACKING"}, "TimeTrackings", Kind::Txn, false},
    {36, {"INVOICE"}, "Invoices", Kind::Txn, true},
    {37, {"PAYROLLITEMWAGE"}, "PayrollItemWages", Kind::Empty, false},
    {38, {"SALESRECEIPT"}, "SalesReceipts", Kind::Txn, true},
    {39, {"CREDITMEMO"}, "CreditMemos", Kind::Txn, true},
    {40, {"ESTIMATE"}, "Estimates", Kind::Txn, true},
    {41, {"RECEIVEPAYMENT"}, "ReceivePayments", Kind::Txn, false},
    {42, {"BILLPAYMENT"}, "BillPayments", Kind::Txn, false},
    {43, {"DEPOSIT"}, "Deposits", Kind::Txn, false},
    {44, {"ITEM", "ITEMS"}, "Items", Kind::Aggregate, true},
    {45, {"ENTITY"}, "Entities", Kind::Aggregate, false},
    {46, {"TERMS"}, "Terms", Kind::Aggregate, false},
    {47, {"CHARGE"}, "StatementCharges", Kind::Txn, true},
    {48, {"ITEMASSEMBLY", "ITEMINVENTORYASSEMBLY"}, "Items", Kind::Aggregate, true},
    {49, {"INVENTORYADJUSTMENT"}, "InventoryAdjustments", Kind::Empty, true},
    {50, {"RECEIVEPAYMENTTODEPOSIT"}, "UndepositedFunds", Kind::Empty, false},
    {51, {"SALESTAXPAYMENTCHECK"}, "SalesTaxPaymentChecks", Kind::Txn, true},
    {52, {"SALESORDER"}, "SalesOrders", Kind::Txn, true},
    {53, {"PAYROLLITEMNONWAGE"}, "PayrollItemNonWages", Kind::Empty, false},
    {54, {"ITEMFIXEDASSET"}, "Items", Kind::Aggregate, true},
    {55, {"ITEMRECEIPT"}, "ItemReceipts", Kind::Txn, true},
    {56, {"TEMPLATE"}, "Templates", Kind::Empty, false},
    {57, {"PRICELEVEL"}, "PriceLevels", Kind::Empty, false},
};
static_assert(std::size(kTables) == 57);

const TableRow* FindRow(std::string_view upperName) {
  for (const auto& row : kTables)
    for (const char* n : row.names)
      if (n && upperName == n) return &row;
  return nullptr;
}

// The eight transaction tables a full load reads in blocks.
constexpr std::string_view kBlockTables[] = {"TIMETRACKING", "INVOICE",  "BILL",       "SALESORDER",
                                             "PURCHASEORDER", "ESTIMATE", "CREDITMEMO", "DEPOSIT"};
bool IsBlockTable(std::string_view t) {
  for (auto b : kBlockTables)
    if (t == b) return true;
  return false;
}
bool IsWholeItemTable(std::string_view t) {
  return t == "ITEMNONINVENTORY" || t == "ITEMINVENTORY" || t == "ITEMINVENTORYASSEMBLY";
}

std::shared_ptr<platform::Object> CollectionOf(const TableRow& row) {
  // Price levels are queried through a collection of their own each run,
  // never the company's.
  if (std::string_view(row.collection) == "PriceLevels") {
    auto& f = platform::ClassFactory::Instance();
    return f.IsRegistered("Pavimo60.PriceLevels") ? f.Create("Pavimo60.PriceLevels") : nullptr;
  }
  Pavimo60::PavimoGlobals::RequireSession();
  auto company = Pavimo60::PavimoGlobals::Company();
  return company ? company->Collection(row.collection) : nullptr;
}

NamedArg Path(const std::string& target) { return {"smdbpath", Variant(target)}; }

}  // namespace

// ---------------------------------------------------------------- name and collection

void ExecuteBkgrd::GetTableCollection() {
  tableName_ = platform::ToUpper(tableName_);
  if (tableName_ == "BILLPAYMENTCHECK" || tableName_ == "BILLPAYMENTCREDITCARD") tableName_ = "BILLPAYMENT";
  const TableRow* row = FindRow(tableName_);
  collection_.reset();
  if (!row) {
    txnType_.clear();
    return;
  }
  txnType_ = row->kind == Kind::Txn ? "TXN" : row->kind == Kind::Aggregate ? "AGGREGATE" : "";
  collection_ = CollectionOf(*row);
  if (collection_ && includeCustomFields_ && row->customFields && Session().qbXMLVersionNumber() >= 2.0f)
    modProc::LetFlag(collection_, "IncludeDataExtensions", true);
}

void ExecuteBkgrd::SetIncludeLinkedTxns() {
  static constexpr std::string_view kLinked[] = {"INVOICE", "BILL", "CREDITMEMO", "ESTIMATE", "VENDORCREDIT",
                                                 "ITEMRECEIPT", "PURCHASEORDER", "CHARGE", "SALESORDER"};
  if (!LoaderThreadState::Current().QB2003 || !collection_) return;
  for (auto t : kLinked) {
    if (tableName_ != t) continue;
    try {
      modProc::LetFlag(collection_, "IncludeLinkedTxns", true);
    } catch (...) {
    }
    return;
  }
}

void ExecuteBkgrd::SetIncludeDataExtensions() {
  if (!collection_) return;
  try {
    modProc::LetFlag(collection_, "IncludeDataExtensions", true);
  } catch (...) {
  }
}

// The loads that need only the request builder and the writer: they go ahead
// while the table's collection is not there.
bool ExecuteBkgrd::QueryNeedsCollection() const {
  if (getByMethod_ != GetAllMethod) return true;
  if (txnType_ == "TXN" && IsBlockTable(tableName_)) return false;
  if (IsWholeItemTable(tableName_)) return false;
  if (txnType_ == "AGGREGATE" && tableName_ == "ITEMS") return false;
  return true;
}

Variant ExecuteBkgrd::CallCollection(std::string_view member, const DispatchArgs& args) {
  queried_ = true;
  return modProc::CallQuery(collection_, member, args, tableName_);
}

// ---------------------------------------------------------------- query

void ExecuteBkgrd::RunQuery() {
  const std::string& t = tableName_;
  const bool txn = txnType_ == "TXN";
  const bool aggregate = txnType_ == "AGGREGATE";
  const bool itemName = t.rfind("ITEM", 0) == 0;
  const auto path = Path(target_);

  if (t == "RECEIVEPAYMENTTODEPOSIT") {
    CallCollection("GetAll", DispatchArgs({Variant(true)}, {path}));
    return;
  }
  if (t == "TERMS" || t == "DATEDRIVENTERMS" || t == "STANDARDTERMS") {
    const int termsType = t == "TERMS" ? 0 : t == "DATEDRIVENTERMS" ? 2 : 1;
    CallCollection("GetAll", DispatchArgs({Variant(termsType)}, {path}));
    return;
  }
  switch (getByMethod_) {
    case GetByDateSpan: {
      NamedArg from{"FromDate", Variant(startDate_)}, to{"ToDate", Variant(endDate_)};
      if (txn && (t == "CHARGE" || t == "TIMETRACKING")) {
        CallCollection("GetByDateSpan", DispatchArgs({}, {from, to, {"UseModifiedDate", Variant(useModifiedDate_)}, path}));
      } else if (txn) {
        CallCollection("GetByDateSpan",
                       DispatchArgs({}, {from, to, {"UseModifiedDate", Variant(useModifiedDate_)},
                                         {"IncludeLineItems", Variant(includeLineItems_)}, path}));
      } else if (aggregate && itemName) {
        queried_ = modProc::PopulateItemsByDateSpan(collection_, tableName_, startDate_, endDate_, target_);
      } else if (t == "TEMPLATE") {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      } else {
        CallCollection("GetByDateSpan", DispatchArgs({}, {from, to, path}));
      }
      return;
    }
    case GetAllMethod:
      if (txn && t == "CHARGE") {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      } else if (txn && IsBlockTable(t)) {
        queried_ = true;
        PopulateTransactions(t);
      } else if (txn) {
        SetIncludeDataExtensions();
        CallCollection("GetAll", DispatchArgs({}, {{"IncludeLineItems", Variant(includeLineItems_)}, path}));
      } else if (IsWholeItemTable(t) || (aggregate && t == "ITEMS")) {
        queried_ = true;
        PopulateItems();
      } else {
        CallCollection("GetAll", DispatchArgs({}, {path}));
      }
      return;
    case GetByNameRange:
      if (itemName) {
        queried_ = modProc::PopulateItemsByNameRange(collection_, fromName_, toName_, tableName_, target_);
      } else if (t == "CUSTOMER") {
        CallCollection("GetByNameRange", DispatchArgs({Variant(fromName_), Variant(toName_)}, {path}));
      }
      return;
    default:
      return;
  }
}

}  // namespace Halverd
