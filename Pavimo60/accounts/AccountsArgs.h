#pragma once
// Arguments of the by-name calls of this folder's collections: a missing or
// empty argument takes the member's default.
#include "Pavimo60/session/ByNameArgs.h"

namespace Pavimo60::accountsargs {

using namespace byname;

}  // namespace Pavimo60::accountsargs
