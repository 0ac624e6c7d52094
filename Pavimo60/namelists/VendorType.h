#pragma once
// Vendor types: the list vendors are grouped by.
// Entries form a tree: an entry's full name is its parent's full name, ":"
// and its own name. Entries are added and deleted, never modified: name,
// active flag and parent are given once, through VendorTypes::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

PV_TREE_LIST(VendorType, VendorTypes)

}  // namespace Pavimo60
