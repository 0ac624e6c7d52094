#pragma once
// The tables of an Access-kind sync database (an SQLite file here), built
// through the DAO layer from a qbXML response template: one table for every
// response the walk lets through, detail and nested detail tables, text
// lengths from the template's comments, then the history and system tables,
// the key and custom-field columns and one index per table.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"

namespace platform::dao {
class Database;
}

namespace QbxmlTemplates {
class QbxmlTemplate;
}

namespace PavimoDB60 {

// Builds every table into an open, empty database. Errors other than a table
// or field that exists already stop the build and are raised.
void BuildAccessTables(platform::dao::Database& db, const QbxmlTemplates::QbxmlTemplate& tmpl);

// The name of every table BuildAccessTables can make from the template.
std::vector<std::string> AccessTableNames(const QbxmlTemplates::QbxmlTemplate& tmpl);
// The columns BuildAccessTables gives each of those tables, by its
// lower-case name, in their order.
std::map<std::string, std::vector<std::string>> AccessTableColumns(const QbxmlTemplates::QbxmlTemplate& tmpl);

// Creates the file at path (which must not exist) and builds its tables.
void CreateAccessDatabase(const std::string& path, const QbxmlTemplates::QbxmlTemplate& tmpl);

// The bytes of template database 103 (US) or 104 (Canadian): an empty sync
// database built by CreateAccessDatabase the first time it is asked for in
// the process, then kept and findable by ResourceBytes.
std::string_view TemplateDatabaseBytes(int resourceId);
// The template database resource a DBVersion selects.
int TemplateDatabaseId(QBDBVersion version);

}  // namespace PavimoDB60
