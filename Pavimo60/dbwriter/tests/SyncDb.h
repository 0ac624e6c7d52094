#pragma once
// Test support: a sync database made from the response templates (tables,
// detail tables, system tables and their indexes) in an SQLite file or on an
// open server connection, and small readers of its rows.
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/ado/Ado.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace Pavimo60::writertest {

// Creates the tables on the connection (the server layout of the template).
// `only` limits the template tables made (the system tables are always made).
void CreateSyncTables(platform::ado::Connection& conn,
                      QbxmlTemplates::TemplateEdition edition = QbxmlTemplates::TemplateEdition::US,
                      const std::vector<std::string>& only = {});
// A new SQLite sync database at `path`.
void CreateSyncFile(const std::string& path, QbxmlTemplates::TemplateEdition edition = QbxmlTemplates::TemplateEdition::US);
std::shared_ptr<platform::ado::Connection> OpenFile(const std::string& path);

// The rows of a query as texts (Null as "<null>").
std::vector<std::vector<std::string>> Rows(platform::ado::Connection& conn, const std::string& sql,
                                           const std::vector<platform::Variant>& params = {});
std::string Scalar(platform::ado::Connection& conn, const std::string& sql,
                   const std::vector<platform::Variant>& params = {});
long Count(platform::ado::Connection& conn, const std::string& table);

// A parsed qbXML response; First() is its first response element.
struct Response {
  pugi::xml_document doc;
  explicit Response(const std::string& xml);
  pugi::xml_node First() const;
};

}  // namespace Pavimo60::writertest
