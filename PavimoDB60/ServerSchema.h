#pragma once
// The statements that build a sync database on a server (SQL Server, MySQL,
// Oracle), generated from a qbXML response template by the rules of the
// dialect table: main tables, their detail tables, the payroll sub-detail
// tables, the system and history tables and every index, in the order they
// must run. Pure text: running them, and what to do when the server refuses
// one, is the creator's business (PvDatabase).
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"

namespace QbxmlTemplates {
class QbxmlTemplate;
}

namespace PavimoDB60 {

struct SchemaStatement {
  enum class Role { MainTable, DetailTable, SubDetailTable, HistoryTable, SystemTable, Index };
  Role role = Role::MainTable;
  // The plain lower-case name of the table the statement makes or indexes
  // ("check", "invoicelinedetail"; Oracle names shortened).
  std::string table;
  std::string sql;
  // A table's columns as a row of it names them (no quotes), in their order.
  std::vector<std::string> columns;
  // An index's parts: its name, the table as the statement names it, and
  // its column list, for a kind that adds several of a table's at once.
  std::string indexName, indexOn, indexColumns;
  bool IsTable() const { return role != Role::Index; }
};

// Every statement for one template and kind. namesCatalogueRow tells whether
// a record's base name (any case) names a row of the table catalogue; only
// those records give tables.
std::vector<SchemaStatement> ServerSchemaStatements(const QbxmlTemplates::QbxmlTemplate& tmpl, DatabaseType kind,
                                                    const std::function<bool(std::string_view)>& namesCatalogueRow);

// The history and system tables with their indexes, as every server run ends.
std::vector<SchemaStatement> SystemTableStatements(DatabaseType kind);

// Index statements of one table as one statement, where the kind takes
// several indexes in one (MySQL's ALTER TABLE, one change of the table for
// all of them, not one each); empty where it does not, or for fewer than two.
std::string CombinedIndexStatement(DatabaseType kind, std::span<const SchemaStatement> indexes);

// A table statement with its indexes inside it, where the kind takes them
// there (MySQL): the table is made with them at once. Empty where it does
// not, or when there is no index to add.
std::string TableWithIndexes(DatabaseType kind, const SchemaStatement& table,
                             std::span<const SchemaStatement> indexes);

}  // namespace PavimoDB60
