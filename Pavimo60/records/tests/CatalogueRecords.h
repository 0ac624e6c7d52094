#pragma once
// The records the schema walks start from: a new record of the type of each
// catalogue row that has a collection, so a type joins the walks by its row.
#include <memory>
#include <vector>

#include "Pavimo60/records/Record.h"

namespace Pavimo60::testing {

std::vector<std::shared_ptr<Record>> RecordsOfTheCatalogue();

}  // namespace Pavimo60::testing
