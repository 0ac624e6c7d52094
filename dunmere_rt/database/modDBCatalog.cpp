// The catalogue of QuickBooks tables comes from the database library; a
// build without it has no catalogue to offer.
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/database/modDB.h"
#include "platform/runtime/ComponentError.h"

#if defined(DUNMERE_WITH_PAVIMODB60)
#include "PavimoDB60/QBTable.h"
#endif

namespace dunmere_rt::modDB {

void LoadTableCatalog() {
#if defined(DUNMERE_WITH_PAVIMODB60)
  auto& g = G();
  g.gQBTables = PavimoDB60::ThreadCatalogue();
  std::vector<std::string> names;
  for (auto& t : *g.gQBTables)
    if (t->SelectableVersion() > platform::Currency()) names.push_back(t->TableName());
  g.gTableNames = std::move(names);
#else
  platform::vb::RaiseVb(platform::vb::kCantCreateObject, "PavimoDB60");
#endif
}

}  // namespace dunmere_rt::modDB
