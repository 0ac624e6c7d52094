/*
 * Works out which records a grid row refers to and builds the queries that fetch them. A row's
 * fields and cells become targets, each a name and an ID; the name is resolved to a table through
 * the catalogue, and the query quotes that table for the database type. The type comes from the
 * connection string as a number, which the quoting must understand. The functions keep no state
 * between calls.
 */
#include "cvbrowser/Globals.h"

#include "PavimoDB60/QBTable.h"
#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"

namespace cvbrowser {

namespace {
constexpr std::int32_t kMySQL = 2, kOracle = 4;
constexpr std::string_view kRefListID = "Ref_ListID";

bool EndsWithRefListID(std::string_view field) {
  return field.size() >= kRefListID.size() && field.substr(field.size() - kRefListID.size()) == kRefListID;
}
// "CustomerRef_ListID" -> "Customer".
std::string RefName(std::string_view field) { return std::string(field.substr(0, field.find("Ref_"))); }
}  // namespace

// Outside Oracle only these three lower-case names are quoted: "check" becomes `check` for MySQL
// and [check] for other types. Any other name passes unchanged.
std::string QuoteReservedName(std::string_view name, std::int32_t dbType) {
  if (dbType == kOracle) return PavimoDB60::ReservedTableName(PavimoDB60::Oracle, name);
  if (name == "check" || name == "currency" || name == "transaction")
    return dbType == kMySQL ? platform::Concat({"`", name, "`"}) : platform::Concat({"[", name, "]"});
  return std::string(name);
}

// The text is searched before the string is parsed, and MySQL is tried first. The result 0 means
// neither MySQL nor Oracle, which leads to square brackets in QuoteReservedName.
std::int32_t DbTypeOfConnectionString(std::string_view connectionString) {
  std::string upper = platform::ToUpper(connectionString);
  if (upper.find("MYSQL") != std::string::npos) return kMySQL;
  if (upper.find("ORAOLEDB.ORACLE") != std::string::npos) return kOracle;
  // The main program reaches a MariaDB server through its own driver, whose
  // name holds no "MySQL"; its quoting is MySQL's all the same.
  if (platform::ado::ParseTarget(connectionString).kind == platform::ado::DatabaseKind::MySQL) return kMySQL;
  return 0;
}

// The first match in catalogue order wins, a table's own name before those of its child tables.
// Nothing found gives an empty string.
std::string FindCatalogueTableName(const PavimoDB60::QBTables& catalogue, std::string_view text) {
  for (const auto& row : catalogue) {
    if (row->Name() == text) return row->TableName();
    for (const auto& child : *row->ChildTables())
      if (child->Name() == text) return child->TableName();
  }
  return {};
}

// "Parent" names no table of its own, so the result is empty and a caller has to expect that.
// Names the catalogue does not know fall back to the target itself in lower case.
std::string TargetTable(const PavimoDB60::QBTables& catalogue, std::string_view target) {
  if (target == "Parent") return {};
  if (target == "APAccount") return "account";
  if (target == "Item") return "items";
  if (target == "PayeeEntity") return "entity";
  std::string table = FindCatalogueTableName(catalogue, target);
  return platform::ToLower(table.empty() ? target : table);
}

// Field names match without regard to case. A missing field and an empty cell both give an empty
// string, and a row with fewer cells than fields is read only as far as both reach.
std::string GridRow::Cell(std::string_view field) const {
  for (std::size_t i = 0; i < fields.size() && i < cells.size(); ++i)
    if (platform::IEquals(fields[i], field)) return cells[i];
  return {};
}

std::vector<Target> TableRowTargets(std::string_view tableName, const GridRow& row) {
  std::string table = platform::ToLower(tableName);
  // These two tables are read by position: the third cell is the type name and the first the ID,
  // so the order of the query's columns matters.
  if (table == "items" || table == "entity")
    return {{row.cells.size() > 2 ? row.cells[2] : std::string(), row.cells.empty() ? std::string() : row.cells[0]}};
  if (table == "transaction" || table == "linkedtxndetail") return {{row.Cell("TxnType"), row.Cell("TxnID")}};
  std::vector<Target> out;
  // Each filled reference gives one target: CustomerRef_ListID holding "80000001-1" becomes
  // "Customer" with that ID.
  for (std::size_t i = 0; i < row.fields.size() && i < row.cells.size(); ++i)
    if (EndsWithRefListID(row.fields[i]) && !row.cells[i].empty()) out.push_back({RefName(row.fields[i]), row.cells[i]});
  return out;
}

// The result tells whether the child table is one handled here, not whether a target was found: an
// invoice line without an item returns true with an empty list. The table name must come in lower
// case.
bool ChildRowTargets(std::string_view childTable, const GridRow& row, std::vector<Target>& out) {
  out.clear();
  if (childTable == "appliedtotxndetail" || childTable == "linkedtxndetail") {
    out.push_back({row.Cell("TxnType"), row.Cell("TxnID")});
    return true;
  }
  for (std::string_view lines : {"txnitemlinedetail", "invoicelinedetail", "salesorderlinedetail",
                                 "purchaseorderitemlinedetail", "salesreceiptlinedetail"})
    if (childTable == lines) {
      std::string item = row.Cell("ItemRef_ListID");
      if (!item.empty()) out.push_back({"Item", item});
      return true;
    }
  return false;
}

// The transaction itself comes first, with its ID from the first cell, then its other references.
// The customer and vendor references are left out.
std::vector<Target> TxnRowTargets(std::string_view typeName, const GridRow& row) {
  std::vector<Target> out;
  if (!typeName.empty()) out.push_back({std::string(typeName), row.cells.empty() ? std::string() : row.cells[0]});
  for (std::size_t i = 0; i < row.fields.size() && i < row.cells.size(); ++i) {
    const std::string& f = row.fields[i];
    if (EndsWithRefListID(f) && f != "CustomerRef_ListID" && f != "VendorRef_ListID" && !row.cells[i].empty())
      out.push_back({RefName(f), row.cells[i]});
  }
  return out;
}

std::vector<std::string> TxnTypeKeys(std::string_view entityTable) {
  std::string t = platform::ToLower(entityTable);
  if (t == "customer") return {"CreditMemo", "Invoice", "ReceivePayment", "SalesReceipt", "Charge"};
  if (t == "vendor") return {"Bill", "BillPaymentCheck", "BillPaymentCreditCard", "ItemReceipt"};
  return {};
}

// Goes with TxnTypeKeys: a vendor type added there needs a case here too, or it would be looked up
// by the customer column.
std::string EntityColumn(std::string_view txnTable) {
  std::string t = platform::ToLower(txnTable);
  if (t == "billpaymentcheck") return "PayeeEntityRef_ListID";
  if (t == "bill" || t == "billpaymentcreditcard" || t == "itemreceipt") return "VendorRef_ListID";
  return "CustomerRef_ListID";
}

std::string SelectAllQuery(std::string_view table, std::int32_t dbType) {
  return "SELECT * FROM " + QuoteReservedName(table, dbType);
}

// The value is left as a parameter for the caller to bind, but the column name goes into the text
// unquoted. For "check", "TxnID" and MySQL this gives SELECT * FROM `check` WHERE TxnID = ?.
std::string SelectWhereQuery(std::string_view table, std::string_view column, std::int32_t dbType) {
  return SelectAllQuery(table, dbType) + " WHERE " + std::string(column) + " = ?";
}

}  // namespace cvbrowser
