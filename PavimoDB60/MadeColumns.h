#pragma once
// Every column database creation makes, read from the creators themselves
// (the server statements and the Access-kind table definitions), so that the
// writer, a layer below, tells the program's own columns from those another
// program added by the same rules that made them.
#include <map>
#include <string>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"

namespace QbxmlTemplates {
enum class TemplateEdition;
}

namespace PavimoDB60 {

// By table (its plain lower-case name, as the database names it), the
// columns creation makes on the kind for the edition, as a row names them, in
// their order: every table the creator can make, the history and system
// tables too.
std::map<std::string, std::vector<std::string>> MadeColumns(DatabaseType kind, QbxmlTemplates::TemplateEdition edition);

// Gives the writer those of both editions, by kind (modAccess::SetMadeColumnsSource).
void GiveWriterMadeColumns();

}  // namespace PavimoDB60
