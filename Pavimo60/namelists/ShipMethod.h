#pragma once
// Ship methods: the reference instance of the list pattern. A flat list whose
// records are added and deleted, never modified: the name and the active flag
// are given once, through ShipMethods::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"

namespace Pavimo60 {

// The ship method's own fields (the ones every list has are ListObject's).
#define PV_SHIPMETHOD_FIELDS(X) X(IsActive, "IsActive", Bool, InsertOnly, 0)

class ShipMethod : public ListObject {
  PV_RECORD_FIELDS(PV_SHIPMETHOD_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<ShipMethod> Create();
  ShipMethod();
};

class ShipMethods : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<ShipMethods> Create();
  ShipMethods();

  // Master only (0x800403FD otherwise). A New member; a name already held
  // raises 457 and adds nothing. Nothing is validated or sent here.
  std::shared_ptr<ShipMethod> Add(const std::string& Name, bool IsActive = true);
  std::shared_ptr<ShipMethod> ShipMethodAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
