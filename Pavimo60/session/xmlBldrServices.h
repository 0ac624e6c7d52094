#pragma once
// What the request builder needs of the rest of the library, kept in one
// place: the collection keys of object types and date macros (the thread's
// enumeration tables) and the object types the application's own custom
// fields are assigned to (the session's Company).
#include <cstdint>
#include <string>
#include <vector>

namespace Pavimo60 {

// The collection key of the object-type row (table 2) with that code, such as
// "Customer" or "ItemInventory". Raises the table's unknown-code error.
std::string ObjectTypeKey(std::int32_t code);
// The collection key of the date-macro row (table 14) with that code, such as
// "LastMonth".
std::string DateMacroKey(std::int32_t code);
// The object types of every assignment of the session company's application
// custom-field definitions, in collection order; empty without a company.
std::vector<std::int32_t> ApplicationFieldObjectTypes();

}  // namespace Pavimo60
