#pragma once
// The browser's shared rules, apart from its windows: how a table name is
// written for SQL, which database kind a connection string names, which
// table a shortcut target goes to, which targets a grid row offers, and the
// transaction types of a customer or vendor.
//
// Every table name that reaches SQL comes from the catalogue and goes
// through QuoteReservedName; every identifier a query compares with is a
// bound parameter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PavimoDB60 {
class QBTables;
}

namespace cvbrowser {

// A table name for SQL: Oracle (4) quotes every name in double quotes (as
// the writer named the table, shortened where Oracle's limit made it so);
// otherwise "check", "currency" and "transaction" (exact, lower case) stand
// in back quotes for MySQL (2) and in brackets for every other kind, and any
// other name is unchanged.
std::string QuoteReservedName(std::string_view name, std::int32_t dbType);

// The kind a connection string handed to the browser names: MySQL (2) for
// "MYSQL" in any case or a MariaDB driver, Oracle (4) for "ORAOLEDB.ORACLE"
// in any case, else 0 (quoted like Access and SQL Server).
std::int32_t DbTypeOfConnectionString(std::string_view connectionString);

// The TableName of the first catalogue row, or else of a row's child, whose
// Name equals `text` exactly; empty when none does.
std::string FindCatalogueTableName(const PavimoDB60::QBTables& catalogue, std::string_view text);
// The table a "View" entry goes to, lower case: "" for Parent (stay on the
// table), account for APAccount, the index tables for Item and PayeeEntity,
// else the catalogue's table of that name or the target itself.
std::string TargetTable(const PavimoDB60::QBTables& catalogue, std::string_view target);

// One "View" entry of the shortcut menu: what it names and the identifier.
struct Target {
  std::string target, id;
  bool operator==(const Target&) const = default;
};
// A grid row as the shortcut rules read it: the bound field names and the
// row's texts, column by column.
struct GridRow {
  std::vector<std::string> fields, cells;
  // The row's text in the column of that field (case ignored); "" when none.
  std::string Cell(std::string_view field) const;
};

// A row of the table pane (table name lower case): the index tables name
// the table of the record (column 3); the transaction tables name the
// row's TxnType; every other table offers each non-empty "...Ref_ListID"
// column, named by the field up to its first "Ref_".
std::vector<Target> TableRowTargets(std::string_view tableName, const GridRow& row);
// A row of a child grid. False when the table offers no shortcut menu at
// all (expense lines and most other details); item lines offer their item.
bool ChildRowTargets(std::string_view childTable, const GridRow& row, std::vector<Target>& out);
// A row of the transactions pane: the transaction itself under its type's
// Name, then its references other than the customer's and vendor's own.
std::vector<Target> TxnRowTargets(std::string_view typeName, const GridRow& row);

// The catalogue keys of the transaction types of "customer" or "vendor", in
// the order the list offers them; none for any other table.
std::vector<std::string> TxnTypeKeys(std::string_view entityTable);
// The column of a transaction table that holds its customer or vendor.
std::string EntityColumn(std::string_view txnTable);

// The queries of the panes, the value a bound parameter.
std::string SelectAllQuery(std::string_view table, std::int32_t dbType);
std::string SelectWhereQuery(std::string_view table, std::string_view column, std::int32_t dbType);

}  // namespace cvbrowser
