#include "halverd/modProc.h"

#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/session/pvList.h"

namespace Halverd {

using platform::DispatchArgs;
using platform::Variant;
using platform::VariantArray;

// Sets a Boolean property of a collection by name. A collection without the
// property keeps its setting.
bool modProc::LetFlag(const std::shared_ptr<platform::Object>& collection, std::string_view property, bool value) {
  try {
    platform::CallByName(Variant(collection), property, DispatchArgs({Variant(value)}));
    return true;
  } catch (const platform::ComponentError& e) {
    if (e.Number == platform::vb::kObjectDoesntSupport) return false;
    throw;
  }
}

Variant modProc::CallQuery(const std::shared_ptr<platform::Object>& collection, std::string_view member,
                           const DispatchArgs& args, const std::string& tableName) {
  if (!collection)
    platform::Raise(platform::vb::kObjectVariableNotSet, "Halverd", "No collection serves table " + tableName + ".");
  // The last error held before the call tells a new one from an old one,
  // whether or not the collection clears its errors at each query.
  // List collections and transaction collections keep their errors alike.
  auto list = std::dynamic_pointer_cast<Pavimo60::pvList>(collection);
  auto txns = std::dynamic_pointer_cast<Pavimo60::TxnCollection>(collection);
  auto lastError = [&]() -> std::shared_ptr<Pavimo60::pvError> {
    if (!list && !txns) return nullptr;
    auto errors = list ? list->Errors() : txns->Errors();
    if (!errors || errors->Count() == 0) return nullptr;
    return errors->Item(std::size_t(errors->Count()));
  };
  auto before = lastError();
  auto result = platform::CallByName(Variant(collection), member, args);
  auto after = lastError();
  if (after && after != before) platform::Raise(after->Number(), "Halverd", after->Description());
  return result;
}

// The IDs of a light query's FieldValueStrings (field by record): the
// records of the first field; nothing when it holds none.
std::vector<std::string> modProc::FirstFieldValues(const Variant& v) {
  std::vector<std::string> ids;
  try {
    const auto& outer = v.ToArray();
    if (outer.empty()) return ids;
    const VariantArray& records = outer.front().Type() == platform::VarType::Array ? outer.front().ToArray() : outer;
    for (const auto& r : records) ids.push_back(r.ToString());
  } catch (const platform::ComponentError&) {
    ids.clear();
  }
  return ids;
}

std::vector<std::string> modProc::ListedIds(platform::Dispatchable& entries, const std::string& tableName) {
  auto status = entries.Invoke("StatusCode", DispatchArgs()).ToLong();
  if (status != 0)
    platform::Raise(platform::ErrNum(status), "Halverd",
                    tableName + ": " + entries.Invoke("StatusMessage", DispatchArgs()).ToString());
  return FirstFieldValues(entries.Invoke("FieldValueStrings", DispatchArgs()));
}

}  // namespace Halverd
