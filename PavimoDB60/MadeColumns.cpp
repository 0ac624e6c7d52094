/*
 * Works out which columns each table is created with, for a database kind and template edition,
 * and offers the result to the writer. MadeColumns takes the names from the same schema code that
 * describes the tables; GiveWriterMadeColumns registers a callback that merges them over both
 * editions and keeps one result per kind.
 */
#include "PavimoDB60/MadeColumns.h"

#include <array>
#include <mutex>

#include "Pavimo60/dbwriter/modAccess.h"
#include "PavimoDB60/AccessSchema.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/ServerSchema.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::TemplateEdition;

std::map<std::string, std::vector<std::string>> MadeColumns(DatabaseType kind, TemplateEdition edition) {
  const QbxmlTemplate& tmpl = QbxmlTemplate::Get(edition);
  if (kind == Access2000) return AccessTableColumns(tmpl);
  // The tables a server database gets are those of the table catalogue's
  // rows, as its creation finds them.
  auto catalogue = LoadTableCatalogue();
  auto statements = ServerSchemaStatements(tmpl, kind, [&](std::string_view base) {
    for (const auto& row : *catalogue)
      if (platform::IEquals(row->TableName(), base)) return true;
    return false;
  });
  for (auto& st : SystemTableStatements(kind)) statements.push_back(std::move(st));
  std::map<std::string, std::vector<std::string>> out;
  // Statements that make no table are skipped, and if a table came twice its first column list
  // would stay.
  for (auto& st : statements)
    if (st.IsTable()) out.emplace(st.table, std::move(st.columns));
  return out;
}

void GiveWriterMadeColumns() {
  using Pavimo60::modAccess::MadeColumnNames;
  Pavimo60::modAccess::SetMadeColumnsSource([](std::int32_t kind) -> const MadeColumnNames* {
    // Each kind's worked out the first time a writer asks, then kept.
    static std::array<std::once_flag, 4> once;
    // Static, so the pointer handed out stays valid after the callback returns.
    static std::array<MadeColumnNames, 4> byKind;
    const DatabaseType type = DialectFor(DatabaseType(kind)).kind;
    const auto k = std::size_t(type);
    // Threads asking together wait for the first to finish; if it throws, the next call tries
    // again.
    std::call_once(once[k], [&] {
      // A column found in either edition counts, with its name in lower case.
      for (auto edition : {TemplateEdition::US, TemplateEdition::Canada})
        for (const auto& [table, columns] : MadeColumns(type, edition))
          for (const auto& c : columns) byKind[k][table].insert(platform::ToLower(c));
    });
    return &byKind[k];
  });
}

}  // namespace PavimoDB60
