#pragma once
// The loader library's loader on a worker thread, when the library is in the
// build and its class is registered; nullptr otherwise.
#include <memory>

#include "dunmere_rt/operations/TableLoader.h"

namespace dunmere_rt {

std::unique_ptr<TableLoader> MakeHalverdLoader();

}  // namespace dunmere_rt
