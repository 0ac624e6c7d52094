#include "dunmere_rt/database/modDB.h"

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::modDB {

std::string AbbreviateName(std::string_view name, std::int16_t& maxLength) {
  // The schema's own rule, so the program names the tables and columns that
  // database creation made.
  return PavimoDB60::ShortenColumnName(G().gIsOracle ? PavimoDB60::Oracle : PavimoDB60::SQLServer, name,
                                       maxLength);
}

std::string QuoteTableName(std::string_view name) {
  auto& g = G();
  auto kind = g.gIsOracle ? PavimoDB60::Oracle : g.gIsMySQL ? PavimoDB60::MySQL : PavimoDB60::SQLServer;
  return PavimoDB60::ReservedTableName(kind, name);
}

void GetUniqueTableName(std::string_view name) {
  auto& g = G();
  // A copy first: the caller may pass gReportTableName itself, which the
  // next line replaces.
  const std::string baseName(name);
  g.gReportTableName = baseName;
  try {
    if (!g.gConnection) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
    g.gTableNameExisted = false;
    auto rs = dbaccess::OpenTablesSchema(g.gConnection);
    if (!rs) return;
    std::vector<std::string> names;
    for (; !rs->Eof(); rs->MoveNext()) names.push_back(platform::ToUpper(rs->Fields().Item("Table_name").Value().ToString()));
    rs->Close();
    std::string candidate = baseName;
    for (int n = 1;; ++n) {
      bool taken = false;
      for (auto& t : names) taken = taken || t == platform::ToUpper(candidate);
      if (!taken) break;
      g.gTableNameExisted = true;
      candidate = baseName + platform::IntToText(n);
    }
    g.gReportTableName = candidate;
  } catch (const platform::ComponentError& e) {
    modMistrel::WriteErrorLog(platform::ado::MaskPasswords(e.Description), e.Number, "Command line error.");
    g.gReportTableName = baseName;
  }
}

std::string RemoveSpecialChars(std::string& name) {
  name = std::string(platform::Trim(name));
  std::string out;
  for (char c : name)
    if (c != '/' && c != ' ' && c != '.' && c != ';' && c != ':' && c != '\'' && c != '#') out += c;
  return out;
}

std::string FindMySqlDriver() {
  // MariaDB's driver speaks to MySQL servers too, and is often the only one installed.
  return platform::ado::FindMySqlOdbcDriver();
}

}  // namespace dunmere_rt::modDB
