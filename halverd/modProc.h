#pragma once
// The loader's helpers around the collections: setting a collection's
// switches by name, an error-checked query by name, and the item loads by
// name range and by date span.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Halverd::modProc {

// Sets a Boolean property of a collection by name (the value as the call's
// one argument). False when the collection has no such property: it then
// keeps its setting. Other errors pass.
bool LetFlag(const std::shared_ptr<platform::Object>& collection, std::string_view property, bool value);

// Calls a query of a collection by name. The collections keep a QuickBooks
// status among their errors instead of raising it; a new error there is
// raised here, so a refused query never passes for a load. Raises 91 naming
// `tableName` when there is no collection.
platform::Variant CallQuery(const std::shared_ptr<platform::Object>& collection, std::string_view member,
                            const platform::DispatchArgs& args, const std::string& tableName);

// The IDs a light query's FieldValueStrings holds (field by record): the
// records of its first field; none when it holds nothing.
std::vector<std::string> FirstFieldValues(const platform::Variant& fieldValueStrings);
// The IDs a ListEntries or TxnEntries listing found. A listing QuickBooks
// refused raises its status (number and message), so the table fails rather
// than loading as empty.
std::vector<std::string> ListedIds(platform::Dispatchable& entries, const std::string& tableName);

// The items of one item type whose names lie in the range, or that changed in
// the span (and the item receipts of the span). The table name is put into
// upper case in place. True when a query was sent; a table name they do not
// load, or an item type the QuickBooks version lacks, queries nothing.
bool PopulateItemsByNameRange(const std::shared_ptr<platform::Object>& collection, const std::string& fromName,
                              const std::string& toName, std::string& tableName, const std::string& dbPath);
bool PopulateItemsByDateSpan(const std::shared_ptr<platform::Object>& collection, std::string& tableName,
                             platform::OleDate startDate, platform::OleDate endDate, const std::string& dbPath);

}  // namespace Halverd::modProc
