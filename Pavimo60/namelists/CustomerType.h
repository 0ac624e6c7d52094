#pragma once
// Customer types: the list customers are grouped by.
// Entries form a tree: an entry's full name is its parent's full name, ":"
// and its own name. Entries are added and deleted, never modified: name,
// active flag and parent are given once, through CustomerTypes::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

PV_TREE_LIST(CustomerType, CustomerTypes)

}  // namespace Pavimo60
