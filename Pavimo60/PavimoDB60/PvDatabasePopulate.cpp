// Populate and refresh of PvDatabase: the table loads, their query requests
// and iterator blocks, and the refresh from each table's history row. Until
// they are built here, each entry point refuses clearly instead of doing
// nothing.
#include "Pavimo60/PavimoDB60/PvDatabase.h"
#include "Pavimo60/PavimoDB60/PvDatabaseErrors.h"

namespace PavimoDB60 {

namespace {
[[noreturn]] void NotBuilt(const char* what) {
  platform::Raise(platform::vb::kObjectDoesntSupport, src::kPavimoDB,
                  std::string(what) + " is not available in this build of the database library.");
}
}  // namespace

bool PvDatabase::PopulateTable(std::int32_t) {
  CheckState(true, true);
  NotBuilt("PopulateTable");
}
std::int32_t PvDatabase::PopulateAll() {
  CheckState(true, true);
  NotBuilt("PopulateAll");
}
void PvDatabase::BeginDynamicRefresh() { NotBuilt("BeginDynamicRefresh"); }
platform::Variant PvDatabase::CommitDynamicRefresh() { NotBuilt("CommitDynamicRefresh"); }
std::int32_t PvDatabase::RefreshAll() {
  CheckState(true, true);
  NotBuilt("RefreshAll");
}
std::int32_t PvDatabase::RefreshTable(std::int32_t) {
  CheckState(true, true);
  NotBuilt("RefreshTable");
}

}  // namespace PavimoDB60
