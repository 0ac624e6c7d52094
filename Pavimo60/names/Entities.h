#pragma once
// Entities: customers (with their jobs), vendors, employees and other names
// side by side, as one EntityQueryRq answers them. Each member is made by
// the class its Ret element names; the kind last made is kept, so a caller
// that looked an entity up can tell what it found. Towards QuickBooks the
// collection only reads and deletes: its Commit validates and refuses any
// member that would need an Add or a Mod (entities change through their own
// collections). A login that may not read vendors and employees is answered
// with the customers and other names and status 3260: they are loaded, and
// the status is recorded with a fixed message.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/namelists/ListCollection.h"

namespace Pavimo60 {

class Entities : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Entities> Create();
  Entities();

  // The kind of the entity last made (qbEnumEntityType: 1 customer, 2
  // employee, 3 other name, 4 vendor); 0 before the first.
  std::int32_t LastEntityType() const { return lastEntityType_; }
  void SetLastEntityType(std::int32_t v) { lastEntityType_ = v; }

  // Deletes the entity of that kind in QuickBooks (0x800403EF for a kind
  // outside 1 to 4, after the lookup and before any request).
  std::int32_t Delete(const std::string& ListID, std::int32_t EntityType, bool bRemove = true);
  // Several IDs or full names in one query, the members replaced by the
  // answer; both answer 0. With `sXmlRet` the response text comes back as it
  // came, and nothing else happens.
  std::int32_t GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath = {});
  std::int32_t GetByFullNames(const std::vector<std::string>& sFullNames, const std::string& sMDBPath = {},
                              std::string* sXmlRet = nullptr);
  // Master only (0x800403FD, source "Entity"). Validates the members (or
  // `member`); a valid member that is not Clean raises 0x800403EB. Nothing
  // is sent. Error mode raises as every commit does; returns the errors.
  std::int32_t Commit(const std::shared_ptr<ListObject>& member);
  std::int32_t Commit() override { return Commit(nullptr); }

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  static std::shared_ptr<ListObject> EntityFor(pugi::xml_node ret);
  static void NoteKind(ListCollection& c, const ListObject& m);
  std::int32_t lastEntityType_ = 0;
};

}  // namespace Pavimo60
