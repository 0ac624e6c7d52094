#pragma once
// Enumerations: the set of a thread's enumeration tables, in the order added
// and keyed by table name. The start-up adds the 56 tables in
// voEnumerationType order, so table n is at position n.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Pavimo60/enums/PVEnum.h"
#include "platform/runtime/KeyedCollection.h"

namespace Pavimo60 {

class Enumerations : public virtual platform::Object {
 public:
  using Tables = platform::KeyedCollection<std::shared_ptr<PVEnum>>;

  // Adds a table at the end under key; a key already present raises 457.
  void AddObject(std::shared_ptr<PVEnum> table, std::string_view key);
  // The table at position enumCode; outside 1 to Count raises 9.
  std::shared_ptr<PVEnum> Item(std::int32_t enumCode) const;
  // The name a table was added under.
  const std::string& KeyAt(std::int32_t position) const;
  std::int32_t Count() const { return std::int32_t(tables_.Count()); }

  Tables::CIter begin() const { return tables_.begin(); }
  Tables::CIter end() const { return tables_.end(); }

 private:
  Tables tables_;
};

}  // namespace Pavimo60
